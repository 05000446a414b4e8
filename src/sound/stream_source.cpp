#include "sound/stream_source.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/program_folder.h"

namespace engine {
namespace {

// A longer name is refused before any path is built.
constexpr size_t kMaxSourceNameLength = 64;
// Only the start of a WAV file is searched for its format and data.
constexpr uint32_t kWavHeaderBytes = 256;
// The header walk reads a chunk's format fields up to 16 bytes past its start; the zeroed
// room behind the 256 bytes keeps a chunk near the end from reading past the buffer.
constexpr uint32_t kWavHeaderRoom = kWavHeaderBytes + 16;
constexpr uint32_t kWavLastChunkStart = 248;
// A BGM.ini larger than this is not a definition file; it is not read.
constexpr uint32_t kMaxBgmIniBytes = 64u << 20;

std::mutex g_bgm_ini_mutex;
std::shared_ptr<const std::string> g_bgm_ini_text;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

bool EndsWithOggFolded(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return tail == ".ogg";
}

std::string FolderPath(const char* folder, const char* name) {
    return std::string(g_szProgramFolder) + folder + "\\" + name;
}

// The formats a segment is produced from: one or two channels at 44,100 or 22,050 Hz. Any
// other rate would need more than one segment of room for three seconds.
bool IsStreamableFormat(int channels, uint32_t rate) {
    return (channels == 1 || channels == 2) && (rate == 44100 || rate == 22050);
}

// Bytes of the WAV file from its read position to its end.
uint32_t WavBytesLeft(const StreamSource& s) {
    const uint32_t size = s.wav_file ? s.wav_file->Size() : 0;
    return s.wav_position < size ? size - s.wav_position : 0;
}

void SeekWav(StreamSource& s, uint32_t position, uint32_t remaining) {
    if (!s.wav_file || !s.wav_file->Seek(position)) {
        s.remaining = 0;
        return;
    }
    s.wav_position = position;
    // Sizes and loop points come from the file; nothing past its end is ever read.
    s.remaining = std::min(remaining, WavBytesLeft(s));
}

// Finishes an Ogg open: the fields every Ogg source sets.
uint32_t FinishOggOpen(StreamSource& s, int32_t loop_count) {
    COggReader& reader = *s.ogg_reader;
    const int channels = reader.GetChannels();
    const uint32_t rate = static_cast<uint32_t>(reader.GetRate());
    if (!IsStreamableFormat(channels, rate)) {
        reader.Close();
        return 0;
    }
    uint64_t length = reader.GetLengthMs();
    // The length covers every pass of the loop part.
    if (loop_count > 0) length += static_cast<uint64_t>(loop_count) * reader.GetLoopLengthMs();
    s.open = true;
    s.mu_law = false;
    s.length = static_cast<uint32_t>(std::min<uint64_t>(length, 0xFFFFFFFFu));
    s.mono = channels == 1;
    s.rate = rate;
    s.kind = kSourceOgg;
    return reader.GetPcmSize();
}

uint32_t OpenOggParts(StreamSource& s, const SoundDef& def, bool loop) {
    if (!s.ogg_reader) s.ogg_reader = std::make_unique<COggReader>();
    auto part = [](const char* name) {
        return name[0] != '\0' ? FolderPath("bgm", name) : std::string();
    };
    if (!s.ogg_reader->Open(part(def.ogg_intro_src), part(def.ogg_loop_src),
                            part(def.ogg_outro_src), "BGM.dat")) {
        return 0;
    }
    const int32_t count = loop ? -1 : def.lcount;
    s.ogg_reader->SetLoopCount(count);
    s.looping = loop;
    return FinishOggOpen(s, count);
}

// The data from the data offset on: an entry's start moves the offset into the chunk, and what
// lies past the chunk's end is no sound.
uint32_t DataFromOffset(const StreamSource& s) {
    return s.data_end > s.data_offset ? std::min(s.data_size, s.data_end - s.data_offset) : 0;
}

// The format and data of a WAV file as the header walk finds them in its first bytes.
struct WavHeader {
    bool has_format = false;
    bool mono = false;
    bool mu_law = false;
    uint32_t rate = 0;
    bool has_data = false;
    uint32_t data_size = 0;
    uint32_t data_offset = 0;
};

WavHeader WalkWavHeader(const uint8_t* buf, uint32_t bytes_read) {
    WavHeader h;
    uint32_t p = 12;
    uint64_t bytes_left = bytes_read;
    for (;;) {
        const uint8_t* chunk = buf + p;
        const uint32_t size = ReadU32(chunk + 4);
        if (std::memcmp(chunk, "data", 4) == 0) {
            h.has_data = true;
            h.data_size = size;
            h.data_offset = p + 8;
            return h;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            const uint16_t channels = ReadU16(chunk + 10);
            h.has_format = channels == 1 || channels == 2;
            h.mono = channels == 1;
            h.mu_law = ReadU16(chunk + 8) != 1;
            h.rate = ReadU32(chunk + 12);
        }
        const uint64_t step = 8ull + size;
        if (step > bytes_left) return h;
        bytes_left -= step;
        if (bytes_left < 8) return h;
        if (p + step > kWavLastChunkStart) return h;
        p += static_cast<uint32_t>(step);
    }
}

// Reads the still open WAV file as the source; the file is closed when it does not do.
uint32_t OpenWavSource(StreamSource& s, std::unique_ptr<SoundFile> file, const SoundDef* entry,
                       bool loop) {
    const uint32_t size = file->Size();
    std::vector<uint8_t> header(kWavHeaderRoom, 0);
    const uint32_t want = std::min(size, kWavHeaderBytes);
    // Too short for "RIFF", a size and "WAVE".
    if (want < 12 || !file->Seek(0) || !file->ReadPart(header.data(), want)) return 0;
    if (std::memcmp(header.data(), "RIFF", 4) != 0 || std::memcmp(&header[8], "WAVE", 4) != 0) {
        return 0;
    }
    const WavHeader h = WalkWavHeader(header.data(), want);
    if (!h.has_format || !h.has_data || !IsStreamableFormat(h.mono ? 1 : 2, h.rate)) return 0;
    if (h.data_offset > size) return 0;

    s.wav_file = std::move(file);
    // A data size that runs past the file is cut to it.
    s.data_size = std::min(h.data_size, size - h.data_offset);
    s.data_offset = h.data_offset;
    s.data_end = h.data_offset + s.data_size;
    uint32_t remaining = s.data_size;
    s.loop_start = 0;
    s.loop_end = 0;
    if (entry != nullptr) {
        const auto start = static_cast<uint32_t>(entry->start);
        const auto end = static_cast<uint32_t>(entry->end);
        if (start != 0) s.data_offset = start;
        s.loop_start = static_cast<uint32_t>(entry->loop);
        s.loop_end = end;
        // An entry without an end after its start plays to the end of the data, and none plays
        // past it.
        remaining = std::min(end > start ? end - start : UINT32_MAX, DataFromOffset(s));
    }
    s.mono = h.mono;
    s.rate = h.rate;
    s.mu_law = h.mu_law;
    s.looping = loop;
    SeekWav(s, s.data_offset, remaining);
    s.open = true;
    s.kind = kSourceWav;
    // The length covers the whole data chunk.
    uint64_t samples = s.data_size / (s.mono ? 2 : 4);
    if (s.mu_law) samples *= 2;
    s.length = static_cast<uint32_t>(
        std::min<uint64_t>((samples * 1000 + s.rate / 2) / s.rate, 0xFFFFFFFFu));
    return s.length;
}

uint32_t OpenWavEntry(StreamSource& s, const SoundDef& def, bool loop) {
    std::string path = FolderPath("bgm", def.src);
    std::unique_ptr<SoundFile> file = OpenSoundFile(path, "BGM.dat");
    if (!file) file = OpenSoundFile(path + ".wav", "BGM.dat");
    if (!file) return 0;
    return OpenWavSource(s, std::move(file), &def, loop);
}

uint32_t OpenPlainFile(StreamSource& s, const char* name, bool isBGM, bool loop) {
    const char* archive = isBGM ? "BGM.dat" : "voice.dat";
    std::string path = FolderPath(isBGM ? "bgm" : "voice", name);
    if (!EndsWithOggFolded(path)) path += ".ogg";
    std::unique_ptr<SoundFile> file = OpenSoundFile(path, archive);
    if (file) {
        if (!s.ogg_reader) s.ogg_reader = std::make_unique<COggReader>();
        if (s.ogg_reader->Open("", path, "", archive)) {
            file.reset();  // the reader opened its own
            const int32_t count = loop ? -1 : 0;
            s.ogg_reader->SetLoopCount(count);
            s.looping = loop;
            return FinishOggOpen(s, count);
        }
        // Not Ogg Vorbis: the same file may be a WAV file under an Ogg name.
        s.ogg_reader.reset();
        return OpenWavSource(s, std::move(file), nullptr, loop);
    }
    path.resize(path.size() - 4);
    file = OpenSoundFile(path, archive);
    if (!file) file = OpenSoundFile(path + ".wav", archive);
    if (!file) return 0;
    return OpenWavSource(s, std::move(file), nullptr, loop);
}

void FillSilence(StreamSource& s, uint8_t* dst, uint32_t n) {
    std::memset(dst, s.mu_law ? 0xFF : 0x00, n);
}

// Reads `want` bytes of the WAV data into dst: wrapping at the end or the loop end while the
// source loops, silence after the end otherwise.
void ReadWavData(StreamSource& s, uint8_t* dst, uint32_t want) {
    uint32_t done = 0;
    bool wrapped_without_data = false;
    while (done < want) {
        const uint32_t rest = want - done;
        if (s.remaining > 0) {
            const uint32_t n = std::min(rest, s.remaining);
            if (!s.wav_file->ReadPart(dst + done, n)) {
                // The file gave out: what is left of this segment and the source is silence.
                s.remaining = 0;
                FillSilence(s, dst + done, rest);
                return;
            }
            s.wav_position += n;
            s.remaining -= n;
            done += n;
            wrapped_without_data = false;
            continue;
        }
        // A loop that yields no data would wrap for ever.
        if (!s.looping || wrapped_without_data) {
            FillSilence(s, dst + done, rest);
            return;
        }
        if (s.loop_start == 0) {
            SeekWav(s, s.data_offset, DataFromOffset(s));
        } else {
            const uint32_t end =
                s.loop_end > s.loop_start ? std::min(s.loop_end, s.data_end) : s.data_end;
            SeekWav(s, s.loop_start, end > s.loop_start ? end - s.loop_start : 0);
        }
        wrapped_without_data = true;
    }
}

// Widens `bytes` bytes of 16-bit samples at the start of buf to 44,100 Hz stereo, from the
// end backwards so that nothing is overwritten before it is read.
void WidenToOutputFormat(uint8_t* buf, uint32_t bytes, bool mono, bool half_rate) {
    if (mono && half_rate) {
        for (uint32_t i = bytes / 2; i-- > 0;) {
            uint8_t sample[2] = {buf[2 * i], buf[2 * i + 1]};
            for (int k = 0; k < 4; ++k) std::memcpy(buf + 8 * i + 2 * k, sample, 2);
        }
    } else if (mono) {
        for (uint32_t i = bytes / 2; i-- > 0;) {
            uint8_t sample[2] = {buf[2 * i], buf[2 * i + 1]};
            std::memcpy(buf + 4 * i, sample, 2);
            std::memcpy(buf + 4 * i + 2, sample, 2);
        }
    } else if (half_rate) {
        for (uint32_t i = bytes / 4; i-- > 0;) {
            uint8_t frame[4];
            std::memcpy(frame, buf + 4 * i, 4);
            std::memcpy(buf + 8 * i, frame, 4);
            std::memcpy(buf + 8 * i + 4, frame, 4);
        }
    }
}

}  // namespace

void SetBgmIniText(std::shared_ptr<const std::string> text) {
    std::lock_guard lock(g_bgm_ini_mutex);
    g_bgm_ini_text = std::move(text);
}

std::shared_ptr<const std::string> GetBgmIniText() {
    std::lock_guard lock(g_bgm_ini_mutex);
    return g_bgm_ini_text;
}

std::shared_ptr<const std::string> LoadBgmIniText() {
    std::unique_ptr<SoundFile> file =
        OpenSoundFile(std::string(g_szProgramFolder) + "BGM.ini", "BGM.dat");
    if (!file) return nullptr;
    const uint32_t size = file->Size();
    if (size > kMaxBgmIniBytes) return nullptr;
    std::string text(size, '\0');
    if (size != 0 && (!file->Seek(0) || !file->ReadPart(text.data(), size))) return nullptr;
    // The text ends at its first NUL, as the definition readers see it.
    text.resize(std::strlen(text.c_str()));
    return std::make_shared<const std::string>(std::move(text));
}

bool FindSoundDef(const char* ini_text, const char* name, SoundDef* out) {
    if (ini_text == nullptr || name == nullptr) return false;
    char body[kSectionBodySize] = {};
    if (!FindSection(ini_text, name, body, sizeof body)) return false;
    return ParseSoundDef(body, out) == 1;
}

uint32_t OpenStreamSource(StreamSource& s, const char* name, bool isBGM, bool loop) {
    if (name == nullptr || std::strlen(name) > kMaxSourceNameLength) return 0;
    if (s.open) CloseStreamSource(s);
    if (isBGM) {
        const std::shared_ptr<const std::string> ini = GetBgmIniText();
        SoundDef def{};
        if (ini && FindSoundDef(ini->c_str(), name, &def)) {
            // An entry is used as it stands: a failed open does not fall back to a plain file.
            return def.is_ogg ? OpenOggParts(s, def, loop) : OpenWavEntry(s, def, loop);
        }
    }
    return OpenPlainFile(s, name, isBGM, loop);
}

uint32_t OpenLVList(StreamSource& s, const LVNameList& list) {
    if (s.open) CloseStreamSource(s);
    // Longer lists are cut to the names the reader plays.
    const int32_t count = std::min(list.count, static_cast<int32_t>(MAX_LV_LIST));
    if (count <= 0) return 0;
    std::vector<std::string> paths;
    for (int32_t i = 0; i < count; ++i) {
        if (list.names[i] == nullptr) return 0;
        paths.push_back(FolderPath("voice", list.names[i]) + ".ogg");
    }
    if (!s.ogg_list_reader) s.ogg_list_reader = std::make_unique<COggListReader>();
    COggListReader& reader = *s.ogg_list_reader;
    if (!reader.Open(paths, "voice.dat")) return 0;
    const int channels = reader.GetChannels();
    const uint32_t rate = static_cast<uint32_t>(reader.GetRate());
    if (!IsStreamableFormat(channels, rate)) {
        reader.Close();
        return 0;
    }
    s.kind = kSourceOggList;
    s.looping = false;
    s.mu_law = false;
    s.open = true;
    s.length = reader.GetLengthMs();
    s.mono = channels == 1;
    s.rate = rate;
    return reader.GetPcmSize();
}

void CloseStreamSource(StreamSource& s) {
    if (!s.open) return;
    s.wav_file.reset();
    s.data_size = 0;
    s.data_offset = 0;
    s.data_end = 0;
    s.wav_position = 0;
    s.mono = false;
    s.open = false;
    s.kind = kSourceClosed;
}

void RewindStreamSource(StreamSource& s) {
    if (!s.open || !s.wav_file) return;
    uint32_t remaining = DataFromOffset(s);
    if (s.loop_end != 0) {
        const uint32_t end =
            s.loop_end > s.data_offset ? std::min(s.loop_end, s.data_end) : s.data_end;
        remaining = end > s.data_offset ? end - s.data_offset : 0;
    }
    SeekWav(s, s.data_offset, remaining);
}

void FillStreamSegment(StreamSource& s, uint8_t* dst) {
    uint32_t want = 0;
    switch (s.kind) {
        case kSourceWav:
            if (!s.looping && s.remaining == 0) {
                std::memset(dst, 0, STREAM_SEGMENT_BYTES);
                return;
            }
            want = s.rate * (s.mu_law ? 3 : 6) * (s.mono ? 1 : 2);
            ReadWavData(s, dst, want);
            break;
        case kSourceOgg:
            want = s.rate * (s.mono ? 6 : 12);
            s.ogg_reader->Read(dst, want);
            break;
        case kSourceOggList:
            want = s.rate * (s.mono ? 6 : 12);
            s.ogg_list_reader->Read(dst, want);
            break;
        default:
            return;
    }
    if (s.mu_law) {
        ExpandMuLaw(dst, want);
        want *= 2;
    }
    WidenToOutputFormat(dst, want, s.mono, s.rate == 22050);
}

void ExpandMuLaw(uint8_t* buf, uint32_t n) {
    for (uint32_t i = n; i-- > 0;) {
        const uint8_t code = static_cast<uint8_t>(~buf[i]);
        const int exponent = (code >> 4) & 7;
        const int mantissa = code & 0x0F;
        int sample = (((mantissa << 3) + 0x84) << exponent) - 0x84;
        if (code & 0x80) sample = -sample;
        const uint16_t bits = static_cast<uint16_t>(static_cast<int16_t>(sample));
        buf[2 * i] = static_cast<uint8_t>(bits & 0xFF);
        buf[2 * i + 1] = static_cast<uint8_t>(bits >> 8);
    }
}

}  // namespace engine
