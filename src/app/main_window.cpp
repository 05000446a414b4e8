#include "app/main_window.h"

#include <algorithm>
#include <vector>

#include "app/shutdown.h"
#include "platform/window/display_modes.h"

namespace engine {

namespace {

using namespace platform;

// How long the game thread gets to end before the window stops waiting for it.
constexpr uint32_t kGameThreadEndWaitMs = 3000;
// Threads that were left running keep their records here until the process ends.
void KeepUntilExit(std::unique_ptr<Thread> thread) {
    static auto* kept = new std::vector<std::unique_ptr<Thread>>;
    kept->push_back(std::move(thread));
}

}  // namespace

MainWindow::MainWindow(std::unique_ptr<HostWindow> window, std::string title_sjis, Hooks hooks)
    : window_(std::move(window)), title_(std::move(title_sjis)), hooks_(std::move(hooks)) {}

MainWindow::~MainWindow() {
    ClearMainWindowTarget(this);
}

bool MainWindow::PostToGameThread(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (game_thread_id_ == 0) return false;
    return PostThreadMessage(game_thread_id_, message, wParam, lParam);
}

void MainWindow::AddDirtyRect(const RECT& rect) {
    std::lock_guard lock(paint_lock_);
    if (!dirty_set_) {
        dirty_ = rect;
        dirty_set_ = true;
        return;
    }
    GetRectUnion(dirty_, rect, &dirty_);
}

bool MainWindow::TakeDirtyRect(RECT* out) {
    std::lock_guard lock(paint_lock_);
    if (!dirty_set_) return false;
    *out = dirty_;
    dirty_set_ = false;
    return true;
}

void MainWindow::DesktopSize(int* width, int* height) {
    DisplayModeInfo desktop;
    if (GetDisplayModes().GetDesktop(&desktop)) {
        *width = desktop.width;
        *height = desktop.height;
    } else {
        *width = kClientWidth;
        *height = kClientHeight;
    }
}

void MainWindow::PlaceFullScreen() {
    int width = kClientWidth, height = kClientHeight;
    if (g_dwDisplayOption.load() != 0) DesktopSize(&width, &height);
    window_->SetClientRect(0, 0, width, height);
}

intptr_t MainWindow::WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (!window_) return 0;  // destroyed: late messages find no window
    switch (message) {
        case kWmCreate:
            return OnCreate();
        case kWmDestroy:
            OnDestroy();
            return 0;
        case kWmMove:
            OnMove(lParam);
            return 0;
        case kWmSize:
        case kWmEraseBackground:
        case kWmNcLButtonDoubleClick:
        case kWmKeyUp:
            return 0;
        case kWmActivate:
            if ((wParam & 0xFFFF) == kWaActive) PostToGameThread(kWmActivateApp, wParam, lParam);
            return 0;
        case kWmActivateApp:
            if (g_dwSystemFlags.load() & kSystemFlagFullScreen) {
                if ((wParam & 0xFFFF) != 0) {
                    window_->Restore();
                } else {
                    window_->Minimize();
                }
            }
            PostToGameThread(kWmActivateApp, wParam, lParam);
            return 0;
        case kWmPaint:
            // The whole client area is repainted: the host does not say which part was hidden.
            if (game_thread_) {
                AddDirtyRect({0, 0, kClientWidth, kClientHeight});
                PostToGameThread(kWmPaint, wParam, lParam);
            }
            return 0;
        case kWmClose:
            OnClose();
            return 0;
        case kWmMouseActivate:
            if (wParam == kThisWindow) {
                swallow_lbutton_up_ = true;
                return kMouseActivateAndEat;
            }
            return 0;
        case kWmKeyDown:
            if (wParam == kVkEscape) {
                OnClose();
            } else {
                PostToGameThread(GM_KEYDOWN, wParam, lParam);
            }
            return 0;
        case kWmSysKeyDown:
            if (wParam == kVkReturn) {
                // A held key repeats as further key-downs marked as already down: Alt+Enter
                // switches once a press. Were the repeats switches too, how many of them the
                // game thread merged would hang on how they fell into its turns.
                if (lParam & kKeyWasDown) return 0;
                std::lock_guard lock(ui_lock_);
                window_->Raise();
                PostToGameThread(GM_TOGGLE_FULLSCREEN, wParam, lParam);
            } else if (wParam == kVkF4) {
                OnClose();
            }
            return 0;
        case kWmCommand:
            if ((wParam & 0xFFFF) == kCommandSkip) g_dwInputFlags.fetch_or(2);
            return 0;
        case kWmSysCommand:
            if (wParam == kScMaximize) {
                std::lock_guard lock(ui_lock_);
                window_->Restore();
                window_->Raise();
                PostToGameThread(GM_TOGGLE_FULLSCREEN, wParam, lParam);
            }
            return 0;
        case kWmMouseMove:
            PostToGameThread(GM_MOUSEMOVE, wParam, lParam);
            return 0;
        case kWmLButtonDown:
            swallow_lbutton_up_ = false;
            window_->CaptureMouse(true);
            PostToGameThread(GM_LBUTTONDOWN, wParam, lParam);
            return 0;
        case kWmLButtonUp:
            window_->CaptureMouse(false);
            if (swallow_lbutton_up_) {
                swallow_lbutton_up_ = false;
            } else {
                PostToGameThread(GM_LBUTTONUP, wParam, lParam);
            }
            return 0;
        case kWmMButtonDown:
            PostToGameThread(GM_MBUTTONDOWN, wParam, lParam);
            return 0;
        case kWmMButtonUp:
            PostToGameThread(GM_MBUTTONUP, wParam, lParam);
            return 0;
        case kWmRButtonDown:
            PostToGameThread(GM_RBUTTONDOWN, wParam, lParam);
            return 0;
        case kWmRButtonUp:
            PostToGameThread(GM_RBUTTONUP, wParam, lParam);
            return 0;
        case kWmMouseWheel:
            PostToGameThread(GM_MOUSEWHEEL, wParam, lParam);
            return 0;
        case kWmXButtonUp:
            // Only a lone X button: no key or other button held with it.
            if (wParam == 0x10000 || wParam == 0x20000) {
                PostToGameThread(GM_XBUTTONUP, wParam, lParam);
            }
            return 0;
        case kWmParentNotify:
            if ((wParam & 0xFFFF) == kWmLButtonDown || (wParam & 0xFFFF) == kWmRButtonDown) {
                PostToGameThread(GM_MBUTTONUP, wParam, lParam);
            }
            return 0;
        case kWmMovieNotify:
            PostToGameThread(GM_MOVIE_EVENT, wParam, lParam);
            return 0;
        case UM_GAME_THREAD_END:
            OnGameThreadEnd();
            return 0;
        case UM_SET_FULLSCREEN:
            OnSetFullScreen(wParam != 0);
            return 0;
        default:
            return 0;
    }
}

