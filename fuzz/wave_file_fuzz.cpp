// A WAV file as the sound-effect loader reads it: the chunk walk, then the conversion of
// compressed data to PCM.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/riff_reader.h"
#include "platform/audio/wave_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::WaveChunks chunks;
    if (!platform::FindWaveChunks(data, size, &chunks)) return 0;
    platform::WaveFormat format;
    if (!platform::ParseWaveFormat(chunks.format, &format)) return 0;
    auto decoder = platform::WaveDecoder::Open(chunks.format);
    if (!decoder) return 0;
    const uint32_t bytes = decoder->OutputSize(chunks.data);
    if (bytes > (64u << 20)) return 0;
    std::vector<uint8_t> pcm(bytes);
    uint32_t used = 0;
    decoder->Convert(chunks.data, pcm, &used);
    return 0;
}
