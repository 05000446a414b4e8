// The calls the controls make outside the text subsystem, recorded as lines of text
// ("queue 5 7": a number queued on the graphic of id 5), with the answers of the animation
// slots chosen by the test. The engine's calls are put back at the end.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "text/control_calls.h"

namespace testsupport {

class RecordingControlCalls {
public:
    RecordingControlCalls();
    ~RecordingControlCalls();

    std::vector<std::string> calls;
    // The slot a queued number plays in (-1: none would); whether owned animations start.
    int32_t queue_slot = 7;
    bool animations_start = true;
    // Graphics (by id) that already run an animation slot.
    std::set<uint32_t> animated;

    std::string Joined() const;
    // The recorded calls whose text starts with the prefix, joined.
    std::string Only(const std::string& prefix) const;
    void Clear() { calls.clear(); }
};

}  // namespace testsupport