intptr_t MainWindow::OnCreate() {
    SetMainWindowTarget(this);
    swallow_move_ = false;
    swallow_lbutton_up_ = false;
    window_->DisableTextInput();
    if (g_dwSystemFlags.load() & kSystemFlagFullScreen) {
        window_->SetFullScreenStyle();
        PlaceFullScreen();
    }
    window_->Raise();
    stop_event_ = CreateNamedEvent("MOVRASTOP");
    {
        std::lock_guard lock(paint_lock_);
        dirty_ = RECT{0, 0, 0, 0};
        dirty_set_ = false;
    }
    if (hooks_.game_thread) {
        auto thread = std::make_unique<Thread>();
        if (thread->Start(hooks_.game_thread)) {
            game_thread_id_ = thread->Id();
            game_thread_ = std::move(thread);
        }
    }
    return 0;
}

void MainWindow::OnClose() {
    // Without a running game thread nothing could answer the quit question or end the game,
    // and the window could never be closed: it goes at once.
    if (!game_thread_ || game_thread_->HasEnded()) {
        DestroyWindow();
        return;
    }
    ConfirmQuit(*this);
}

void MainWindow::OnMove(intptr_t lParam) {
    if (swallow_move_) {
        swallow_move_ = false;
        return;
    }
    if (g_dwSystemFlags.load() & kSystemFlagFullScreen) {
        PlaceFullScreen();
        swallow_move_ = true;
        return;
    }
    // The stored position is the outer top-left corner, borders included.
    const Borders borders = window_->GetBorders();
    const int x = PointX(lParam) - borders.left;
    const int y = PointY(lParam) - borders.top;
    g_dwWindowPos.store(PackWindowPos(x, y));
}

void MainWindow::OnSetFullScreen(bool full_screen) {
    if (full_screen) {
        window_->SetFullScreenStyle();
        PlaceFullScreen();
        swallow_move_ = true;
    } else {
        window_->SetWindowedStyle();
        int right = 0, bottom = 0;
        DesktopSize(&right, &bottom);
        const uint32_t pos = g_dwWindowPos.load();
        int x = WindowPosX(pos);
        int y = WindowPosY(pos);
        if (!(x >= -kClientWidth && y >= 0 && x < right && y < bottom)) {
            x = std::max((right - kClientWidth) / 2, 0);
            y = std::max((bottom - kClientHeight) / 2, 0);
            g_dwWindowPos.store(PackWindowPos(x, y));
        }
        // Read only now: a full-screen window has no borders, and placing it by those would
        // move the stored corner by the border size on every return.
        const Borders borders = window_->GetBorders();
        window_->SetClientRect(x + borders.left, y + borders.top, kClientWidth, kClientHeight);
    }
    window_->Raise();
}

void MainWindow::WaitForGameThread() {
    if (!game_thread_) return;
    if (!game_thread_->Join(kGameThreadEndWaitMs)) {
        // A thread cannot be cut short here: it is left running, and what it may still use
        // stays in place until the process ends.
        game_thread_left_running_ = true;
        KeepUntilExit(std::move(game_thread_));
    } else {
        game_thread_.reset();
    }
}

void MainWindow::OnGameThreadEnd() {
    WaitForGameThread();
    DestroyWindow();
}

void MainWindow::DestroyWindow() {
    if (!window_) return;
    WndProc(kWmDestroy, 0, 0);
    window_.reset();
}

void MainWindow::OnDestroy() {
    WaitForGameThread();
    if (!game_thread_left_running_) {
        stop_event_.reset();
        if (hooks_.release_game_files) hooks_.release_game_files();
    }
    ClearMainWindowTarget(this);
    quit_posted_ = true;
}

void SetMainWindow(MainWindow* window) {
    SetMainWindowTarget(window);
}
void SetUiBridge(UiBridge* bridge) {
    SetCurrentUiBridge(bridge);
}

void MainWindow::Minimize() {
    if (window_) window_->Minimize();
}

void MainWindow::Restore() {
    if (window_) window_->Restore();
}

}  // namespace engine
