// Conversion of compressed WAV data (MS and IMA ADPCM, A-law, µ-law, GSM and whatever else
// the codec library reads inside a WAV file) to 16-bit PCM, in whole blocks only: a partial
// block at the end of the data is left out, as a block-aligned conversion does.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/audio/wave_format.h"

namespace platform {

// Reads the 16-byte PCM part of a "fmt " record; false when the record is shorter.
bool ParseWaveFormat(std::span<const uint8_t> record, WaveFormat* out);

class WaveDecoder {
public:
    // A decoder for the data of a "fmt " record. Null for PCM, for a record whose fields are
    // impossible (no channels, rate or block size, extra bytes past the record) and for a
    // format the codec library does not read.
    static std::unique_ptr<WaveDecoder> Open(std::span<const uint8_t> format_record);

    const WaveFormat& SourceFormat() const { return source_; }
    // The format the data converts to: the same channels and rate, 16 bits.
    const WaveFormat& PcmFormat() const { return pcm_; }
    // The bytes of PCM the whole blocks of the data give; 0 when the data cannot be read.
    uint32_t OutputSize(std::span<const uint8_t> data) const;
    // Converts the whole blocks of the data into dest, at most dest.size() bytes; *used is
    // the number of PCM bytes written. False when the data cannot be read.
    bool Convert(std::span<const uint8_t> data, std::span<uint8_t> dest, uint32_t* used) const;

private:
    WaveDecoder() = default;
    // The data's whole blocks wrapped as a WAV file the codec library opens.
    std::vector<uint8_t> WrapAsFile(std::span<const uint8_t> data) const;

    WaveFormat source_;
    WaveFormat pcm_;
    std::vector<uint8_t> record_;  // the "fmt " record as far as it is used
};

}  // namespace platform
