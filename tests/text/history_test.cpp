// The message history on the recording glyph back end: the ring's wrap and what is shown of
// it, the commit rules, the cursor's walks, the voices of an entry and of the line on screen,
// and the heights of entries under the backlog's layout.
#include "text/history.h"

#include <gtest/gtest.h>

#include <string>

#include "support/numbered_names.h"
#include "support/text_recording_glyphs.h"
#include "text/backlog_line.h"
#include "text/text_markup.h"

namespace engine {
namespace {

using testsupport::Repeat;
using testsupport::ScopedTextEngine;
using testsupport::Sjis;

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kName = 1, kMessage = 2;

class History : public ::testing::Test {
protected:
    void SetUp() override {
        InitHistory();
        // A name box and a message box wide and tall enough for any text of these tests.
        const TInfo name = testsupport::Box24Info(kName, 0, 0, 792, 24);
        const TInfo message = testsupport::Box24Info(kMessage, 0, 40, 792, 240);
        ASSERT_EQ(CreateTextBox(&name, 0), int32_t(kName));
        ASSERT_EQ(CreateTextBox(&message, 0), int32_t(kMessage));
    }
    void TearDown() override { ClearHistory(); }

    static void Put(uint32_t id, const std::string& utf8) {
        ClearTextBox(FindTextBox(id));
        PutTextMarkup(FindTextBox(id), Sjis(utf8).c_str());
    }
    // A line as a MESSAGE adds it: its text in the boxes, then its entry.
    static void Line(const std::string& name, const std::string& message,
                     const char* voice = nullptr) {
        Put(kName, name);
        Put(kMessage, message);
        AddHistory(name.empty() ? kNone : kName, kMessage, voice, 0);
    }
    static std::string MessageOf(int32_t index) {
        const stHis* record = GetHistoryRecord(index);
        if (!record || !record->message) return "";
        std::string text;
        for (int32_t i = 0; i < record->message->code_count; ++i) {
            if (record->message->codes[size_t(i)]) text += char(record->message->codes[size_t(i)]);
        }
        return text;
    }

