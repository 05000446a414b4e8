/*
 * Holds the shared words and the current window target, and routes game-thread requests to that
 * target through the current UI bridge. Sends and restores wait up to 10 seconds for the UI
 * thread, while posts and minimise return without waiting. Each task loads the target only when it
 * runs on the UI thread, so a window taken out in the meantime is skipped rather than called.
 */
#include "common/main_window_link.h"

#include "platform/window/ui_bridge.h"

namespace engine {

std::atomic<uint32_t> g_dwSystemFlags{0};
std::atomic<uint32_t> g_dwWindowPos{0};
std::atomic<uint32_t> g_dwDisplayOption{0};
std::atomic<uint32_t> g_dwInputFlags{0};
std::atomic<uint32_t> g_bForceSoftwareRenderer{0};

namespace {

using platform::CurrentUiBridge;
using platform::UiBridge;

// How long a game-thread call waits for the UI thread to take it.
constexpr uint32_t kWindowCallTimeoutMs = 10000;

std::atomic<MainWindowTarget*> g_main_window{nullptr};
std::string g_game_title;

}  // namespace

const std::string& GameTitle() {
    return g_game_title;
}
void SetGameTitle(const std::string& title) {
    g_game_title = title;
}

uint32_t PackWindowPos(int x, int y) {
    // Each coordinate is cut to 16 bits, and WindowPosX/Y sign-extend them back: x = -10, y = 20
    // packs as 0xFFF60014 and unpacks to -10 and 20.
    return (static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16) | static_cast<uint16_t>(y);
}
int WindowPosX(uint32_t pos) {
    return static_cast<int16_t>(pos >> 16);
}
int WindowPosY(uint32_t pos) {
    return static_cast<int16_t>(pos & 0xFFFF);
}

void SetMainWindowTarget(MainWindowTarget* target) {
    g_main_window.store(target);
}

void ClearMainWindowTarget(MainWindowTarget* target) {
    // The slot is emptied only while it still holds this target, so a window that goes after
    // another has replaced it leaves the newer one installed.
    g_main_window.compare_exchange_strong(target, nullptr);
}

bool SendMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiBridge* bridge = CurrentUiBridge();
    if (!bridge) return false;
    bool handled = false;
    const bool ran = bridge->Call(
        "send-message",
        [&] {
            if (MainWindowTarget* window = g_main_window.load()) {
                window->WndProc(message, wParam, lParam);
                handled = true;
            }
        },
        kWindowCallTimeoutMs);
    // A call that ran but found no target counts as not handled.
    return ran && handled;
}

bool PostMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    UiBridge* bridge = CurrentUiBridge();
    if (!bridge) return false;
    return bridge->Post("post-message", [message, wParam, lParam] {
        if (MainWindowTarget* window = g_main_window.load()) {
            window->WndProc(message, wParam, lParam);
        }
    });
}

bool MinimizeMainWindow() {
    UiBridge* bridge = CurrentUiBridge();
    if (!bridge) return false;
    return bridge->Post("minimize", [] {
        if (MainWindowTarget* window = g_main_window.load()) window->Minimize();
    });
}

bool RestoreMainWindow() {
    return CallOnUiThread("restore", [] {
        if (MainWindowTarget* window = g_main_window.load()) window->Restore();
    });
}

bool CallOnUiThread(const char* what, const std::function<void()>& task) {
    UiBridge* bridge = CurrentUiBridge();
    if (!bridge) {
        task();
        return true;
    }
    return bridge->Call(what, task, kWindowCallTimeoutMs);
}

bool TakeDirtyRect(RECT* out) {
    MainWindowTarget* window = g_main_window.load();
    return window && window->TakeDirtyRect(out);
}

}  // namespace engine
