/*
 * Runs the backlog: a scrolling view of history entries and a page mode that rebuilds the name and
 * message text boxes of one record. All state sits in one static HistoryView; OpenHistoryView
 * makes the background, entry template, fonts and memory DC, then LayoutHistoryView is called with
 * each scroll position, and CloseHistoryView releases everything. A layout pass stacks entries
 * upward from the screen's bottom, reusing slots that already hold a record's line and freeing
 * those not placed, so an entry's glyphs and sprite survive scrolling. The page functions move the
 * history cursor and copy a record's text into page boxes made like the boxes it came from.
 */
#include "text/backlog_view.h"

#include <cmath>

#include "common/named_settings.h"
#include "common/shared_helpers.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "text/backlog_line.h"
#include "text/history.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {

// Indexed by BacklogParam; ResetBacklogParams zeroes every entry.
int32_t g_aiBacklogParam[kBacklogParams];

void ResetBacklogParams() {
    for (int32_t& param : g_aiBacklogParam) param = 0;
}

namespace {

// Marks a page box id or a record box id as absent.
constexpr uint32_t kNoBox = 0xFFFFFFFFu;
constexpr int32_t kBackgroundLayer = 15;
constexpr int32_t kEntryLayer = 16;  // also the entry template's absolute priority
constexpr uint32_t kBlendNormal = 0;
constexpr uint32_t kBlendMultiply = 1;
// Passed as the line rectangle's height; LayoutTextLine cuts text below its rectangle, so this
// bounds how much of an entry shows.
constexpr int32_t kLineHeight = 200;  // entries are laid out as if this tall
constexpr uint32_t kShowObjectAndKept = 3;
// Choices for voiced entries are added from here on, after the graphic choice slots.
constexpr uint32_t kFirstFreeChoice = kGraphicChoiceSlots;

enum BacklogParam { kParamKind, kParamPageColour, kParamGreyPercent, kParamSlot, kParamPicture };

// One entry on screen; the slot is free while line is null, and used drives the mark-and-sweep of
// each layout pass.
struct HistoryViewSlot {
    int32_t record = 0;
    uint32_t sprite = 0;                     // object id, 0 none
    GraphicObject* sprite_object = nullptr;  // the object as the choice set holds it
    TextLine* line = nullptr;                // null: the slot is free
    float x = 0;
    float y = 0;  // top of the entry
    int32_t width = 0;
    int32_t height = 0;
    uint32_t used = 0;  // placed in this layout pass
};

// page_name and page_message are the page mode's text boxes and outlive open and close of the
// scrolling view.
struct HistoryView {
    bool open = false;
    uint32_t level = 0;
    uint32_t background = 0;
    uint32_t entry_template = 0;
    bool own_template = false;
    float entry_x = 0;
    platform::FontHandle name_font = 0;
    platform::FontHandle message_font = 0;
    platform::FontDC* dc = nullptr;
    HistoryViewSlot slots[kHistoryViewSlots];
    uint32_t page_name = kNoBox;
    uint32_t page_message = kNoBox;
};

// A function-local static, so the view's state persists between calls and across open and close.
HistoryView& View() {
    static HistoryView view;
    return view;
}

// Adds kHistoryRecords before subtracting so index 0 wraps to kHistoryRecords - 1 instead of going
// negative, since % keeps the sign of a negative operand.
int32_t OlderRecord(int32_t index) {
    return (index + kHistoryRecords - 1) % kHistoryRecords;
}

// The slot's sprite while it is still the object the slot made; null once something else
// deleted it.
GraphicObject* SpriteOf(const HistoryViewSlot& slot) {
    // Compares the pointer as well as the id, so an id reused by a different object is not taken
    // for the slot's sprite.
    if (slot.sprite == 0) return nullptr;
    GraphicObject* object = FindGraphicObject(slot.sprite);
    return object == slot.sprite_object ? object : nullptr;
}

// Id 0 stands for no object.
void DeleteById(uint32_t id) {
    if (id != 0) DeleteObject(FindGraphicObject(id));
}

// The choice is removed by the sprite pointer before the sprite goes; resetting the slot leaves
// line null, marking it free.
void FreeSlot(HistoryViewSlot& slot, CGraphicBrunch* icons) {
    if (icons && slot.sprite_object) icons->RemoveEntryByGraphic(slot.sprite_object);
    if (GraphicObject* sprite = SpriteOf(slot)) DeleteObject(sprite);
    DeleteTextLine(slot.line);
    slot = HistoryViewSlot{};
}

// The sprite and the text inside it at the slot's place.
void PlaceSlot(HistoryViewSlot& slot) {
    // The text sits inside the sprite, offset by the left and top margins; coordinates are
    // truncated toward zero and summed in 64 bits before saturating.
    const BacklogLayout& l = g_aiBacklogLayout;
    if (GraphicObject* sprite = SpriteOf(slot)) SetObjectPosition(sprite, slot.x, slot.y, 0);
    MoveTextLine(slot.line, SaturateToInt32(int64_t(std::trunc(slot.x)) + l.iMarginLeft),
                 SaturateToInt32(int64_t(std::trunc(slot.y)) + l.iMarginTop));
}

// x and y stay 0 because PlaceSlot moves the line later; the width is right minus left computed in
// 64 bits, then saturated.
ttInfo LineInfo(const HistoryView& view) {
    const BacklogLayout& l = g_aiBacklogLayout;
    ttInfo info{};
    info.hNameFont = view.name_font;
    info.hMessageFont = view.message_font;
    info.dwNameFlags = l.dwNameFlags;
    info.dwMessageFlags = l.dwMessageFlags;
    info.hDC = view.dc;
    info.dwNameColor = l.dwNameColor;
    info.dwMessageColor = l.dwMessageColor;
    info.iNameCellWidth = l.iNameCellWidth;
    info.iMessageCellWidth = l.iMessageCellWidth;
    info.iNamePitch = l.iNamePitch;
    info.iMessagePitch = l.iMessagePitch;
    info.iWidth = SaturateToInt32(int64_t(l.iRight) - l.iLeft);
    info.iHeight = kLineHeight;
    info.dwNameFontType = l.dwNameFontType;
    info.dwMessageFontType = l.dwMessageFontType;
    info.iNameFontSize = l.iNameFontSize;
    info.iMessageFontSize = l.iMessageFontSize;
    return info;
}

// An entry's voices earn it a choice when its first voice is heard at all.
bool HasAudibleVoice(const stHis& record) {
    // Only the first voice is checked, and it counts when its named setting is nonzero.
    return record.voices.count > 0 && record.voices.names[0] != nullptr &&
           GetNamedSettingByPrefix(record.voices.names[0], nullptr) != 0;
}

// A new entry in a free slot: its line laid out, its sprite cloned from the template and sized
// to it, and its choice when it has a voice. False when the line cannot be made.
bool MakeEntry(HistoryView& view, HistoryViewSlot& slot, int32_t index, const stHis& record,
               CGraphicBrunch* icons, float* y) {
    // Stacks upward: *y comes in as the bottom of the space left and goes out as this entry's top.
    // With no template object the entry has no sprite and no choice but still succeeds.
    const BacklogLayout& l = g_aiBacklogLayout;
    const ttInfo info = LineInfo(view);
    TextLine* line = CreateTextLine(&info, view.level);
    if (!line) return false;
    const TextCopy* name = record.name.get();
    const TextCopy* message = record.message.get();
    const int32_t bottom = LayoutTextLine(
        line, name ? name->code_count : 0, name ? name->codes.data() : nullptr,
        message ? message->code_count : 0, message ? message->codes.data() : nullptr, message);
    slot.line = line;
    slot.record = index;
    slot.used = 1;
    slot.width = SaturateToInt32(int64_t(line->width) + l.iMarginLeft + l.iMarginRight);
    slot.height = SaturateToInt32(int64_t(bottom) + l.iMarginTop + l.iMarginBottom);
    *y -= float(slot.height);
    if (GraphicObject* model = FindGraphicObject(view.entry_template)) {
        // The clone goes into the view's priority band; its pointer is kept so SpriteOf can tell
        // later whether it was deleted.
        const uint32_t id = AddClonedObject(model, -1, 0, int32_t(view.level) * kLevelPriorityBand);
        slot.sprite = id;
        slot.sprite_object = id != 0 ? FindGraphicObject(id) : nullptr;
        if (GraphicObject* sprite = slot.sprite_object) {
            SetObjectShowBits(sprite, 1, kShowObjectAndKept);
            SetObjectCentre(sprite, 0, 0);
            SetObjectSizePixels(sprite, slot.width, slot.height, 0);
        }
    }
    if (icons && slot.sprite_object && HasAudibleVoice(record)) {
        // The choice's value is the record index; the effect carries normal and hover colours so
        // the line recolours while pointed at.
        const int32_t choice =
            icons->AddEntry(kFirstFreeChoice, slot.sprite_object, uint32_t(index));
        if (choice >= 0) {
            icons->SetEntryEffect(uint32_t(choice), kEffectTextLine, line, l.dwNameColor,
                                  l.dwNameHoverColor, l.dwMessageColor, l.dwMessageHoverColor);
        }
    }
    return true;
}

// Finds a slot still holding this record's line and not yet placed in the current pass, so its
// glyphs and sprite are reused.
HistoryViewSlot* UnusedSlotOf(HistoryView& view, int32_t index) {
    for (HistoryViewSlot& slot : view.slots) {
        if (slot.line && slot.record == index && !slot.used) return &slot;
    }
    return nullptr;
}

// The first slot without a line, or null when every slot holds an entry.
HistoryViewSlot* FreeSlotOf(HistoryView& view) {
    for (HistoryViewSlot& slot : view.slots) {
        if (!slot.line) return &slot;
    }
    return nullptr;
}

// The entry at the screen's bottom for a position: walking older from the cursor, the one in
// which the heights passed reach beyond the position; -1 when the committed entries end first.
// *hidden is how much of it lies below the screen.
int32_t FirstEntry(int32_t position, int64_t* hidden) {
    // Example: position 150 with the cursor's record 100 high and the next older 80 high: 100 does
    // not exceed 150, so passed becomes 100; 180 does, so hidden is 50 and the older index is
    // returned. Records of height 0 are stepped over; a cursor of -1 gives -1.
    int32_t index = GetHistoryCursor();
    int64_t passed = 0;
    for (int32_t walked = 0; index >= 0 && walked < kHistoryRecords; ++walked) {
        const stHis* record = GetHistoryRecord(index);
        if (!record) return -1;
        if (passed + record->height > position) {
            *hidden = position - passed;
            return index;
        }
        passed += record->height;
        index = OlderRecord(index);
    }
    return -1;
}

// kNoBox maps to null so callers can pass the result straight to the box calls.
TextBox* PageBox(uint32_t id) {
    return id != kNoBox ? FindTextBox(id) : nullptr;
}

// A page box made like the box the text was copied from, in the page colour; false when that
// box is gone.
bool RemakePageBox(uint32_t* page, uint32_t source, const uint32_t colours[4]) {
    // The old page box is deleted first, so *page is kNoBox when the source box no longer exists.
    DeleteTextBox(PageBox(*page));
    *page = kNoBox;
    const int32_t id = CreateTextBoxLike(FindTextBox(source), 0);
    if (id == -1) return false;
    *page = uint32_t(id);
    SetTextBoxColors(PageBox(*page), colours);
    return true;
}

uint32_t LoadHistoryPage(int32_t index) {
    const stHis* record = GetHistoryRecord(index);
    if (!record) return 0;
    HistoryView& view = View();
    // The page colour is applied to all four colour entries of each page box.
    const uint32_t colour = uint32_t(g_aiBacklogParam[kParamPageColour]);
    const uint32_t colours[4] = {colour, colour, colour, colour};
    // A record without a name box deletes the page name box, but one without a message box only
    // clears the page message box, which is kept.
    if (record->name_box == kNoBox) {
        DeleteTextBox(PageBox(view.page_name));
        view.page_name = kNoBox;
    } else if (!RemakePageBox(&view.page_name, record->name_box, colours)) {
        // A failure returns 0 after earlier page boxes may already have been deleted or remade.
        return 0;
    }
    if (record->message_box == kNoBox) {
        ClearTextBox(PageBox(view.page_message));
    } else if (!RemakePageBox(&view.page_message, record->message_box, colours)) {
        return 0;
    }
    // The copies are grids: every position comes back where it was, empty ones included.
    if (record->name) PutTextCopyCodes(PageBox(view.page_name), record->name.get());
    if (record->message) PutTextCopyCodes(PageBox(view.page_message), record->message.get());
    return 1;
}

// Cursor moves give a negative index when there is nothing to move to; that loads nothing and
// returns 0.
uint32_t LoadPageAt(int32_t index) {
    return index >= 0 ? LoadHistoryPage(index) : 0;
}

}  // namespace

