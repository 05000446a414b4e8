// An Ogg Vorbis file in memory opened with libvorbisfile through its callbacks, for the tests'
// reference decoder and the benchmarks' bare decode loop.
#pragma once

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace testsupport {

// The file and how far the decoder has read; must outlive the OggVorbis_File opened on it.
struct OggMemorySource {
    const std::vector<uint8_t>* file;
    size_t position = 0;
};

namespace ogg_memory_detail {

inline size_t Read(void* to, size_t size, size_t count, void* source) {
    auto* m = static_cast<OggMemorySource*>(source);
    const size_t n = std::min(size * count, m->file->size() - m->position);
    std::memcpy(to, m->file->data() + m->position, n);
    m->position += n;
    return n;
}

inline int Seek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<OggMemorySource*>(source);
    ogg_int64_t to = offset;
    if (whence == SEEK_CUR) to += static_cast<ogg_int64_t>(m->position);
    if (whence == SEEK_END) to += static_cast<ogg_int64_t>(m->file->size());
    if (to < 0 || to > static_cast<ogg_int64_t>(m->file->size())) return -1;
    m->position = static_cast<size_t>(to);
    return 0;
}

inline long Tell(void* source) {
    return static_cast<long>(static_cast<OggMemorySource*>(source)->position);
}

}  // namespace ogg_memory_detail

// Opens vf on the source from its current position: ov_open_callbacks' result (0 when open).
inline int OpenOggInMemory(OggMemorySource* source, OggVorbis_File* vf) {
    const ov_callbacks callbacks{&ogg_memory_detail::Read, &ogg_memory_detail::Seek, nullptr,
                                 &ogg_memory_detail::Tell};
    return ov_open_callbacks(source, vf, nullptr, 0, callbacks);
}

}  // namespace testsupport
