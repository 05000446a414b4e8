#include "text/backlog_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/shared_helpers.h"
#include "text/line_breaking.h"

namespace engine {
namespace {

// A line never needs more slots than this; a rectangle that would is refused rather than
// allocated (its size comes from the script's layout).
constexpr int64_t kMaxLineSlots = 1 << 16;

constexpr uint32_t kEdgeColour = 0x353535;
constexpr uint16_t kOpeningBracket = 0x7981;  // 【
constexpr uint16_t kClosingBracket = 0x7A81;  // 】
constexpr uint16_t kSpecialGlyphZero = 0xFF00;

// One character of a code string.
struct LineCode {
    uint16_t code;
    bool double_byte;
};

// The character at *at of a code string, skipping empty positions; false at the end. A lead
// byte without its trail byte ends the text; special glyph 0 is stored as 0 then 0xFF.
bool NextCode(const uint8_t* bytes, int32_t count, int32_t* at, LineCode* out) {
    while (*at < count) {
        const uint8_t byte = bytes[*at];
        const uint8_t next = *at + 1 < count ? bytes[*at + 1] : 0;
        if (byte == 0 && next == 0xFF) {
            *out = {kSpecialGlyphZero, true};
            *at += 2;
            return true;
        }
        if (byte == 0) {
            ++*at;
            continue;
        }
        const auto code = static_cast<uint16_t>(byte | next << 8);
        if (IsDoubleByteCode(code)) {
            if (next == 0) return false;
            *out = {code, true};
            *at += 2;
            return true;
        }
        *out = {byte, false};
        ++*at;
        return true;
    }
    return false;
}

int32_t NonZeroBytes(const uint8_t* bytes, int32_t count) {
    return static_cast<int32_t>(
        std::count_if(bytes, bytes + std::max(count, 0), [](uint8_t byte) { return byte != 0; }));
}

int64_t FullAdvance(const BacklogTextPart& part) {
    return static_cast<int64_t>(std::trunc(2 * part.half_cell));
}
int64_t HalfAdvance(const BacklogTextPart& part) {
    return static_cast<int64_t>(std::trunc(part.half_cell));
}

int64_t Advance(LineCode code, const BacklogTextPart& part) {
    return code.double_byte ? FullAdvance(part) : HalfAdvance(part);
}

// Which of a message's characters (in the order NextCode gives them) have ruby over them:
// each ruby is set over the character its position counts to, as the layout sets it (RubyBase),
// and stands over every character it overlaps there. Empty without ruby.
std::vector<bool> RubyOverCharacters(int32_t count, const uint8_t* bytes,
                                     const BacklogTextPart& part, const TextCopy* ruby) {
    if (!ruby || !ruby->has_ruby || !bytes) return {};
    std::vector<int64_t> lefts;  // along the message as one row
    std::vector<LineCode> codes;
    int64_t along = 0;
    LineCode code{};
    for (int32_t at = 0; NextCode(bytes, count, &at, &code);) {
        lefts.push_back(along);
        codes.push_back(code);
        along += Advance(code, part);
    }
    std::vector<bool> over(codes.size(), false);
    for (const TextCopyRuby& entry : ruby->ruby) {
        int64_t position = entry.position;
        size_t base = 0;
        while (base < codes.size() && position > 200) {
            position -= codes[base].double_byte ? 200 : 100;
            ++base;
        }
        if (base >= codes.size()) continue;
        const int64_t left =
            lefts[base] +
            static_cast<int64_t>(std::trunc(double(position) * part.half_cell / 100)) -
            ruby->ruby_size / 2;
        const int64_t right = left + ruby->ruby_size;
        for (size_t k = base + 1; k-- > 0 && lefts[k] + Advance(codes[k], part) > left;) {
            if (lefts[k] < right) over[k] = true;
        }
        for (size_t k = base + 1; k < codes.size() && lefts[k] < right; ++k) {
            if (lefts[k] + Advance(codes[k], part) > left) over[k] = true;
        }
    }
    return over;
}

enum class Placed { kPlaced, kFailed, kFull };
enum class Step { kGoOn, kCut, kFull, kFailed };

// The walk both the layout and the measurement make: each character is handed to the sink at
// its place, the name first, then the message, wrapping at the rectangle's right edge under the
// line-break rules the text boxes follow, and stopping at its bottom. A row's places are
// counted in full-width advances from its left; its last place is the last a full-width
// character still fits in whole.
template <typename Sink>
class LineWalker {
public:
    // last_place_rule_only: the rules that move text down a row (an opening bracket moved off a
    // row's end, a row's end carried down) are off.
    LineWalker(const BacklogTextGeometry& geometry, Sink& sink, bool last_place_rule_only)
        : g_(geometry),
          sink_(sink),
          x_(geometry.x),
          y_(geometry.y),
          left_(geometry.x),
          last_place_rule_only_(last_place_rule_only) {}

