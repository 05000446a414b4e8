// What the end-to-end tests share around a run of a script on the sample game: the run itself,
// the pictures of the window the scripts take (R, G, B bytes, as `import` writes them), the
// recordings SDL's disk audio driver makes and the words of the syssave.dat the run leaves.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "script/system_data_scramble.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_run.h"

namespace testsupport {

// Runs a script on the sample game written to `folders`: the script is given the engine, the
// program folder and the quit box's caption, then `rest`. Returns what RunEndToEndScript does.
inline int RunOnSampleGame(const char* script, const TempFolders& folders,
                           const std::vector<std::string>& rest) {
    std::vector<std::string> arguments{EngineExecutable().string(),
                                       folders.ProgramFolder().string(), kSampleGameTitleUtf8};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return RunEndToEndScript(script, arguments);
}

// A fresh folder below the test's folders for the pictures a script takes.
inline std::filesystem::path MakePicturesFolder(const TempFolders& folders) {
    const std::filesystem::path out = folders.Root() / "pictures";
    std::filesystem::create_directories(out);
    return out;
}

// Pixel i of a picture of R, G, B bytes, as 0xRRGGBB.
inline uint32_t ShotPixel(const std::vector<uint8_t>& shot, size_t i) {
    return uint32_t(shot[3 * i]) << 16 | uint32_t(shot[3 * i + 1]) << 8 | shot[3 * i + 2];
}

// How many of the red, green and blue channels of two colours (0x..RRGGBB) lie further than
// `tolerance` apart.
inline int ChannelsApart(uint32_t a, uint32_t b, int tolerance) {
    int apart = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) ++apart;
    }
    return apart;
}

// How many pixels of a picture of the window (R, G, B bytes) differ from a composed frame
// (0xAARRGGBB), the first of them in `first` when given; all of them (~0) when either is not
// of the 800x600 window.
inline size_t DifferingPixels(const std::vector<uint8_t>& shot, const std::vector<uint32_t>& frame,
                              size_t* first = nullptr) {
    if (frame.size() != 800u * 600u || shot.size() != 800u * 600u * 3u) return ~size_t{0};
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (ShotPixel(shot, i) != (frame[i] & 0xFFFFFFu) && differing++ == 0 && first) *first = i;
    }
    return differing;
}

// A recording of SDL's disk audio driver: 44,100 frames a second of 16-bit stereo.
inline constexpr int kRecordingRate = 44100;
// The span the tones of a recording are measured over.
inline constexpr size_t kToneWindowFrames = kRecordingRate / 20;  // 50 ms

// The samples of a recording, left and right in turn.
inline std::vector<int16_t> RecordedSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The amplitude of one frequency in the left channel over `count` frames from `first_frame`
// (Goertzel).
inline double ToneAmplitude(const std::vector<int16_t>& stereo, size_t first_frame, double hz,
                            size_t count = kToneWindowFrames) {
    if (count == 0) return 0;
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * hz / kRecordingRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const double s0 = stereo[2 * (first_frame + i)] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(count);
}

// The little-endian word at a byte offset.
inline int32_t WordAt(const std::vector<uint8_t>& bytes, size_t at) {
    const uint8_t* p = bytes.data() + at;
    return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                uint32_t(p[3]) << 24);
}

// The plain image of a syssave.dat; empty when there is none or it does not unscramble.
inline std::vector<uint8_t> UnscrambledSystemData(const std::filesystem::path& path) {
    const std::vector<uint8_t> file = ReadHostFile(path);
    std::vector<uint8_t> plain(file.size());
    if (file.empty() || engine::UnscrambleSysData(file.data(), plain.data(),
                                                  static_cast<uint32_t>(file.size())) == 0) {
        return {};
    }
    return plain;
}

// The plain image of the syssave.dat in the sample game's save folder (without Install.ini,
// the program folder's save folder); empty when there is none or it does not unscramble.
inline std::vector<uint8_t> SavedSystemData(const TempFolders& folders) {
    return UnscrambledSystemData(folders.ProgramFolder() / "save" / "syssave.dat");
}

// System variable i of a plain image (section A follows the 32-byte header).
inline int32_t SystemVariable(const std::vector<uint8_t>& plain, uint32_t i) {
    return WordAt(plain, 32 + 4 * size_t(i));
}

// Where the settings block of a plain image starts: after sections A, B and C, whose sizes the
// header gives.
inline size_t SettingsBlockAt(const std::vector<uint8_t>& plain) {
    return 32 + size_t(WordAt(plain, 16)) + size_t(WordAt(plain, 20)) + size_t(WordAt(plain, 24));
}

}  // namespace testsupport
