// The window's input, paint and activation, turned from SDL events into window messages with
// the numbers and parameter layouts the engine decodes:
//   mouse messages: wParam = held buttons and modifier keys (kMk* bits),
//                   lParam = (y << 16) | (x & 0xFFFF), both signed 16-bit client coordinates;
//   wheel:          wParam = (delta << 16) | kMk* bits, 120 per notch, positive away from the
//                   player; lParam = the pointer in screen coordinates;
//   X buttons:      wParam = (button << 16) | kMk* bits without the released button;
//   keys:           wParam = a virtual-key code (kVk*), lParam = repeat count 1, bit 29 Alt held,
//                   bit 30 key already down.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// The bits of a key message's lParam above its repeat count.
constexpr intptr_t kKeyAltHeld = intptr_t{1} << 29;
constexpr intptr_t kKeyWasDown = intptr_t{1} << 30;  // a held key's repeat, or a release

// Window message numbers.
constexpr uint32_t kWmCreate = 0x0001;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmMove = 0x0003;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmEraseBackground = 0x0014;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmMouseActivate = 0x0021;
constexpr uint32_t kWmNcLButtonDoubleClick = 0x00A3;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmCommand = 0x0111;
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmRButtonDown = 0x0204;
constexpr uint32_t kWmRButtonUp = 0x0205;
constexpr uint32_t kWmMButtonDown = 0x0207;
constexpr uint32_t kWmMButtonUp = 0x0208;
constexpr uint32_t kWmMouseWheel = 0x020A;
constexpr uint32_t kWmXButtonDown = 0x020B;
constexpr uint32_t kWmXButtonUp = 0x020C;
constexpr uint32_t kWmParentNotify = 0x0210;
constexpr uint32_t kWmApp = 0x8000;

// WM_ACTIVATE states and the system command that maximises.
constexpr uint32_t kWaInactive = 0;
constexpr uint32_t kWaActive = 1;
constexpr uint32_t kScMaximize = 0xF030;

// Button and modifier bits of mouse messages.
constexpr uint32_t kMkLButton = 0x0001;
constexpr uint32_t kMkRButton = 0x0002;
constexpr uint32_t kMkShift = 0x0004;
constexpr uint32_t kMkControl = 0x0008;
constexpr uint32_t kMkMButton = 0x0010;
constexpr uint32_t kMkXButton1 = 0x0020;
constexpr uint32_t kMkXButton2 = 0x0040;

constexpr int kWheelDelta = 120;

// Virtual-key codes.
constexpr uint32_t kVkBack = 0x08;
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkShift = 0x10;
constexpr uint32_t kVkControl = 0x11;
constexpr uint32_t kVkMenu = 0x12;  // Alt
constexpr uint32_t kVkPause = 0x13;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkSpace = 0x20;
constexpr uint32_t kVkPrior = 0x21;  // Page Up
constexpr uint32_t kVkNext = 0x22;   // Page Down
constexpr uint32_t kVkEnd = 0x23;
constexpr uint32_t kVkHome = 0x24;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkUp = 0x26;
constexpr uint32_t kVkRight = 0x27;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkInsert = 0x2D;
constexpr uint32_t kVkDelete = 0x2E;
constexpr uint32_t kVk0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr uint32_t kVkA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr uint32_t kVkNumpad0 = 0x60;
constexpr uint32_t kVkF1 = 0x70;  // F1..F12 are 0x70..0x7B
constexpr uint32_t kVkF4 = 0x73;
constexpr uint32_t kVkF10 = 0x79;

struct WindowMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;

    bool operator==(const WindowMessage&) const = default;
};

// lParam of a mouse message: signed 16-bit halves, y high, x low.
intptr_t PackPoint(int x, int y);
int PointX(intptr_t lParam);
int PointY(intptr_t lParam);

// The virtual-key code of an SDL key; 0 for keys the engine has no code for.
uint32_t VirtualKeyOf(SDL_Keycode key);

// The modifier keys held as an event happened: a key event carries its own (by the time it is
// taken from the queue, later events may have changed the live state: Alt already released
// when its Alt+Enter is read); other events take the live state.
uint16_t ModifiersOf(const SDL_Event& event);

// Whether a Ctrl key is held now. Any thread: a moment's race with the UI thread's event
// handling only shifts the answer by one event.
bool IsControlKeyHeld();

// Turns the SDL events of one window into window messages. It keeps what the events alone do
// not say: which buttons are held, whether the window has the focus, where it and the pointer
// are. No display is needed: the events can be made by hand.
class EventTranslator {
public:
    // Whether the window has the input focus before the first focus event arrives.
    void SetFocused(bool focused) { focused_ = focused; }
    bool Focused() const { return focused_; }
    // Whether a point of the window lies on a child window (a movie's video window): a press
    // there belongs to the child, and the window hears of it only as kWmParentNotify (wParam:
    // the press's message, an X button's number in the high word; lParam: the point); the
    // release of that press belongs to the child too. Unset: the window has no child.
    void SetChildWindowTest(std::function<bool(int x, int y)> over_child) {
        over_child_ = std::move(over_child);
    }

    // Appends the messages one event gives. modifiers: the SDL key modifiers held while the
    // event happened (SDL_GetModState() for live events).
    void Translate(const SDL_Event& event, uint16_t modifiers, std::vector<WindowMessage>* out);

private:
    void TranslateWindowEvent(const SDL_WindowEvent& event, std::vector<WindowMessage>* out);
    void TranslateButton(const SDL_MouseButtonEvent& event, uint16_t modifiers,
                         std::vector<WindowMessage>* out);
    void TranslateKey(const SDL_KeyboardEvent& event, uint16_t modifiers,
                      std::vector<WindowMessage>* out);
    uint32_t MouseKeys(uint16_t modifiers) const;

    bool focused_ = false;
    uint32_t buttons_ = 0;        // kMk* button bits held
    uint32_t child_buttons_ = 0;  // those of them pressed on the child window
    std::function<bool(int, int)> over_child_;
    int window_x_ = 0, window_y_ = 0;
    int pointer_x_ = 0, pointer_y_ = 0;
};

}  // namespace platform
