// The main window and the event loop behind it.
//
// Everything here runs on the UI thread, except WindowSystem::Wake, which any thread may call.
// Positions are host screen pixels; the window's own coordinates are those of its client area
// (the 800 x 600 picture), its outer rectangle adds the borders the window manager draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/window/events.h"

namespace platform {

struct Borders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

class HostWindow {
public:
    virtual ~HostWindow() = default;
    // Caption, borders and the minimise box; not above other windows.
    virtual void SetWindowedStyle() = 0;
    // No caption or borders, above other windows.
    virtual void SetFullScreenStyle() = 0;
    // Moves and sizes the client area.
    virtual void SetClientRect(int x, int y, int width, int height) = 0;
    // The borders around the client area; zeros when the window manager does not say.
    virtual Borders GetBorders() = 0;
    // Shows the window (made hidden, so that nothing is seen before it can draw).
    virtual void Show() = 0;
    // Brings the window to the front and gives it the keyboard focus.
    virtual void Raise() = 0;
    virtual void Minimize() = 0;
    virtual void Restore() = 0;
    // While captured, the pointer reports to the window also outside it.
    virtual void CaptureMouse(bool capture) = 0;
    // Keeps the input method off: the window takes keys, never composed text.
    virtual void DisableTextInput() = 0;
    virtual bool HasInputFocus() = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Brings up the window system; false when there is no display.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    // Creates the main window, hidden and ready to draw, with its client area at (x, y) and
    // the given size; null when it cannot be made. It is the one window of the engine from
    // here to its end: nothing made later replaces it. The title is Shift-JIS.
    virtual std::unique_ptr<HostWindow> CreateMainWindow(std::string_view title_sjis, int x, int y,
                                                         int width, int height) = 0;
    // Waits until the window has events or Wake is called, then appends the messages of every
    // waiting event.
    virtual void WaitMessages(std::vector<WindowMessage>* out) = 0;
    // Makes a WaitMessages that is waiting (or the next one) return. Any thread.
    virtual void Wake() = 0;
};

// The window system on SDL.
std::unique_ptr<WindowSystem> CreateSdlWindowSystem();

}  // namespace platform
