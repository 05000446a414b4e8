/*
 * Tests for EventTranslator, which turns SDL events into window messages. The small builders make
 * zeroed SDL events of one kind, and Feed passes one of them to Translate with a modifier mask the
 * test chooses. The translator keeps state between calls: focus, the buttons held, the window
 * position from move events, and which presses went to a child window. Each test therefore builds
 * its own translator, and the order of events within a test matters.
 */
#include "platform/window/events.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

// Zero-initialising the event leaves every field it does not set at 0.
SDL_Event Motion(int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// The default position (10, 20) is the one the button tests expect through PackPoint(10, 20).
SDL_Event Button(bool down, uint8_t button, int x = 10, int y = 20) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Only the vertical notches are set and the horizontal field stays 0, so Wheel(0, ...) stands for
// a sideways turn.
SDL_Event Wheel(int notches, bool flipped, int x, int y) {
    SDL_Event e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

// The event's own mod field stays 0. Tests pass modifiers through Feed, except the one that sets
// keysym.mod itself.
SDL_Event Key(bool down, SDL_Keycode key, bool repeat = false) {
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

// For SDL_WINDOWEVENT_MOVED, data1 and data2 carry the window's new x and y.
SDL_Event WindowEvent(uint8_t which, int data1 = 0, int data2 = 0) {
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Returns a fresh vector on each call, so a result holds only the messages for this one event.
std::vector<WindowMessage> Feed(EventTranslator& t, const SDL_Event& e, uint16_t mods = 0) {
    std::vector<WindowMessage> out;
    t.Translate(e, mods, &out);
    return out;
}

// An unfocused translator turns the first press into an activation, so tests of ordinary input
// start from this one.
EventTranslator Focused() {
    EventTranslator t;
    t.SetFocused(true);
    return t;
}

TEST(EventTranslation, MousePositionsOutsideTheWindowStaySignedInBothHalves) {
    EventTranslator t = Focused();
    auto out = Feed(t, Motion(-5, -20));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, kWmMouseMove);
    // -5 as 16 bits is 0xFFFB in the low half and -20 is 0xFFEC in the high half; PointX and
    // PointY sign-extend each half back.
    EXPECT_EQ(static_cast<uint32_t>(out[0].lParam), 0xFFECFFFBu);
    EXPECT_EQ(PointX(out[0].lParam), -5);
    EXPECT_EQ(PointY(out[0].lParam), -20);

    // Large positive coordinates come back unchanged too.
    out = Feed(t, Motion(900, 650));
    EXPECT_EQ(PointX(out[0].lParam), 900);
    EXPECT_EQ(PointY(out[0].lParam), 650);
}

TEST(EventTranslation, ButtonsCarryHeldButtonsAndModifiers) {
    EventTranslator t = Focused();
    auto out = Feed(t, Button(true, SDL_BUTTON_LEFT), KMOD_LSHIFT);
    ASSERT_EQ(out.size(), 1u);
    // wParam combines the held-button flags with the modifier flags passed to Feed.
    EXPECT_EQ(out[0], (WindowMessage{kWmLButtonDown, kMkLButton | kMkShift, PackPoint(10, 20)}));

    out = Feed(t, Button(true, SDL_BUTTON_RIGHT), KMOD_LCTRL);
    // The left button from the previous press still counts as held, and the new modifiers replace
    // the old ones.
    EXPECT_EQ(out[0], (WindowMessage{kWmRButtonDown, kMkLButton | kMkRButton | kMkControl,
                                     PackPoint(10, 20)}));
    // A release no longer counts its own button as held.
    out = Feed(t, Button(false, SDL_BUTTON_LEFT));
    // After the left release only the right button is still held.
    EXPECT_EQ(out[0], (WindowMessage{kWmLButtonUp, kMkRButton, PackPoint(10, 20)}));
    out = Feed(t, Button(false, SDL_BUTTON_RIGHT));
    EXPECT_EQ(out[0], (WindowMessage{kWmRButtonUp, 0, PackPoint(10, 20)}));
    out = Feed(t, Button(true, SDL_BUTTON_MIDDLE));
    EXPECT_EQ(out[0].message, kWmMButtonDown);
    EXPECT_EQ(out[0].wParam, kMkMButton);
}

TEST(EventTranslation, ThePressThatActivatesTheWindowIsEatenAndReportedAsActivation) {
    EventTranslator t;  // not focused
    // The translator is not focused, so this press produces only an activation message with wParam
    // 1, and no button-down.
    auto out = Feed(t, Button(true, SDL_BUTTON_LEFT, 30, 40));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, kWmMouseActivate);
    EXPECT_EQ(out[0].wParam, 1u);
    // Its release still arrives (the window procedure swallows it); the next press is normal.
    out = Feed(t, Button(false, SDL_BUTTON_LEFT, 30, 40));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, kWmLButtonUp);
    out = Feed(t, Button(true, SDL_BUTTON_LEFT, 30, 40));
    EXPECT_EQ(out[0].message, kWmLButtonDown);

    // After a focus loss the next press activates again.
    Feed(t, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // A press with a different button activates the window in the same way.
    out = Feed(t, Button(true, SDL_BUTTON_RIGHT));
    EXPECT_EQ(out[0].message, kWmMouseActivate);
}

// A press on a child window (a movie's video window) is the child's: the window hears of it as
// a parent notification naming the press, and never of its release, even when the child has
// gone by then. Presses beside the child and other input stay the window's.
TEST(EventTranslation, PressesOnAChildWindowBecomeParentNotifications) {
    EventTranslator t = Focused();
    bool child_shown = true;
    // The lambda captures child_shown by reference, so clearing it between a press and its release
    // models the child window going away.
    t.SetChildWindowTest([&](int x, int y) { return child_shown && x >= 100 && y >= 100; });
    const struct {
        uint8_t button;
        uintptr_t press;
    } cases[] = {{SDL_BUTTON_LEFT, kWmLButtonDown},
                 {SDL_BUTTON_RIGHT, kWmRButtonDown},
                 {SDL_BUTTON_MIDDLE, kWmMButtonDown},
                 {SDL_BUTTON_X1, (1u << 16) | kWmXButtonDown}};
    for (const auto& c : cases) {
        auto out = Feed(t, Button(true, c.button, 150, 120));
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], (WindowMessage{kWmParentNotify, c.press, PackPoint(150, 120)}));
        child_shown = false;  // the press ended the movie before its release came
        // The release is dropped even though the hit test now says no, so the translator must
        // remember that the press went to the child rather than test the position again.
        EXPECT_TRUE(Feed(t, Button(false, c.button, 150, 120)).empty());
        child_shown = true;
    }
    auto out = Feed(t, Button(true, SDL_BUTTON_LEFT, 50, 120));
    EXPECT_EQ(out[0].message, kWmLButtonDown);
    out = Feed(t, Button(false, SDL_BUTTON_LEFT, 150, 120));
    EXPECT_EQ(out[0].message, kWmLButtonUp) << "a press beside the child keeps its release";
    out = Feed(t, Motion(150, 120));
    EXPECT_EQ(out[0].message, kWmMouseMove);
}