    // After Run: whether the text was cut at the bottom after those rules had moved some of it.
    bool CutAfterMovingText() const { return cut_ && moved_text_; }

    // The bottom of the text; false when a centred name has no field or a glyph failed.
    // message_ruby: which message characters have ruby over them (may be empty).
    bool Run(int32_t name_bytes, const uint8_t* name, int32_t message_bytes, const uint8_t* message,
             const std::vector<bool>& message_ruby, int64_t* bottom) {
        const bool has_name = name != nullptr;
        if (has_name) {
            const Step step = WalkName(name_bytes, name);
            if (step == Step::kFailed) return false;
            if (step != Step::kGoOn) {
                sink_.NameEnded();
                sink_.TextEnded();
                cut_ = step == Step::kCut;
                *bottom = Bottom(g_.name, step);
                return true;
            }
        }
        sink_.NameEnded();
        if (message != nullptr) {
            ruby_over_ = &message_ruby;
            const Step step = WalkMessage(has_name, message_bytes, message);
            if (step == Step::kFailed) return false;
            if (step != Step::kGoOn) {
                sink_.TextEnded();
                cut_ = step == Step::kCut;
                *bottom = Bottom(g_.message, step);
                return true;
            }
        }
        sink_.TextEnded();
        // A last row left empty by the wrap is not counted.
        if (x_ == left_) y_ -= g_.message.pitch;
        *bottom = y_ + g_.message.size;
        return true;
    }

private:
    // A character of the row being filled, or of the row above it.
    struct RowEntry {
        uint16_t code;
        int64_t x;
        int64_t advance;
        size_t mark;  // the sink's handle of its glyph
        bool ruby_over;
    };

    // Where the text ends when it stopped early: cut at the bottom (the row that no longer
    // fits is not counted), or out of slots.
    int64_t Bottom(const BacklogTextPart& part, Step step) const {
        return step == Step::kCut ? y_ + part.size - part.pitch : y_ + part.size;
    }

    Step WalkName(int32_t count, const uint8_t* bytes) {
        const BacklogTextPart& part = g_.name;
        const bool brackets = (g_.name_flags & kNameInBrackets) != 0;
        if (g_.name_flags & kNameCentred) {
            const int64_t field = g_.name_flags & kNameFieldMask;
            if (field == 0) return Step::kFailed;
            const int64_t glyphs = (NonZeroBytes(bytes, count) + (brackets ? 4 : 0) + 1) / 2;
            left_ += field / 2 - static_cast<int64_t>(std::trunc(float(glyphs) * part.half_cell));
            // A message on the name's row goes on after the whole field.
            name_width_ = field;
            track_name_width_ = false;
        } else {
            track_name_width_ = true;
        }
        x_ = left_;
        StartPart(part);
        Step step = Step::kGoOn;
        if (brackets) step = Put({kOpeningBracket, true}, part, true);
        LineCode code{};
        for (int32_t at = 0; step == Step::kGoOn && NextCode(bytes, count, &at, &code);) {
            step = Put(code, part, true);
        }
        if (brackets && step == Step::kGoOn) step = Put({kClosingBracket, true}, part, true);
        return step;
    }

