// The staging buffer the sound targets fill segments into: exactly one segment, then a guard.
// The per-sample kernels of a fill run without sanitizer checks in the fuzz build
// (sanitizer.ignorelist), so a fill that writes past its segment is caught here: it
// changes the guard, and the check stops the run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sound/stream_source.h"

class SegmentWithGuard {
public:
    SegmentWithGuard() : bytes_(engine::STREAM_SEGMENT_BYTES + kGuardBytes, kGuardByte) {}

    uint8_t* data() { return bytes_.data(); }

    // Call after every fill.
    void CheckGuard() const {
        static const std::vector<uint8_t> untouched(kGuardBytes, kGuardByte);
        if (std::memcmp(bytes_.data() + engine::STREAM_SEGMENT_BYTES, untouched.data(),
                        kGuardBytes) != 0) {
            std::fprintf(stderr, "a fill wrote past its segment\n");
            std::abort();
        }
    }

private:
    static constexpr size_t kGuardBytes = 4096;
    static constexpr uint8_t kGuardByte = 0xA5;
    std::vector<uint8_t> bytes_;
};
