// Button groups: up to 255 buttons the scenario places on the screen (menus, the message
// window's buttons, the skip and auto switches). Each button is a graphic whose animation
// program shows its item state; an 8-bit hit mask of the screen, whose pixel is the index of
// the button there, decides which button lies under the mouse. A decided button gives its
// value: a script offset, or one of the five mode values that make it the skip or auto switch.
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"

namespace engine {

// One button as the script defines it.
struct stBt {
    uint32_t kind;     // 0: the rectangle is painted into the mask; else the mask file's pixels
    const char* name;  // the graphic's name (at most 31 characters)
    int32_t left, top, right, bottom;  // kind 0 only
    uint32_t show_kind;                // 0, 1 or 2: the look the group's Show gives it
    uint32_t value;
};

constexpr uint32_t kButtonSlots = 255;
constexpr uint32_t kNoButton = 0xFFFFFFFFu;
constexpr uint32_t kButtonModeBound = 0x80000000u;  // flag: a skip or auto switch
constexpr uint32_t kButtonChecked = 0x1;

// Group state bits; the group takes input only when the word is exactly kGroupShown.
constexpr uint32_t kGroupShown = 0x1;
constexpr uint32_t kGroupClosing = 0x2;

struct ButtonEntry {
    uint32_t kind = 0;
    uint32_t flags = 0;
    RECT rect{};  // clipped to the screen (kind 0), else empty
    uint32_t show_kind = 0;
    uint32_t value = 0;
    uint32_t graphic = 0;  // object id
    int32_t state = -1;
    char name[32] = {};
};

// True for the five values that bind a button to the skip or auto state machine.
bool IsModeValue(uint32_t value);

class CButton {
public:
    // A group of a script level; without a mask name (null or empty) a blank mask of the
    // screen. A mask file that cannot be loaded, or is not 800 x 600, leaves the group without
    // a mask: nothing is painted and nothing is hit.
    CButton(uint32_t level, const char* mask_name);
    ~CButton();
    CButton(const CButton&) = delete;
    CButton& operator=(const CButton&) = delete;

    // An index of 255 or more takes the first free slot; the index used, or -1.
    int32_t AddButton(uint32_t index, const stBt* definition);
    uint32_t RemoveButton(uint32_t index);
    uint32_t RemoveAllButtons();

    CButton* Show(uint32_t argument);
    void Hide();
    void SetClosing();
    uint32_t IsActive() const { return state_ == kGroupShown ? 1 : 0; }

    // The state setter: 0 for no button; without animate the state is stored (0); with it, a
    // changed state 0 to 6 is queued on the graphic (the slot that plays it, or -1); else -1.
    int32_t SetButtonState(uint32_t index, int32_t state, uint32_t animate);
    void ChangeHover(uint32_t old_index, uint32_t new_index);
    void ResetHover();
    int32_t CheckButton(uint32_t index);
    int32_t UncheckButton(uint32_t index);
    int32_t ToggleCheck(uint32_t index);
    void ResetButtonState(uint32_t index);
    void ResetToIntro(uint32_t index);
    int32_t Press(uint32_t index);

    // Points are window-message lParams in the 800 x 600 space. The value operations give
    // kNoButton when nothing was decided and set *pressed (when given) to 1 when the decided
    // button plays its decide animation.
    uint32_t OnMouseMove(uint32_t point, uint32_t ignored);
    uint32_t HitTest(uint32_t point, uint32_t ignored) const;
    uint32_t OnClick(uint32_t point, uint32_t* pressed);
    uint32_t OnKey(uint32_t key, uint32_t* pressed);
    uint32_t RouteModeValue(uint32_t value) const;

    void SetDecideAnimationDone() { decide_done_ = 1; }
    // 1 once the decided button's animation has reported its end, or once it never can: its
    // graphic was deleted, and the animation went with it unreported (a wait for it would
    // otherwise never end). 0 before any button with a decide animation was decided.
    uint32_t IsDecideAnimationDone() const;
    void ClearDecideAnimationDone() { decide_done_ = 0; }
    uint32_t GetLevel() const { return level_; }
    uint32_t CloseAction() const { return show_argument_; }
    uint32_t GroupState() const { return state_; }
    uint32_t Hover() const { return hover_; }
    const ButtonEntry* Button(uint32_t index) const;
    const char* MaskName() const { return mask_name_; }
    const uint8_t* Mask() const { return mask_; }

private:
    ButtonEntry* Entry(uint32_t index) const;
    uint32_t HitIndex(uint32_t point) const;
    void UnhoverForOutside();
    void PaintMask(const RECT& rect, uint8_t value);
    void ShowButton(uint32_t index, ButtonEntry& button);
    void BindModeButton(uint32_t index, const ButtonEntry& button);
    void RecordPress(uint32_t index, int32_t slot, uint32_t* pressed);
    uint32_t FindSelectable(uint32_t from, int step) const;

    std::array<std::unique_ptr<ButtonEntry>, kButtonSlots> buttons_;
    uint32_t hover_ = kNoButton;
    uint32_t press_slot_ = kNoButton;
    uint32_t pressed_graphic_ = 0;  // the decided button's graphic (object id)
    uint32_t decide_done_ = 0;
    uint8_t* mask_ = nullptr;
    uint32_t state_ = 0;
    uint32_t show_argument_ = 0;
    uint32_t level_ = 0;
    char mask_name_[32] = {};
};

}  // namespace engine
