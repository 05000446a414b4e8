#include "script/movie_loop.h"

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "script/game_thread.h"

namespace engine {
namespace {

// Graphics option bit 3: full screen is 800 x 600 through the host's display settings.
constexpr uint32_t kFullScreenBySettings = 0x8;

bool IsFullScreen() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}
bool FullScreenBySettings() {
    return (g_dwGraphicsOptions & kFullScreenBySettings) != 0;
}

void OnFocus(GameServices& services, bool gained) {
    const bool device_follows = IsFullScreen() && !FullScreenBySettings();
    if (!gained) {
        if (!g_bAppActive) return;
        if (device_follows) services.ReleaseGraphicsDevice(true);
        g_bAppActive = 0;
        return;
    }
    if (g_bAppActive) return;
    if (!device_follows) {
        g_bAppActive = 1;
    } else {
        g_bAppActive = services.RecreateDirectDraw() ? 1 : 0;
        if (!g_bAppActive) MinimizeMainWindow();
    }
    // A sound muted for a focus lost before the movie is given back with the focus: once the
    // window counts as active again, the game's own handling never sees the focus return.
    if (g_bAppActive && g_bSoundMuted) {
        services.MuteSound(false);
        g_bSoundMuted = 0;
    }
}

// The screen mode switches with the movie held at its position.
void OnToggleFullScreen(GameServices& services) {
    if (IsFullScreen()) {
        services.SuspendMovie(true);
        services.ToggleFullscreen();
        SendMainWindowMessage(UM_SET_FULLSCREEN, 0, 0);
        services.SuspendMovie(false);
    } else if (FullScreenBySettings()) {
        SendMainWindowMessage(UM_SET_FULLSCREEN, 1, 0);
        services.ToggleFullscreen();
    } else {
        services.SuspendMovie(true);
        SendMainWindowMessage(UM_SET_FULLSCREEN, 1, 0);
        services.ToggleFullscreen();
        services.SuspendMovie(false);
    }
}

}  // namespace

uint32_t PlayMovieModal(const char* path) {
    GameServices& services = Services();
    if (!services.PlayMovie(path, 0.0)) return 0;
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    platform::ThreadMessage message;
    while (queue.Take(&message)) {
        switch (message.message) {
            case GM_CLOSE:
                services.StopMovie();
                return kMovieClosed;
            case GM_MBUTTONUP:
                services.StopMovie();
                return 0;
            case GM_MOVIE_EVENT:
                if (services.PollMovieEvent()) {
                    services.StopMovie();
                    return 0;
                }
                break;
            case platform::kWmPaint: {
                RECT rect;
                TakeDirtyRect(&rect);  // nothing is repainted under the movie
                break;
            }
            case GM_PAUSE:
            case GM_PING:
                if (message.lParam != 0) reinterpret_cast<platform::Event*>(message.lParam)->Set();
                break;
            case platform::kWmActivateApp:
                OnFocus(services, (message.wParam & 0xFFFF) != 0);
                break;
            case GM_TOGGLE_FULLSCREEN:
                OnToggleFullScreen(services);
                break;
            default:
                break;  // input is dropped while the movie plays
        }
    }
    // The queue was closed: the game is ending.
    services.StopMovie();
    return 0;
}

}  // namespace engine
