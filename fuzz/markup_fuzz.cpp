// Message markup from arbitrary text (scenario text is outside input): put into a small box
// with ruby and a wider one of centred rows (twenty cells by five rows: every glyph put costs,
// and a few rows reach what a full window does), through the software glyph back end on the
// fake fonts, with every game variable readable; then the box is copied and the copy put back. The
// text engine starts once for the run (it looks for the custom glyph files at its start) and the
// fake fonts draw each character's image once (remembered_fonts.h); each input deletes its boxes
// and sweeps their glyphs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/graphic_object.h"
#include "remembered_fonts.h"
#include "text/soft_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_engine.h"
#include "text/text_game_link.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace {

struct Setup {
    RememberedFakeFonts fonts;  // first: the text engine starts on them

    Setup() {
        engine::TextGameLink link;
        link.game_variable = [](uint32_t index, int32_t* value) {
            *value = static_cast<int32_t>(index * 2654435761u);
            return true;
        };
        engine::SetTextGameLink(link);
        engine::g_dwRenderer = 4;
        engine::InitTextEngine();
    }
    ~Setup() { engine::TermTextEngine(); }
};

engine::TInfo Box(uint32_t id, int32_t width, int32_t height, uint32_t flags) {
    engine::TInfo info{};
    info.dwFontType = 1;
    info.dwId = id;
    info.iX = -10;
    info.iY = 5;
    info.iWidth = width;
    info.iHeight = height;
    info.iCellWidth = 20;
    info.iLineHeight = 22;
    info.iFontSize = 20;
    info.dwFlags = flags;
    info.bRuby = 1;
    info.iRubySize = 9;
    info.iRubyOffset = 11;
    return info;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string text(reinterpret_cast<const char*>(data), size);  // NUL-terminated copy
    const engine::TInfo boxes[] = {Box(1, 100, 70, 0), Box(2, 400, 110, engine::TEXT_CENTER_ROWS)};
    for (const engine::TInfo& info : boxes) {
        engine::CreateTextBox(&info, 0);
        engine::TextBox* box = engine::FindTextBox(info.dwId);
        engine::ClearTextBox(box);
        engine::PutTextMarkup(box, text.c_str());
        engine::StartTextReveal(box);
        engine::UpdateTextReveal();
        engine::TextBackspace(box);
        auto copy = engine::CopyTextBoxText(info.dwId, size & 1);
        engine::ClearTextBox(box);
        engine::PutTextCopy(copy.get());
        engine::FinishAllTextReveal();
    }
    engine::SweepGlyphObjects();
    engine::DeleteAllTextBoxes();
    engine::SweepGlyphObjects();
    engine::FreeGameFont();
    return 0;
}
