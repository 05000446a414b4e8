// WAV and other RIFF files built chunk by chunk, including broken ones: any chunk order,
// sizes that lie, chunks without their pad byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct RiffChunkFixture {
    RiffChunkFixture(std::string id_, std::vector<uint8_t> bytes_,
                     std::optional<uint32_t> declared_size_ = std::nullopt, bool pad_ = true)
        : id(std::move(id_)), bytes(std::move(bytes_)), declared_size(declared_size_), pad(pad_) {}

    std::string id;  // four characters
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> declared_size;  // the size written in the header, if not the real one
    bool pad = true;                        // add the pad byte after odd-sized data
};

// A "fmt " record; extra bytes (cbSize and what follows) are appended when given.
std::vector<uint8_t> WaveFormatRecord(uint16_t tag, uint16_t channels, uint32_t rate,
                                      uint32_t avg_bytes, uint16_t block_align, uint16_t bits,
                                      const std::vector<uint8_t>* extra = nullptr);

// "RIFF" size form chunks...; riff_size replaces the computed size.
std::vector<uint8_t> BuildRiff(const std::string& form, const std::vector<RiffChunkFixture>& chunks,
                               std::optional<uint32_t> riff_size = std::nullopt);

// A plain PCM WAV file.
std::vector<uint8_t> PcmWav(uint16_t channels, uint32_t rate, uint16_t bits,
                            const std::vector<uint8_t>& data);

// Little-endian bytes of 16-bit samples.
std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& samples);

}  // namespace testsupport
