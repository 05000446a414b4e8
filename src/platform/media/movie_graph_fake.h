// A movie graph double: the movies it knows are the ones the test lists (by host path, with
// their length and streams), time runs only when the test advances it, and every call made
// of it is recorded as a line of text ("SetPosition 2.5").
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/movie_graph.h"

namespace platform {

struct FakeMovie {
    double length = 10.0;  // seconds
    bool video = true;
    bool audio = true;
    // Events the movie reports as soon as it runs (an error found at once, an end).
    std::vector<int32_t> events_on_run;
};

class FakeMovieGraph;

// What the graphs of one test share: the movies, the failures to play out and the record.
class FakeMovieLibrary {
public:
    std::map<std::string, FakeMovie> movies;
    // Run fails every time; Run answers "under way" this many times first; a change never
    // settles (GetState is never done).
    bool run_fails = false;
    int run_pending = 0;
    bool never_settles = false;
    // Builds that succeed before every later one fails (-1: no limit).
    int renders_left = -1;

    // A factory for SetMovieGraphFactoryForTesting whose graphs use this library.
    MovieGraphFactory Factory();
    // The graph made last, while it lives (null otherwise).
    FakeMovieGraph* Current();
    std::vector<std::string> Calls();
    void ClearCalls();

private:
    friend class FakeMovieGraph;
    void Note(std::string line);

    std::mutex mutex_;
    std::vector<std::string> calls_;
    FakeMovieGraph* current_ = nullptr;
};

class FakeMovieGraph : public MovieGraph {
public:
    explicit FakeMovieGraph(FakeMovieLibrary& library);
    ~FakeMovieGraph() override;

    void SetAudioMixer(std::shared_ptr<Mixer> mixer) override;
    void SetVideoWindow(Presenter* window) override;
    void SetNotify(std::function<void()> notify) override;
    MediaResult RenderFile(const std::string& host_path) override;
    bool HasVideo() const override { return movie_.video; }
    bool HasAudio() const override { return movie_.audio; }
    MediaResult Run() override;
    MediaResult Stop() override;
    MediaResult GetState(uint32_t timeout_ms) override;
    bool SetPosition(double seconds) override;
    bool GetPosition(double* seconds) override;
    bool SetVolume(int32_t centibels) override;
    bool GetEvent(int32_t* code) override;

    // The test's controls: plays on for the given time while running (reaching the end
    // reports it), reports an event, shows a picture of one colour in the video window.
    void Advance(double seconds);
    void Report(int32_t code);
    void ShowPicture(uint32_t colour);

    bool IsRunning() const { return running_; }
    int32_t Volume() const { return volume_; }
    bool HasMixer() const { return mixer_ != nullptr; }

private:
    FakeMovieLibrary& library_;
    FakeMovie movie_;
    bool rendered_ = false;
    bool running_ = false;
    bool ended_ = false;
    double position_ = 0.0;
    int32_t volume_ = 0;
    std::shared_ptr<Mixer> mixer_;
    Presenter* window_ = nullptr;
    std::function<void()> notify_;
    std::deque<int32_t> events_;
};

}  // namespace platform
