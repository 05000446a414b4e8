// The sample game's movie: a few seconds of moving colour bars with a tone of its own pitch, an
// Ogg file of Theora pictures and Vorbis sound made with GStreamer's encoders when the game is
// written. The Right key plays it (the music stops for it and does not come back); a click on
// it ends it, and the game goes on where it waited.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

struct SampleScenario;

// Where the movie lies, as the file-name table names it (relative to the program folder).
inline constexpr const char* kSampleMovieName = "movie\\opening.ogv";
inline constexpr const char* kSampleMovieHostPath = "movie/opening.ogv";
inline constexpr double kSampleMovieSeconds = 8.0;
inline constexpr double kSampleMovieHz = 770.0;
inline constexpr int kSampleMovieWidth = 320;
inline constexpr int kSampleMovieHeight = 240;
inline constexpr int kSampleMovieFramesPerSecond = 15;
// The movies that came to an end (by themselves or by a click), in a system variable (kept in
// syssave.dat).
inline constexpr uint32_t kSampleVarMovies = 40;

// Writes the movie into the program folder; false when GStreamer's encoders are missing (the
// game then plays no movie). A test may ask for another length and frame rate (the pictures
// and the tone stay the sample's).
bool WriteSampleMovie(const std::filesystem::path& program_folder,
                      double seconds = kSampleMovieSeconds,
                      int frames_per_second = kSampleMovieFramesPerSecond);

// Sets the Right key's handler, which plays the movie and counts it.
void AppendMovieSection(SampleScenario& scenario);

}  // namespace testsupport