    Step WalkMessage(bool has_name, int32_t count, const uint8_t* bytes) {
        const BacklogTextPart& part = g_.message;
        const int64_t indent = g_.message_flags & kMessageIndentMask;
        if (indent != 0) {
            left_ = x_ = g_.x + indent;
        } else if ((g_.name_flags & kNameFieldMask) == kNameFieldBelow) {
            left_ = x_ = g_.x;
            if (has_name) y_ += g_.name.pitch;
        } else {
            left_ = g_.x;
            x_ = left_ + name_width_;
        }
        track_name_width_ = false;
        StartPart(part);
        Step step = Step::kGoOn;
        if (!has_name && (g_.message_flags & kMessageIndentWithoutName)) {
            x_ += FullAdvance(part);
            step = Wrap(part);
        }
        LineCode code{};
        for (int32_t at = 0; step == Step::kGoOn && NextCode(bytes, count, &at, &code);) {
            step = Put(code, part, false);
        }
        return step;
    }

    // The limits of a part, and a row of its own to start with: a name's characters never come
    // down with a message's.
    void StartPart(const BacklogTextPart& part) {
        right_ = int64_t(g_.x) + g_.width - part.size;
        bottom_ = int64_t(g_.y) + g_.height - part.size;
        const int64_t full = FullAdvance(part);
        last_place_ = full > 0 && right_ >= left_ ? left_ + (right_ - left_) / full * full
                                                  : std::numeric_limits<int64_t>::max();
        row_.clear();
        above_.clear();
        ran_into_ = false;
        previous_ = 0;
        ordinal_ = 0;
    }

    Step Put(LineCode code, const BacklogTextPart& part, bool is_name) {
        const int64_t advance = Advance(code, part);
        const size_t ordinal = ordinal_++;
        const bool ruby_over =
            !is_name && ruby_over_ && ordinal < ruby_over_->size() && (*ruby_over_)[ordinal];
        const RowPlace place{x_ == left_, x_ >= last_place_, x_ + advance >= last_place_};
        const bool last_place = LastPlaceRefuses(code.code, previous_, place);
        const bool bracket =
            !last_place && !last_place_rule_only_ && OpeningBracketMovesDown(code.code, place);
        bool moved = false;
        if (last_place || bracket) {
            if (bracket) moved_text_ = true;
            const Step step = NextRow(part);
            if (step != Step::kGoOn) return step;
            moved = true;
        }
        if (!last_place_rule_only_ && (moved || ran_into_) && x_ == left_) {
            CarryRowEndDown(code.code, advance, moved);
        }
        const size_t mark = sink_.Mark();
        switch (sink_.Put(code, SaturateToInt32(x_), SaturateToInt32(y_), part, is_name)) {
            case Placed::kFailed:
                return Step::kFailed;
            case Placed::kFull:
                return Step::kFull;
            case Placed::kPlaced:
                break;
        }
        row_.push_back({code.code, x_, advance, mark, ruby_over});
        previous_ = code.code;
        ran_into_ = false;
        x_ += advance;
        if (track_name_width_) name_width_ += advance;
        return Wrap(part);
    }

    // The row is full once nothing more fits in it: the next character begins the next row,
    // which the row ran into.
    Step Wrap(const BacklogTextPart& part) {
        if (x_ <= right_) return Step::kGoOn;
        const Step step = NextRow(part);
        ran_into_ = step == Step::kGoOn;
        return step;
    }

    Step NextRow(const BacklogTextPart& part) {
        y_ += part.pitch;
        if (y_ > bottom_) return Step::kCut;
        x_ = left_;
        if (track_name_width_) name_width_ = 0;
        above_.swap(row_);
        row_.clear();
        ran_into_ = false;
        return Step::kGoOn;
    }

    // Brings the end of the row above down to begin this row with the character about to be
    // placed, as the line-break rules ask, when it leaves the character room before the row's
    // last place.
    void CarryRowEndDown(uint16_t code, int64_t advance, bool moved) {
        std::vector<uint16_t> codes;
        for (const RowEntry& entry : above_) codes.push_back(entry.code);
        const size_t first =
            FirstCarriedDown(code, moved, codes, [this](size_t i) { return above_[i].ruby_over; });
        if (first == above_.size()) return;
        const int64_t from = above_[first].x;
        const int64_t length = above_.back().x + above_.back().advance - from;
        if (left_ + length + advance > last_place_) return;
        moved_text_ = true;
        for (size_t i = first; i < above_.size(); ++i) {
            RowEntry entry = above_[i];
            entry.x = left_ + (entry.x - from);
            sink_.Move(entry.mark, SaturateToInt32(entry.x), SaturateToInt32(y_));
            row_.push_back(entry);
        }
        above_.resize(first);
        x_ = left_ + length;
        if (track_name_width_) name_width_ = length;
    }

