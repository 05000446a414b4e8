/*
 * Decodes compressed WAVE audio to 16-bit PCM with libsndfile. Open parses and checks the format
 * record, keeps it, and probes it by opening a WAV file built around an empty data chunk.
 * OutputSize and Convert each rebuild a complete WAV file in memory from the kept record and the
 * caller's data, then read it through a fresh SndReader whose virtual I/O serves bytes from that
 * vector. No reader outlives the call that opened it.
 */
#include "platform/audio/wave_decoder.h"

#include <sndfile.h>

#include <bit>
#include <cstring>

namespace platform {
namespace {

// Converted PCM is copied out as the library gives it: in machine order, which must be the
// little-endian order of WAV data.
static_assert(std::endian::native == std::endian::little);

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A WAV file in memory, read through the codec library's virtual I/O.
struct MemoryFile {
    const uint8_t* data;
    sf_count_t size;
    sf_count_t position = 0;
};

sf_count_t MemLength(void* user) {
    return static_cast<MemoryFile*>(user)->size;
}

sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    // SEEK_SET is the default case: the offset is taken as absolute.
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = f->position + offset;
    if (whence == SEEK_END) to = f->size + offset;
    // Seeks before the start or past the end fail without moving the position.
    if (to < 0 || to > f->size) return -1;
    f->position = to;
    return to;
}

sf_count_t MemRead(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    if (count <= 0 || f->position >= f->size) return 0;
    // Reads are clamped to what remains: 100 bytes asked with 40 left copy 40.
    const sf_count_t n = count < f->size - f->position ? count : f->size - f->position;
    std::memcpy(ptr, f->data + f->position, static_cast<size_t>(n));
    f->position += n;
    return n;
}

// The reader is opened for reading only, so writes report zero bytes.
sf_count_t MemWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t MemTell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// An open codec-library reader over a memory file, closed with the object.
class SndReader {
public:
    // The reader keeps a pointer into `file`, which must outlive it; a failed open leaves the
    // handle null.
    explicit SndReader(const std::vector<uint8_t>& file)
        : memory_{file.data(), static_cast<sf_count_t>(file.size())} {
        SF_VIRTUAL_IO io{&MemLength, &MemSeek, &MemRead, &MemWrite, &MemTell};
        handle_ = sf_open_virtual(&io, SFM_READ, &info_, &memory_);
    }
    ~SndReader() {
        if (handle_ != nullptr) sf_close(handle_);
    }
    SndReader(const SndReader&) = delete;
    SndReader& operator=(const SndReader&) = delete;

    SNDFILE* handle() const { return handle_; }
    const SF_INFO& info() const { return info_; }

private:
    MemoryFile memory_;
    SF_INFO info_{};
    SNDFILE* handle_ = nullptr;
};

}  // namespace

// The first 16 bytes hold the little-endian fields in order; the tag is not checked here.
bool ParseWaveFormat(std::span<const uint8_t> record, WaveFormat* out) {
    if (record.size() < 16) return false;
    const uint8_t* p = record.data();
    out->format_tag = ReadU16(p);
    out->channels = ReadU16(p + 2);
    out->samples_per_sec = ReadU32(p + 4);
    out->avg_bytes_per_sec = ReadU32(p + 8);
    out->block_align = ReadU16(p + 12);
    out->bits_per_sample = ReadU16(p + 14);
    return true;
}

