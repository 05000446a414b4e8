// The game thread's first handling of the messages the window sends it: the quit question's
// ping and pause, the close request, the full-screen switch and the paint request.
#include "common/main_window_link.h"
#include "platform/os/clock.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "script/game_thread.h"

namespace engine {
namespace {

void SignalEvent(intptr_t lParam) {
    if (lParam != 0) reinterpret_cast<platform::Event*>(lParam)->Set();
}

void SwitchScreenMode(GameServices& services) {
    platform::CurrentThreadQueue().RemoveAll(GM_TOGGLE_FULLSCREEN);
    services.ReleaseGraphicsDevice(true);
    if (g_dwSystemFlags.load() & kSystemFlagFullScreen) {
        g_dwSystemFlags.fetch_and(~kSystemFlagFullScreen);
        SendMainWindowMessage(UM_SET_FULLSCREEN, 0, 0);
        services.RestoreGraphicsDevice();
        return;
    }
    g_dwSystemFlags.fetch_or(kSystemFlagFullScreen);
    SendMainWindowMessage(UM_SET_FULLSCREEN, 1, 0);
    if (!services.RestoreGraphicsDevice()) {
        g_bAppActive = 0;
        services.ReleaseGraphicsDevice(true);
        MinimizeMainWindow();
    }
}

}  // namespace

bool GameServices::IsControlHeld() {
    return platform::IsControlKeyHeld();
}

MessageOutcome GameServices::HandleSystemMessage(const platform::ThreadMessage& message,
                                                 GameTurn& turn) {
    switch (message.message) {
        case GM_PING:
            SignalEvent(message.lParam);
            return MessageOutcome::kRoute;
        case GM_PAUSE:
            turn.paused_by_request = message.wParam != 0;
            if (turn.paused_by_request) turn.pause_start = platform::TimeMs();
            PauseGame(turn.paused_by_request);
            SignalEvent(message.lParam);
            return MessageOutcome::kRoute;
        case GM_CLOSE:
            if (EnterCloseHandler(turn)) return MessageOutcome::kNextMessage;
            EndGameThread();
        case GM_TOGGLE_FULLSCREEN:
            SwitchScreenMode(*this);
            return MessageOutcome::kRoute;
        case platform::kWmPaint: {
            RECT rect;
            if (TakeDirtyRect(&rect) &&
                !PresentRect(rect.left, rect.top, rect.right, rect.bottom)) {
                ReleaseGraphicsDevice(false);
                if (!RestoreGraphicsDevice()) {
                    g_bAppActive = 0;
                    MinimizeMainWindow();
                }
            }
            return MessageOutcome::kRoute;
        }
        default:
            return MessageOutcome::kRoute;
    }
}

}  // namespace engine
