// What the game thread and the renderers need of the main window without knowing it: the
// words the UI thread and the game thread share, the messages to the window, and the calls
// that run on the UI thread. The window installs itself as the target when it is made.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "common/shared_helpers.h"

namespace engine {

// Messages to the main window.
constexpr uint32_t UM_GAME_THREAD_END = 0x500;   // posted by the game thread as it ends
constexpr uint32_t UM_SET_FULLSCREEN = 0x501;    // sent by the game thread; wParam 1 / 0
constexpr uint32_t UM_SOUND_THREAD_END = 0x601;  // posted by the sound thread; not handled

// The movie's notification to the window (WM_APP + 1), passed on to the game thread as
// GM_MOVIE_EVENT.
constexpr uint32_t UM_MOVIE_NOTIFY = 0x8001;
constexpr uint32_t GM_MOVIE_EVENT = 0x8001;

constexpr int kClientWidth = 800;
constexpr int kClientHeight = 600;

// Bit 31 of the system flags: full screen.
constexpr uint32_t kSystemFlagFullScreen = 0x80000000u;

// Words the UI thread and the game thread share without a lock.
extern std::atomic<uint32_t> g_dwSystemFlags;    // the game thread writes bit 31, the UI reads
extern std::atomic<uint32_t> g_dwWindowPos;      // x high half, y low half, each signed
extern std::atomic<uint32_t> g_dwDisplayOption;  // non-zero: full screen covers the desktop
extern std::atomic<uint32_t> g_dwInputFlags;     // the UI sets bit 1 (a skip source)
// Set when the command line asks for the software renderer.
extern std::atomic<uint32_t> g_bForceSoftwareRenderer;

// The GAME.ini title (Shift-JIS), empty when there is none: the window's title and the caption
// of most message boxes. Set by start-up before the game thread starts.
const std::string& GameTitle();
void SetGameTitle(const std::string& title);

// Packs and unpacks the window position word.
uint32_t PackWindowPos(int x, int y);
int WindowPosX(uint32_t pos);
int WindowPosY(uint32_t pos);

// The main window as the lower layers see it. Every call runs on the UI thread.
class MainWindowTarget {
public:
    virtual ~MainWindowTarget() = default;
    virtual intptr_t WndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void Minimize() = 0;
    // Brings the window back from the task bar; a window that is not minimised stays as it is.
    virtual void Restore() = 0;
    // Game thread: takes the area to repaint, when there is one.
    virtual bool TakeDirtyRect(RECT* out) = 0;
};

// The window installs itself when it is made and takes itself out when it goes; taking out
// a target that is no longer the current one changes nothing.
void SetMainWindowTarget(MainWindowTarget* target);
void ClearMainWindowTarget(MainWindowTarget* target);

// Game thread: the window procedure run synchronously on the UI thread (UM_SET_FULLSCREEN).
// False when the window is gone or the UI thread did not take the call in time.
bool SendMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Game thread: the message is handled on the UI thread later.
bool PostMainWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
// Game thread: minimises the main window.
bool MinimizeMainWindow();
// Game thread: brings the main window back from the task bar, and returns once it has.
bool RestoreMainWindow();
// Runs task on the UI thread through the bridge and waits for it; without a bridge (no UI loop
// in this process) it runs at once on the calling thread. False when it did not run.
bool CallOnUiThread(const char* what, const std::function<void()>& task);
// Game thread: takes the area to repaint, when there is one.
bool TakeDirtyRect(RECT* out);

}  // namespace engine
