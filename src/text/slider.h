// Sliders: a bar graphic with a knob the player drags, pages by clicking the bar, or steps with
// attached slider buttons, the keys and the wheel. The slider keeps a whole value between a
// minimum and a maximum and can drive a target with it: a script variable, the scroll position
// or the alpha of a graphic, or the music, voice or sound-effect volume. Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"

namespace engine {

// Given-flags of a slider's record: what the record sets rather than the slider's defaults.
constexpr uint32_t kSliderBarGiven = 0x1;
constexpr uint32_t kSliderKnobGiven = 0x2;
constexpr uint32_t kSliderRangeGiven = 0x4;
constexpr uint32_t kSliderStepsGiven = 0x8;

// Directions: 0 vertical, the value grows downward; 1 horizontal, to the right; 2 vertical,
// upward; 3 horizontal, to the left.
enum SliderDirection : uint32_t {
    kSliderDown = 0,
    kSliderRight = 1,
    kSliderUp = 2,
    kSliderLeft = 3
};

// What the value drives.
enum SliderTarget : uint32_t {
    kTargetNothing = 0,
    kTargetVariable = 1,  // the target word is the operand word of a script variable
    kTargetScroll = 2,    // the target word is a graphic's id: its position := -value
    kTargetAlpha = 3,     // a graphic's alpha
    kTargetMusicVolume = 4,
    kTargetVoiceVolume = 5,
    kTargetEffectVolume = 6,
};

struct POINT32 {
    int32_t x;
    int32_t y;
};

// The creation record, kept by the slider (the saved game stores it).
struct stSB {
    uint32_t flags;
    uint32_t direction;
    char bar_name[32];
    RECT bar_rect;  // relative to the bar's position
    char knob_name[32];
    RECT knob_rect;  // relative to the knob's position
    POINT32 bar_position;
    POINT32 knob_home;  // where the knob stands at offset 0
    int32_t travel;     // pixels the knob moves over the whole range
    int32_t line_step;
    int32_t page_step;
    int32_t maximum;
    int32_t minimum;
    uint32_t target_kind;
    uint32_t target;
};

// Slider-button actions.
enum SliderAction : uint32_t {
    kActionLineUp = 1,  // value + line step
    kActionLineDown = 2,
    kActionPageUp = 3,  // value + page step
    kActionPageDown = 4,
    kActionTopOrLeft = 5,
    kActionBottomOrRight = 6,
};

// A button attached to a slider, kept by it.
struct stSCE {
    uint32_t flags;  // non-zero: the position and hit rectangle below are given
    uint32_t action;
    char name[32];
    RECT rect;  // relative to the position
    POINT32 position;
};

struct SliderButton {
    stSCE record{};
    uint32_t graphic = 0;  // object id
    RECT screen_rect{};
    int32_t state = 0;
};

constexpr uint32_t kSliderButtonSlots = 255;
constexpr int32_t kSliderLayer = 20;

class CScrollBar {
public:
    explicit CScrollBar(uint32_t level);
    ~CScrollBar();
    CScrollBar(const CScrollBar&) = delete;
    CScrollBar& operator=(const CScrollBar&) = delete;

    void FreeAll();
    // 1, or 0 when the bar or knob graphic cannot be made (the slider then has no record).
    uint32_t Create(const stSB* record);
    uint32_t AddButton(const stSCE* record);
    int32_t SetRange(int32_t minimum, int32_t maximum);
    uint32_t SetSteps(int32_t line, int32_t page);
    uint32_t GetSteps(int32_t* line, int32_t* page) const;
    void SetValue(int32_t value);
    int32_t GetValue() const { return minimum_ + offset_; }
    void SetLevel(int32_t level);
    void Activate(uint32_t argument);
    void Deactivate();
    void CancelHover();
    int32_t SetButtonState(uint32_t index, int32_t state, uint32_t animate);

    // Points are window-message lParams in the 800 x 600 space; a drag reads them as signed.
    uint32_t OnMouseMove(uint32_t point, void* ignored);
    uint32_t OnLButtonDown(uint32_t point, uint32_t* drag);
    uint32_t OnLButtonUp(uint32_t point, uint32_t* drag, uint32_t* pressed);
    int32_t OnKey(uint32_t key, void* ignored);
    int32_t OnMouseWheel(uint32_t wparam, void* ignored);
    uint32_t ApplyValue();

    void SetDecideAnimationDone() { decide_done_ = 1; }
    // 1 once the pressed button's animation has reported its end, or once it never can: its
    // graphic was deleted, and the animation went with it unreported.
    uint32_t IsDecideAnimationDone() const;
    uint32_t IsActive() const { return active_; }
    bool HasRecord() const { return record_ != nullptr; }
    const stSB* Record() const { return record_.get(); }
    int32_t Offset() const { return offset_; }
    int32_t Range() const { return range_; }
    POINT32 Knob() const { return knob_; }
    const RECT& KnobScreenRect() const { return knob_screen_; }
    const RECT& BarScreenRect() const { return bar_screen_; }
    uint32_t BarGraphic() const { return bar_graphic_; }
    uint32_t KnobGraphic() const { return knob_graphic_; }
    uint32_t Hover() const { return hover_; }
    bool IsDragging() const { return dragging_ != 0; }
    uint32_t Level() const { return level_; }
    const SliderButton* Button(uint32_t index) const;

private:
    int32_t Priority() const;
    void DeleteBarAndKnob();
    void PlaceKnob();
    void MoveKnobTo(POINT32 position);
    void Clamp();
    void ApplyDefaults(GraphicObject* bar, GraphicObject* knob);
    uint32_t ButtonUnder(int32_t x, int32_t y) const;
    bool Vertical() const;
    bool Mirrored() const;

    uint32_t valid_ = 1;
    uint32_t hover_ = 0xFFFFFFFFu;
    int32_t offset_ = 0;
    int32_t minimum_ = 0;
    int32_t range_ = 0;
    POINT32 knob_{};
    uint32_t dragging_ = 0;
    POINT32 grab_{};
    POINT32 knob_at_grab_{};
    uint32_t press_slot_ = 0xFFFFFFFFu;
    uint32_t pressed_graphic_ = 0;  // the pressed button's graphic (object id)
    uint32_t decide_done_ = 0;
    uint32_t active_ = 0;
    uint32_t activate_argument_ = 0;
    uint32_t level_ = 0;
    std::unique_ptr<stSB> record_;
    uint32_t bar_graphic_ = 0;
    uint32_t knob_graphic_ = 0;
    RECT bar_screen_{};
    RECT knob_screen_{};
    std::array<std::unique_ptr<SliderButton>, kSliderButtonSlots> buttons_;
};

}  // namespace engine
