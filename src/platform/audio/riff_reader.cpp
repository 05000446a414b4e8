#include "platform/audio/riff_reader.h"

namespace platform {
namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr uint32_t kRiff = FourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = FourCC('L', 'I', 'S', 'T');
constexpr size_t kHeaderBytes = 8;

// Reads the chunk header at `at` if the header lies within `limit`; sizes past `limit` are
// left for the caller to judge.
bool HeaderAt(const uint8_t* data, size_t at, size_t limit, uint32_t* id, uint32_t* size) {
    if (at > limit || limit - at < kHeaderBytes) return false;
    *id = ReadU32(data + at);
    *size = ReadU32(data + at + 4);
    return true;
}

// Offset of the chunk after one whose data is `size` bytes at `data_offset`: chunks start on
// even offsets.
size_t NextChunk(size_t data_offset, uint32_t size) {
    return data_offset + size + (size & 1);
}

}  // namespace

bool RiffReader::DescendRiff(uint32_t form, RiffChunk* out) {
    size_t at = 0;
    uint32_t id = 0, size = 0;
    while (HeaderAt(data_, at, size_, &id, &size)) {
        const size_t data_at = at + kHeaderBytes;
        if (id == kRiff && size >= 4 && size_ - data_at >= 4 && ReadU32(data_ + data_at) == form) {
            // Writers often count the RIFF size a little long: it is cut to the memory.
            const size_t available = size_ - data_at;
            out->id = id;
            out->form = form;
            out->size = static_cast<uint32_t>(size <= available ? size : available);
            out->data_offset = data_at + 4;
            out->end_offset = data_at + out->size;
            position_ = out->data_offset;
            return true;
        }
        if (size > size_ - data_at) return false;
        at = NextChunk(data_at, size);
    }
    return false;
}

bool RiffReader::DescendChunk(const RiffChunk& parent, uint32_t id, RiffChunk* out) {
    const size_t limit = parent.end_offset <= size_ ? parent.end_offset : size_;
    size_t at = position_ < parent.data_offset ? parent.data_offset : position_;
    uint32_t chunk_id = 0, size = 0;
    while (HeaderAt(data_, at, limit, &chunk_id, &size)) {
        const size_t data_at = at + kHeaderBytes;
        // A chunk that claims more than its parent holds ends the search.
        if (size > limit - data_at) return false;
        if (chunk_id == id) {
            out->id = chunk_id;
            out->size = size;
            out->form = 0;
            out->data_offset = data_at;
            if ((chunk_id == kRiff || chunk_id == kList) && size >= 4) {
                out->form = ReadU32(data_ + data_at);
                out->data_offset = data_at + 4;
            }
            out->end_offset = data_at + size;
            position_ = out->data_offset;
            return true;
        }
        at = NextChunk(data_at, size);
    }
    return false;
}

void RiffReader::Ascend(const RiffChunk& chunk) {
    const size_t next = chunk.end_offset + (chunk.size & 1);
    position_ = next <= size_ ? next : size_;
}

bool FindWaveChunks(const uint8_t* data, size_t size, WaveChunks* out) {
    RiffReader reader(data, size);
    RiffChunk wave, format, samples;
    if (!reader.DescendRiff(FourCC('W', 'A', 'V', 'E'), &wave)) return false;
    if (!reader.DescendChunk(wave, FourCC('f', 'm', 't', ' '), &format)) return false;
    reader.Ascend(format);
    if (!reader.DescendChunk(wave, FourCC('d', 'a', 't', 'a'), &samples)) return false;
    out->format = reader.Data(format);
    out->data = reader.Data(samples);
    return true;
}

}  // namespace platform
