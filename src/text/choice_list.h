// The text choice list: the lines of a question the player answers. Each line is a row of
// glyphs of the shared game font over a plain graphic (and, when the style has one, a second
// graphic shown while the line is highlighted). The lines stand stacked at the bottom of the
// choice area; the mouse and the arrow keys highlight one, a click or Enter chooses it and
// gives the value the script attached to it. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "common/shared_helpers.h"
#include "graphics/graphic_object.h"
#include "text/text_engine.h"

namespace engine {

// The style the script hands over. Names point into the scenario's file-name table, which
// outlives the list; null means none.
struct stTBrunch {
    uint32_t reserved[2];
    const char* hover_graphic;
    const char* normal_graphic;
    uint32_t normal_colour;  // 0x00RRGGBB
    uint32_t hover_colour;   // also the colour of the chosen line
    uint32_t press_colour;
    uint32_t fourth_colour;  // kept, not used
    const char* appear_sound;
    const char* hover_sound;
    const char* decide_sound;
};

// Where a line's text stands on its graphic: [0] the placement (0 centred on the screen and
// vertically on the line, 1 at the left offset, 2 right-aligned in the width, 3 centred in
// it), [1] the left offset, [2] the top offset, [3] the width; [4] and [5] are kept for the
// script and not read here. Set by the script's choice-layout command.
constexpr int kChoiceLayoutWords = 6;
extern int32_t g_aiChoiceLayout[kChoiceLayoutWords];

constexpr uint32_t kChoiceLineSlots = 255;
constexpr uint32_t kChoiceMaxLines = 254;
constexpr int32_t kChoiceLinePriority = 23;
constexpr int32_t kNoChoiceLine = -1;

struct ChoiceLine {
    const char* text = nullptr;  // the caller's string, not copied
    RECT hit{};
    uint32_t value = 0;
    std::vector<GlyphHandle> glyphs;
    // The line's graphics by object id (0 none): looked up at each use, so that a graphic the
    // script deleted meanwhile is simply missing.
    uint32_t hover_graphic = 0;
    uint32_t normal_graphic = 0;
};

class CTextBrunch {
public:
    CTextBrunch();
    ~CTextBrunch();
    CTextBrunch(const CTextBrunch&) = delete;
    CTextBrunch& operator=(const CTextBrunch&) = delete;

    uint32_t SetStyle(const stTBrunch* style);
    // The new line's index, or 0 when it was not added (also the first line's index: callers
    // do not test it).
    uint32_t AddItem(const char* text, uint32_t value);
    uint32_t Clear();
    void Show();
    void Hide();
    void ResetHighlight();

    // Points are window-message lParams in the 800 x 600 space.
    uint32_t OnMouseMove(uint32_t point, uint32_t ignored);
    uint32_t OnLButtonDown(uint32_t point, uint32_t ignored);
    uint32_t OnClick(uint32_t point, uint32_t ignored);
    uint32_t OnKey(uint32_t key, uint32_t ignored);

    bool IsShown() const { return shown_ != 0; }
    bool IsValid() const { return valid_ != 0; }
    int32_t Highlight() const { return highlight_; }
    uint32_t LineCount() const { return static_cast<uint32_t>(lines_.size()); }
    const ChoiceLine& Line(uint32_t i) const { return lines_[i]; }

private:
    int32_t LineUnder(uint32_t point) const;
    void Recolour(const ChoiceLine& line, uint32_t colour) const;
    void ChangeHighlight(int32_t from, int32_t to);
    void Unhighlight(int32_t line);
    void FreeLine(ChoiceLine& line) const;
    bool Layout();
    void PlaceGlyphs(const ChoiceLine& line, int32_t x0, int32_t top) const;
    void PlaySound(const char* name) const;

    RECT area_{0, 0, 800, 398};
    uint32_t valid_ = 1;
    std::vector<ChoiceLine> lines_;
    stTBrunch style_{};
    int32_t line_width_ = 0;
    int32_t line_height_ = 0;
    int32_t highlight_ = kNoChoiceLine;
    uint32_t shown_ = 0;
};

}  // namespace engine
