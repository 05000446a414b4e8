// The movie player: one movie at a time, its pictures in a video window over the game's
// picture and its sound in the program's mixer at the movie volume. It builds the player for
// a movie file and runs it from a position, reports the movie's end, stops it, holds it at its
// position around a change of the display (suspend and resume), and follows the movie volume
// and the mute of a lost focus. Game thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/window/presenter.h"

namespace engine {

// The window that owns the movie's video window and hears of the movie's events.
struct MovieOwner {
    platform::Presenter* window = nullptr;  // where the pictures show; null: nowhere
    // The rectangle of the 800 x 600 picture on the window now (and whether the pointer hides).
    std::function<platform::VideoPlacement()> placement;
    // Tells the window of an event of the movie; called from the movie's own threads.
    std::function<void()> notify;
};

// Set once at start-up; the owner outlives every movie.
void SetMovieOwner(MovieOwner owner);

// Plays the movie file at path (an engine path, relative to the program folder) from
// start_seconds, replacing a movie that plays; true when it runs.
bool PlayMovie(const char* path, double start_seconds);
// Hides the video window and stops and releases the movie; no longer suspended.
void StopMovie();
// On a movie event: true when the movie has ended (by its end, an abort, or an error that
// stops it), or when no movie is there; false while suspended or when no event is waiting.
bool PollMovieEvent();
// on: the position is kept and the movie released; off: the movie kept plays again from its
// position. False when there was nothing to do.
bool SuspendMovie(bool on);
// Mutes (1) or unmutes (0) the movie; the flag outlives movies.
void SetMovieMute(uint32_t on);
// The movie's sound at the movie volume, or silent while muted; false without a movie or
// without sound.
bool ApplyMovieVolume();

// The movie volume (0 to 10000) in hundredths of a decibel, by the engine's volume rule.
int32_t MovieVolumeCentibels(uint32_t volume);

// Tests: how long Run and the wait for the running state may take in all.
struct MovieRunTimings {
    uint32_t run_retries = 25;
    uint32_t run_retry_sleep_ms = 200;
    uint32_t state_wait_ms = 300;
    uint32_t state_wait_limit_ms = 5000;
};
void SetMovieRunTimingsForTesting(const MovieRunTimings& timings);
bool IsMovieLoadedForTesting();
bool IsMovieSuspendedForTesting();

}  // namespace engine
