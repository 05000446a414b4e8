/*
 * Writes and reads the controls' saved-game blocks through ByteWriter and ByteReader, one field at
 * a time, with the read side following the write order. A button group's block has a fixed size:
 * the slot count, the mask name, 255 records of 64 bytes (zeros for an empty slot), then the group
 * state and close action. A slider's block grows with its button count: the count, the slider
 * record, each button's slot and record, then the active flag. Parsing checks the exact size and
 * that the reader ends exactly at the block's end before handing back the parsed form. The Restore
 * functions rebuild a control from that parsed form alone.
 */
#include "text/control_save_blocks.h"

#include <cstring>

#include "common/byte_fields.h"

namespace engine {
namespace {

constexpr uint32_t kSavedButtonSlots = 255;
constexpr size_t kNameBytes = 32;
// Worked out: the count word (4) + the mask name (32) + 255 × 64 bytes of records (16320) + the
// state and close action (8) = 16364.
static_assert(4 + kNameBytes + kSavedButtonSlots * kButtonSaveRecordBytes + 8 ==
              kButtonGroupSaveBytes);
// The slider's record: 37 words of creation values, then the two graphics and the two screen
// rectangles the slider fills in (meaningless in a file, written as they stand).
constexpr size_t kSliderCreationBytes = 148;
// Worked out: 148 bytes of creation values + two graphic ids (8) + two four-word rectangles (32) =
// 188.
static_assert(kSliderCreationBytes + 8 + 32 == kSliderSaveRecordBytes);
// A slider button's record: 16 words of creation values, then its graphic, screen rectangle
// and item state.
constexpr size_t kSliderButtonCreationBytes = 64;
// Worked out: slot index (4) + creation values (64) + graphic id (4) + screen rectangle (16) +
// state (4) = 92.
static_assert(4 + kSliderButtonCreationBytes + 4 + 16 + 4 == kSliderButtonSaveBytes);

void WriteRect(ByteWriter& w, const RECT& r) {
    w.I32(r.left);
    w.I32(r.top);
    w.I32(r.right);
    w.I32(r.bottom);
}

RECT ReadRect(ByteReader& in) {
    RECT r;
    r.left = in.I32();
    r.top = in.I32();
    r.right = in.I32();
    r.bottom = in.I32();
    return r;
}

void WritePoint(ByteWriter& w, const POINT32& p) {
    w.I32(p.x);
    w.I32(p.y);
}

POINT32 ReadPoint(ByteReader& in) {
    POINT32 p;
    p.x = in.I32();
    p.y = in.I32();
    return p;
}

// Either branch writes exactly 64 bytes: the present flag, kind, name, rectangle, show kind and
// value take 4 + 4 + 32 + 16 + 4 + 4 bytes.
void WriteButtonRecord(ByteWriter& w, const ButtonEntry* button) {
    if (button == nullptr) {
        w.Zeros(kButtonSaveRecordBytes);
        return;
    }
    w.U32(1);
    w.U32(button->kind);
    w.Name(button->name, kNameBytes);
    WriteRect(w, button->rect);
    // A disabled button comes back disabled; any other comes back with its appear animation.
    w.U32(button->state == 0 ? 0 : 1);
    // The 0 or 1 written above is read back by ParseButtonGroupBlock as show_kind.
    w.U32(button->value);
}

void WriteSliderRecord(ByteWriter& w, const CScrollBar& slider) {
    const stSB& r = *slider.Record();
    w.U32(r.flags);
    w.U32(r.direction);
    w.Name(r.bar_name, kNameBytes);
    WriteRect(w, r.bar_rect);
    w.Name(r.knob_name, kNameBytes);
    WriteRect(w, r.knob_rect);
    WritePoint(w, r.bar_position);
    WritePoint(w, r.knob_home);
    for (int32_t v : {r.travel, r.line_step, r.page_step, r.maximum, r.minimum}) w.I32(v);
    w.U32(r.target_kind);
    w.U32(r.target);
    // The graphic ids and screen rectangles keep the record at its fixed length; ReadSliderRecord
    // skips over them.
    w.U32(slider.BarGraphic());
    w.U32(slider.KnobGraphic());
    WriteRect(w, slider.BarScreenRect());
    WriteRect(w, slider.KnobScreenRect());
}

stSB ReadSliderRecord(ByteReader& in) {
    stSB r{};
    r.flags = in.U32();
    r.direction = in.U32();
    in.Name(r.bar_name, kNameBytes);
    r.bar_rect = ReadRect(in);
    in.Name(r.knob_name, kNameBytes);
    r.knob_rect = ReadRect(in);
    r.bar_position = ReadPoint(in);
    r.knob_home = ReadPoint(in);
    for (int32_t* v : {&r.travel, &r.line_step, &r.page_step, &r.maximum, &r.minimum}) {
        *v = in.I32();
    }
    r.target_kind = in.U32();
    r.target = in.U32();
    // Skips 188 - 148 = 40 bytes: the graphic ids and rectangles are not restored.
    in.Skip(kSliderSaveRecordBytes - kSliderCreationBytes);
    return r;
}

void WriteSliderButton(ByteWriter& w, const SliderButton& button) {
    const stSCE& r = button.record;
    w.U32(r.flags);
    w.U32(r.action);
    w.Name(r.name, kNameBytes);
    WriteRect(w, r.rect);
    WritePoint(w, r.position);
    w.U32(button.graphic);
    WriteRect(w, button.screen_rect);
    w.I32(button.state);
}

stSCE ReadSliderButton(ByteReader& in) {
    stSCE r{};
    r.flags = in.U32();
    r.action = in.U32();
    in.Name(r.name, kNameBytes);
    r.rect = ReadRect(in);
    r.position = ReadPoint(in);
    // Skips 92 - 4 - 64 = 24 bytes, the graphic id, screen rectangle and state; the caller has
    // already read the slot index.
    in.Skip(kSliderButtonSaveBytes - 4 - kSliderButtonCreationBytes);
    return r;
}

// Counts filled slots from 0 and stops at the first empty one or at kSliderButtonSlots.
uint32_t SliderButtonCount(const CScrollBar& slider) {
    uint32_t count = 0;
    while (count < kSliderButtonSlots && slider.Button(count) != nullptr) ++count;
    return count;
}

}  // namespace

// All 255 slots are written every time, so the size is always 16364, however many buttons the
// group holds.
uint32_t SaveButtonGroup(const CButton& group, uint8_t* buffer) {
    ByteWriter w(buffer);
    w.U32(kSavedButtonSlots);
    w.Name(group.MaskName(), kNameBytes);
    for (uint32_t i = 0; i < kSavedButtonSlots; ++i) WriteButtonRecord(w, group.Button(i));
    w.U32(group.GroupState());
    w.U32(group.CloseAction());
    return static_cast<uint32_t>(w.Written());
}

// Writes one 64-byte record into out, starting with the present flag 1.
uint32_t GetButtonRecord(const CButton& group, uint32_t index, uint8_t* out) {
    const ButtonEntry* button = group.Button(index);
    if (button == nullptr || out == nullptr) return 0;
    ByteWriter w(out);
    WriteButtonRecord(w, button);
    return 1;
}

bool ParseButtonGroupBlock(const uint8_t* block, size_t size, ButtonGroupSaveBlock* parsed) {
    if (size != kButtonGroupSaveBytes) return false;
    ByteReader in(block, size);
    ButtonGroupSaveBlock out;
    // A block whose first word is not 255 is refused before any record is read.
    if (in.U32() != kSavedButtonSlots) return false;
    in.Name(out.mask_name, kNameBytes);
    for (uint32_t i = 0; i < kSavedButtonSlots; ++i) {
        ButtonSaveRecord r;
        r.index = i;
        // Every field is read even for an empty slot, which keeps the reader on the 64-byte
        // stride. Only records with a non-zero present flag are kept, each with its slot index.
        const uint32_t present = in.U32();
        r.kind = in.U32();
        in.Name(r.name, kNameBytes);
        r.rect = ReadRect(in);
        r.show_kind = in.U32();
        r.value = in.U32();
        if (present != 0) out.buttons.push_back(r);
    }
    out.state = in.U32();
    out.show_argument = in.U32();
    // Leftover bytes refuse the block. *parsed is written only on success, so a refused block
    // leaves it unchanged.
    if (!in.AtEnd()) return false;
    *parsed = std::move(out);
    return true;
}

uint32_t RestoreButtonGroup(CButton& group, const ButtonGroupSaveBlock& parsed) {
    for (const ButtonSaveRecord& r : parsed.buttons) {
        const stBt definition{r.kind,       r.name,        r.rect.left, r.rect.top,
                              r.rect.right, r.rect.bottom, r.show_kind, r.value};
        // Each button is added at the slot it was saved from, so any gaps between slots come back
        // as they were.
        group.AddButton(r.index, &definition);
    }
    // The group is shown with its saved argument only when the shown bit was set, and the closing
    // bit is applied after that.
    if (parsed.state & kGroupShown) group.Show(parsed.show_argument);
    if (parsed.state & kGroupClosing) group.SetClosing();
    return 1;
}

uint32_t SaveScrollBar(const CScrollBar& slider, uint8_t* buffer) {
    // A slider without a creation record returns 0 and writes nothing.
    if (!slider.HasRecord()) return 0;
    const uint32_t count = SliderButtonCount(slider);
    ByteWriter w(buffer);
    w.U32(count);
    // With a null buffer, the record and buttons are counted as zeros of the same length, so the
    // size matches a real write. Example: 2 buttons give 4 + 188 + 2 × 92 + 4 = 380.
    if (buffer) {
        WriteSliderRecord(w, slider);
        for (uint32_t i = 0; i < count; ++i) {
            // The slot written always equals i, because SliderButtonCount stops at the first empty
            // slot.
            w.U32(i);
            WriteSliderButton(w, *slider.Button(i));
        }
    } else {
        w.Zeros(kSliderSaveRecordBytes + size_t(count) * kSliderButtonSaveBytes);
    }
    w.U32(slider.IsActive());
    return static_cast<uint32_t>(w.Written());
}

bool ParseScrollBarBlock(const uint8_t* block, size_t size, SliderSaveBlock* parsed) {
    ByteReader in(block, size);
    const uint32_t count = in.U32();
    // The count is checked against kSliderButtonSlots before it enters the size sum. Example: one
    // button needs exactly 4 + 188 + 92 + 4 = 288 bytes.
    if (!in.Ok() || count > kSliderButtonSlots ||
        size != 4 + kSliderSaveRecordBytes + size_t(count) * kSliderButtonSaveBytes + 4) {
        return false;
    }
    SliderSaveBlock out;
    out.record = ReadSliderRecord(in);
    for (uint32_t i = 0; i < count; ++i) {
        in.U32();  // the slot: buttons fill the slots from 0, so they come back in the same
        out.buttons.push_back(ReadSliderButton(in));
    }
    out.active = in.U32();
    if (!in.AtEnd()) return false;
    *parsed = std::move(out);
    return true;
}

uint32_t RestoreScrollBar(CScrollBar& slider, const SliderSaveBlock& parsed) {
    // Create takes the saved creation record, the buttons are then added in saved order, and
    // activation comes last.
    slider.Create(&parsed.record);
    for (const stSCE& button : parsed.buttons) slider.AddButton(&button);
    if (parsed.active != 0) slider.Activate(1);
    return 1;
}

}  // namespace engine