    const BacklogTextGeometry& g_;
    Sink& sink_;
    int64_t x_, y_, left_;
    int64_t right_ = 0, bottom_ = 0;
    int64_t last_place_ = 0;
    int64_t name_width_ = 0;
    bool track_name_width_ = false;
    std::vector<RowEntry> row_;
    std::vector<RowEntry> above_;
    bool ran_into_ = false;
    uint16_t previous_ = 0;
    size_t ordinal_ = 0;
    const std::vector<bool>* ruby_over_ = nullptr;
    const bool last_place_rule_only_;
    bool moved_text_ = false;
    bool cut_ = false;
};

// Measuring only.
struct MeasureSink {
    size_t Mark() const { return 0; }
    Placed Put(LineCode, int32_t, int32_t, const BacklogTextPart&, bool) { return Placed::kPlaced; }
    void Move(size_t, int32_t, int32_t) {}
    void NameEnded() {}
    void TextEnded() {}
};

stColorInfo LineStyle(uint32_t face) {
    stColorInfo style{};
    for (int corner = 0; corner < 4; ++corner) {
        style.dwFaceColor[corner] = face;
        style.dwEdgeColor[corner] = kEdgeColour;
    }
    return style;
}

// Making the glyphs into the line's slots.
class LayoutSink {
public:
    explicit LayoutSink(TextLine* line)
        : line_(line),
          name_style_(LineStyle(line->name_color)),
          message_style_(LineStyle(line->message_color)) {}

    size_t Mark() const { return next_; }
    Placed Put(LineCode code, int32_t x, int32_t y, const BacklogTextPart& part, bool is_name) {
        const size_t taken = code.double_byte ? 2 : 1;
        if (next_ + taken > line_->slots.size()) return Placed::kFull;
        GlyphHandle glyph =
            CreateGlyph(code.code, is_name ? &name_style_ : &message_style_, line_->dc, part.size,
                        is_name ? line_->name_font_type : line_->message_font_type, line_->level);
        if (!glyph) return Placed::kFailed;
        SetGlyphPos(glyph, x, y);
        line_->slots[next_] = glyph;
        next_ += taken;
        return Placed::kPlaced;
    }
    void Move(size_t mark, int32_t x, int32_t y) { SetGlyphPos(line_->slots[mark], x, y); }
    void NameEnded() {
        line_->name_end = static_cast<int32_t>(next_);
        platform::SelectFont(line_->dc, line_->message_font);
    }
    void TextEnded() { line_->slot_end = static_cast<int32_t>(next_); }

