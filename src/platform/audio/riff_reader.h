// The RIFF chunk walk over a file held in memory: descend to the RIFF chunk of a form, descend
// to a chunk inside it searching forward from the current position, ascend past it.
//
// Every chunk found lies wholly inside its parent and inside the memory: a chunk whose
// declared size runs past either is not found. The top-level RIFF chunk alone is cut to the
// memory, since writers often count its size a little long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

constexpr uint32_t FourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

struct RiffChunk {
    uint32_t id = 0;
    uint32_t size = 0;       // declared bytes of data, the form type included
    uint32_t form = 0;       // form type of a RIFF or LIST chunk
    size_t data_offset = 0;  // first byte of the data (after the form type for RIFF and LIST)
    size_t end_offset = 0;   // one past the data, before any pad byte
};

class RiffReader {
public:
    RiffReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Finds the top-level RIFF chunk of the given form from the start of the memory and
    // places the position at its first sub-chunk.
    bool DescendRiff(uint32_t form, RiffChunk* out);
    // Finds the chunk `id` inside `parent`, from the current position on, and places the
    // position at its data.
    bool DescendChunk(const RiffChunk& parent, uint32_t id, RiffChunk* out);
    // Places the position after the chunk and its pad byte.
    void Ascend(const RiffChunk& chunk);

    std::span<const uint8_t> Data(const RiffChunk& chunk) const {
        return {data_ + chunk.data_offset, chunk.end_offset - chunk.data_offset};
    }
    size_t Position() const { return position_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The "fmt " and "data" chunks of a WAVE file, found as the sound-effect loader walks them:
// the RIFF form "WAVE", its "fmt " chunk, then a "data" chunk after it.
struct WaveChunks {
    std::span<const uint8_t> format;  // the whole "fmt " record
    std::span<const uint8_t> data;
};
bool FindWaveChunks(const uint8_t* data, size_t size, WaveChunks* out);

}  // namespace platform