    ScopedTextEngine text_;
};

TEST_F(History, TheRingOverwritesItsOldestEntryAndShowsAtMost255) {
    for (int i = 0; i < 256; ++i) {
        Line("", testsupport::NumberedName("n", i));
        EXPECT_EQ(CommitHistory(), 1u);
    }
    EXPECT_EQ(GetHistoryCount(), 255u);
    // Record 0 took the first line and was opened again for the next one.
    EXPECT_EQ(GetHistoryRecord(0), nullptr);
    EXPECT_EQ(FindNewestHistory(), 255);
    EXPECT_EQ(MessageOf(255), "n255");
    EXPECT_EQ(HistoryCursorBack(254), 1);
    EXPECT_EQ(MessageOf(1), "n1");
    EXPECT_EQ(HistoryCursorOlder(), -1);
    EXPECT_EQ(HistoryCursorBack(255), -1);
    EXPECT_EQ(GetHistoryCursor(), 255);  // on the newest
    EXPECT_EQ(HistoryCursorBack(256), -1);
    EXPECT_EQ(HistoryCursorBack(-1), -1);

    // The next line goes into record 0 and opens record 1.
    Line("", "again");
    CommitHistory();
    EXPECT_EQ(MessageOf(0), "again");
    EXPECT_EQ(GetHistoryRecord(1), nullptr);
    EXPECT_EQ(FindNewestHistory(), 0);
    EXPECT_EQ(HistoryCursorOlder(), 255);
    EXPECT_EQ(HistoryCursorNewer(), 0);
    EXPECT_EQ(HistoryCursorNewer(), -1);
}

TEST_F(History, ALineIsShownOnlyOnceItIsCommitted) {
    EXPECT_EQ(FindNewestHistory(), -1);
    EXPECT_EQ(CommitHistory(), 0u);  // nothing written
    Line("ミナ", "a");
    CommitHistory();
    Line("ミナ", "b");
    EXPECT_EQ(FindNewestHistory(), 0);  // "b" is still on screen
    EXPECT_EQ(GetHistoryRecord(1), nullptr);
    EXPECT_EQ(CommitHistory(), 1u);
    EXPECT_EQ(CommitHistory(), 0u);  // already committed
    EXPECT_EQ(FindNewestHistory(), 1);
    EXPECT_EQ(GetHistoryCount(), 2u);

    // More text for the newest line takes it out of the backlog until it is committed again;
    // the count counts commits.
    Put(kMessage, "bc");
    UpdateLastHistory(kNone, kMessage, nullptr, 0);
    EXPECT_EQ(FindNewestHistory(), 0);
    EXPECT_EQ(MessageOf(1), "");
    CommitHistory();
    EXPECT_EQ(MessageOf(1), "bc");
    EXPECT_EQ(GetHistoryCount(), 3u);
    // The name kept its copy.
    EXPECT_NE(GetHistoryRecord(1)->name, nullptr);

    EXPECT_EQ(AddHistory(kNone, kNone, "v", 0), 0u);  // nothing to keep
    EXPECT_EQ(FindNewestHistory(), 1);
    // A box that is not there leaves no copy.
    EXPECT_EQ(AddHistory(77, kMessage, nullptr, 0), 1u);
    CommitHistory();
    EXPECT_EQ(GetHistoryRecord(2)->name, nullptr);
    EXPECT_EQ(GetHistoryRecord(2)->name_box, 77u);

    ClearHistory();
    EXPECT_EQ(GetHistoryCount(), 0u);
    EXPECT_EQ(FindNewestHistory(), -1);
    EXPECT_EQ(GetHistoryRecord(0), nullptr);
}

TEST_F(History, HistoryCursorBackFindsNothingBeyondTheCommittedEntries) {
    Line("", "a");
    CommitHistory();
    Line("", "b");
    CommitHistory();
    EXPECT_EQ(HistoryCursorBack(1), 0);
    EXPECT_EQ(HistoryCursorBack(3), -1);
    EXPECT_EQ(GetHistoryCursor(), 1);
}

TEST_F(History, AnEntryKeepsSixteenVoicesAndTheLineOnScreenFollowsIt) {
    EXPECT_EQ(GetMessageVoices(), nullptr);
    EXPECT_EQ(GetCursorHistoryVoices(), nullptr);  // no cursor
    Line("ミナ", "a", "v_0");
    const LVNameList* current = GetMessageVoices();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->count, 1);
    EXPECT_STREQ(current->names[0], "v_0");
    static const std::string names[20] = {"v_1",  "v_2",  "v_3",  "v_4",  "v_5",  "v_6",  "v_7",
                                          "v_8",  "v_9",  "v_10", "v_11", "v_12", "v_13", "v_14",
                                          "v_15", "v_16", "v_17", "v_18", "v_19", "v_20"};
    for (const std::string& name : names) UpdateLastHistory(kNone, kNone, name.c_str(), 0);
    const LVNameList* kept = GetHistoryVoicesAt(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->count, 16);
    EXPECT_STREQ(kept->names[15], "v_15");
    EXPECT_EQ(GetMessageVoices()->count, 16);
    CommitHistory();
    FindNewestHistory();
    EXPECT_EQ(GetCursorHistoryVoices(), kept);

    // The line on screen alone.
    SetMessageVoice("w_0");
    for (int i = 1; i < 20; ++i) EXPECT_EQ(AppendMessageVoice("w"), std::min(i, 16));
    EXPECT_EQ(GetMessageVoices()->count, 16);
    EXPECT_STREQ(GetMessageVoiceAt(0), "w_0");
    EXPECT_EQ(GetMessageVoiceAt(16), nullptr);
    // A voice without a name still takes the list's place.
    SetMessageVoice(nullptr);
    ASSERT_NE(GetMessageVoices(), nullptr);
    EXPECT_EQ(GetMessageVoiceAt(0), nullptr);

