/*
 * Test doubles for the window layer. Each fake window call and each system call appends one line
 * to a WindowLog that the system shares with every window it makes, so a test reads one ordered
 * record of all of them. The fake event loop is a mutex-guarded message queue: Push and Wake
 * signal the condition variable that WaitMessages waits on.
 */
#include "platform/window/window_fake.h"

#include <algorithm>
#include <chrono>

namespace platform {

void WindowLog::Add(std::string line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> WindowLog::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool WindowLog::Contains(const std::string& line) const {
    std::lock_guard lock(mutex_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

void WindowLog::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

// The log is shared, so this line outlives the window and the test can see that it was destroyed.
FakeHostWindow::~FakeHostWindow() {
    log_->Add("destroyed");
}
void FakeHostWindow::SetWindowedStyle() {
    windowed_ = true;
    log_->Add("windowed style");
}
void FakeHostWindow::SetFullScreenStyle() {
    windowed_ = false;
    log_->Add("full-screen style");
}

void FakeHostWindow::SetClientRect(int x, int y, int width, int height) {
    log_->Add("client " + std::to_string(x) + "," + std::to_string(y) + " " +
              std::to_string(width) + "x" + std::to_string(height));
}

void FakeHostWindow::Show() {
    log_->Add("show");
}
void FakeHostWindow::Raise() {
    log_->Add("raise");
}
void FakeHostWindow::Minimize() {
    log_->Add("minimize");
}
void FakeHostWindow::Restore() {
    log_->Add("restore");
}
void FakeHostWindow::CaptureMouse(bool capture) {
    log_->Add(capture ? "capture" : "release");
}
void FakeHostWindow::DisableTextInput() {
    log_->Add("text input off");
}

bool FakeWindowSystem::Start() {
    log_->Add("start");
    // Start is logged even when start_fails makes it report failure.
    return !start_fails;
}

void FakeWindowSystem::Stop() {
    log_->Add("stop");
}

std::unique_ptr<HostWindow> FakeWindowSystem::CreateMainWindow(std::string_view title_sjis, int x,
                                                               int y, int width, int height) {
    // A failing create returns before logging, so neither a create line nor created_title is
    // recorded.
    if (create_fails) return nullptr;
    created_title = std::string(title_sjis);
    log_->Add("create " + std::to_string(x) + "," + std::to_string(y) + " " +
              std::to_string(width) + "x" + std::to_string(height));
    return std::make_unique<FakeHostWindow>(log_, borders);
}

void FakeWindowSystem::WaitMessages(std::vector<WindowMessage>* out) {
    std::unique_lock lock(mutex_);
    // Returns after 100 ms at most, even when nothing was pushed or woken, leaving out unchanged.
    cv_.wait_for(lock, std::chrono::milliseconds(100), [&] { return woken_ || !queue_.empty(); });
    // A Wake is used up by one call; clearing it here, even after a timeout, keeps it from cutting
    // short the next wait.
    woken_ = false;
    // Drains every queued message, in order, in one call.
    while (!queue_.empty()) {
        out->push_back(queue_.front());
        queue_.pop_front();
    }
}

void FakeWindowSystem::Wake() {
    std::lock_guard lock(mutex_);
    woken_ = true;
    cv_.notify_all();
}

void FakeWindowSystem::Push(WindowMessage message) {
    std::lock_guard lock(mutex_);
    queue_.push_back(message);
    cv_.notify_all();
}

}  // namespace platform
