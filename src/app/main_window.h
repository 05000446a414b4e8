// The main window's procedure: it owns the window's style and position, starts the game
// thread when the window is made, waits for it when the game ends, and hands input, paint and
// activation to the game thread as posted messages.
//
// Everything here runs on the UI thread except the functions marked for the game thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "common/main_window_link.h"
#include "common/shared_helpers.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "platform/window/ui_bridge.h"
#include "platform/window/window.h"
#include "script/game_messages.h"

namespace engine {

// Messages posted to the game thread (wParam and lParam those of the window message unless
// noted): the input messages, GM_CLOSE, GM_TOGGLE_FULLSCREEN, GM_PAUSE (wParam 1 pause, 0
// resume; lParam the event to signal) and GM_PING (lParam the event to signal) are in
// script/game_messages.h; the messages to the window, the shared words and the client size
// are in common/main_window_link.h.

// The movie graph's notification to the window.
constexpr uint32_t kWmMovieNotify = platform::kWmApp + 1;
static_assert(kWmMovieNotify == UM_MOVIE_NOTIFY);
// The menu command that adds a skip source.
constexpr uint32_t kCommandSkip = 40004;
// wParam of a mouse activation aimed at this window.
constexpr uintptr_t kThisWindow = 1;
// Result of a mouse activation: activate the window and eat the press.
constexpr intptr_t kMouseActivateAndEat = 2;

class MainWindow : public MainWindowTarget {
public:
    struct Hooks {
        // The game thread's entry (it ends the game with UM_GAME_THREAD_END).
        std::function<uint32_t()> game_thread;
        // Releases the game-file layer (archive index, loose-file index, file lock) once the
        // game thread is gone.
        std::function<void()> release_game_files;
    };

    // title_sjis: the GAME.ini title, empty when there is none.
    MainWindow(std::unique_ptr<platform::HostWindow> window, std::string title_sjis, Hooks hooks);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // The window procedure. Returns the message's result.
    intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

    // True once the window has been destroyed: the message loop ends.
    bool QuitPosted() const { return quit_posted_; }
    // True when the game thread did not end in time and was left running: nothing it may
    // still use has been released, and the process must end without running destructors.
    bool GameThreadLeftRunning() const { return game_thread_left_running_; }

    bool HasGameThread() const { return game_thread_ != nullptr; }
    platform::ThreadId GameThreadId() const { return game_thread_id_; }
    platform::Event* StopEvent() const { return stop_event_.get(); }
    std::recursive_mutex& UiLock() { return ui_lock_; }
    const std::string& Title() const { return title_; }
    platform::HostWindow* Host() const { return window_.get(); }

    // Posts to the game thread; false when it could not take the message.
    bool PostToGameThread(uint32_t message, uintptr_t wParam, intptr_t lParam);

    // Paint-rectangle store.
    void AddDirtyRect(const RECT& rect);
    bool TakeDirtyRect(RECT* out) override;  // game thread
    void Minimize() override;
    void Restore() override;

private:
    intptr_t OnCreate();
    void OnDestroy();
    void OnMove(intptr_t lParam);
    void OnSetFullScreen(bool full_screen);
    void OnGameThreadEnd();
    void OnClose();
    void PlaceFullScreen();
    void WaitForGameThread();
    void DestroyWindow();
    void DesktopSize(int* width, int* height);

    std::unique_ptr<platform::HostWindow> window_;
    std::string title_;
    Hooks hooks_;
    std::unique_ptr<platform::Thread> game_thread_;
    platform::ThreadId game_thread_id_ = 0;
    platform::EventHandle stop_event_;
    std::recursive_mutex ui_lock_;
    bool swallow_move_ = false;
    bool swallow_lbutton_up_ = false;
    bool quit_posted_ = false;
    bool game_thread_left_running_ = false;

    std::mutex paint_lock_;
    RECT dirty_{0, 0, 0, 0};
    bool dirty_set_ = false;
};

// The main window while it exists, for the game thread's calls below.
void SetMainWindow(MainWindow* window);
void SetUiBridge(platform::UiBridge* bridge);

}  // namespace engine