// Returns the summed height of every stored record as the scroll range, or 0 when there is no
// history.
int32_t OpenHistoryView(CGraphicBrunch* icons, const char* background, uint32_t level) {
    HistoryView& view = View();
    // One view at a time: one still open goes first, so that nothing of it is left behind.
    if (view.open) CloseHistoryView();
    if (FindNewestHistory() < 0) return 0;
    // Slots are reset without freeing because closing the previous view has already freed them.
    for (HistoryViewSlot& slot : view.slots) slot = HistoryViewSlot{};
    view.level = level;
    const int32_t band = int32_t(level) * kLevelPriorityBand;
    if (background != nullptr) {
        view.background = AddObject(background, -1, band + kBackgroundLayer, 0);
    } else {
        // Example: 50 percent gives 127, spread over red, green and blue with 0x010101 to
        // 0xFF7F7F7F, which the multiply blend uses to darken the scene.
        const uint32_t grey = uint32_t(g_aiBacklogParam[kParamGreyPercent]) * 255 / 100;
        view.background = AddColorObject(kBlendMultiply, 0xFF000000u | grey * 0x010101u,
                                         band + kBackgroundLayer, 0);
    }
    view.own_template = false;
    // An object already at the entry priority is borrowed as the template; otherwise a transparent
    // colour object is made and owned, so only that one is deleted on close.
    if (GraphicObject* found = FindObjectByPriority(kEntryLayer, nullptr)) {
        view.entry_template = found->id;
    } else {
        view.entry_template = AddColorObject(kBlendNormal, 0, kEntryLayer, 0);
        SetObjectAlpha(FindGraphicObject(view.entry_template), 0, 0);
        view.own_template = view.entry_template != 0;
    }
    view.entry_x = float(g_aiBacklogLayout.iLeft);
    // Sums in 64 bits so many tall records cannot overflow before the saturating return.
    int64_t total = 0;
    for (int32_t index = 0; index < kHistoryRecords; ++index) {
        if (const stHis* record = GetHistoryRecord(index)) total += record->height;
    }
    view.message_font =
        CreateGameFont(g_aiBacklogLayout.dwMessageFontType, g_aiBacklogLayout.iMessageFontSize);
    view.name_font =
        CreateGameFont(g_aiBacklogLayout.dwNameFontType, g_aiBacklogLayout.iNameFontSize);
    view.dc = platform::CreateMemoryDC();
    view.open = true;
    // Position 0 puts the cursor's record at the screen's bottom.
    LayoutHistoryView(0, icons);
    return SaturateToInt32(total);
}

