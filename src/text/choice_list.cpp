/*
 * Runs CTextBrunch, a list of choice lines. Each line has a hover graphic and a normal graphic,
 * plus one glyph for each two-byte character, and the lines are stacked bottom-aligned within
 * area_. AddItem builds a line and lays out all the lines again, dropping the new line if they no
 * longer fit. Show and Hide switch visibility. The mouse and key handlers move the highlight by
 * swapping graphics, recolouring glyphs and playing the hover sound, and they return the chosen
 * line's value, or 0xFFFFFFFF for no choice. Once Clear sets valid_ to 0, AddItem and every input
 * handler return at once.
 */
#include "text/choice_list.h"

#include <cstring>

#include "common/shared_helpers.h"
#include "graphics/canvas.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "text/control_calls.h"

namespace engine {

// PlaceGlyphs reads words 0 to 3: the placement mode, the left offset, the top offset (used by
// every mode except 0) and the span.
int32_t g_aiChoiceLayout[kChoiceLayoutWords];

namespace {

// The edge colour given to all four corners of every glyph.
constexpr uint32_t kEdgeColour = 0x353535;
// The largest gap in pixels between lines; Layout lowers it toward 0 until the lines fit.
constexpr int32_t kLargestGap = 4;
constexpr uint32_t kNothingChosen = 0xFFFFFFFFu;

// Rounds toward negative infinity: 5 gives 2, and -5 gives -((5 + 1) / 2) = -3.
int64_t FloorHalf(int64_t v) {
    return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// Creates the graphic hidden. Returns 0 for a null name, or when no object exists for the new id.
uint32_t MakeLineGraphic(const char* name) {
    if (name == nullptr) return 0;
    const uint32_t id = AddObject(name, 0, kChoiceLinePriority, 0);
    ShowControlGraphic(id, false);
    return ControlGraphic(id) ? id : 0;
}

}  // namespace

CTextBrunch::CTextBrunch() = default;

// Works only on a list that is still valid: it hides the list if shown, then frees every line.
CTextBrunch::~CTextBrunch() {
    if (!valid_) return;
    if (shown_) Hide();
    Clear();
}

// A null style keeps the earlier style; either way the list counts as not shown afterwards.
uint32_t CTextBrunch::SetStyle(const stTBrunch* style) {
    if (style) {
        style_.hover_graphic = style->hover_graphic;
        style_.normal_graphic = style->normal_graphic;
        style_.normal_colour = style->normal_colour;
        style_.hover_colour = style->hover_colour;
        style_.press_colour = style->press_colour;
        style_.fourth_colour = style->fourth_colour;
        style_.appear_sound = style->appear_sound;
        style_.hover_sound = style->hover_sound;
        style_.decide_sound = style->decide_sound;
    }
    shown_ = 0;
    return 1;
}

uint32_t CTextBrunch::AddItem(const char* text, uint32_t value) {
    // Refuses the item when the list is no longer valid or already has kChoiceMaxLines lines.
    if (!valid_ || lines_.size() >= kChoiceMaxLines) return 0;
    ChoiceLine line;
    line.text = text;
    line.value = value;
    line.hover_graphic = MakeLineGraphic(style_.hover_graphic);
    line.normal_graphic = MakeLineGraphic(style_.normal_graphic);
    // The first line's normal graphic sets the size that all lines share; without that graphic the
    // size is 0 x 0.
    if (lines_.empty()) {
        line_width_ = 0;
        line_height_ = 0;
        if (GraphicObject* normal = ControlGraphic(line.normal_graphic)) {
            GetObjectSize(normal, &line_width_, &line_height_);
        }
    }

    stColorInfo style{};
    for (int i = 0; i < 4; ++i) {
        style.dwFaceColor[i] = style_.normal_colour;
        style.dwEdgeColor[i] = kEdgeColour;
    }
    // Every pair of bytes is one double-byte character; an odd last byte is dropped.
    const size_t count = text ? std::strlen(text) / 2 : 0;
    for (size_t i = 0; i < count; ++i) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(text) + 2 * i;
        // Takes each byte pair low byte first, so the bytes 0x82 and 0xA0 give the code 0xA082.
        const uint16_t code = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        GlyphHandle glyph = CreateGameFontGlyph(code, &style, 0);
        // Glyphs stay hidden until Show.
        SetGlyphVisible(glyph, 0);
        line.glyphs.push_back(glyph);
    }

