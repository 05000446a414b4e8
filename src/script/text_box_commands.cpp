// Group 0x0300: text boxes driven by the script. The message window's name and message boxes
// are made here before they are given to message slots; titles, counters and save-slot
// previews are text boxes too. Every command addresses its box by id and does nothing when no
// live box has it (the reveal command still waits). Operand kinds are not tested: an operand
// that cannot be read makes the command do nothing.
#include <cstdint>

#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/system_data.h"
#include "script/text_box_commands.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_engine.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace engine {

int32_t g_iScriptFontType;
int32_t g_iScriptFontSize;

namespace {

constexpr uint32_t kDefaultAltColor = 0x513974;
constexpr int32_t kAllBoxes = -1;

TextBox* BoxOf(int32_t id) {
    return FindTextBox(static_cast<uint32_t>(id));
}

// Reads the box id and the given number of further values; null when an operand could not
// be read or no live box has the id.
template <int N>
TextBox* Target(CommandCursor& c, int32_t (&values)[N]) {
    const int32_t id = c.Value();
    for (int32_t& v : values) v = c.Value();
    return c.Ok() ? BoxOf(id) : nullptr;
}

TextBox* Target(CommandCursor& c) {
    const int32_t id = c.Value();
    return c.Ok() ? BoxOf(id) : nullptr;
}

void FourOf(uint32_t colour, uint32_t (&out)[4]) {
    for (uint32_t& c : out) c = colour;
}

const uint32_t* Create(CommandCursor& c) {
    TInfo info{};
    info.dwId = static_cast<uint32_t>(c.Value());
    info.iX = c.Value();
    info.iY = c.Value();
    info.iWidth = c.Value();
    info.iHeight = c.Value();
    info.iFontSize = c.Value();
    info.iCellWidth = c.Value();
    info.iLineHeight = c.Value();
    const uint32_t colour = c.Raw();
    info.dwFontType = static_cast<uint32_t>(c.Value());
    if (!c.Ok()) return c.Next();
    FourOf(colour, info.stColorInfo.dwFaceColor);
    FourOf(kDefaultAltColor, info.stColorInfo.dwEdgeColor);
    g_iResult = CreateTextBox(&info, g_iLevel);
    return c.Next();
}

const uint32_t* Delete(CommandCursor& c) {
    const int32_t id = c.Value();
    if (!c.Ok()) return c.Next();
    if (id == kAllBoxes) {
        DeleteAllTextBoxes();
    } else {
        DeleteTextBox(BoxOf(id));
    }
    return c.Next();
}

const uint32_t* Clear(CommandCursor& c) {
    ClearTextBox(Target(c));
    return c.Next();
}

const uint32_t* PutText(CommandCursor& c) {
    TextBox* box = Target(c);
    const char* text = GetTextData(c.Raw());
    if (box != nullptr && text != nullptr) PutTextMarkup(box, text);
    return c.Next();
}

const uint32_t* PutFullWidthNumber(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) PutNumber(box, v[0], 1);
    return c.Next();
}

const uint32_t* Visible(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) SetTextBoxVisible(box, static_cast<uint32_t>(v[0]));
    return c.Next();
}

// Column and row are taken as 16-bit numbers, then held inside the grid.
const uint32_t* Cursor(CommandCursor& c) {
    int32_t v[2];
    if (TextBox* box = Target(c, v)) {
        SetTextCursor(box, static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]));
    }
    return c.Next();
}

const uint32_t* Backspace(CommandCursor& c) {
    if (TextBox* box = Target(c)) TextBackspace(box);
    return c.Next();
}

const uint32_t* WasRead(CommandCursor& c) {
    const int32_t id = c.Value();
    if (!c.Ok()) return c.Next();
    g_iResult = GetReadFlag(static_cast<uint32_t>(id)) != 0 ? 1 : 0;
    return c.Next();
}

// Reveal on: the box's pending glyphs fade in and the script waits while any box reveals.
const uint32_t* Reveal(CommandCursor& c) {
    const int32_t id = c.Value();
    const int32_t reveal = c.Value();
    if (!c.Ok()) return c.Next();
    if (reveal != 0) {
        if (TextBox* box = BoxOf(id)) StartTextReveal(box);
        c.GameMode() = WAIT_TEXT;
    } else {
        c.GameMode() = WAIT_DRAW;
    }
    return c.Next();
}