uint32_t LayoutHistoryView(int32_t position, CGraphicBrunch* icons) {
    HistoryView& view = View();
    // Ends early when closed, empty, given a negative position, or when no entry reaches the
    // position.
    if (!view.open || GetHistoryCount() == 0 || position < 0) return 0;
    ForgetDeletedHistorySprites(icons);
    int64_t hidden = 0;
    const int32_t first = FirstEntry(position, &hidden);
    if (first < 0) return 0;
    // The first entry starts hidden pixels below the bottom edge, so it shows only its upper part.
    float y = float(kHistoryViewBottom) + float(hidden);

    // The choice set is deactivated during the rebuild and reactivated on both the failure and the
    // success return.
    if (icons) icons->Deactivate();
    for (HistoryViewSlot& slot : view.slots) slot.used = 0;
    int32_t index = first;
    for (int32_t walked = 0; walked < kHistoryRecords; ++walked, index = OlderRecord(index)) {
        const stHis* record = GetHistoryRecord(index);
        if (!record) break;
        HistoryViewSlot* slot = UnusedSlotOf(view, index);
        if (slot) {
            slot->used = 1;
            y -= float(slot->height);
        } else {
            slot = FreeSlotOf(view);
            if (!slot) break;  // all slots hold entries: the rest is not shown
            if (!MakeEntry(view, *slot, index, *record, icons, &y)) {
                if (icons) icons->Activate(0);
                return 0;
            }
        }
        slot->x = view.entry_x;
        slot->y = y;
        PlaceSlot(*slot);
        // Stops once an entry's top reaches the screen's top; older entries would be off screen.
        if (y <= 0) break;
    }
    // Sweep: slots not placed this pass lose their line, sprite and choice.
    for (HistoryViewSlot& slot : view.slots) {
        if (slot.line && !slot.used) FreeSlot(slot, icons);
    }
    // Everything fits with room above it: the oldest entry's top comes to the screen's top.
    if (y > 0) {
        // Example: bottom 600, entries 200 and 150 high, nothing hidden: y ends at 250, so every
        // placed entry moves up 250 and the older one's top lands at 0.
        for (HistoryViewSlot& slot : view.slots) {
            if (!slot.used) continue;
            slot.y -= y;
            PlaceSlot(slot);
        }
    }
    if (icons) icons->Activate(0);
    return 1;
}

