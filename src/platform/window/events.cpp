/*
 * Translates SDL events into the window messages the engine decodes. Free helpers pack client
 * points into an lParam and map SDL keycodes to virtual-key codes. EventTranslator dispatches each
 * event by type and keeps the held buttons, the focus and the last window and pointer positions
 * between calls, so events must be fed in the order they happened. A button press passes a focus
 * check and an optional child-window test before it becomes an ordinary button message, and a key
 * becomes a system or plain key message according to Alt, Ctrl and the key itself.
 */
#include "platform/window/events.h"

namespace platform {

// Each coordinate is cut to 16 bits before packing: PackPoint(-1, 2) gives 0x0002FFFF, and PointX
// and PointY sign-extend the halves back to -1 and 2; values beyond the 16-bit range wrap.
intptr_t PackPoint(int x, int y) {
    const uint32_t packed =
        (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
    return static_cast<intptr_t>(packed);
}

int PointX(intptr_t lParam) {
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) & 0xFFFF);
}
int PointY(intptr_t lParam) {
    return static_cast<int16_t>(static_cast<uint32_t>(lParam) >> 16);
}

uint32_t VirtualKeyOf(SDL_Keycode key) {
    // Letters, digits and F1 to F12 are contiguous runs in both SDL and the virtual-key codes, so
    // an offset maps them: SDLK_c gives kVkA + 2 = 0x43.
    if (key >= SDLK_a && key <= SDLK_z) return kVkA + static_cast<uint32_t>(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9) return kVk0 + static_cast<uint32_t>(key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12) return kVkF1 + static_cast<uint32_t>(key - SDLK_F1);
    // Keypad 1 to 9 map by offset past kVkNumpad0, e.g. SDLK_KP_3 gives 0x60 + 1 + 2 = 0x63;
    // keypad 0 lies outside this run and is matched in the switch below.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        return kVkNumpad0 + 1 + static_cast<uint32_t>(key - SDLK_KP_1);
    }
    switch (key) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
        case SDLK_RETURN2:
            return kVkReturn;
        case SDLK_SPACE:
            return kVkSpace;
        case SDLK_ESCAPE:
            return kVkEscape;
        case SDLK_BACKSPACE:
            return kVkBack;
        case SDLK_TAB:
            return kVkTab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return kVkShift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return kVkControl;
        case SDLK_LALT:
        case SDLK_RALT:
            return kVkMenu;
        case SDLK_PAUSE:
            return kVkPause;
        case SDLK_PAGEUP:
            return kVkPrior;
        case SDLK_PAGEDOWN:
            return kVkNext;
        case SDLK_END:
            return kVkEnd;
        case SDLK_HOME:
            return kVkHome;
        case SDLK_LEFT:
            return kVkLeft;
        case SDLK_UP:
            return kVkUp;
        case SDLK_RIGHT:
            return kVkRight;
        case SDLK_DOWN:
            return kVkDown;
        case SDLK_INSERT:
            return kVkInsert;
        case SDLK_DELETE:
            return kVkDelete;
        case SDLK_KP_0:
            return kVkNumpad0;
        default:
            // A 0 result makes TranslateKey send nothing for the key.
            return 0;
    }
}

uint16_t ModifiersOf(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) return event.key.keysym.mod;
    return static_cast<uint16_t>(SDL_GetModState());
}

bool IsControlKeyHeld() {
    return (SDL_GetModState() & KMOD_CTRL) != 0;
}

namespace {

// These bits fill both buttons_ and child_buttons_; returning 0 for any other SDL button makes
// TranslateButton ignore the event.
uint32_t ButtonBit(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return kMkLButton;
        case SDL_BUTTON_RIGHT:
            return kMkRButton;
        case SDL_BUTTON_MIDDLE:
            return kMkMButton;
        case SDL_BUTTON_X1:
            return kMkXButton1;
        case SDL_BUTTON_X2:
            return kMkXButton2;
        default:
            return 0;
    }
}

// The press message of a button as a parent hears of it: the message, an X button's number in
// the high word.
uintptr_t ButtonDownMessage(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return kWmLButtonDown;
        case SDL_BUTTON_RIGHT:
            return kWmRButtonDown;
        case SDL_BUTTON_MIDDLE:
            return kWmMButtonDown;
        default:
            // Only X1 and X2 reach here, since TranslateButton drops buttons without a bit first;
            // X1 gives (1 << 16) | 0x020B = 0x1020B.
            return (uintptr_t{button == SDL_BUTTON_X1 ? 1u : 2u} << 16) | kWmXButtonDown;
    }
}

}  // namespace

uint32_t EventTranslator::MouseKeys(uint16_t modifiers) const {
    // buttons_ is already updated for the current event when this runs, so a release message
    // carries the held set without the released button.
    uint32_t keys = buttons_;
    if (modifiers & KMOD_SHIFT) keys |= kMkShift;
    if (modifiers & KMOD_CTRL) keys |= kMkControl;
    return keys;
}

