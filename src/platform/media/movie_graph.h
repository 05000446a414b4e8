// A movie: one file played with its pictures in a video window over the game's frames and its
// sound in the program's own mixer, in the shape the movie player drives it.
//
// The graph is built for a file and left ready at the file's start (RenderFile); it runs,
// stops and reports its state with results that say whether a change is done or still under
// way; it moves to a position, tells where it is and sets the sound's volume; and it queues
// its events (the end, an error), calling the notification once per event queued, from one
// of its own threads.
//
// The graph on GStreamer (MakeGstreamerMovieGraph) decodes with whatever plug-ins are
// installed; the fake (movie_graph_fake.h) plays what a test tells it. CreateMovieGraph makes
// the one in use.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Mixer;
class Presenter;

enum class MediaResult {
    kOk,       // done
    kPending,  // under way: ask GetState again
    kFailed,
};

// Event codes.
constexpr int32_t kMovieEventComplete = 1;    // the movie reached its end
constexpr int32_t kMovieEventUserAbort = 2;   // the player's video window was closed
constexpr int32_t kMovieEventErrorAbort = 3;  // the movie cannot go on (a decoding error)

class MovieGraph {
public:
    virtual ~MovieGraph() = default;

    // Before RenderFile: where the sound goes (null: nowhere, the movie plays silent) and the
    // window the pictures show in (null: they are dropped). The pictures go to the window's
    // video window (Presenter::PresentVideoFrame); showing it is the caller's.
    virtual void SetAudioMixer(std::shared_ptr<Mixer> mixer) = 0;
    virtual void SetVideoWindow(Presenter* window) = 0;
    // Called once for each event queued, on a thread of the graph; empty: no calls.
    virtual void SetNotify(std::function<void()> notify) = 0;

    // Builds the player for a file of the host and makes it ready at its start. kOk only when
    // every stream of the file can be played; a file that does not open, holds no stream, or
    // holds a stream that nothing here decodes fails.
    virtual MediaResult RenderFile(const std::string& host_path) = 0;
    // After a successful RenderFile: whether the file has pictures, and sound.
    virtual bool HasVideo() const = 0;
    virtual bool HasAudio() const = 0;

    virtual MediaResult Run() = 0;
    // Stops playing; the position stays where it was.
    virtual MediaResult Stop() = 0;
    // Waits up to timeout_ms for a change of Run to be done.
    virtual MediaResult GetState(uint32_t timeout_ms) = 0;
    virtual bool SetPosition(double seconds) = 0;
    virtual bool GetPosition(double* seconds) = 0;
    // The sound's volume in hundredths of a decibel (-10000 silent, 0 full); false when the
    // movie has no sound.
    virtual bool SetVolume(int32_t centibels) = 0;

    // Takes the oldest queued event; false when none is queued.
    virtual bool GetEvent(int32_t* code) = 0;
};

// A graph of the kind in use; null when the media system cannot start.
std::unique_ptr<MovieGraph> CreateMovieGraph();
// The graph on GStreamer; null when GStreamer cannot start.
std::unique_ptr<MovieGraph> MakeGstreamerMovieGraph();

// Tests: replaces how graphs are made (an empty function restores GStreamer).
using MovieGraphFactory = std::function<std::unique_ptr<MovieGraph>()>;
void SetMovieGraphFactoryForTesting(MovieGraphFactory factory);

}  // namespace platform
