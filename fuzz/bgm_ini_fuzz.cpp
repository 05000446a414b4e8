// BGM.ini as the sound thread uses it: read by the loader, then every music name it defines
// (and one it does not) opened as a stream source, with and without looping, and a few
// segments filled. The entries can name the small Ogg and WAV files of the bgm folder that
// every run has.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gamefiles/def_parser.h"
#include "gamefiles/program_folder.h"
#include "sound/stream_source.h"
#include "support/ogg_writer.h"
#include "support/sound_memory_files.h"
#include "support/wav_writer.h"

namespace {

constexpr int kMaxNames = 8;
constexpr int kSegments = 1;

struct MusicFiles {
    std::vector<uint8_t> ogg_stereo =
        testsupport::EncodeOggVorbis(testsupport::Tone(3000, 2, 44100, 440, 8000), 2, 44100);
    std::vector<uint8_t> ogg_mono =
        testsupport::EncodeOggVorbis(testsupport::Tone(2000, 1, 22050, 300, 8000), 1, 22050);
    std::vector<uint8_t> wav = testsupport::PcmWav(2, 44100, 16, std::vector<uint8_t>(4000, 3));
};

void OpenAndFill(const char* name, bool loop, std::vector<uint8_t>& staging) {
    engine::StreamSource source;
    if (engine::OpenStreamSource(source, name, true, loop) == 0) return;
    for (int i = 0; i < kSegments; ++i) engine::FillStreamSegment(source, staging.data());
    engine::RewindStreamSource(source);
    engine::FillStreamSegment(source, staging.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const MusicFiles music;
    const std::string folder = engine::g_szProgramFolder;
    testsupport::SoundMemoryFiles files;
    files.Add(folder + "BGM.ini", std::vector<uint8_t>(data, data + size));
    files.Add(folder + "bgm\\a.ogg", music.ogg_stereo);
    files.Add(folder + "bgm\\b.ogg", music.ogg_mono);
    files.Add(folder + "bgm\\w.wav", music.wav);

    const std::shared_ptr<const std::string> text = engine::LoadBgmIniText();
    engine::SetBgmIniText(text);
    // Exactly one segment: a fill that writes more is caught.
    std::vector<uint8_t> staging(engine::STREAM_SEGMENT_BYTES);
    if (text) {
        char name[engine::kSectionNameSize];
        char body[engine::kSectionBodySize];
        const char* pos = text->c_str();
        for (int i = 0; i < kMaxNames && (pos = engine::NextSection(pos, name, body)); ++i) {
            for (const bool loop : {false, true}) OpenAndFill(name, loop, staging);
        }
    }
    OpenAndFill("a", true, staging);
    engine::SetBgmIniText(nullptr);
    return 0;
}
