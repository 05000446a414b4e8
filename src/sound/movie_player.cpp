#include "sound/movie_player.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/player_settings.h"
#include "platform/fs/files.h"
#include "platform/media/movie_graph.h"
#include "platform/os/clock.h"
#include "sound/sound_stream.h"
#include "sound/sound_thread.h"

namespace engine {
namespace {

MovieOwner g_hMovieOwner;
std::unique_ptr<platform::MovieGraph> g_pMovieGraph;
// The path last played, copied: a resume plays it again.
std::string g_pszMovieFile;
double g_dMovieResumePos = 0.0;
uint32_t g_bMovieSuspended = 0;
uint32_t g_bMovieMuted = 0;
MovieRunTimings g_timings;

int32_t CurrentVolumeCentibels() {
    return g_bMovieMuted ? platform::kVolumeMin : MovieVolumeCentibels(g_dwMovieVolume);
}

void ReleaseMovie() {
    g_pMovieGraph.reset();
}

// Run until it answers done, with a pause after every other answer.
bool RunMovie(platform::MovieGraph& graph) {
    graph.GetState(g_timings.state_wait_ms);
    for (uint32_t attempt = 0;; ++attempt) {
        if (graph.Run() == platform::MediaResult::kOk) return true;
        if (attempt == g_timings.run_retries) return false;
        platform::SleepMs(g_timings.run_retry_sleep_ms);
    }
}

// Waits until the graph is running. A graph that never gets there is given up after a while
// (each look waits at most state_wait_ms) rather than waited for without end.
bool WaitUntilRunning(platform::MovieGraph& graph) {
    const uint32_t looks = std::max<uint32_t>(
        1, g_timings.state_wait_limit_ms / std::max<uint32_t>(1, g_timings.state_wait_ms));
    for (uint32_t look = 0; look < looks; ++look) {
        if (graph.GetState(g_timings.state_wait_ms) == platform::MediaResult::kOk) return true;
    }
    return false;
}

void ShowVideoWindow(const platform::MovieGraph& graph) {
    platform::Presenter* window = g_hMovieOwner.window;
    if (window == nullptr || !graph.HasVideo()) return;
    window->ShowVideo(g_hMovieOwner.placement ? g_hMovieOwner.placement()
                                              : platform::VideoPlacement{});
}

void HideVideoWindow() {
    if (g_hMovieOwner.window != nullptr) g_hMovieOwner.window->HideVideo();
}

}  // namespace

int32_t MovieVolumeCentibels(uint32_t volume) {
    return VolumeToCentibels(static_cast<int32_t>(std::min(volume, kFullVolume)));
}

void SetMovieOwner(MovieOwner owner) {
    g_hMovieOwner = std::move(owner);
}

bool PlayMovie(const char* path, double start_seconds) {
    if (g_pMovieGraph) StopMovie();
    // The path is copied first: a resume passes the kept one.
    const std::string movie_file = path != nullptr ? path : "";
    std::string host_path;
    // Only a regular file is played, found as the game's other files are.
    if (movie_file.empty() || !platform::FileExists(movie_file) ||
        !platform::ResolveHostPath(movie_file, &host_path)) {
        return false;
    }
    std::unique_ptr<platform::MovieGraph> graph = platform::CreateMovieGraph();
    if (!graph) return false;
    graph->SetAudioMixer(SoundOutputMixer());
    graph->SetVideoWindow(g_hMovieOwner.window);
    // Told before the build, so that no event of the movie can go unannounced.
    graph->SetNotify(g_hMovieOwner.notify);
    if (graph->RenderFile(host_path) != platform::MediaResult::kOk) return false;
    ShowVideoWindow(*graph);
    graph->SetPosition(start_seconds);
    graph->SetVolume(CurrentVolumeCentibels());
    if (!RunMovie(*graph) || !WaitUntilRunning(*graph)) {
        graph.reset();
        HideVideoWindow();
        return false;
    }
    g_pMovieGraph = std::move(graph);
    g_bMovieSuspended = 0;
    g_pszMovieFile = movie_file;
    return true;
}

void StopMovie() {
    if (g_pMovieGraph) {
        HideVideoWindow();
        g_pMovieGraph->Stop();
        ReleaseMovie();
    }
    g_bMovieSuspended = 0;
}

bool PollMovieEvent() {
    if (g_bMovieSuspended) return false;
    if (!g_pMovieGraph) return true;
    int32_t code = 0;
    if (!g_pMovieGraph->GetEvent(&code)) return false;
    // An error stops the movie for good: waiting on for a click over its last picture would
    // only keep the player from the game.
    return code == platform::kMovieEventComplete || code == platform::kMovieEventUserAbort ||
           code == platform::kMovieEventErrorAbort;
}

bool SuspendMovie(bool on) {
    if (on && !g_bMovieSuspended && g_pMovieGraph) {
        g_pMovieGraph->Stop();
        double position = 0.0;
        if (g_pMovieGraph->GetPosition(&position)) {
            g_dMovieResumePos = position;
            StopMovie();
            g_bMovieSuspended = 1;
            return true;
        }
    }
    if (!on && g_bMovieSuspended) {
        const std::string file = g_pszMovieFile;
        const bool resumed = PlayMovie(file.c_str(), g_dMovieResumePos);
        g_bMovieSuspended = 0;
        // With no movie left nothing would ever report an event, and the movie loop would wait
        // for a click: the owner hears of the end at once.
        if (!resumed && g_hMovieOwner.notify) g_hMovieOwner.notify();
        return true;
    }
    return false;
}

void SetMovieMute(uint32_t on) {
    g_bMovieMuted = on;
    ApplyMovieVolume();
}

bool ApplyMovieVolume() {
    if (!g_pMovieGraph) return false;
    return g_pMovieGraph->SetVolume(CurrentVolumeCentibels());
}

void SetMovieRunTimingsForTesting(const MovieRunTimings& timings) {
    g_timings = timings;
}

bool IsMovieLoadedForTesting() {
    return g_pMovieGraph != nullptr;
}

bool IsMovieSuspendedForTesting() {
    return g_bMovieSuspended != 0;
}

}  // namespace engine