TEST(EventTranslation, WheelNotchesAreMultiplesOf120InTheHighWordWithScreenPosition) {
    struct Case {
        int notches;
        bool flipped;
        int16_t delta;
    } cases[] = {
        {1, false, 120}, {-1, false, -120}, {3, false, 360}, {1, true, -120}, {-2, true, 240}};
    for (const auto& c : cases) {
        EventTranslator t = Focused();
        // Moving the window to (100, 50) turns the mouse point (7, 8) into screen point (107, 58),
        // which is what the wheel message reports.
        Feed(t, WindowEvent(SDL_WINDOWEVENT_MOVED, 100, 50));
        auto out = Feed(t, Wheel(c.notches, c.flipped, 7, 8), KMOD_LSHIFT);
        ASSERT_EQ(out.size(), 1u) << c.notches;
        EXPECT_EQ(out[0].message, kWmMouseWheel);
        // The delta is 120 per notch and sits in the high 16 bits; a flipped wheel negates it, so
        // -2 flipped gives 240. The low bits hold the modifier flags.
        EXPECT_EQ(static_cast<int16_t>(out[0].wParam >> 16), c.delta) << c.notches;
        EXPECT_EQ(out[0].wParam & 0xFFFF, kMkShift);
        EXPECT_EQ(PointX(out[0].lParam), 107);
        EXPECT_EQ(PointY(out[0].lParam), 58);
    }
    EventTranslator t = Focused();
    EXPECT_TRUE(Feed(t, Wheel(0, false, 0, 0)).empty());  // a sideways turn
}