    lines_.push_back(std::move(line));
    if (!Layout()) {
        // The line does not fit even without gaps: the others keep their places.
        FreeLine(lines_.back());
        lines_.pop_back();
        return 0;
    }
    return static_cast<uint32_t>(lines_.size() - 1);
}

bool CTextBrunch::Layout() {
    const int64_t n = static_cast<int64_t>(lines_.size());
    const int64_t area_height = area_.bottom - area_.top;
    int64_t gap = kLargestGap;
    while (gap >= 0 && (line_height_ + gap) * n > area_height) --gap;
    if (gap < 0) return false;
    const int64_t pitch = line_height_ + gap;
    const int64_t block_top = area_.top + area_height - pitch * n;
    const int32_t x0 = SaturateToInt32(FloorHalf(int64_t(kScreenWidth) - line_width_));
    for (int64_t i = 0; i < n; ++i) {
        ChoiceLine& line = lines_[static_cast<size_t>(i)];
        const int32_t top = SaturateToInt32(block_top + i * pitch);
        line.hit = RECT{x0, top, SaturateToInt32(int64_t(x0) + line_width_),
                        SaturateToInt32(int64_t(top) + line_height_)};
        for (uint32_t id : {line.hover_graphic, line.normal_graphic}) {
            if (GraphicObject* graphic = ControlGraphic(id)) {
                SetObjectPosition(graphic, float(x0), float(top), 0);
            }
        }
        PlaceGlyphs(line, x0, top);
    }
    return true;
}

// Each glyph advances by the font size. Mode 0 centres the row on the screen and in the line's
// height. Mode 2 ends it at dx + span from x0, mode 3 centres it within the span, and any other
// mode starts it at dx. For example, with mode 3, 5 glyphs of size 24 (width 120), x0 100, dx 10
// and span 200: x = 100 + 10 + 40 = 150.
void CTextBrunch::PlaceGlyphs(const ChoiceLine& line, int32_t x0, int32_t top) const {
    const int64_t size = g_nGameFontSize;
    const int64_t width = size * static_cast<int64_t>(line.glyphs.size());
    const int32_t mode = g_aiChoiceLayout[0];
    const int64_t dx = g_aiChoiceLayout[1], dy = g_aiChoiceLayout[2], span = g_aiChoiceLayout[3];
    const int64_t y = int64_t(top) + (mode == 0 ? (line_height_ - size) / 2 : dy);
    int64_t x = 0;
    switch (mode) {
        case 0:
            x = (kScreenWidth - width) / 2;
            break;
        case 2:
            x = int64_t(x0) + dx + span - width;
            break;
        case 3:
            x = int64_t(x0) + dx + (span - width) / 2;
            break;
        default:  // 1, and the placements that have no meaning: at the left offset
            x = int64_t(x0) + dx;
            break;
    }
    for (size_t j = 0; j < line.glyphs.size(); ++j) {
        SetGlyphPos(line.glyphs[j], SaturateToInt32(x + static_cast<int64_t>(j) * size),
                    SaturateToInt32(y));
    }
}

// Deletes the glyphs and both graphics, and zeroes the ids stored in the line.
void CTextBrunch::FreeLine(ChoiceLine& line) const {
    for (GlyphHandle glyph : line.glyphs) DeleteGlyph(glyph);
    line.glyphs.clear();
    for (uint32_t id : {line.hover_graphic, line.normal_graphic}) {
        if (GraphicObject* graphic = ControlGraphic(id)) DeleteObject(graphic);
    }
    line.hover_graphic = 0;
    line.normal_graphic = 0;
}

// Leaves the list invalid: from then on AddItem and the input handlers return early, and a second
// Clear returns 0.
uint32_t CTextBrunch::Clear() {
    if (!valid_) return 0;
    for (ChoiceLine& line : lines_) FreeLine(line);
    lines_.clear();
    highlight_ = kNoChoiceLine;
    valid_ = 0;
    return 1;
}

void CTextBrunch::Show() {
    if (shown_) return;
    for (const ChoiceLine& line : lines_) {
        // A line without a normal graphic stays hidden, its glyphs included.
        if (!line.normal_graphic) continue;
        ShowControlGraphic(line.normal_graphic, true);
        for (GlyphHandle glyph : line.glyphs) SetGlyphVisible(glyph, 1);
    }
    PlaySound(style_.appear_sound);
    shown_ = 1;
}

void CTextBrunch::Hide() {
    if (!shown_) return;
    // Returns the highlighted line to the normal colour before hiding, so the next Show starts
    // unhighlighted.
    if (highlight_ != kNoChoiceLine) {
        Recolour(lines_[highlight_], style_.normal_colour);
        highlight_ = kNoChoiceLine;
    }
    for (const ChoiceLine& line : lines_) {
        if (!line.normal_graphic) continue;
        ShowControlGraphic(line.hover_graphic, false);
        ShowControlGraphic(line.normal_graphic, false);
        for (GlyphHandle glyph : line.glyphs) SetGlyphVisible(glyph, 0);
    }
    shown_ = 0;
}

void CTextBrunch::ResetHighlight() {
    if (!shown_) return;
    Unhighlight(highlight_);
    highlight_ = kNoChoiceLine;
}

// Rectangles are half-open, and the first line containing the point wins.
int32_t CTextBrunch::LineUnder(uint32_t point) const {
    const int32_t x = PointX(point), y = PointY(point);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const RECT& r = lines_[i].hit;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return int32_t(i);
    }
    return kNoChoiceLine;
}

