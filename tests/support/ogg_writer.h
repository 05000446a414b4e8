// Ogg Vorbis files encoded at test time, with exact sample counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

// Encodes interleaved 16-bit samples (frames × channels) as one Ogg Vorbis stream.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate,
                                     float quality = 0.3f);

// A silent Ogg Vorbis stream of `frames` frames with the smallest setup the decoder takes (one
// two-entry codebook, every block's floor marked unused): it opens in a fraction of the time an
// encoded file takes, for fuzz targets that open fixed files for every input.
std::vector<uint8_t> SilentOggVorbis(int frames, int channels, int rate);

// A tone of `frames` frames: frequency in Hz, amplitude up to 32767, the same in every
// channel except that the right one is inverted.
std::vector<int16_t> Tone(int frames, int channels, int rate, double frequency, double amplitude);

// How many Ogg pages the file holds.
size_t OggPageCount(const std::vector<uint8_t>& file);

// The file with `count` lost stretches inserted after its page `after` (0 = the first page):
// pages that carry only the middle of a packet, each after a gap in the page numbers, so that
// the decoder meets one hole per page and no sound between them, then one more at the next
// page of the file.
std::vector<uint8_t> InsertOggHoles(const std::vector<uint8_t>& file, size_t after, int count);

// Decodes a whole Ogg Vorbis file with the plain decode loop, as a reference.
std::vector<int16_t> DecodeOggVorbis(const std::vector<uint8_t>& file, int* channels = nullptr,
                                     int* rate = nullptr);

}  // namespace testsupport