TEST(EventTranslation, XButtonReleasesNameTheButtonAndWhatElseIsHeld) {
    struct Case {
        uint8_t button;
        uint16_t mods;
        bool left_held;
        // The high word is the X button's number (1 or 2). The low word adds Shift 0x4, Control
        // 0x8 (from either Ctrl key) and a held left button 0x1.
        uintptr_t wParam;
    } cases[] = {
        {SDL_BUTTON_X1, 0, false, 0x10000},
        {SDL_BUTTON_X2, 0, false, 0x20000},
        {SDL_BUTTON_X1, KMOD_LSHIFT, false, 0x10004},
        {SDL_BUTTON_X2, KMOD_RCTRL, false, 0x20008},
        {SDL_BUTTON_X1, 0, true, 0x10001},
    };
    for (const auto& c : cases) {
        EventTranslator t = Focused();
        // The left press comes first so that it counts as held when the X button is released.
        if (c.left_held) Feed(t, Button(true, SDL_BUTTON_LEFT));
        auto down = Feed(t, Button(true, c.button), c.mods);
        ASSERT_EQ(down.size(), 1u);
        EXPECT_EQ(down[0].message, kWmXButtonDown);
        auto up = Feed(t, Button(false, c.button), c.mods);
        ASSERT_EQ(up.size(), 1u);
        EXPECT_EQ(up[0].message, kWmXButtonUp);
        EXPECT_EQ(up[0].wParam, c.wParam);
    }
}

TEST(EventTranslation, KeysBecomeTheVirtualKeyCodesTheEngineReads) {
    struct Case {
        SDL_Keycode key;
        uint32_t vk;
    } cases[] = {
        {SDLK_RETURN, 0x0D}, {SDLK_KP_ENTER, 0x0D}, {SDLK_SPACE, 0x20},     {SDLK_ESCAPE, 0x1B},
        {SDLK_LEFT, 0x25},   {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27},     {SDLK_DOWN, 0x28},
        {SDLK_PAGEUP, 0x21}, {SDLK_PAGEDOWN, 0x22}, {SDLK_END, 0x23},       {SDLK_HOME, 0x24},
        {SDLK_F1, 0x70},     {SDLK_F4, 0x73},       {SDLK_F12, 0x7B},       {SDLK_a, 0x41},
        {SDLK_z, 0x5A},      {SDLK_0, 0x30},        {SDLK_9, 0x39},         {SDLK_LCTRL, 0x11},
        {SDLK_RCTRL, 0x11},  {SDLK_LSHIFT, 0x10},   {SDLK_BACKSPACE, 0x08},
    };
    for (const auto& c : cases) {
        EventTranslator t = Focused();
        auto out = Feed(t, Key(true, c.key));
        ASSERT_EQ(out.size(), 1u) << c.key;
        EXPECT_EQ(out[0].message, kWmKeyDown) << c.key;
        EXPECT_EQ(out[0].wParam, c.vk) << c.key;
        out = Feed(t, Key(false, c.key));
        EXPECT_EQ(out[0].message, kWmKeyUp) << c.key;
    }
    EventTranslator t = Focused();
    // A key with no mapping, such as Caps Lock, produces no message.
    EXPECT_TRUE(Feed(t, Key(true, SDLK_CAPSLOCK)).empty());
}