void CTextBrunch::Recolour(const ChoiceLine& line, uint32_t colour) const {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    for (GlyphHandle glyph : line.glyphs) SetGlyphColors(glyph, colours);
}

// Any index outside the lines does nothing. The graphics are swapped only for a line that has a
// hover graphic, but the glyphs are always recoloured.
void CTextBrunch::Unhighlight(int32_t index) {
    if (index < 0 || index >= int32_t(lines_.size())) return;
    const ChoiceLine& line = lines_[index];
    if (line.hover_graphic) {
        ShowControlGraphic(line.hover_graphic, false);
        ShowControlGraphic(line.normal_graphic, true);
    }
    Recolour(line, style_.normal_colour);
}

// Takes a valid line index; from may be kNoChoiceLine.
void CTextBrunch::ChangeHighlight(int32_t from, int32_t to) {
    Unhighlight(from);
    highlight_ = to;
    const ChoiceLine& line = lines_[to];
    if (line.hover_graphic) {
        ShowControlGraphic(line.hover_graphic, true);
        ShowControlGraphic(line.normal_graphic, false);
    }
    Recolour(line, style_.hover_colour);
    PlaySound(style_.hover_sound);
}

void CTextBrunch::PlaySound(const char* name) const {
    if (name && Controls().play_sound) Controls().play_sound(name);
}

// Returns 1 when the highlight changed.
uint32_t CTextBrunch::OnMouseMove(uint32_t point, uint32_t) {
    if (!valid_) return 0;
    const int32_t entry = highlight_;
    const int32_t hit = LineUnder(point);
    if (hit != kNoChoiceLine) {
        if (hit != highlight_) ChangeHighlight(highlight_, hit);
    } else if (highlight_ != kNoChoiceLine) {
        Unhighlight(highlight_);
        highlight_ = kNoChoiceLine;
    }
    return highlight_ != entry ? 1 : 0;
}

// Shows the press colour and returns the value of the line under the point, without playing a
// sound.
uint32_t CTextBrunch::OnLButtonDown(uint32_t point, uint32_t) {
    if (!valid_) return kNothingChosen;
    const int32_t hit = LineUnder(point);
    if (hit == kNoChoiceLine) return kNothingChosen;
    Recolour(lines_[hit], style_.press_colour);
    return lines_[hit].value;
}

// Restores the hover colour, plays the decide sound and returns the line's value.
uint32_t CTextBrunch::OnClick(uint32_t point, uint32_t) {
    if (!valid_) return kNothingChosen;
    const int32_t hit = LineUnder(point);
    if (hit == kNoChoiceLine) return kNothingChosen;
    Recolour(lines_[hit], style_.hover_colour);
    PlaySound(style_.decide_sound);
    return lines_[hit].value;
}

uint32_t CTextBrunch::OnKey(uint32_t key, uint32_t) {
    if (!valid_) return kNothingChosen;
    const int32_t count = static_cast<int32_t>(lines_.size());
    if (highlight_ == kNoChoiceLine) {
        // The first key of any kind only highlights the first line.
        if (count > 0) ChangeHighlight(kNoChoiceLine, 0);
        return kNothingChosen;
    }
    int32_t next = highlight_;
    switch (key) {
        case kKeyReturn:
        case kKeySpace:
            Recolour(lines_[highlight_], style_.press_colour);
            PlaySound(style_.decide_sound);
            return lines_[highlight_].value;
        case kKeyLeft:
        case kKeyUp:
            next = highlight_ == 0 ? count - 1 : highlight_ - 1;
            break;
        case kKeyRight:
        case kKeyDown:
            next = highlight_ == count - 1 ? 0 : highlight_ + 1;
            break;
        default:
            return kNothingChosen;
    }
    if (next != highlight_) ChangeHighlight(highlight_, next);
    return kNothingChosen;
}

}  // namespace engine
