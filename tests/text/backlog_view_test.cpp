// The backlog view on the software renderer's object list and the recording glyph back end:
// where the entries stand for a scroll position, which are made anew while scrolling, the voice
// choices and their hover colours, the background, what a closed view leaves behind, and the
// page form with its boxes.
#include "text/backlog_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/named_settings.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/font/font.h"
#include "support/graphics_scene.h"
#include "support/text_recording_glyphs.h"
#include "text/backlog_line.h"
#include "text/control_calls.h"
#include "text/history.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace engine {
namespace {

using testsupport::RecordedGlyph;
using testsupport::Sjis;

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kName = 1, kMessage = 2;
constexpr int32_t kLevel = 1;
constexpr int32_t kEntryPriority = 46, kBackgroundPriority = 45;
// A five-character line under the default layout: 32 + the margins of 10.
constexpr int32_t kShortEntry = 52;

struct Sprite {
    GraphicObject* object;
    float x, y;
};

class BacklogView : public ::testing::Test {
protected:
    void SetUp() override {
        ResetControlCalls();
        ClearNamedSettings();
        graphics_.WriteImage("paper.epa", 64, 64, 0xFF806040);
        ASSERT_TRUE(graphics_.Start());
        text_.emplace();
        InitHistory();
        g_aiBacklogParam[2] = 50;
        g_aiBacklogParam[1] = 0x102030;
        const TInfo name = testsupport::Box24Info(kName, 64, 448, 480, 24);
        const TInfo message = testsupport::Box24Info(kMessage, 64, 480, 672, 96);
        ASSERT_EQ(CreateTextBox(&name, 0), int32_t(kName));
        ASSERT_EQ(CreateTextBox(&message, 0), int32_t(kMessage));
    }
    void TearDown() override {
        if (IsHistoryViewOpen()) CloseHistoryView();
        FreeHistoryPage();
        ClearHistory();
        DeleteAllTextBoxes();
        text_.reset();
        for (int32_t& param : g_aiBacklogParam) param = 0;
    }

    // A committed line, as a MESSAGE and its click leave it.
    static int32_t Line(const std::string& name, const std::string& message,
                        const char* voice = nullptr) {
        ClearTextBox(FindTextBox(kName));
        ClearTextBox(FindTextBox(kMessage));
        PutTextMarkup(FindTextBox(kName), Sjis(name).c_str());
        PutTextMarkup(FindTextBox(kMessage), Sjis(message).c_str());
        AddHistory(name.empty() ? kNone : kName, message.empty() ? kNone : kMessage, voice, 0);
        CommitHistory();
        // The window's own glyphs go with the next line; only the view's stay.
        ClearTextBox(FindTextBox(kName));
        ClearTextBox(FindTextBox(kMessage));
        return FindNewestHistory();
    }
    static void Lines(int n) {
        for (int i = 0; i < n; ++i) Line("", "こんにちは");
    }

    // The entry sprites, top first.
    static std::vector<Sprite> Sprites() {
        std::vector<Sprite> sprites;
        uint32_t cursor = 0;
        while (GraphicObject* object = FindObjectByPriority(kEntryPriority, &cursor)) {
            float x = 0, y = 0;
            GetObjectPosition(object, &x, &y);
            sprites.push_back({object, x, y});
        }
        std::sort(sprites.begin(), sprites.end(),
                  [](const Sprite& a, const Sprite& b) { return a.y < b.y; });
        return sprites;
    }
    std::vector<RecordedGlyph*> Glyphs() { return text_->glyphs().Live(); }

    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
};

TEST_F(BacklogView, OneShortEntryComesUpToTheTop) {
    Line("", "こんにちは");
    CGraphicBrunch icons;
    EXPECT_EQ(OpenHistoryView(&icons, nullptr, kLevel), kShortEntry);
    const std::vector<Sprite> sprites = Sprites();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x, 0.0f);
    EXPECT_EQ(sprites[0].y, 0.0f);
    // As wide as the text and its margins, as tall as the entry.
    EXPECT_TRUE(HitTestObject(sprites[0].object, 799, 50));
    EXPECT_FALSE(HitTestObject(sprites[0].object, 800, 50));
    EXPECT_FALSE(HitTestObject(sprites[0].object, 10, 53));
    ASSERT_EQ(Glyphs().size(), 5u);
    EXPECT_EQ(Glyphs()[0]->x, 10);
    EXPECT_EQ(Glyphs()[0]->y, 10);
    EXPECT_EQ(Glyphs()[0]->level, uint32_t(kLevel));
    // The view's own entry template, clear, at priority 16; the grey laid over the screen.
    GraphicObject* model = FindObjectByPriority(16, nullptr);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(GetObjectAlpha(model), 0);
    GraphicObject* background = FindObjectByPriority(kBackgroundPriority, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->name, "$CLR$ff7f7f7f");
    EXPECT_EQ(background->blend, 12u);  // multiply, as a colour fill
}

TEST_F(BacklogView, EntriesStackUpFromTheScreensBottomByPosition) {
    Lines(20);
    CGraphicBrunch icons;
    EXPECT_EQ(OpenHistoryView(&icons, nullptr, kLevel), 20 * kShortEntry);
    struct Case {
        int32_t position;
        size_t entries;
        float newest_top;
    };
    // The newest entry's bottom at 599 + position; entries until one reaches the top.
    const Case cases[] = {
        {0, 12, 599.0f - kShortEntry},
        {26, 13, 599.0f + 26 - kShortEntry},  // partly below the screen
        {30, 13, 599.0f + 30 - kShortEntry},
        // Eight entries passed: the ninth newest is 24 pixels below, the oldest at the top.
        {1040 - 600, 12, 599.0f + 24 - kShortEntry},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(LayoutHistoryView(c.position, &icons), 1u) << c.position;
        const std::vector<Sprite> sprites = Sprites();
        EXPECT_EQ(sprites.size(), c.entries) << c.position;
        EXPECT_EQ(sprites.back().y, c.newest_top) << c.position;
        EXPECT_LE(sprites.front().y, 0.0f) << c.position;
        EXPECT_GT(sprites.front().y, -float(kShortEntry)) << c.position;
    }
    // Scrolling keeps the entries still in view: only the one coming in is laid out anew.
    LayoutHistoryView(0, &icons);
    const size_t made = text_->glyphs().made.size();
    LayoutHistoryView(30, &icons);
    EXPECT_EQ(text_->glyphs().made.size(), made + 5);
    // Positions outside the entries change nothing.
    EXPECT_EQ(LayoutHistoryView(-1, &icons), 0u);
    EXPECT_EQ(LayoutHistoryView(20 * kShortEntry, &icons), 0u);
    EXPECT_EQ(Sprites().back().y, 599.0f + 30 - kShortEntry);
}

TEST_F(BacklogView, OnlyEntriesWithAnAudibleVoiceAreChoicesThatLightUp) {
    SetNamedSetting("v_mute", 0, -1);
    const int32_t voiced = Line("ミナ", "こんにちは", "v_hello");
    Line("ソラ", "こんにちは");
    Line("ミナ", "こんにちは", "v_mute");
    CGraphicBrunch icons;
    OpenHistoryView(&icons, nullptr, kLevel);
    int choices = 0;
    const GraphicChoiceEntry* entry = nullptr;
    for (uint32_t i = 0; i < kGraphicChoiceSlots; ++i) {
        if (icons.Entry(i)) {
            ++choices;
            entry = icons.Entry(i);
        }
    }
    ASSERT_EQ(choices, 1);
    EXPECT_EQ(entry->id, uint32_t(voiced));
    EXPECT_TRUE(icons.IsActive());
    // The entries are laid out newest first; the oldest, the voiced one, stands at the top.
    // Pointing at it lights up its name and message.
    const std::vector<RecordedGlyph*> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 21u);
    EXPECT_EQ(icons.OnMouseMove(PackPoint(400, 20), 0), 1u);
    EXPECT_EQ(glyphs[14]->face_colors[0], 0x80FFFFu);  // its name
    EXPECT_EQ(glyphs[20]->face_colors[0], 0x80FFFFu);  // its message
    EXPECT_EQ(glyphs[7]->face_colors[0], 0xFFFFFFu);   // the next entry's name stays
    EXPECT_EQ(icons.OnClick(PackPoint(400, 20), nullptr), uint32_t(voiced));
    icons.OnMouseMove(PackPoint(400, 590), 0);
    EXPECT_EQ(glyphs[20]->face_colors[0], 0xFFFFFFu);
}

TEST_F(BacklogView, AnEntryShowsWhicheverOfItsNameAndMessageItHas) {
    Line("ミナ", "");
    Line("", "はい");
    CGraphicBrunch icons;
    OpenHistoryView(&icons, "paper", kLevel);
    std::vector<uint16_t> codes;
    for (const RecordedGlyph* glyph : Glyphs()) codes.push_back(glyph->code);
    // Laid out newest first.
    const std::vector<uint16_t> expected = {
        testsupport::SjisCode("は"), testsupport::SjisCode("い"), testsupport::SjisCode("ミ"),
        testsupport::SjisCode("ナ")};
    EXPECT_EQ(codes, expected);
    GraphicObject* background = FindObjectByPriority(kBackgroundPriority, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_STREQ(background->name, "paper");
}

TEST_F(BacklogView, AtMost32EntriesAreShown) {
    BacklogLayout tiny = g_aiBacklogLayout;
    tiny.iMessageCellWidth = tiny.iMessagePitch = tiny.iMessageFontSize = 4;
    tiny.iMarginTop = tiny.iMarginBottom = 0;
    SetBacklogLayout(&tiny);
    for (int i = 0; i < 100; ++i) Line("", "あ");
    CGraphicBrunch icons;
    EXPECT_EQ(OpenHistoryView(&icons, nullptr, kLevel), 400);
    const std::vector<Sprite> sprites = Sprites();
    ASSERT_EQ(sprites.size(), 32u);
    EXPECT_EQ(sprites.front().y, 0.0f);
    EXPECT_EQ(sprites.back().y, 31 * 4.0f);
}

TEST_F(BacklogView, AClosedViewLeavesNothingAndOpensAgainAsNew) {
    const uint32_t fonts = platform::LiveFontCount();
    const uint32_t contexts = platform::LiveFontDCCount();
    const uint32_t objects = g_nObjects;
    Lines(3);
    Line("ミナ", "こんにちは", "v_hello");
    for (int round = 0; round < 2; ++round) {
        CGraphicBrunch icons;
        EXPECT_EQ(OpenHistoryView(&icons, nullptr, kLevel), 4 * kShortEntry) << round;
        EXPECT_EQ(Sprites().size(), 4u) << round;
        CloseHistoryView();
        // The frame that no longer shows them, and the next, which frees them.
        DrawFrame();
        DrawFrame();
        EXPECT_TRUE(Glyphs().empty()) << round;
        EXPECT_EQ(g_nObjects, objects) << round;
        EXPECT_EQ(platform::LiveFontCount(), fonts) << round;
        EXPECT_EQ(platform::LiveFontDCCount(), contexts) << round;
    }
    // A template of the script's own stays.
    const uint32_t model = AddObject("paper", -1, 16, 0);
    CGraphicBrunch icons;
    OpenHistoryView(&icons, nullptr, kLevel);
    CloseHistoryView();
    EXPECT_NE(FindGraphicObject(model), nullptr);
    // Nothing committed: nothing is made.
    ClearHistory();
    EXPECT_EQ(OpenHistoryView(&icons, nullptr, kLevel), 0);
    EXPECT_FALSE(IsHistoryViewOpen());
}

TEST_F(BacklogView, SpritesDeletedBehindTheViewsBackLeaveTheChoicesFirst) {
    Line("ミナ", "こんにちは", "v_hello");
    CGraphicBrunch icons;
    OpenHistoryView(&icons, nullptr, kLevel);
    ASSERT_NE(icons.Entry(0), nullptr);
    // The level's objects go; the frame after the one that no longer shows them frees them.
    DeleteObjectsFromPriority(kLevel * 30);
    DrawFrame();
    DrawFrame();
    ForgetDeletedHistorySprites(&icons);
    EXPECT_EQ(icons.Entry(0), nullptr);
    icons.OnMouseMove(PackPoint(400, 20), 0);
    EXPECT_EQ(LayoutHistoryView(0, &icons), 1u);
    CloseHistoryView();
}

TEST_F(BacklogView, PagesShowOneEntryInBoxesLikeItsOwn) {
    EXPECT_EQ(ShowNewestHistory(), 0u);
    Line("ミナ", "ああ\\nいい");
    Line("", "うう");
    ASSERT_EQ(ShowNewestHistory(), 1u);
    EXPECT_EQ(HistoryPageNameBox(), -1);  // the newest has no name
    TextBox* message = FindTextBox(uint32_t(HistoryPageMessageBox()));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->x, 64);
    EXPECT_EQ(message->y, 480);
    EXPECT_EQ(message->level, 0u);
    EXPECT_EQ(message->style.dwFaceColor[0], 0x102030u);
    EXPECT_EQ(CountTextBoxCodes(message), 4);  // code bytes

    // The older entry's message runs over two rows: both come back, each in its place.
    ASSERT_EQ(ShowPrevHistory(), 1u);
    TextBox* name = FindTextBox(uint32_t(HistoryPageNameBox()));
    message = FindTextBox(uint32_t(HistoryPageMessageBox()));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(CountTextBoxCodes(name), 4);
    EXPECT_EQ(CountTextBoxCodes(message), 8);
    const std::vector<uint8_t>& copied = GetHistoryRecord(0)->message->codes;
    EXPECT_TRUE(std::equal(copied.begin(), copied.end(), message->codes.begin()));
    EXPECT_NE(message->glyphs[size_t(message->columns)], nullptr);  // いい on the second row
    EXPECT_EQ(ShowPrevHistory(), 0u);
    EXPECT_EQ(ShowNextHistory(), 1u);
    EXPECT_EQ(ShowHistoryBack(1), 1u);
    EXPECT_EQ(ShowHistoryBack(2), 0u);

    // The box an entry was copied from is gone: no page for it.
    DeleteTextBox(FindTextBox(kName));
    EXPECT_EQ(ShowHistoryBack(1), 0u);
    FreeHistoryPage();
    EXPECT_EQ(HistoryPageNameBox(), -1);
    EXPECT_EQ(HistoryPageMessageBox(), -1);
}

}  // namespace
}  // namespace engine