// A key event's modifiers are those it was made with, not the live state when it is read.
TEST(EventTranslation, AKeyCarriesTheModifiersItWasPressedWith) {
    SDL_Event e = Key(true, SDLK_RETURN);
    e.key.keysym.mod = KMOD_LALT;
    // Clearing the live modifier state shows that ModifiersOf reads the event's own field, not the
    // current state.
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(ModifiersOf(e), KMOD_LALT);
    EventTranslator t = Focused();
    auto out = Feed(t, e, ModifiersOf(e));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, kWmSysKeyDown);
    // Events that are not key events have no modifiers.
    EXPECT_EQ(ModifiersOf(Motion(1, 1)), KMOD_NONE);
}

TEST(EventTranslation, AltKeysAreSystemKeysButAltGrIsNot) {
    struct Case {
        SDL_Keycode key;
        uint16_t mods;
        uint32_t message;
    } cases[] = {
        {SDLK_RETURN, KMOD_LALT, kWmSysKeyDown},
        {SDLK_F4, KMOD_RALT, kWmSysKeyDown},
        {SDLK_a, KMOD_LALT, kWmSysKeyDown},
        {SDLK_RETURN, KMOD_LALT | KMOD_LCTRL, kWmKeyDown},
        {SDLK_F10, 0, kWmSysKeyDown},
        {SDLK_LALT, KMOD_LALT, kWmSysKeyDown},
        {SDLK_RETURN, 0, kWmKeyDown},
    };
    for (const auto& c : cases) {
        EventTranslator t = Focused();
        auto out = Feed(t, Key(true, c.key), c.mods);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message) << c.key << " " << c.mods;
    }
    // A held key repeats as further key-downs marked as already down.
    EventTranslator t = Focused();
    auto out = Feed(t, Key(true, SDLK_SPACE, true));
    EXPECT_EQ(out[0].message, kWmKeyDown);
    // Bit 30 of lParam marks the key as already down, as the repeat flag says.
    EXPECT_NE(out[0].lParam & (intptr_t{1} << 30), 0);
}

TEST(EventTranslation, WindowEventsBecomeMoveFocusPaintCloseAndMaximise) {
    EventTranslator t;
    auto out = Feed(t, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Gaining focus sends the app activation before the window activation, and losing focus sends
    // them in the reverse order.
    EXPECT_EQ(out,
              (std::vector<WindowMessage>{{kWmActivateApp, 1, 0}, {kWmActivate, kWaActive, 0}}));
    // A focus event is enough to set Focused() on a translator that started unfocused.
    EXPECT_TRUE(t.Focused());
    out = Feed(t, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_EQ(out,
              (std::vector<WindowMessage>{{kWmActivate, kWaInactive, 0}, {kWmActivateApp, 0, 0}}));
    out = Feed(t, WindowEvent(SDL_WINDOWEVENT_MOVED, -30, 40));
    EXPECT_EQ(out, (std::vector<WindowMessage>{{kWmMove, 0, PackPoint(-30, 40)}}));
    EXPECT_EQ(Feed(t, WindowEvent(SDL_WINDOWEVENT_EXPOSED))[0].message, kWmPaint);
    EXPECT_EQ(Feed(t, WindowEvent(SDL_WINDOWEVENT_CLOSE))[0].message, kWmClose);
    out = Feed(t, WindowEvent(SDL_WINDOWEVENT_MAXIMIZED));
    EXPECT_EQ(out, (std::vector<WindowMessage>{{kWmSysCommand, kScMaximize, 0}}));
}

}  // namespace