    size_t Next() const { return next_; }
    void Take(GlyphHandle glyph) { line_->slots[next_++] = glyph; }

private:
    TextLine* line_;
    stColorInfo name_style_;
    stColorInfo message_style_;
    size_t next_ = 0;
};

BacklogTextGeometry GeometryOf(const TextLine* line) {
    return BacklogTextGeometry{
        line->x,
        line->y,
        line->width,
        line->height,
        line->name_flags,
        line->message_flags,
        {line->name_half_cell, line->name_pitch, line->name_font_size},
        {line->message_half_cell, line->message_pitch, line->message_font_size},
    };
}

// The message glyph a ruby stands over: its position (hundredths of half-width places counted
// along the message) is walked off glyph by glyph while it lies beyond the glyph's width; the
// rest stays in *position. -1 when the walk runs off the message.
int32_t RubyBase(const TextLine* line, int32_t* position) {
    int32_t slot = line->name_end;
    auto on_message = [&] { return slot < line->slot_end && line->slots[size_t(slot)] != nullptr; };
    if (!on_message()) return -1;
    while (*position > 200) {
        if (GetGlyphCellWidth(line->slots[size_t(slot)]) == 2) {
            *position -= 200;
            slot += 2;
        } else {
            *position -= 100;
            slot += 1;
        }
        if (!on_message()) return -1;
    }
    return slot;
}

// Sets the ruby of the message over the glyphs it belongs to, in the ruby's own size and the
// message's font type, until a ruby finds no glyph, cannot be made or the slots are full.
void LayoutRuby(TextLine* line, const TextCopy* ruby, LayoutSink& sink) {
    const platform::FontHandle font = CreateGameFont(line->message_font_type, ruby->ruby_size);
    const platform::FontHandle previous = platform::SelectFont(line->dc, font);
    for (const TextCopyRuby& entry : ruby->ruby) {
        int32_t position = entry.position;
        const int32_t base = RubyBase(line, &position);
        if (base < 0 || sink.Next() >= line->slots.size()) break;
        stColorInfo style = LineStyle(0);
        std::copy(std::begin(entry.face_colors), std::end(entry.face_colors), style.dwFaceColor);
        GlyphHandle glyph = CreateGlyph(entry.code, &style, line->dc, ruby->ruby_size,
                                        line->message_font_type, line->level);
        if (!glyph) break;
        int32_t x = 0, y = 0;
        GetGlyphPos(line->slots[size_t(base)], &x, &y);
        const auto along =
            static_cast<int64_t>(std::trunc(double(position) * line->message_half_cell / 100));
        SetGlyphPos(glyph, SaturateToInt32(x + along - ruby->ruby_size / 2),
                    SaturateToInt32(int64_t(y) - ruby->ruby_offset));
        sink.Take(glyph);
    }
    platform::SelectFont(line->dc, previous != 0 ? previous : line->message_font);
    if (font) platform::DeleteFont(font);
}

// Measures a text as it is laid out: by every line-break rule, or by the last-place rule alone
// (*last_place_rule_only) where the rules that move text down a row would push its end past the
// rectangle's bottom. Those rules make the rows read well; they never cost a character that
// fits. False when the walk fails (*last_place_rule_only then false).
bool MeasureAsLaidOut(const BacklogTextGeometry& geometry, int32_t name_bytes, const uint8_t* name,
                      int32_t message_bytes, const uint8_t* message,
                      const std::vector<bool>& ruby_over, int64_t* bottom,
                      bool* last_place_rule_only) {
    *last_place_rule_only = false;
    MeasureSink sink;
    LineWalker<MeasureSink> walker(geometry, sink, false);
    if (!walker.Run(name_bytes, name, message_bytes, message, ruby_over, bottom)) return false;
    if (!walker.CutAfterMovingText()) return true;
    *last_place_rule_only = true;
    MeasureSink again;
    return LineWalker<MeasureSink>(geometry, again, true)
        .Run(name_bytes, name, message_bytes, message, ruby_over, bottom);
}

// Full-width cells of a part in the rectangle, as the slot count reckons them. Each side is
// held at the slot limit, past which the line is refused anyway, so that the product of two
// sides as large as the script's layout can make them still fits 64 bits.
int64_t Cells(int64_t width, int64_t height, int32_t size, int32_t cell, int32_t pitch) {
    const int64_t across =
        cell > 0 ? std::clamp<int64_t>((width - size) / cell, 0, kMaxLineSlots) : 0;
    const int64_t down =
        pitch > 0 ? std::clamp<int64_t>((height - size) / pitch, 0, kMaxLineSlots) : 0;
    return (across + 1) * 2 * (down + 1);
}

}  // namespace

bool MeasureBacklogText(const BacklogTextGeometry& geometry, int32_t name_bytes,
                        const uint8_t* name, int32_t message_bytes, const uint8_t* message,
                        const TextCopy* ruby, int32_t* bottom) {
    int64_t end = 0;
    bool last_place_rule_only = false;
    const std::vector<bool> ruby_over =
        RubyOverCharacters(message_bytes, message, geometry.message, ruby);
    if (!MeasureAsLaidOut(geometry, name_bytes, name, message_bytes, message, ruby_over, &end,
                          &last_place_rule_only)) {
        return false;
    }
    *bottom = SaturateToInt32(end);
    return true;
}

TextLine* CreateTextLine(const ttInfo* info, uint32_t level) {
    if (!g_bTextEngineReady || !info) return nullptr;
    const int64_t name_cells = Cells(info->iWidth, info->iHeight, info->iNameFontSize,
                                     info->iNameCellWidth, info->iNamePitch);
    const int64_t message_cells = Cells(info->iWidth, info->iHeight, info->iMessageFontSize,
                                        info->iMessageCellWidth, info->iMessagePitch);
    // Room for the name and the message, and for a ruby over every message character.
    const int64_t capacity = std::max(name_cells, message_cells) + 1 + 2 * message_cells;
    if (capacity > kMaxLineSlots) return nullptr;
    auto* line = new TextLine;
    line->name_font = info->hNameFont;
    line->message_font = info->hMessageFont;
    line->name_flags = info->dwNameFlags;
    line->message_flags = info->dwMessageFlags;
    line->dc = info->hDC;
    line->name_color = info->dwNameColor;
    line->message_color = info->dwMessageColor;
    line->name_half_cell = float(info->iNameCellWidth) / 2;
    line->message_half_cell = float(info->iMessageCellWidth) / 2;
    line->name_pitch = info->iNamePitch;
    line->message_pitch = info->iMessagePitch;
    line->x = info->iX;
    line->y = info->iY;
    line->width = info->iWidth;
    line->height = info->iHeight;
    line->name_font_type = info->dwNameFontType;
    line->message_font_type = info->dwMessageFontType;
    line->name_font_size = info->iNameFontSize;
    line->message_font_size = info->iMessageFontSize;
    line->level = level;
    line->slots.assign(size_t(capacity), nullptr);
    return line;
}

int32_t LayoutTextLine(TextLine* line, int32_t name_bytes, const uint8_t* name,
                       int32_t message_bytes, const uint8_t* message, const TextCopy* ruby) {
    if (!line) return 0;
    if (line->state) FreeTextLineGlyphs(line);
    line->state = 1;
    platform::SelectFont(line->dc, line->name_font);
    const BacklogTextGeometry geometry = GeometryOf(line);
    LayoutSink sink(line);
    int64_t bottom = 0;
    const std::vector<bool> ruby_over =
        RubyOverCharacters(message_bytes, message, geometry.message, ruby);
    // A walk that fails in the measure fails here too, by every rule.
    int64_t measured = 0;
    bool last_place_rule_only = false;
    MeasureAsLaidOut(geometry, name_bytes, name, message_bytes, message, ruby_over, &measured,
                     &last_place_rule_only);
    if (!LineWalker<LayoutSink>(geometry, sink, last_place_rule_only)
             .Run(name_bytes, name, message_bytes, message, ruby_over, &bottom)) {
        return 0;
    }
    if (ruby && ruby->has_ruby && message) LayoutRuby(line, ruby, sink);
    return SaturateToInt32(bottom);
}

void MoveTextLine(TextLine* line, int32_t x, int32_t y) {
    if (!line) return;
    const int32_t dx = SaturateToInt32(int64_t(x) - line->x);
    const int32_t dy = SaturateToInt32(int64_t(y) - line->y);
    for (GlyphHandle glyph : line->slots) {
        if (glyph) MoveGlyph(glyph, dx, dy);
    }
    line->x = x;
    line->y = y;
}

void SetTextLineColors(TextLine* line, uint32_t name_color, uint32_t message_color) {
    if (!line) return;
    line->name_color = name_color;
    line->message_color = message_color;
    const uint32_t name_colors[4] = {name_color, name_color, name_color, name_color};
    const uint32_t message_colors[4] = {message_color, message_color, message_color, message_color};
    for (size_t slot = 0; slot < line->slots.size(); ++slot) {
        if (!line->slots[slot]) continue;
        SetGlyphColors(line->slots[slot],
                       int64_t(slot) < line->name_end ? name_colors : message_colors);
    }
}

void FreeTextLineGlyphs(TextLine* line) {
    if (!line) return;
    for (GlyphHandle& glyph : line->slots) {
        DeleteGlyph(glyph);
        glyph = nullptr;
    }
    line->name_end = 0;
    line->slot_end = 0;
    line->state = 0;
}

void DeleteTextLine(TextLine* line) {
    if (!line) return;
    if (line->state) FreeTextLineGlyphs(line);
    delete line;
}

}  // namespace engine