// Only the sprite link is dropped when its object is gone or replaced; the line and record stay,
// so the slot is still occupied.
void ForgetDeletedHistorySprites(CGraphicBrunch* icons) {
    for (HistoryViewSlot& slot : View().slots) {
        if (slot.sprite == 0 || SpriteOf(slot)) continue;
        if (icons && slot.sprite_object) icons->RemoveEntryByGraphic(slot.sprite_object);
        slot.sprite = 0;
        slot.sprite_object = nullptr;
    }
}

void CloseHistoryView() {
    HistoryView& view = View();
    // The choice set is not passed, so choices are not removed here.
    for (HistoryViewSlot& slot : view.slots) FreeSlot(slot, nullptr);
    if (view.own_template) DeleteById(view.entry_template);
    view.entry_template = 0;
    view.own_template = false;
    DeleteById(view.background);
    view.background = 0;
    platform::DeleteMemoryDC(view.dc);
    view.dc = nullptr;
    // Page boxes are left alone; FreeHistoryPage releases them.
    if (view.name_font) platform::DeleteFont(view.name_font);
    if (view.message_font) platform::DeleteFont(view.message_font);
    view.name_font = view.message_font = 0;
    view.open = false;
}

bool IsHistoryViewOpen() {
    return View().open;
}

// Forgets the old box ids without deleting them; returns 0 when there is no history.
uint32_t ShowNewestHistory() {
    const int32_t newest = FindNewestHistory();
    if (newest < 0) return 0;
    // The boxes of an earlier page were deleted with it.
    View().page_name = View().page_message = kNoBox;
    return LoadHistoryPage(newest);
}

uint32_t ShowNextHistory() {
    return LoadPageAt(HistoryCursorNewer());
}

uint32_t ShowPrevHistory() {
    return LoadPageAt(HistoryCursorOlder());
}

uint32_t ShowHistoryBack(int32_t n) {
    return LoadPageAt(HistoryCursorBack(n));
}

// Always returns 1, whether or not page boxes existed.
uint32_t FreeHistoryPage() {
    HistoryView& view = View();
    DeleteTextBox(PageBox(view.page_name));
    DeleteTextBox(PageBox(view.page_message));
    view.page_name = view.page_message = kNoBox;
    return 1;
}

// kNoBox comes back as -1 when there is no page name box.
int32_t HistoryPageNameBox() {
    return int32_t(View().page_name);
}

int32_t HistoryPageMessageBox() {
    return int32_t(View().page_message);
}

}  // namespace engine
