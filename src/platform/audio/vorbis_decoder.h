// Ogg Vorbis decoding through the codec library, reading its bytes through four callbacks
// over the caller's own data source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// The four functions the decoder reads its data source with. Each gets the source pointer
// handed to Test or Open. read returns bytes (0 at the end or on failure); seek takes origin
// 0 (start), 1 (current) or 2 (end) and returns 0 or -1; tell returns the position or -1.
struct VorbisCallbacks {
    size_t (*read)(void* buffer, size_t size, size_t count, void* source);
    int (*seek)(void* source, int64_t offset, int origin);
    int (*close)(void* source);
    long (*tell)(void* source);
};

class VorbisDecoder {
public:
    VorbisDecoder();
    ~VorbisDecoder();  // clears an open decoder
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    // Checks that the source holds Ogg Vorbis: 0 when it does, a negative code otherwise.
    // The decoder then holds the headers and must be cleared (or opened through OpenTested).
    int Test(void* source, const VorbisCallbacks& callbacks);
    // Opens the source for decoding: 0 on success, a negative code otherwise.
    int Open(void* source, const VorbisCallbacks& callbacks);
    // Releases the decoder's state (also after a failed Test or Open) and zeroes it.
    void Clear();

    // Decodes up to `bytes` bytes of 16-bit signed little-endian PCM: the bytes delivered,
    // 0 at the end of the stream, or a negative code for a hole or a bad link in the data.
    long Read(char* buffer, int bytes);
    // Moves to a sample position: 0 on success.
    int PcmSeek(int64_t sample);
    // Total play time in seconds of the whole stream; negative on failure.
    double TimeTotal();
    int Channels();
    long Rate();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform
