#include "support/sample_game_text.h"

#include "platform/text/sjis.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"
#include "text/text_reveal.h"

namespace testsupport {

engine::TInfo SampleTextBoxInfo() {
    engine::TInfo info{};
    info.dwFontType = 1;
    info.dwId = 100;
    info.iX = 100;
    info.iY = 440;
    info.iWidth = 600;
    info.iHeight = 100;
    info.iCellWidth = 28;
    info.iLineHeight = 36;
    info.iFontSize = 28;
    for (int corner = 0; corner < 4; ++corner) {
        info.stColorInfo.dwFaceColor[corner] = 0xFFFFFF;
        info.stColorInfo.dwEdgeColor[corner] = 0x513974;
    }
    info.bRuby = 1;
    info.iRubySize = 14;
    info.iRubyOffset = 16;
    return info;
}

std::string SampleTextMarkup() {
    std::string sjis;
    platform::Utf8ToCp932("ようこそ、\\{物語|ものがたり}の世界へ。\\nさあ", &sjis);
    return sjis;
}

int32_t ShowSampleText() {
    const engine::TInfo info = SampleTextBoxInfo();
    const int32_t id = engine::CreateTextBox(&info, 0);
    engine::TextBox* box = engine::FindTextBox(static_cast<uint32_t>(id));
    if (!box) return -1;
    engine::ClearTextBox(box);
    engine::PutTextMarkup(box, SampleTextMarkup().c_str());
    engine::StartTextReveal(box);
    return id;
}

}  // namespace testsupport