    EXPECT_EQ(GetHistoryVoicesAt(-1), nullptr);
    EXPECT_EQ(GetHistoryVoicesAt(256), nullptr);
    ClearHistory();
    EXPECT_EQ(GetMessageVoices(), nullptr);
    EXPECT_EQ(GetCursorHistoryVoices(), nullptr);
    EXPECT_EQ(GetHistoryVoicesAt(0)->count, 0);
}

TEST_F(History, HeightsFollowTheLayoutOfTheBacklogLines) {
    struct Case {
        const char* what;
        std::string name, message;
        uint32_t name_flags, message_flags;
        int32_t height;
    };
    // The defaults: glyphs and advances of 32, message rows of 36, name rows of 32, a text
    // width of 780 (limit 748: 24 full-width places a row, the last for closing characters
    // only), margins of 10.
    const Case cases[] = {
        {"one row", "", Repeat("あ", 10), 0, 0, 32 + 20},
        {"name on the same row", "ミナ", Repeat("あ", 10), 0, 0, 32 + 20},
        {"message below the name", "ミナミナ", Repeat("あ", 10), kNameFieldBelow, 0, 84},
        {"exactly full", "", Repeat("あ", 23) + "。", 0, 0, 52},
        {"one more row", "", Repeat("あ", 25), 0, 0, 36 + 32 + 20},
        // One full-width character in: the 24th goes to the next row.
        {"indented without a name", "", Repeat("あ", 24), 0, kMessageIndentWithoutName, 88},
        {"not indented with a name", "ミナ", Repeat("あ", 21) + "。", 0, kMessageIndentWithoutName,
         52},
        // Rows at 0, 36, 72, 108, 144; the sixth (180) passes 200 - 32.
        {"cut at 200", "", Repeat("あ", 200), 0, 0, 180 + 32 - 36 + 20},
        {"centred without a field", "ミナ", "あ", kNameCentred, 0, 0},
        // The end counts the message's size, as the layout's does.
        {"name only", "ミナ", "", 0, 0, 52},
    };
    for (const Case& c : cases) {
        g_aiBacklogLayout.dwNameFlags = c.name_flags;
        g_aiBacklogLayout.dwMessageFlags = c.message_flags;
        Put(kName, c.name);
        Put(kMessage, c.message);
        EXPECT_EQ(ComputeHistoryHeight(c.name.empty() ? nullptr : FindTextBox(kName),
                                       c.message.empty() ? nullptr : FindTextBox(kMessage)),
                  c.height)
            << c.what;
    }
    EXPECT_EQ(ComputeHistoryHeight(nullptr, nullptr), 0);
}

TEST_F(History, AnEntryFromTheMarkCopiesTheNewTextButMeasuresTheWholeBox) {
    Put(kMessage, Repeat("あ", 30));
    TextBox* box = FindTextBox(kMessage);
    MarkTextBoxCursor(box);
    PutTextMarkup(box, Sjis("いう").c_str());
    AddHistory(kNone, kMessage, nullptr, 1);
    CommitHistory();
    const stHis* record = GetHistoryRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->message->code_count, 4);
    EXPECT_EQ(record->height, 36 + 32 + 20);
}

TEST_F(History, TheLayoutIsSetAsAWholeAndOutlivesAClear) {
    BacklogLayout layout = g_aiBacklogLayout;
    EXPECT_EQ(layout.iRight, 780);
    EXPECT_EQ(layout.dwMessageHoverColor, 0x80FFFFu);
    layout.iMarginTop = 0;
    SetBacklogLayout(&layout);
    ClearHistory();
    EXPECT_EQ(g_aiBacklogLayout.iMarginTop, 0);
    InitHistory();
    EXPECT_EQ(g_aiBacklogLayout.iMarginTop, 10);
    SetHistoryUserWord(5);
    EXPECT_EQ(GetHistoryUserWord(), 5u);
    ClearHistory();
    EXPECT_EQ(GetHistoryUserWord(), 0u);
}

}  // namespace
}  // namespace engine
