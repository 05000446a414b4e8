/*
 * Runs a slider control over graphic objects: Create makes the bar and knob from a record and
 * works out the knob's home, travel, range and steps, AddButton attaches up to 255 step buttons,
 * and the mouse, key and wheel handlers change an offset from the minimum. Every handler ends the
 * same way: Clamp keeps the offset within 0..range, PlaceKnob maps it onto the knob's travel, and
 * MoveKnobTo moves the graphic and its hit rectangle. ApplyValue then hands minimum + offset to
 * the target the record names. FreeAll clears the valid flag, so Create and AddButton refuse any
 * later call.
 */
#include "text/slider.h"

#include <algorithm>

#include "common/player_settings.h"
#include "common/shared_helpers.h"
#include "graphics/canvas.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "text/control_calls.h"

namespace engine {
namespace {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr int32_t kWheelNotch = 120;

// Animations are stopped before the object is deleted, and an id with no graphic is skipped.
void DeleteGraphic(uint32_t id) {
    GraphicObject* graphic = ControlGraphic(id);
    if (!graphic) return;
    if (Controls().stop_animations) Controls().stop_animations(graphic);
    DeleteObject(graphic);
}

// The difference of two whole numbers as the 32-bit words they are kept in.
int32_t WrappedDifference(int32_t a, int32_t b) {
    // Subtracting as unsigned wraps instead of overflowing. For example, 100 and -50 give 150, and
    // INT32_MAX and -1 give INT32_MIN.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool Contains(const RECT& r, int32_t x, int32_t y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// The sums are taken in 64 bits and saturated, so a rectangle near the int32 limits sticks at the
// limit instead of wrapping.
RECT Shifted(const RECT& r, POINT32 by) {
    return RECT{SaturateToInt32(int64_t(r.left) + by.x), SaturateToInt32(int64_t(r.top) + by.y),
                SaturateToInt32(int64_t(r.right) + by.x),
                SaturateToInt32(int64_t(r.bottom) + by.y)};
}

POINT32 PositionOf(GraphicObject* graphic) {
    POINT32 p{};
    GetObjectPositionInt(graphic, &p.x, &p.y);
    return p;
}

// A rectangle at the origin with the graphic's size, used as the hit rectangle when the record
// gives none.
RECT SizeRect(GraphicObject* graphic) {
    int32_t w = 0, h = 0;
    GetObjectSize(graphic, &w, &h);
    return RECT{0, 0, w, h};
}

}  // namespace

CScrollBar::CScrollBar(uint32_t level) : level_(level) {
    RegisterControl(this, kControlSlider);
}

CScrollBar::~CScrollBar() {
    FreeAll();
    UnregisterControl(this);
}

int32_t CScrollBar::Priority() const {
    // One band of priorities per level, with the slider's layer inside it. The product is computed
    // in 64 bits and saturated.
    return SaturateToInt32(int64_t(kLevelPriorityBand) * level_ + kSliderLayer);
}

bool CScrollBar::Vertical() const {
    // Directions 0 and 2 have bit 0 clear, so they are vertical.
    return (record_->direction & 1) == 0;
}

bool CScrollBar::Mirrored() const {
    // Directions 2 and 3 grow up or left, so the offset is measured back from the knob's home.
    return (record_->direction & 2) != 0;
}

const SliderButton* CScrollBar::Button(uint32_t index) const {
    return index < kSliderButtonSlots ? buttons_[index].get() : nullptr;
}

void CScrollBar::DeleteBarAndKnob() {
    DeleteGraphic(knob_graphic_);
    DeleteGraphic(bar_graphic_);
    knob_graphic_ = 0;
    bar_graphic_ = 0;
}

// valid_ stays 0 after this, so Create and AddButton return 0 from then on.
void CScrollBar::FreeAll() {
    for (auto& button : buttons_) {
        if (!button) continue;
        DeleteGraphic(button->graphic);
        button.reset();
    }
    DeleteBarAndKnob();
    record_.reset();
    hover_ = kNone;
    dragging_ = 0;
    valid_ = 0;
}

uint32_t CScrollBar::Create(const stSB* source) {
    if (!valid_ || source == nullptr) return 0;
    // Recreating replaces only the bar, knob and record. Attached buttons stay.
    if (record_) {
        DeleteBarAndKnob();
        record_.reset();
    }
    auto record = std::make_unique<stSB>(*source);
    // The names are copied from the caller's fixed arrays and get a terminator, so AddObject never
    // reads past them.
    record->bar_name[sizeof(record->bar_name) - 1] = '\0';
    record->knob_name[sizeof(record->knob_name) - 1] = '\0';

    const uint32_t bar_id = AddObject(record->bar_name, -1, Priority(), 0);
    GraphicObject* bar = ControlGraphic(bar_id);
    if (!bar) return 0;
    SetObjectShowBits(bar, 0, kShowPriority);
    if (record->flags & kSliderBarGiven) {
        SetObjectPosition(bar, float(record->bar_position.x), float(record->bar_position.y), 0);
    } else {
        record->bar_position = PositionOf(bar);
        record->bar_rect = SizeRect(bar);
    }
    bar_screen_ = Shifted(record->bar_rect, record->bar_position);

    const uint32_t knob_id = AddObject(record->knob_name, -1, Priority(), 0);
    GraphicObject* knob = ControlGraphic(knob_id);
    // When the knob fails, the bar is removed again, so neither id is kept and record_ stays
    // empty.
    if (!knob) {
        DeleteObject(bar);
        return 0;
    }
    SetObjectShowBits(knob, 0, kShowPriority);
    bar_graphic_ = bar_id;
    knob_graphic_ = knob_id;
    record_ = std::move(record);
    // Runs after record_ is set, because ApplyDefaults, Vertical and Mirrored read it.
    ApplyDefaults(bar, knob);
    offset_ = 0;
    return 1;
}

void CScrollBar::ApplyDefaults(GraphicObject*, GraphicObject* knob) {
    stSB& r = *record_;
    if (r.flags & kSliderKnobGiven) {
        SetObjectPosition(knob, float(r.knob_home.x), float(r.knob_home.y), 0);
    } else {
        // The default knob is centred across the bar and starts at the bar's near end, or at the
        // far end when mirrored. Example: a vertical bar at (10,20) with a rectangle of 16x216 and
        // a 16x16 knob gives a home of (10,20) and a travel of 200. Mirrored, the home y is 236-16
        // = 220.
        const RECT size = SizeRect(knob);
        const int64_t w = size.right, h = size.bottom;
        const int64_t X = r.bar_position.x, Y = r.bar_position.y;
        const int64_t across = int64_t(r.bar_rect.right) - r.bar_rect.left;
        const int64_t down = int64_t(r.bar_rect.bottom) - r.bar_rect.top;
        if (Vertical()) {
            r.knob_home.x = SaturateToInt32(X + (across - w) / 2);
            r.knob_home.y =
                Mirrored() ? SaturateToInt32(int64_t(bar_screen_.bottom) - h) : SaturateToInt32(Y);
            r.travel = SaturateToInt32(down - h);
        } else {
            r.knob_home.x =
                Mirrored() ? SaturateToInt32(int64_t(bar_screen_.right) - w) : SaturateToInt32(X);
            r.knob_home.y = SaturateToInt32(Y + (down - h) / 2);
            r.travel = SaturateToInt32(across - w);
        }
        SetObjectPosition(knob, float(r.knob_home.x), float(r.knob_home.y), 0);
        r.knob_rect = size;
    }
    knob_ = r.knob_home;
    knob_screen_ = Shifted(r.knob_rect, knob_);

    // A given range overrides every default below, the steps included.
    if (r.flags & kSliderRangeGiven) {
        minimum_ = r.minimum;
        range_ = WrappedDifference(r.maximum, r.minimum);
        return;
    }
    const bool own_steps = (r.flags & kSliderStepsGiven) != 0;
    // Sets the range, and sets the steps only when the record did not give its own.
    auto defaults = [&](int32_t range, int32_t line, int32_t page) {
        minimum_ = 0;
        range_ = range;
        if (!own_steps) {
            r.line_step = line;
            r.page_step = page;
        }
    };
    switch (r.target_kind) {
        case kTargetNothing:
            defaults(255, 1, 5);
            break;
        case kTargetScroll: {
            GraphicObject* target = FindGraphicObject(r.target);
            int32_t w = 0, h = 0;
            if (target) GetObjectSize(target, &w, &h);
            // The range is the part of the target that does not fit on screen. A range of 1000
            // gives steps of 10 and 100. A target smaller than the screen gives a negative range,
            // so the steps fall back to 1 and the offset is held at 0.
            const int32_t range = r.direction == kSliderDown ? h - kScreenHeight : w - kScreenWidth;
            const int32_t counted = std::max(range, 0);
            defaults(range, std::max(counted / 100, 1), std::max(counted / 10, 1));
            // The target starts at offset 0, scrolled back to its edge on the sliding axis.
            if (target) {
                float x = 0, y = 0;
                GetObjectPosition(target, &x, &y);
                if (r.direction == kSliderDown) {
                    SetObjectPosition(target, x, 0, 0);
                } else {
                    SetObjectPosition(target, 0, y, 0);
                }
            }
            break;
        }
        case kTargetAlpha:
            defaults(255, 1, 32);
            break;
        case kTargetMusicVolume:
        case kTargetVoiceVolume:
        case kTargetEffectVolume:
            defaults(10000, 100, 2000);
            break;
        default:  // a variable: the script sets the range
            break;
    }
}

uint32_t CScrollBar::AddButton(const stSCE* source) {
    if (!valid_ || source == nullptr) return 0;
    auto button = std::make_unique<SliderButton>();
    button->record = *source;
    button->record.name[sizeof(button->record.name) - 1] = '\0';
    const uint32_t id = AddObject(button->record.name, -1, Priority(), 0);
    GraphicObject* graphic = ControlGraphic(id);
    if (!graphic) return 0;
    SetObjectShowBits(graphic, 0, kShowPriority);
    stSCE& r = button->record;
    // Flags of 0 mean the position and rectangle come from the graphic itself. Otherwise the
    // graphic is moved to the given position.
    if (r.flags == 0) {
        r.position = PositionOf(graphic);
        r.rect = SizeRect(graphic);
    } else {
        SetObjectPosition(graphic, float(r.position.x), float(r.position.y), 0);
    }
    button->graphic = id;
    button->screen_rect = Shifted(r.rect, r.position);
    // A new button starts disabled and becomes selectable through Activate's appearing state.
    button->state = kItemDisabled;
    // The button takes the first free slot. With all 255 slots taken, its graphic is deleted and 0
    // is returned.
    for (auto& slot : buttons_) {
        if (!slot) {
            slot = std::move(button);
            return 1;
        }
    }
    DeleteObject(graphic);
    return 0;
}

int32_t CScrollBar::SetRange(int32_t minimum, int32_t maximum) {
    if (!record_) return 0;
    minimum_ = minimum;
    // A maximum of 0 makes the range equal the travel, so one unit is one pixel of knob movement.
    range_ = maximum != 0 ? WrappedDifference(maximum, minimum) : record_->travel;
    record_->flags |= kSliderRangeGiven;
    return range_;
}

uint32_t CScrollBar::SetSteps(int32_t line, int32_t page) {
    if (!record_) return 0;
    record_->line_step = line;
    record_->page_step = page;
    record_->flags |= kSliderStepsGiven;
    return 1;
}

uint32_t CScrollBar::GetSteps(int32_t* line, int32_t* page) const {
    // Defaults that ApplyDefaults filled in are not reported. Only steps given by the record or by
    // SetSteps are reported.
    if (!record_ || !(record_->flags & kSliderStepsGiven)) return 0;
    if (line) *line = record_->line_step;
    if (page) *page = record_->page_step;
    return 1;
}

void CScrollBar::SetValue(int32_t value) {
    // The offset is stored as given, with no Clamp before the knob is placed.
    offset_ = WrappedDifference(value, minimum_);
    PlaceKnob();
}

void CScrollBar::SetLevel(int32_t level) {
    // A negative level counts as 0. Priorities are only recomputed when the level actually
    // changes.
    const uint32_t wanted = static_cast<uint32_t>(std::max(level, 0));
    if (wanted == level_) return;
    level_ = wanted;
    auto move = [this](uint32_t id) {
        if (GraphicObject* graphic = ControlGraphic(id)) SetObjectPriority(graphic, Priority());
    };
    move(bar_graphic_);
    move(knob_graphic_);
    for (const auto& button : buttons_) {
        if (button) move(button->graphic);
    }
}

void CScrollBar::MoveKnobTo(POINT32 position) {
    knob_ = position;
    if (GraphicObject* knob = ControlGraphic(knob_graphic_)) {
        SetObjectPosition(knob, float(knob_.x), float(knob_.y), 0);
    }
    // Moving the hit rectangle along with the knob keeps OnLButtonDown's drag test in step with
    // what is drawn.
    if (record_) knob_screen_ = Shifted(record_->knob_rect, knob_);
}

// The knob stands where the offset puts it. A range or travel of 0 or less leaves it at home:
// the knob cannot move, and its place would divide by 0.
void CScrollBar::PlaceKnob() {
    if (!record_) return;
    const stSB& r = *record_;
    POINT32 position = knob_;
    const int64_t home = Vertical() ? r.knob_home.y : r.knob_home.x;
    int64_t along = home;
    if (range_ > 0 && r.travel > 0) {
        // Proportional placement in 64 bits. A travel of 200, a range of 255 and an offset of 128
        // give 25600/255 = 100 pixels from home, added, or subtracted when mirrored.
        const int64_t moved = int64_t(r.travel) * offset_ / range_;
        along = Mirrored() ? home - moved : home + moved;
    }
    (Vertical() ? position.y : position.x) = SaturateToInt32(along);
    MoveKnobTo(position);
}

void CScrollBar::Clamp() {
    // The upper bound is kept at 0 or more, so std::clamp's lo <= hi precondition holds even for a
    // negative range.
    offset_ = std::clamp(offset_, 0, std::max(range_, 0));
}

void CScrollBar::Activate(uint32_t argument) {
    // The argument is stored on every call, even when the slider is already active.
    activate_argument_ = argument;
    if (active_) return;
    ShowControlGraphic(bar_graphic_, true);
    ShowControlGraphic(knob_graphic_, true);
    for (uint32_t i = 0; i < kSliderButtonSlots; ++i) {
        SliderButton* button = buttons_[i].get();
        if (!button) continue;
        if (GraphicObject* graphic = ControlGraphic(button->graphic)) {
            SetObjectShowBits(graphic, 1, kShowPriority);
            if (Controls().start_owned_animation) {
                Controls().start_owned_animation(graphic, this, kControlSlider, i,
                                                 AnimationNumberOfState(kItemAppearing));
            }
        }
        button->state = kItemAppearing;
    }
    active_ = 1;
}

void CScrollBar::Deactivate() {
    for (const auto& button : buttons_) {
        if (!button) continue;
        if (GraphicObject* graphic = ControlGraphic(button->graphic)) {
            if (Controls().stop_animations) Controls().stop_animations(graphic);
            SetObjectShowBits(graphic, 0, kShowPriority);
        }
    }
    ShowControlGraphic(bar_graphic_, false);
    ShowControlGraphic(knob_graphic_, false);
    // The buttons' animations were just stopped, so a wait on a press animation is marked finished
    // here.
    SetDecideAnimationDone();
    hover_ = kNone;
    dragging_ = 0;
    active_ = 0;
}

void CScrollBar::CancelHover() {
    if (hover_ == kNone) return;
    dragging_ = 0;
    SetDecideAnimationDone();
    SetButtonState(hover_, kItemLeaving, 1);
    hover_ = kNone;
}

// The result comes from ChangeItemState. OnLButtonUp treats -1 as no animation slot.
int32_t CScrollBar::SetButtonState(uint32_t index, int32_t state, uint32_t animate) {
    SliderButton* button = index < kSliderButtonSlots ? buttons_[index].get() : nullptr;
    if (!button) return 0;
    return ChangeItemState(&button->state, button->graphic, state, animate, kItemAppearing);
}

uint32_t CScrollBar::ButtonUnder(int32_t x, int32_t y) const {
    // Slots are scanned in index order, so the lowest selectable button under the point wins where
    // buttons overlap.
    for (uint32_t i = 0; i < kSliderButtonSlots; ++i) {
        const SliderButton* button = buttons_[i].get();
        if (button && button->graphic != 0 && IsSelectableState(button->state) &&
            Contains(button->screen_rect, x, y)) {
            return i;
        }
    }
    return kNone;
}

uint32_t CScrollBar::OnMouseMove(uint32_t point, void*) {
    if (!valid_ || !record_) return 0;
    // Without a drag, the only work is hover tracking: the old button leaves and the new one is
    // hovered, each once per change.
    if (!dragging_) {
        const uint32_t found =
            ButtonUnder(static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(point >> 16));
        if (found != kNone) {
            if (found != hover_) {
                if (hover_ != kNone) SetButtonState(hover_, kItemLeaving, 1);
                SetButtonState(found, kItemHovered, 1);
                hover_ = found;
            }
        } else if (hover_ != kNone) {
            SetButtonState(hover_, kItemLeaving, 1);
            hover_ = kNone;
        }
        return 0;
    }
    // A captured drag may leave the window: the point's halves are signed.
    const int64_t px = static_cast<int16_t>(point & 0xFFFF);
    const int64_t py = static_cast<int16_t>(point >> 16);
    const stSB& r = *record_;
    POINT32 position = knob_;
    // The knob follows the pointer by the distance moved since the grab. Example: grabbed at y 160
    // with the knob at y 100, the pointer at y 210 gives along = 150.
    int64_t along = Vertical() ? py - grab_.y + knob_at_grab_.y : px - grab_.x + knob_at_grab_.x;
    const int64_t home = Vertical() ? r.knob_home.y : r.knob_home.x;
    const int64_t travel = std::max(r.travel, 0);
    const int64_t range = std::max(range_, 0);
    // Distance from home toward the far end, whichever way the slider grows.
    int64_t moved = Mirrored() ? home - along : along - home;
    if (moved < 0 || travel == 0) {
        // A knob without travel cannot move, and the value would divide by 0.
        moved = 0;
        offset_ = 0;
    } else if (moved <= travel) {
        // With a home of 50, a travel of 200 and a range of 255, along = 150 gives moved = 100 and
        // an offset of 100*255/200 = 127. Past either end, the knob and offset stop at that end.
        offset_ = SaturateToInt32(moved * range / travel);
    } else {
        moved = travel;
        offset_ = SaturateToInt32(range);
    }
    along = Mirrored() ? home - moved : home + moved;
    (Vertical() ? position.y : position.x) = SaturateToInt32(along);
    MoveKnobTo(position);
    return 1;
}

uint32_t CScrollBar::OnLButtonDown(uint32_t point, uint32_t* drag) {
    if (!valid_ || !record_) return 0;
    const int32_t x = PointX(point), y = PointY(point);
    // A press on the knob starts a drag. It reports through *drag and returns 0 without changing
    // the value.
    if (Contains(knob_screen_, x, y)) {
        dragging_ = 1;
        grab_ = POINT32{x, y};
        knob_at_grab_ = knob_;
        if (drag) *drag = 1;
        return 0;
    }
    if (!Contains(bar_screen_, x, y)) return 0;
    const int32_t at = Vertical() ? y : x;
    const int32_t knob = Vertical() ? knob_.y : knob_.x;
    // The comparison is against the knob's position, not its centre. A press at or past it pages
    // toward the far end, and a press before it pages back.
    const bool toward_far_end = Mirrored() ? at <= knob : at >= knob;
    const int64_t page = record_->page_step;
    offset_ = SaturateToInt32(int64_t(offset_) + (toward_far_end ? page : -page));
    Clamp();
    PlaceKnob();
    return 1;
}

uint32_t CScrollBar::IsDecideAnimationDone() const {
    if (decide_done_) return 1;
    // A press whose graphic no longer exists can never report its animation's end, so it counts as
    // done.
    return press_slot_ != kNone && ControlGraphic(pressed_graphic_) == nullptr ? 1 : 0;
}

uint32_t CScrollBar::OnLButtonUp(uint32_t point, uint32_t* drag, uint32_t* pressed) {
    if (!valid_ || !record_) return 0;
    if (dragging_) {
        // Releasing a drag only ends it. The value was already set while moving.
        dragging_ = 0;
        if (drag) *drag = 0;
        return 0;
    }
    // A release over the bar does nothing here, since the bar pages on the press.
    if (Contains(bar_screen_, PointX(point), PointY(point))) return 0;
    const uint32_t index = ButtonUnder(PointX(point), PointY(point));
    if (index == kNone) return 0;
    const int32_t slot = SetButtonState(index, kItemPressed, 1);
    if (slot != -1) {
        press_slot_ = static_cast<uint32_t>(slot);
        pressed_graphic_ = buttons_[index]->graphic;
        // The wait for this press follows this animation, not the end of an earlier one.
        decide_done_ = 0;
        if (pressed) *pressed = 1;
    }
    const stSB& r = *record_;
    int64_t offset = offset_;
    const bool down_or_right = !Mirrored();
    switch (buttons_[index]->record.action) {
        case kActionLineUp:
            offset += r.line_step;
            break;
        case kActionLineDown:
            offset -= r.line_step;
            break;
        case kActionPageUp:
            offset += r.page_step;
            break;
        case kActionPageDown:
            offset -= r.page_step;
            break;
        case kActionTopOrLeft:
            // Top or left is the far end of the range when the slider is mirrored, and 0
            // otherwise.
            offset = down_or_right ? 0 : range_;
            break;
        case kActionBottomOrRight:
            offset = down_or_right ? range_ : 0;
            break;
        default:
            break;
    }
    offset_ = SaturateToInt32(offset);
    Clamp();
    PlaceKnob();
    return 1;
}

int32_t CScrollBar::OnKey(uint32_t key, void*) {
    // Only keys from kKeyPageUp to kKeyDown are handled. Any other key returns -1 and leaves the
    // value as it is.
    if (!valid_ || !record_ || key < kKeyPageUp || key > kKeyDown) return -1;
    const stSB& r = *record_;
    const int64_t line = r.line_step, page = r.page_step;
    // Page Up, Home, Up and Left move the knob toward the top or left end.
    const int64_t toward_start = Mirrored() ? 1 : -1;
    int64_t offset = offset_;
    switch (key) {
        case kKeyPageUp:
            offset += toward_start * page;
            break;
        case kKeyPageDown:
            offset -= toward_start * page;
            break;
        case kKeyEnd:
            offset = Mirrored() ? 0 : range_;
            break;
        case kKeyHome:
            offset = Mirrored() ? range_ : 0;
            break;
        case kKeyLeft:
            // The arrows only act along the slider's own axis. Left and Right are ignored by a
            // vertical slider, and Up and Down by a horizontal one.
            if (!Vertical()) offset += toward_start * line;
            break;
        case kKeyUp:
            if (Vertical()) offset += toward_start * line;
            break;
        case kKeyRight:
            if (!Vertical()) offset -= toward_start * line;
            break;
        case kKeyDown:
            if (Vertical()) offset -= toward_start * line;
            break;
        default:
            break;
    }
    offset_ = SaturateToInt32(offset);
    Clamp();
    PlaceKnob();
    return GetValue();
}

int32_t CScrollBar::OnMouseWheel(uint32_t wparam, void*) {
    if (!record_) return 0;
    // The wheel delta sits in the high word of wparam. A delta of -120 (toward the player) gives
    // +1 notch. A delta smaller than one notch, such as 60, gives 0 and changes nothing.
    const int32_t notches = -static_cast<int16_t>(wparam >> 16) / kWheelNotch;
    if (notches == 0) return 0;
    // Toward the player the knob moves down or right, whatever way the value grows.
    const bool add = (notches > 0) != Mirrored();
    const int64_t line = record_->line_step;
    // Any number of notches moves exactly one line step.
    offset_ = SaturateToInt32(int64_t(offset_) + (add ? line : -line));
    Clamp();
    PlaceKnob();
    return GetValue();
}

uint32_t CScrollBar::ApplyValue() {
    // Without a record there is nothing to apply, and the call still reports 1.
    if (!record_) return 1;
    const int32_t value = GetValue();
    const ControlCalls& calls = Controls();
    switch (record_->target_kind) {
        case kTargetVariable:
            if (calls.assign_variable) calls.assign_variable(record_->target, value);
            break;
        case kTargetScroll:
            if (GraphicObject* target = FindGraphicObject(record_->target)) {
                float x = 0, y = 0;
                GetObjectPosition(target, &x, &y);
                if (record_->direction == kSliderDown) {
                    // A scroll target moves to -value on its sliding axis and keeps its other
                    // coordinate.
                    SetObjectPosition(target, x, -float(value), 0);
                } else {
                    SetObjectPosition(target, -float(value), y, 0);
                }
            }
            break;
        case kTargetAlpha:
            if (GraphicObject* target = FindGraphicObject(record_->target)) {
                SetObjectAlpha(target, value, 0);
            }
            break;
        case kTargetMusicVolume:
            // The music and voice volumes are stored in their globals before the sound side is
            // told.
            g_dwBgmVolume = static_cast<uint32_t>(value);
            if (calls.set_bgm_volume) calls.set_bgm_volume(g_dwBgmVolume);
            break;
        case kTargetVoiceVolume:
            g_dwVoiceVolume = static_cast<uint32_t>(value);
            if (calls.set_voice_volume) calls.set_voice_volume(g_dwVoiceVolume);
            break;
        case kTargetEffectVolume:
            // The effect volume setting is left as it is.
            if (calls.set_se_volume) calls.set_se_volume(static_cast<uint32_t>(value));
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace engine
