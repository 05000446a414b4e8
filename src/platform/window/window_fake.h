// A window-system double: windows that record what is done to them, and an event loop fed
// with window messages by the test (from any thread).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace platform {

// What was done to the fake windows, one line per call, e.g. "client 100,100 800x600".
class WindowLog {
public:
    void Add(std::string line);
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& line) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class FakeHostWindow : public HostWindow {
public:
    FakeHostWindow(std::shared_ptr<WindowLog> log, Borders borders)
        : log_(std::move(log)), borders_(borders) {}
    ~FakeHostWindow() override;
    void SetWindowedStyle() override;
    void SetFullScreenStyle() override;
    void SetClientRect(int x, int y, int width, int height) override;
    // Like a real window manager's frame: there while the window has its caption, gone while
    // it is in the full-screen style.
    Borders GetBorders() override { return windowed_ ? borders_ : Borders{}; }
    void Show() override;
    void Raise() override;
    void Minimize() override;
    void Restore() override;
    void CaptureMouse(bool capture) override;
    void DisableTextInput() override;
    bool HasInputFocus() override { return true; }

private:
    std::shared_ptr<WindowLog> log_;
    Borders borders_;
    bool windowed_ = true;  // a new window has the windowed style
};

class FakeWindowSystem : public WindowSystem {
public:
    FakeWindowSystem() : log_(std::make_shared<WindowLog>()) {}

    bool Start() override;
    void Stop() override;
    std::unique_ptr<HostWindow> CreateMainWindow(std::string_view title_sjis, int x, int y,
                                                 int width, int height) override;
    void WaitMessages(std::vector<WindowMessage>* out) override;
    void Wake() override;

    // Queues a message for the loop.
    void Push(WindowMessage message);

    WindowLog& Log() { return *log_; }
    bool start_fails = false;
    bool create_fails = false;
    Borders borders;
    std::string created_title;  // Shift-JIS

private:
    std::shared_ptr<WindowLog> log_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<WindowMessage> queue_;
    bool woken_ = false;
};

}  // namespace platform
