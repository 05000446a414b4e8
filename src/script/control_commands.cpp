// Groups 0x0101, 0x0102 and 0x0104: the text choice list, button groups and sliders. The
// scenario builds its questions, menus, skip and auto switches and volume sliders with them.
// The choice-show command waits for the choice (WAIT_CHOICE) and the button-show command on
// group 0 waits for a button (WAIT_BUTTON); the input routing ends both waits. An input
// handler entered during the choice wait may set the choice aside, bring it back or end it by
// retagging its return frame. A slot beyond a table, or an empty one, makes a command do
// nothing (a query then answers 0), except that the rectangle-button commands create the group.
#include "common/player_settings.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "text/control_calls.h"

namespace engine {
namespace {

// One past the last group slot: a slot operand at or above it means every group in RenewGroups and
// HideGroups, and as the result of ChooseFreeSlot it means no slot was free.
constexpr uint32_t kAllGroups = kButtonGroupSlots;
// Slot 0 is the group whose show makes the script wait for a button, so the free-slot search and
// the show of every group start the other groups at 1.
constexpr uint32_t kFirstMenuSlot = 1;

// The choice-show command and the button wait stop skipping: every kind, held kinds included,
// when the click options ask for it, else only skipping that is not held.
void StopSkippingForChoice() {
    // Only the kChoiceStopsHeldSkip bit of the click options picks between the two skip states;
    // the second argument is always 0.
    SetSkipState((g_dwClickOptions & kChoiceStopsHeldSkip) ? 8 : 7, 0);
}

// Reinterprets the signed operand. For example -1 becomes 4294967295, which lies beyond every
// table, so where a command tests for slots at or above kAllGroups or kSliderSlotCount it means
// all of them.
uint32_t Slot(int32_t value) {
    return static_cast<uint32_t>(value);
}

// --- The choice list.

void SetChoiceParams(int32_t normal, int32_t hover, const int32_t colours[3],
                     const int32_t sounds[3]) {
    // The stored order is hover graphic, normal graphic, three colours, three sounds, which is the
    // order NewChoiceList reads. Without sounds the three sound words become 0.
    g_aiChoiceParams[0] = hover;
    g_aiChoiceParams[1] = normal;
    for (int i = 0; i < 3; ++i) {
        g_aiChoiceParams[2 + i] = colours[i];
        g_aiChoiceParams[5 + i] = sounds ? sounds[i] : 0;
    }
}

const uint32_t* ChoiceStyle(CommandCursor& c) {
    const auto normal = static_cast<int32_t>(c.Raw());
    const int32_t colours[3] = {c.Value(), c.Value(), c.Value()};
    // Every operand is read before Ok is tested, so a failed read leaves the stored style
    // untouched. The hover word becomes 0, dropping an earlier hover graphic.
    if (!c.Ok()) return c.Reject();
    SetChoiceParams(normal, 0, colours, nullptr);
    return c.Next();
}

const uint32_t* ChoiceStyleWithHover(CommandCursor& c) {
    const auto normal = static_cast<int32_t>(c.Raw());
    const auto hover = static_cast<int32_t>(c.Raw());
    const int32_t colours[3] = {c.Value(), c.Value(), c.Value()};
    if (!c.Ok()) return c.Reject();
    SetChoiceParams(normal, hover, colours, nullptr);
    return c.Next();
}

const uint32_t* ChoiceStyleWithSounds(CommandCursor& c) {
    const auto normal = static_cast<int32_t>(c.Raw());
    const auto hover = static_cast<int32_t>(c.Raw());
    const int32_t colours[3] = {c.Value(), c.Value(), c.Value()};
    const int32_t sounds[3] = {c.Value(), c.Value(), c.Value()};
    if (!c.Ok()) return c.Reject();
    SetChoiceParams(normal, hover, colours, sounds);
    return c.Next();
}

const uint32_t* NewChoiceList(CommandCursor& c) {
    // The old list goes first. The new style comes from whatever the style commands last stored,
    // so they take effect only on lists made after them.
    g_pChoiceList.reset();
    stTBrunch style{};
    style.hover_graphic = GetFileName(g_aiChoiceParams[0]);
    style.normal_graphic = GetFileName(g_aiChoiceParams[1]);
    style.normal_colour = static_cast<uint32_t>(g_aiChoiceParams[2]);
    style.hover_colour = static_cast<uint32_t>(g_aiChoiceParams[3]);
    style.press_colour = static_cast<uint32_t>(g_aiChoiceParams[4]);
    style.appear_sound = GetFileName(g_aiChoiceParams[5]);
    style.hover_sound = GetFileName(g_aiChoiceParams[6]);
    style.decide_sound = GetFileName(g_aiChoiceParams[7]);
    g_pChoiceList = std::make_unique<CTextBrunch>();
    g_pChoiceList->SetStyle(&style);
    return c.Next();
}

const uint32_t* AddChoice(CommandCursor& c) {
    const uint32_t text = c.Raw();
    const uint32_t target = c.Raw();
    // Without a list (before NewChoiceList or after EndChoice), or without text for the number,
    // the choice is dropped.
    const char* line = GetTextData(text);
    // A line that does not fit the choice area is left out; the script is not told.
    if (g_pChoiceList && line != nullptr) g_pChoiceList->AddItem(line, target);
    return c.Next();
}

const uint32_t* ShowChoices(CommandCursor& c) {
    // Without a list the command neither stops skipping nor starts a wait.
    if (!g_pChoiceList) return c.Next();
    StopSkippingForChoice();
    g_pChoiceList->Show();
    c.GameMode() = WAIT_CHOICE;
    return c.Next();
}

const uint32_t* SetChoicesAside(CommandCursor& c) {
    if (g_pChoiceList && g_pChoiceList->IsShown()) {
        g_pChoiceList->Hide();
        // The return frame's tag is the wait mode restored on return, so retagging the newest
        // choice-wait frame means that leaving the handler restores WAIT_CHOICE_HIDDEN instead of
        // the choice wait.
        ReplaceCallStackTag(WAIT_CHOICE, WAIT_CHOICE_HIDDEN);
    }
    return c.Next();
}

const uint32_t* BringChoicesBack(CommandCursor& c) {
    // The list is shown again only when a frame tagged hidden was found and retagged; a list
    // hidden with no such frame stays hidden.
    if (g_pChoiceList && !g_pChoiceList->IsShown() &&
        ReplaceCallStackTag(WAIT_CHOICE_HIDDEN, WAIT_CHOICE)) {
        g_pChoiceList->Show();
    }
    return c.Next();
}

const uint32_t* EndChoice(CommandCursor& c) {
    if (!g_pChoiceList) return c.Next();
    // Both tags are cleared, so the return from the handler restores no wait whether the choice
    // was shown or set aside. Only the newest frame of each tag changes.
    g_pChoiceList.reset();
    ReplaceCallStackTag(WAIT_CHOICE, WAIT_NONE);
    ReplaceCallStackTag(WAIT_CHOICE_HIDDEN, WAIT_NONE);
    return c.Next();
}

const uint32_t* ChoiceLayout(CommandCursor& c) {
    int32_t words[kChoiceLayoutWords];
    // Read into a local array first, so a failed operand leaves g_aiChoiceLayout as it was.
    for (int32_t& word : words) word = c.Value();
    if (!c.Ok()) return c.Reject();
    for (int i = 0; i < kChoiceLayoutWords; ++i) g_aiChoiceLayout[i] = words[i];
    return c.Next();
}

// --- Button groups.

std::unique_ptr<CButton> NewGroup(const char* mask_name = nullptr) {
    // Created at the current g_iLevel; a null mask name is passed on unchanged.
    return std::make_unique<CButton>(g_iLevel, mask_name);
}

const uint32_t* RenewGroups(CommandCursor& c) {
    // Only slots that already hold a group get a fresh empty one at the current level; empty slots
    // stay empty. An operand of -1 renews every existing group.
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    for (uint32_t i = 0; i < kButtonGroupSlots; ++i) {
        if ((slot >= kAllGroups || i == slot) && g_apButton[i]) {
            g_apButton[i].reset();
            g_apButton[i] = NewGroup();
        }
    }
    return c.Next();
}

// Slot 32 or more: the lowest empty slot of 1 to 31, or kAllGroups when all are taken.
uint32_t ChooseFreeSlot(uint32_t slot) {
    // A slot inside the table is used as given, even 0 or a slot in use, and the button then joins
    // that group.
    if (slot < kButtonGroupSlots) return slot;
    for (uint32_t i = kFirstMenuSlot; i < kButtonGroupSlots; ++i) {
        if (!g_apButton[i]) return i;
    }
    return kAllGroups;
}

template <bool kWithShowKind>
const uint32_t* AddRectangleButton(CommandCursor& c) {
    // The longer form (kWithShowKind) reads a show-kind word between the rectangle and the file;
    // the shorter form stores show kind 0.
    const uint32_t wanted = Slot(c.Value());
    const auto index = static_cast<uint32_t>(c.Value());
    stBt button{};
    button.kind = 0;
    button.left = c.Value();
    button.top = c.Value();
    button.right = c.Value();
    button.bottom = c.Value();
    button.show_kind = kWithShowKind ? static_cast<uint32_t>(c.Value()) : 0;
    const auto file = static_cast<int32_t>(c.Raw());
    button.value = c.Raw();
    if (!c.Ok()) return c.Reject();
    // The slot is chosen only after every operand is read. When slots 1 and up are all taken, the
    // button is dropped without telling the script.
    const uint32_t slot = ChooseFreeSlot(wanted);
    if (slot == kAllGroups) return c.Next();
    // A group created here has no mask name.
    if (!g_apButton[slot]) g_apButton[slot] = NewGroup();
    button.name = GetFileName(file);
    g_apButton[slot]->AddButton(index, &button);
    return c.Next();
}

template <bool kWithShowKind>
const uint32_t* AddMaskButton(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const auto index = static_cast<uint32_t>(c.Value());
    stBt button{};
    // Kind 1 with no rectangle operands. Unlike the rectangle form, an empty slot is not filled,
    // so the group must already exist, for example from NewMaskedGroup.
    button.kind = 1;
    button.show_kind = kWithShowKind ? static_cast<uint32_t>(c.Value()) : 0;
    const auto file = static_cast<int32_t>(c.Raw());
    button.value = c.Raw();
    if (!c.Ok()) return c.Reject();
    CButton* group = ButtonGroupAt(slot);
    if (!group) return c.Next();
    button.name = GetFileName(file);
    group->AddButton(index, &button);
    return c.Next();
}

const uint32_t* ShowGroups(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const auto action = static_cast<uint32_t>(c.Value());
    if (!c.Ok()) return c.Reject();
    // Only group 0 makes the script wait. If group 0 is missing, a slot-0 show neither waits nor
    // stops skipping.
    if (slot == 0) {
        if (!g_apButton[0]) return c.Next();
        StopSkippingForChoice();
        g_apButton[0]->Show(action);
        c.GameMode() = WAIT_BUTTON;
    } else if (slot < kButtonGroupSlots) {
        if (g_apButton[slot]) g_apButton[slot]->Show(action);
    } else {
        // Every group; running skipping goes on.
        if (g_apButton[0]) {
            g_apButton[0]->Show(action);
            c.GameMode() = WAIT_BUTTON;
        }
        for (uint32_t i = kFirstMenuSlot; i < kButtonGroupSlots; ++i) {
            if (g_apButton[i]) g_apButton[i]->Show(action);
        }
    }
    return c.Next();
}

const uint32_t* SetButtonLook(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const auto index = static_cast<uint32_t>(c.Value());
    const int32_t kind = c.Value();
    if (!c.Ok()) return c.Reject();
    CButton* group = ButtonGroupAt(slot);
    if (!group) return c.Next();
    // Any other look kind does nothing and reports nothing to the script.
    switch (kind) {
        case 0:
            group->ResetToIntro(index);
            break;
        case 1:
            group->ResetButtonState(index);
            break;
        case 2:
            group->SetButtonState(index, kItemHovered, 1);
            break;
        default:
            break;
    }
    return c.Next();
}

const uint32_t* HideGroups(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    // Same slot rule as RenewGroups: one slot, or every group for a slot at or above kAllGroups.
    // Hiding never changes the wait mode or skipping.
    for (uint32_t i = 0; i < kButtonGroupSlots; ++i) {
        if ((slot >= kAllGroups || i == slot) && g_apButton[i]) g_apButton[i]->Hide();
    }
    return c.Next();
}

const uint32_t* IsGroupActive(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    const CButton* group = ButtonGroupAt(slot);
    // 0 both for an inactive group and for a missing one; GroupExists tells the two apart.
    g_iResult = group ? static_cast<int32_t>(group->IsActive()) : 0;
    return c.Next();
}

const uint32_t* NewMaskedGroup(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const auto file = static_cast<int32_t>(c.Raw());
    if (!c.Ok()) return c.Reject();
    // An operand beyond the table deletes every group, slot 0 included, and creates none.
    if (slot >= kButtonGroupSlots) {
        for (auto& group : g_apButton) group.reset();
        return c.Next();
    }
    // Replaces whatever the slot held, buttons included, with an empty group that carries the new
    // mask.
    g_apButton[slot].reset();
    // File 0: the blank mask of the screen.
    g_apButton[slot] = NewGroup(GetFileName(file));
    return c.Next();
}

const uint32_t* GroupExists(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    g_iResult = ButtonGroupAt(slot) ? 1 : 0;
    return c.Next();
}

const uint32_t* RemoveGroupButton(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const auto index = static_cast<uint32_t>(c.Value());
    if (!c.Ok()) return c.Reject();
    if (CButton* group = ButtonGroupAt(slot)) group->RemoveButton(index);
    return c.Next();
}

// --- Sliders.

const uint32_t* RenewSliders(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    for (uint32_t i = 0; i < kSliderSlotCount; ++i) {
        // Same rule as RenewGroups with kSliderSlotCount as the bound: only existing sliders are
        // replaced, each by a fresh one at the current level.
        if ((slot >= kSliderSlotCount || i == slot) && g_apScrollBar[i]) {
            g_apScrollBar[i].reset();
            g_apScrollBar[i] = std::make_unique<CScrollBar>(g_iLevel);
        }
    }
    return c.Next();
}

void CopyName(char (&to)[32], int32_t file) {
    const char* name = GetFileName(file);
    // Copies at most 31 characters and writes no terminator itself; it relies on the field
    // starting zeroed, as it does in the callers' value-initialised records. A null name copies
    // nothing.
    for (size_t i = 0; i + 1 < sizeof(to) && name && name[i]; ++i) to[i] = name[i];
}

// Operands are read in the order left, top, right, bottom.
RECT ReadRect(CommandCursor& c) {
    RECT r{};
    r.left = c.Value();
    r.top = c.Value();
    r.right = c.Value();
    r.bottom = c.Value();
    return r;
}

// The target: a variable slider keeps the operand word that names its variable.
void ReadTarget(CommandCursor& c, stSB& record) {
    record.target_kind = static_cast<uint32_t>(c.Value());
    // target_kind is read first because it decides how SliderTarget reads the following word.
    record.target = c.SliderTarget(record.target_kind == kTargetVariable);
}

const uint32_t* CreateSliderFrom(CommandCursor& c, uint32_t slot, stSB& record, int32_t bar,
                                 int32_t knob) {
    // Ok is tested here, after the caller has read every operand. A slot beyond the table still
    // consumes the command but creates nothing.
    if (!c.Ok()) return c.Reject();
    if (slot >= kSliderSlotCount) return c.Next();
    CopyName(record.bar_name, bar);
    CopyName(record.knob_name, knob);
    // An existing slider is kept and created again from the record, not replaced by a new object.
    if (!g_apScrollBar[slot]) g_apScrollBar[slot] = std::make_unique<CScrollBar>(g_iLevel);
    g_apScrollBar[slot]->Create(&record);
    return c.Next();
}

const uint32_t* CreateSlider(CommandCursor& c) {
    stSB record{};
    const uint32_t slot = Slot(c.Value());
    const int32_t bar = c.Value();
    const int32_t knob = c.Value();
    record.direction = static_cast<uint32_t>(c.Value());
    ReadTarget(c, record);
    return CreateSliderFrom(c, slot, record, bar, knob);
}

const uint32_t* CreateSliderInFull(CommandCursor& c) {
    stSB record{};
    // The long form marks bar, knob, range and steps as given; the short form leaves flags at 0.
    record.flags = kSliderBarGiven | kSliderKnobGiven | kSliderRangeGiven | kSliderStepsGiven;
    const uint32_t slot = Slot(c.Value());
    const int32_t bar = c.Value();
    const int32_t knob = c.Value();
    // Operand order after slot, bar and knob: bar position, bar rectangle, knob home, knob
    // rectangle, travel, minimum, maximum, line and page steps, direction, target.
    record.bar_position.x = c.Value();
    record.bar_position.y = c.Value();
    record.bar_rect = ReadRect(c);
    record.knob_home.x = c.Value();
    record.knob_home.y = c.Value();
    record.knob_rect = ReadRect(c);
    record.travel = c.Value();
    record.minimum = c.Value();
    record.maximum = c.Value();
    record.line_step = c.Value();
    record.page_step = c.Value();
    record.direction = static_cast<uint32_t>(c.Value());
    ReadTarget(c, record);
    return CreateSliderFrom(c, slot, record, bar, knob);
}

const uint32_t* AddSliderButton(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const int32_t file = c.Value();
    stSCE button{};
    button.action = static_cast<uint32_t>(c.Value());
    if (!c.Ok()) return c.Reject();
    if (CScrollBar* slider = SliderAt(slot)) {
        CopyName(button.name, file);
        slider->AddButton(&button);
    }
    return c.Next();
}

const uint32_t* AddSliderButtonAt(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const int32_t file = c.Value();
    stSCE button{};
    // Differs from AddSliderButton only in flags 1 and the position and rectangle operands read
    // below.
    button.flags = 1;
    button.position.x = c.Value();
    button.position.y = c.Value();
    button.rect = ReadRect(c);
    button.action = static_cast<uint32_t>(c.Value());
    if (!c.Ok()) return c.Reject();
    if (CScrollBar* slider = SliderAt(slot)) {
        CopyName(button.name, file);
        slider->AddButton(&button);
    }
    return c.Next();
}

template <void (*kAct)(CScrollBar&)>
const uint32_t* OnSlider(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    if (!c.Ok()) return c.Reject();
    // Reads one slot operand and applies kAct only to an existing slider; an empty or out-of-table
    // slot does nothing.
    if (CScrollBar* slider = SliderAt(slot)) kAct(*slider);
    return c.Next();
}

void Activate(CScrollBar& slider) {
    slider.Activate(1);
}
void Deactivate(CScrollBar& slider) {
    slider.Deactivate();
}
// An empty slot leaves the result register as it was.
void ReadActive(CScrollBar& slider) {
    g_iResult = static_cast<int32_t>(slider.IsActive());
}

const uint32_t* SetSliderValue(CommandCursor& c) {
    const uint32_t slot = Slot(c.Value());
    const int32_t value = c.Value();
    if (!c.Ok()) return c.Reject();
    // The knob moves; the target follows at the next input on the slider.
    if (CScrollBar* slider = SliderAt(slot)) slider->SetValue(value);
    return c.Next();
}

// Each entry pairs a command word with its handler; handlers of the same group share its high 16
// bits.
constexpr CommandRegistration kControlCommands[] = {
    {0x01010005, ChoiceStyle},
    {0x01010006, ChoiceStyleWithHover},
    {0x01010009, ChoiceStyleWithSounds},
    {0x01010101, NewChoiceList},
    {0x01010203, AddChoice},
    {0x01010301, ShowChoices},
    {0x01010401, SetChoicesAside},
    {0x01010501, BringChoicesBack},
    {0x01010601, EndChoice},
    {0x01010707, ChoiceLayout},
    {0x01020002, RenewGroups},
    {0x01020109, AddRectangleButton<false>},
    {0x0102010A, AddRectangleButton<true>},
    {0x01020203, ShowGroups},
    {0x01020304, SetButtonLook},
    {0x01020402, HideGroups},
    {0x01020502, IsGroupActive},
    {0x01020603, NewMaskedGroup},
    {0x01020705, AddMaskButton<false>},
    {0x01020706, AddMaskButton<true>},
    {0x01020802, GroupExists},
    {0x01020903, RemoveGroupButton},
    {0x01040002, RenewSliders},
    {0x01040107, CreateSlider},
    {0x01040118, CreateSliderInFull},
    {0x01040204, AddSliderButton},
    {0x0104020A, AddSliderButtonAt},
    {0x01040302, OnSlider<Activate>},
    {0x01040402, OnSlider<Deactivate>},
    {0x01040503, SetSliderValue},
    {0x01040602, OnSlider<ReadActive>},
};

}  // namespace

std::span<const CommandRegistration> ControlCommands() {
    // The span views the constant table, which lives for the whole run.
    return kControlCommands;
}

}  // namespace engine
