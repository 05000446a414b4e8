/*
 * Implements the movie graph double. Each graph makes itself the library's current one, records
 * its calls as text in the shared library, and plays out the library's planned failures. Time
 * moves only through Advance. A graph must render a known movie before Run, Stop, positions or
 * volume act.
 */
#include "platform/media/movie_graph_fake.h"

#include <cstdio>

#include "platform/window/presenter.h"

namespace platform {
namespace {

// Formats with %g, so 2.5 records as "2.5" and 3.0 as "3".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

}  // namespace

MovieGraphFactory FakeMovieLibrary::Factory() {
    return [this] { return std::make_unique<FakeMovieGraph>(*this); };
}

FakeMovieGraph* FakeMovieLibrary::Current() {
    std::lock_guard lock(mutex_);
    return current_;
}

std::vector<std::string> FakeMovieLibrary::Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
}

void FakeMovieLibrary::ClearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

void FakeMovieLibrary::Note(std::string line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(line));
}

FakeMovieGraph::FakeMovieGraph(FakeMovieLibrary& library) : library_(library) {
    std::lock_guard lock(library_.mutex_);
    // A newer graph replaces an older one here, and the older one's destructor then leaves
    // current_ alone.
    library_.current_ = this;
}

FakeMovieGraph::~FakeMovieGraph() {
    library_.Note("Release");
    std::lock_guard lock(library_.mutex_);
    if (library_.current_ == this) library_.current_ = nullptr;
}

void FakeMovieGraph::SetAudioMixer(std::shared_ptr<Mixer> mixer) {
    mixer_ = std::move(mixer);
}

void FakeMovieGraph::SetVideoWindow(Presenter* window) {
    window_ = window;
}

void FakeMovieGraph::SetNotify(std::function<void()> notify) {
    notify_ = std::move(notify);
}

MediaResult FakeMovieGraph::RenderFile(const std::string& host_path) {
    library_.Note("RenderFile " + host_path);
    auto found = library_.movies.find(host_path);
    // An unknown path fails without using a count. A negative renders_left means no limit. With 2,
    // two renders succeed, even for a movie without streams, and every later one fails.
    if (found == library_.movies.end() || library_.renders_left == 0) return MediaResult::kFailed;
    if (library_.renders_left > 0) --library_.renders_left;
    movie_ = found->second;
    if (!movie_.video && !movie_.audio) return MediaResult::kFailed;
    rendered_ = true;
    return MediaResult::kOk;
}

MediaResult FakeMovieGraph::Run() {
    library_.Note("Run");
    if (!rendered_ || library_.run_fails) return MediaResult::kFailed;
    if (library_.run_pending > 0) {
        --library_.run_pending;
        return MediaResult::kPending;
    }
    // events_on_run fire whenever Run starts a stopped graph, again after each Stop, but not on a
    // repeated Run while running.
    const bool first = !running_;
    running_ = true;
    if (first) {
        for (int32_t code : movie_.events_on_run) Report(code);
    }
    return MediaResult::kOk;
}

MediaResult FakeMovieGraph::Stop() {
    library_.Note("Stop");
    if (!rendered_) return MediaResult::kFailed;
    running_ = false;
    return MediaResult::kOk;
}

MediaResult FakeMovieGraph::GetState(uint32_t /*timeout_ms*/) {
    if (!rendered_) return MediaResult::kFailed;
    return library_.never_settles ? MediaResult::kPending : MediaResult::kOk;
}

bool FakeMovieGraph::SetPosition(double seconds) {
    library_.Note("SetPosition " + Seconds(seconds));
    if (!rendered_) return false;
    // Clamped to [0, length]: with length 10, -1 becomes 0 and 12 becomes 10. Clearing ended_ lets
    // Advance report the end again.
    position_ = seconds < 0.0 ? 0.0 : (seconds > movie_.length ? movie_.length : seconds);
    ended_ = false;
    return true;
}

bool FakeMovieGraph::GetPosition(double* seconds) {
    if (!rendered_ || seconds == nullptr) return false;
    *seconds = position_;
    return true;
}

bool FakeMovieGraph::SetVolume(int32_t centibels) {
    // Noted before the check, so calls that fail still appear in Calls().
    library_.Note("SetVolume " + std::to_string(centibels));
    if (!rendered_ || !movie_.audio) return false;
    volume_ = centibels;
    return true;
}

bool FakeMovieGraph::GetEvent(int32_t* code) {
    if (events_.empty() || code == nullptr) return false;
    *code = events_.front();
    events_.pop_front();
    return true;
}

void FakeMovieGraph::Advance(double seconds) {
    // With length 10 and the position at 8, Advance(3) stops at 10 and reports the end once; later
    // calls do nothing.
    if (!running_ || ended_) return;
    position_ += seconds;
    if (position_ < movie_.length) return;
    position_ = movie_.length;
    ended_ = true;
    Report(kMovieEventComplete);
}

void FakeMovieGraph::Report(int32_t code) {
    events_.push_back(code);
    if (notify_) notify_();
}

void FakeMovieGraph::ShowPicture(uint32_t colour) {
    if (window_ == nullptr || !movie_.video) return;
    // A 4x4 picture with a pitch of 16 bytes, four pixels of four bytes each.
    const uint32_t pixels[4 * 4] = {colour, colour, colour, colour, colour, colour, colour, colour,
                                    colour, colour, colour, colour, colour, colour, colour, colour};
    window_->PresentVideoFrame(pixels, 4, 4, 16);
}

}  // namespace platform
