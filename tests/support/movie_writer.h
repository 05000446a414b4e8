// Movie files made at test time with GStreamer's own encoders: an Ogg file of Theora pictures
// (moving colour bars) and a Vorbis tone, or either stream alone.
#pragma once

#include <filesystem>

namespace testsupport {

struct MovieSpec {
    double seconds = 2.0;
    int width = 320;
    int height = 240;
    int frames_per_second = 15;
    bool video = true;
    bool audio = true;
    double tone_hz = 770.0;
    double tone_volume = 0.4;  // of full scale
};

// Writes the movie; false when it could not be made (the encoders are not installed).
bool WriteTestMovie(const std::filesystem::path& path, const MovieSpec& spec);

}  // namespace testsupport
