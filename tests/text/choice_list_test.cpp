// The text choice list on the software renderer with the recording glyph back end: the lines'
// layout at the bottom of the choice area, where each line's text stands, and what the mouse,
// a press, a click and the keys do to the highlight, the colours, the graphics and the sounds.
#include "text/choice_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "support/text_recording_glyphs.h"
#include "text/control_calls.h"

namespace engine {
namespace {

using testsupport::Sjis;

constexpr uint32_t kNormal = 0x111111, kHover = 0x222222, kPress = 0x333333;

class ChoiceListTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int h : {40, 43, 100})
            graphics_.WriteImage("line" + std::to_string(h) + ".epa", 400, h, 0xFF404040);
        graphics_.WriteImage("lit.epa", 400, 40, 0xFF808080);
        ASSERT_TRUE(graphics_.Start());
        text_ = std::make_unique<testsupport::ScopedTextEngine>();
        ASSERT_EQ(SelectGameFont(1, 28), 1u);
        std::memset(g_aiChoiceLayout, 0, sizeof(g_aiChoiceLayout));
    }

    std::unique_ptr<CTextBrunch> MakeList(const char* normal, const char* hover = nullptr) {
        names_ = {normal, hover ? hover : ""};
        stTBrunch style{};
        style.normal_graphic = names_[0].c_str();
        style.hover_graphic = hover ? names_[1].c_str() : nullptr;
        style.normal_colour = kNormal;
        style.hover_colour = kHover;
        style.press_colour = kPress;
        style.appear_sound = "show";
        style.hover_sound = "hover";
        style.decide_sound = "decide";
        auto list = std::make_unique<CTextBrunch>();
        list->SetStyle(&style);
        return list;
    }

    testsupport::RecordedGlyph& Glyph(const CTextBrunch& list, uint32_t line, size_t i) {
        return *text_->glyphs().Get(list.Line(line).glyphs.at(i));
    }
    uint32_t Colour(const CTextBrunch& list, uint32_t line) {
        return Glyph(list, line, 0).face_colors[0];
    }
    static bool Shown(uint32_t id) {
        GraphicObject* object = FindGraphicObject(id);
        return object && (object->live.show_bits & kShowPriority);
    }

    testsupport::SoftGraphics graphics_;
    std::unique_ptr<testsupport::ScopedTextEngine> text_;
    testsupport::RecordingControlCalls calls_;
    std::string line_text_ = Sjis("はい");
    std::vector<std::string> names_;
};

TEST_F(ChoiceListTest, LinesStandAtTheBottomOfTheAreaWithGapsThatShrinkToFit) {
    struct Case {
        const char* graphic;
        int lines;                  // added
        std::vector<int32_t> tops;  // of the lines kept
    };
    const Case cases[] = {
        {"line40", 4, {222, 266, 310, 354}},
        {"line40", 9, {2, 46, 90, 134, 178, 222, 266, 310, 354}},
        // The tenth does not fit even without gaps: the nine keep their places.
        {"line40", 10, {2, 46, 90, 134, 178, 222, 266, 310, 354}},
        {"line43", 9, {2, 46, 90, 134, 178, 222, 266, 310, 354}},  // gap 1
        {"line100", 4, {86, 190, 294}},                            // gap 4, the fourth refused
    };
    for (const Case& c : cases) {
        auto list = MakeList(c.graphic);
        for (int i = 0; i < c.lines; ++i) list->AddItem(line_text_.c_str(), 100 + i);
        ASSERT_EQ(list->LineCount(), c.tops.size()) << c.graphic << " x" << c.lines;
        const int32_t height = std::atoi(c.graphic + 4);
        for (uint32_t i = 0; i < list->LineCount(); ++i) {
            const RECT hit = list->Line(i).hit;
            EXPECT_EQ(hit.top, c.tops[i]) << c.graphic << " x" << c.lines << " line " << i;
            EXPECT_EQ(hit.bottom - hit.top, height);
            EXPECT_EQ(hit.left, 200);
            EXPECT_EQ(hit.right, 600);
            float x = 0, y = 0;
            GetObjectPosition(FindGraphicObject(list->Line(i).normal_graphic), &x, &y);
            EXPECT_EQ(x, 200.f);
            EXPECT_EQ(y, float(c.tops[i]));
        }
    }
}

TEST_F(ChoiceListTest, TheTextStandsOnItsLineByThePlacement) {
    struct Case {
        int32_t layout[4];  // placement, left offset, top offset, width
        int32_t x, dy;      // of the first glyph, from the line's top
    };
    const Case cases[] = {
        {{0, 10, 5, 300}, 260, 6},  // centred on the screen whatever the line's x
        {{1, 10, 5, 300}, 210, 5},
        {{2, 10, 5, 300}, 230, 5},
        {{3, 10, 5, 300}, 220, 5},
    };
    const std::string ten = Sjis("あいうえおかきくけこ");
    for (const Case& c : cases) {
        std::memcpy(g_aiChoiceLayout, c.layout, sizeof(c.layout));
        auto list = MakeList("line40");
        list->AddItem(ten.c_str(), 1);
        ASSERT_EQ(list->Line(0).glyphs.size(), 10u);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(Glyph(*list, 0, i).x, c.x + int32_t(i) * 28) << c.layout[0];
            EXPECT_EQ(Glyph(*list, 0, i).y, 354 + c.dy) << c.layout[0];
            EXPECT_EQ(Glyph(*list, 0, i).visible, 0u);
            EXPECT_EQ(Glyph(*list, 0, i).level, 0u);
        }
    }
    // A text of odd length drops its last byte.
    auto list = MakeList("line40");
    const std::string odd = Sjis("あい") + "x";
    list->AddItem(odd.c_str(), 1);
    EXPECT_EQ(list->Line(0).glyphs.size(), 2u);
}

TEST_F(ChoiceListTest, TheMousePressClickAndKeysMoveTheHighlightAndChoose) {
    enum Kind { kMove, kDown, kClick, kKey };
    struct Step {
        Kind kind;
        int32_t x, y_or_key;
        uint32_t result;
        int32_t highlight;
        uint32_t colours[3];
        const char* sounds;
    };
    constexpr uint32_t N = kNormal, H = kHover, P = kPress, kNo = 0xFFFFFFFFu;
    // Three lines of 400 x 40 at y 266, 310 and 354, x 200 to 600; values 100, 200, 300.
    const std::vector<std::vector<Step>> sequences = {
        // With nothing highlighted any key first highlights line 0; Enter then chooses it.
        {{kKey, 0, 13, kNo, 0, {H, N, N}, "sound hover"},
         {kKey, 0, 13, 100, 0, {P, N, N}, "sound decide"}},
        {{kKey, 0, 40, kNo, 0, {H, N, N}, "sound hover"},
         {kKey, 0, 38, kNo, 2, {N, N, H}, "sound hover"},  // up from line 0 wraps
         {kKey, 0, 40, kNo, 0, {H, N, N}, "sound hover"},  // down from the last wraps
         {kKey, 0, 65, kNo, 0, {H, N, N}, ""}},
        {{kMove, 300, 320, 1, 1, {N, H, N}, "sound hover"},
         {kMove, 500, 349, 0, 1, {N, H, N}, ""},  // the highlighted line again: no sound
         {kMove, 300, 100, 1, -1, {N, N, N}, ""}},
        // A press paints the pressed colour, the click the hover colour and the decide sound.
        {{kDown, 300, 360, 300, -1, {N, N, P}, ""},
         {kClick, 300, 360, 300, -1, {N, N, H}, "sound decide"}},
        // Right and bottom edges are outside.
        {{kClick, 600, 360, kNo, -1, {N, N, N}, ""},
         {kClick, 300, 394, kNo, -1, {N, N, N}, ""},
         {kClick, 199, 266, kNo, -1, {N, N, N}, ""}},
    };
    for (size_t s = 0; s < sequences.size(); ++s) {
        calls_.Clear();
        auto list = MakeList("line40", "lit");
        for (uint32_t value : {100, 200, 300}) list->AddItem(line_text_.c_str(), value);
        list->Show();
        EXPECT_EQ(calls_.Joined(), "sound show");
        for (size_t i = 0; i < sequences[s].size(); ++i) {
            const Step& step = sequences[s][i];
            calls_.Clear();
            const uint32_t point = PackPoint(step.x, step.y_or_key);
            uint32_t result = 0;
            switch (step.kind) {
                case kMove:
                    result = list->OnMouseMove(point, 1);
                    break;
                case kDown:
                    result = list->OnLButtonDown(point, 0);
                    break;
                case kClick:
                    result = list->OnClick(point, 0);
                    break;
                case kKey:
                    result = list->OnKey(uint32_t(step.y_or_key), 1);
                    break;
            }
            EXPECT_EQ(result, step.result) << "sequence " << s << " step " << i;
            EXPECT_EQ(list->Highlight(), step.highlight) << "sequence " << s << " step " << i;
            for (uint32_t line = 0; line < 3; ++line) {
                EXPECT_EQ(Colour(*list, line), step.colours[line])
                    << "sequence " << s << " step " << i << " line " << line;
                // The highlighted line shows its hover graphic instead of its normal one.
                const bool lit = int32_t(line) == list->Highlight();
                EXPECT_EQ(Shown(list->Line(line).hover_graphic), lit);
                EXPECT_EQ(Shown(list->Line(line).normal_graphic), !lit);
            }
            EXPECT_EQ(calls_.Joined(), step.sounds) << "sequence " << s << " step " << i;
        }
    }
}

TEST_F(ChoiceListTest, HidingAndShowingFollowTheLinesThatHaveAGraphic) {
    auto list = MakeList("line40", "lit");
    list->AddItem(line_text_.c_str(), 1);
    list->Show();
    list->OnMouseMove(PackPoint(300, 360), 1);
    list->Hide();
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(list->Highlight(), -1);
    EXPECT_EQ(Colour(*list, 0), kNormal);
    EXPECT_FALSE(Shown(list->Line(0).hover_graphic));
    EXPECT_FALSE(Shown(list->Line(0).normal_graphic));
    EXPECT_EQ(Glyph(*list, 0, 0).visible, 0u);
    list->Show();
    EXPECT_TRUE(Shown(list->Line(0).normal_graphic));
    EXPECT_EQ(Glyph(*list, 0, 0).visible, 1u);

    // A line graphic that cannot be made: the line is neither shown nor hidden, and its size
    // is 0 (every line then stands at the bottom of the area).
    auto bare = MakeList("no_such_picture");
    bare->AddItem(line_text_.c_str(), 1);
    bare->Show();
    EXPECT_EQ(bare->Line(0).normal_graphic, 0u);
    EXPECT_EQ(Glyph(*bare, 0, 0).visible, 0u);
    EXPECT_EQ(bare->Line(0).hit.top, 394);

    // Deleting the list deletes its glyphs and graphics.
    const uint32_t normal = list->Line(0).normal_graphic;
    list.reset();
    EXPECT_EQ(FindGraphicObject(normal), nullptr);
    EXPECT_EQ(text_->glyphs().Live().size(), 2u);  // the bare list's

    // 254 lines at most.
    for (int i = 1; i < 254; ++i) EXPECT_EQ(bare->AddItem(line_text_.c_str(), i), uint32_t(i));
    EXPECT_EQ(bare->AddItem(line_text_.c_str(), 254), 0u);
    EXPECT_EQ(bare->LineCount(), 254u);
}

}  // namespace
}  // namespace engine
