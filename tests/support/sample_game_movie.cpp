/*
 * Writes the sample movie into the program folder and appends a Right-key handler routine that
 * plays it by its file-name table number, then adds one to the movie count.
 */
#include "support/sample_game_movie.h"

#include "support/movie_writer.h"
#include "support/sample_game_scenario.h"

namespace testsupport {
namespace {

constexpr uint32_t kPlayMovie = 0x05030002;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kHandlerRight = 4;

}  // namespace

bool WriteSampleMovie(const std::filesystem::path& program_folder, double seconds,
                      int frames_per_second) {
    // The host path uses forward slashes for the file system, while the scenario refers to the
    // same file through kSampleMovieName.
    const std::filesystem::path path = program_folder / kSampleMovieHostPath;
    std::filesystem::create_directories(path.parent_path());
    MovieSpec spec;
    spec.seconds = seconds;
    spec.width = kSampleMovieWidth;
    spec.height = kSampleMovieHeight;
    spec.frames_per_second = frames_per_second;
    spec.tone_hz = kSampleMovieHz;
    return WriteTestMovie(path, spec);
}

void AppendMovieSection(SampleScenario& s) {
    // The returned number is used as the play command's operand as it stands.
    const uint32_t movie = s.files.Add(kSampleMovieName);
    s.code.SetInputHandler(kHandlerRight, "movie_play");
    // The file operand is the file's number as it stands.
    s.routines.Label("movie_play")
        .Emit(kPlayMovie, {movie})
        .Emit(kAdd, {SystemVar(kSampleVarMovies), Imm(1)})
        .Return();
}

}  // namespace testsupport
