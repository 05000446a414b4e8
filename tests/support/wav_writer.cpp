/*
 * Builds RIFF byte images for tests. Put16 and Put32 write little-endian fields, WaveFormatRecord
 * lays out the format fields, and BuildRiff wraps a form id and chunks in a RIFF header. PcmWav
 * combines them into an ordinary PCM file.
 */
#include "support/wav_writer.h"

namespace testsupport {
namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WaveFormatRecord(uint16_t tag, uint16_t channels, uint32_t rate,
                                      uint32_t avg_bytes, uint16_t block_align, uint16_t bits,
                                      const std::vector<uint8_t>* extra) {
    std::vector<uint8_t> r;
    Put16(r, tag);
    Put16(r, channels);
    Put32(r, rate);
    Put32(r, avg_bytes);
    Put16(r, block_align);
    Put16(r, bits);
    // Only the given bytes follow the 16 fixed bytes; cbSize is written only if extra holds it.
    if (extra != nullptr) r.insert(r.end(), extra->begin(), extra->end());
    return r;
}

std::vector<uint8_t> BuildRiff(const std::string& form, const std::vector<RiffChunkFixture>& chunks,
                               std::optional<uint32_t> riff_size) {
    std::vector<uint8_t> body(form.begin(), form.end());
    for (const RiffChunkFixture& c : chunks) {
        body.insert(body.end(), c.id.begin(), c.id.end());
        // A declared size replaces only the header value; the real bytes are still written in
        // full, so a chunk can claim more or fewer than follow.
        Put32(body, c.declared_size.value_or(static_cast<uint32_t>(c.bytes.size())));
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
        // The pad byte is not counted in the chunk's size: a 3-byte chunk writes size 3 and then 4
        // bytes.
        if (c.pad && (c.bytes.size() & 1)) body.push_back(0);
    }
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The size covers the form id and every chunk with its pads, but not the 8-byte RIFF header:
    // "WAVE" plus one padded 3-byte chunk gives 4 + 8 + 4 = 16.
    Put32(file, riff_size.value_or(static_cast<uint32_t>(body.size())));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                            const std::vector<uint8_t>& data) {
    // Stereo 16-bit gives an align of 4, so at 44100 Hz the average bytes per second is 176400.
    const uint16_t align = static_cast<uint16_t>(channels * bits / 8);
    return BuildRiff(
        "WAVE",
        {{"fmt ", WaveFormatRecord(1, channels, rate, rate * align, align, bits)}, {"data", data}});
}

std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    // The cast keeps the two's-complement bits, so -1 becomes FF FF.
    for (int16_t s : samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

}  // namespace testsupport