std::unique_ptr<WaveDecoder> WaveDecoder::Open(std::span<const uint8_t> format_record) {
    WaveFormat source;
    if (!ParseWaveFormat(format_record, &source)) return nullptr;
    // PCM is refused: this decoder is for other format tags.
    if (source.format_tag == kWaveFormatPcm) return nullptr;
    if (source.channels == 0 || source.samples_per_sec == 0 || source.block_align == 0)
        return nullptr;
    // The extra bytes the record declares must be in it.
    size_t used = 16;
    // Example: a 20-byte record declaring 2 extra bytes uses all 20; one declaring 4 would need 22
    // and is refused. A 17-byte record has no size field, so only 16 bytes are kept.
    if (format_record.size() >= 18) {
        used = 18 + static_cast<size_t>(ReadU16(format_record.data() + 16));
        if (used > format_record.size()) return nullptr;
    }
    std::unique_ptr<WaveDecoder> decoder(new WaveDecoder());
    decoder->source_ = source;
    decoder->pcm_ = MakePcm16Format(source.channels, source.samples_per_sec);
    decoder->record_.assign(format_record.begin(), format_record.begin() + used);
    // The codec library must know the format: try it on an empty data chunk.
    const std::vector<uint8_t> probe = decoder->WrapAsFile({});
    SndReader reader(probe);
    // Refused when the library cannot open the format or reads a channel count different from the
    // record's.
    if (reader.handle() == nullptr || reader.info().channels != source.channels) return nullptr;
    return decoder;
}

std::vector<uint8_t> WaveDecoder::WrapAsFile(std::span<const uint8_t> data) const {
    // Data is cut to whole blocks: with block_align 36, 100 bytes keep 72.
    const size_t whole = data.size() / source_.block_align * source_.block_align;
    const size_t record_pad = record_.size() & 1;
    // An odd-sized data chunk gets its pad byte too: without it the codec library seeks past
    // the end of the file to the next chunk, fails, and goes on reading the samples as chunk
    // headers, which can keep it busy for ever.
    const size_t data_pad = whole & 1;
    std::vector<uint8_t> file;
    file.reserve(44 + record_.size() + whole + data_pad);
    PutTag(file, "RIFF");
    // The RIFF size counts "WAVE" and both chunks with their pads: a 20-byte record and 72 data
    // bytes give 4 + 8 + 20 + 8 + 72 = 112.
    PutU32(file, static_cast<uint32_t>(4 + 8 + record_.size() + record_pad + 8 + whole + data_pad));
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    PutU32(file, static_cast<uint32_t>(record_.size()));
    file.insert(file.end(), record_.begin(), record_.end());
    if (record_pad != 0) file.push_back(0);
    PutTag(file, "data");
    PutU32(file, static_cast<uint32_t>(whole));
    file.insert(file.end(), data.begin(), data.begin() + whole);
    if (data_pad != 0) file.push_back(0);
    return file;
}

uint32_t WaveDecoder::OutputSize(std::span<const uint8_t> data) const {
    const std::vector<uint8_t> file = WrapAsFile(data);
    SndReader reader(file);
    // An unopenable file or a frame count of zero or less gives 0.
    if (reader.handle() == nullptr || reader.info().frames <= 0) return 0;
    // Frames times the 16-bit output block: 1,000 stereo frames are 4,000 bytes; results over 32
    // bits become 0.
    const uint64_t bytes = static_cast<uint64_t>(reader.info().frames) * pcm_.block_align;
    return bytes > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

bool WaveDecoder::Convert(std::span<const uint8_t> data, std::span<uint8_t> dest,
                          uint32_t* used) const {
    *used = 0;
    const std::vector<uint8_t> file = WrapAsFile(data);
    SndReader reader(file);
    if (reader.handle() == nullptr) return false;
    // Only whole output frames that fit in `dest` are requested; the library may return fewer.
    const sf_count_t capacity = static_cast<sf_count_t>(dest.size() / pcm_.block_align);
    std::vector<short> frames(static_cast<size_t>(capacity) * pcm_.channels);
    const sf_count_t got =
        capacity == 0 ? 0 : sf_readf_short(reader.handle(), frames.data(), capacity);
    if (got < 0) return false;
    const size_t bytes = static_cast<size_t>(got) * pcm_.block_align;
    // The samples are copied straight across, which the little-endian assertion above relies on.
    if (bytes != 0) std::memcpy(dest.data(), frames.data(), bytes);
    *used = static_cast<uint32_t>(bytes);
    return true;
}

}  // namespace platform