void EventTranslator::Translate(const SDL_Event& event, uint16_t modifiers,
                                std::vector<WindowMessage>* out) {
    switch (event.type) {
        case SDL_WINDOWEVENT:
            TranslateWindowEvent(event.window, out);
            break;
        case SDL_MOUSEMOTION:
            pointer_x_ = event.motion.x;
            pointer_y_ = event.motion.y;
            // The point is in client coordinates, and the pointer is remembered for later wheel
            // and button events.
            out->push_back({kWmMouseMove, MouseKeys(modifiers), PackPoint(pointer_x_, pointer_y_)});
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            TranslateButton(event.button, modifiers, out);
            break;
        case SDL_MOUSEWHEEL: {
            int notches = event.wheel.y;
            // SDL reports a flipped wheel with inverted values; negating restores the physical
            // direction, so one notch away from the player gives +120.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (notches == 0) break;
            // The delta is narrowed to signed 16 bits and its bit pattern placed in the high word:
            // one notch toward the player is -120, 0xFF88, so with Shift held wParam is
            // 0xFF880004.
            const auto delta = static_cast<uint16_t>(static_cast<int16_t>(notches * kWheelDelta));
            const uintptr_t wParam = (static_cast<uintptr_t>(delta) << 16) | MouseKeys(modifiers);
            pointer_x_ = event.wheel.mouseX;
            pointer_y_ = event.wheel.mouseY;
            out->push_back(
                {kWmMouseWheel, wParam, PackPoint(window_x_ + pointer_x_, window_y_ + pointer_y_)});
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            TranslateKey(event.key, modifiers, out);
            break;
        default:
            break;
    }
}

void EventTranslator::TranslateWindowEvent(const SDL_WindowEvent& event,
                                           std::vector<WindowMessage>* out) {
    switch (event.event) {
        case SDL_WINDOWEVENT_MOVED:
            // The origin is kept so later wheel messages can be turned into screen coordinates.
            window_x_ = event.data1;
            window_y_ = event.data2;
            out->push_back({kWmMove, 0, PackPoint(window_x_, window_y_)});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out->push_back({kWmSize, 0, PackPoint(event.data1, event.data2)});
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            out->push_back({kWmPaint, 0, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            // Gaining focus sends application activation before window activation; losing focus
            // below sends the two in the opposite order.
            out->push_back({kWmActivateApp, 1, 0});
            out->push_back({kWmActivate, kWaActive, 0});
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            out->push_back({kWmActivate, kWaInactive, 0});
            out->push_back({kWmActivateApp, 0, 0});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out->push_back({kWmClose, 0, 0});
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out->push_back({kWmSysCommand, kScMaximize, 0});
            break;
        default:
            break;
    }
}

void EventTranslator::TranslateButton(const SDL_MouseButtonEvent& event, uint16_t modifiers,
                                      std::vector<WindowMessage>* out) {
    const uint32_t bit = ButtonBit(event.button);
    // Buttons without a bit produce nothing and leave the held state unchanged.
    if (bit == 0) return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    pointer_x_ = event.x;
    pointer_y_ = event.y;
    // The held set changes before any of the early returns below, so later messages see this press
    // or release whether or not it is delivered itself.
    if (down) {
        buttons_ |= bit;
    } else {
        buttons_ &= ~bit;
    }
    const intptr_t point = PackPoint(pointer_x_, pointer_y_);

    // A press on the window while it lacks the focus is the press that activates it: the
    // window hears of it as a mouse activation, and the press itself is eaten. The window
    // counts as focused from then on, so a window manager that never reports the focus
    // cannot make every press an activating one.
    if (down && !focused_) {
        focused_ = true;
        out->push_back({kWmMouseActivate, 1, point});
        return;
    }

    // A press on the child window is the child's, and so is its release.
    if (down && over_child_ && over_child_(pointer_x_, pointer_y_)) {
        // Remembering the bit lets the matching release be swallowed below even if the pointer has
        // left the child by then.
        child_buttons_ |= bit;
        out->push_back({kWmParentNotify, ButtonDownMessage(event.button), point});
        return;
    }
    if (!down && (child_buttons_ & bit)) {
        child_buttons_ &= ~bit;
        return;
    }

    const uint32_t keys = MouseKeys(modifiers);
    switch (event.button) {
        case SDL_BUTTON_LEFT:
            out->push_back({down ? kWmLButtonDown : kWmLButtonUp, keys, point});
            break;
        case SDL_BUTTON_RIGHT:
            out->push_back({down ? kWmRButtonDown : kWmRButtonUp, keys, point});
            break;
        case SDL_BUTTON_MIDDLE:
            out->push_back({down ? kWmMButtonDown : kWmMButtonUp, keys, point});
            break;
        default: {
            // As in ButtonDownMessage, only X1 and X2 get here; the button's number goes in the
            // high word above the kMk* bits.
            const uintptr_t which = event.button == SDL_BUTTON_X1 ? 1 : 2;
            out->push_back({down ? kWmXButtonDown : kWmXButtonUp, (which << 16) | keys, point});
            break;
        }
    }
}

void EventTranslator::TranslateKey(const SDL_KeyboardEvent& event, uint16_t modifiers,
                                   std::vector<WindowMessage>* out) {
    const uint32_t key = VirtualKeyOf(event.keysym.sym);
    // Keys without a virtual-key code produce no message.
    if (key == 0) return;
    const bool down = event.type == SDL_KEYDOWN;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    // Alt without Ctrl (Ctrl+Alt is AltGr), F10 and the Alt key itself are system keys.
    const bool system = (alt && !ctrl) || key == kVkF10 || key == kVkMenu;
    // The repeat count is always 1, since SDL sends each repeat as its own event. Example:
    // Alt+Enter pressed gives kWmSysKeyDown, kVkReturn and lParam 1 | (1 << 29) = 0x20000001.
    intptr_t lParam = 1;
    if (alt) lParam |= kKeyAltHeld;
    // A release always carries kKeyWasDown, since the key was down before it; a held key's repeats
    // carry it as well.
    if (!down || event.repeat) lParam |= kKeyWasDown;
    uint32_t message;
    if (down) {
        // With Alt and Ctrl both held the key is not a system key unless it is F10 or Alt itself,
        // so AltGr combinations arrive as plain key messages.
        message = system ? kWmSysKeyDown : kWmKeyDown;
    } else {
        message = system ? kWmSysKeyUp : kWmKeyUp;
    }
    out->push_back({message, key, lParam});
}

}  // namespace platform