const uint32_t* GameFont(CommandCursor& c) {
    const int32_t type = c.Value();
    const int32_t size = c.Value();
    if (!c.Ok()) return c.Next();
    SelectGameFont(static_cast<uint32_t>(type), size);
    g_iScriptFontType = type;
    g_iScriptFontSize = size;
    return c.Next();
}

const uint32_t* Colour(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) {
        uint32_t colours[4];
        FourOf(static_cast<uint32_t>(v[0]), colours);
        SetTextBoxColors(box, colours);
    }
    return c.Next();
}

const uint32_t* Colours(CommandCursor& c) {
    int32_t v[4];
    if (TextBox* box = Target(c, v)) {
        const uint32_t colours[4] = {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]),
                                     uint32_t(v[3])};
        SetTextBoxColors(box, colours);
    }
    return c.Next();
}

const uint32_t* Font(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) SetTextBoxFont(box, static_cast<uint32_t>(v[0]));
    return c.Next();
}

const uint32_t* Flags(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) SetTextBoxFlags(box, static_cast<uint32_t>(v[0]));
    return c.Next();
}

const uint32_t* AltColour(CommandCursor& c) {
    int32_t v[1];
    if (TextBox* box = Target(c, v)) {
        uint32_t colours[4];
        FourOf(static_cast<uint32_t>(v[0]), colours);
        SetTextBoxAltColors(box, colours);
    }
    return c.Next();
}

const uint32_t* AltColours(CommandCursor& c) {
    int32_t v[4];
    if (TextBox* box = Target(c, v)) {
        const uint32_t colours[4] = {uint32_t(v[0]), uint32_t(v[1]), uint32_t(v[2]),
                                     uint32_t(v[3])};
        SetTextBoxAltColors(box, colours);
    }
    return c.Next();
}

const uint32_t* Move(CommandCursor& c) {
    int32_t v[2];
    if (TextBox* box = Target(c, v)) MoveTextBoxTo(box, v[0], v[1]);
    return c.Next();
}

const uint32_t* Ruby(CommandCursor& c) {
    int32_t v[2];
    if (TextBox* box = Target(c, v)) SetTextBoxRuby(box, v[0], v[1]);
    return c.Next();
}

// The edge colour, then a shadow that is on when either offset is not 0.
const uint32_t* Shadow(CommandCursor& c) {
    int32_t v[4];
    if (TextBox* box = Target(c, v)) {
        uint32_t edge[4], shadow[4];
        FourOf(static_cast<uint32_t>(v[0]), edge);
        FourOf(static_cast<uint32_t>(v[3]), shadow);
        SetTextBoxAltColors(box, edge);
        SetTextBoxShadow(box, v[1], v[2], shadow);
    }
    return c.Next();
}

const uint32_t* SweepGlyphs(CommandCursor& c) {
    SweepGlyphObjects();
    return c.Next();
}

constexpr CommandRegistration kTextBoxCommands[] = {
    {0x0300000B, Create},
    {0x03000102, Delete},
    {0x03000202, Clear},
    {0x03000303, PutText},
    {0x03000403, PutFullWidthNumber},
    {0x03000503, Visible},
    {0x03000604, Cursor},
    {0x03000702, Backspace},
    {0x03000802, WasRead},
    {0x03000903, Reveal},
    {0x03001003, GameFont},
    {0x03001103, Colour},
    {0x03001206, Colours},
    {0x03001303, Font},
    {0x03001403, Flags},
    {0x03001503, AltColour},
    {0x03001606, AltColours},
    {0x03001704, Move},
    {0x03001804, Ruby},
    {0x03001906, Shadow},
    {0x03001A01, SweepGlyphs},
};

}  // namespace

void ResetTextBoxCommandState() {
    g_iScriptFontType = 0;
    g_iScriptFontSize = 0;
}

std::span<const CommandRegistration> TextBoxCommands() {
    return kTextBoxCommands;
}

}  // namespace engine
