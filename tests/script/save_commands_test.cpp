// The save screen's commands through the script harness, on the text engine with a recording
// glyph back end and the software renderer's object list, with slot files built by hand in a
// private save folder: the date, time and weekday forms, the calendar and file-time words, the
// last-message preview, the thumbnail object and the slot queries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/image_cache.h"
#include "graphics/object_list.h"
#include "graphics/soft_renderer.h"
#include "script/save_slots.h"
#include "script/script_levels.h"
#include "script/variables.h"
#include "support/graphics_scene.h"
#include "support/saved_game_writer.h"
#include "support/scoped_env.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "support/thum_writer.h"
#include "text/text_box.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::Operand;
using testsupport::ScenarioAssembler;
using testsupport::Sjis;
namespace at = testsupport::fixed_at;

// Text box ids that SetUp creates: kBox holds the written text and kNameBox the speaker's name in
// the preview test.
constexpr uint32_t kBox = 1, kNameBox = 2;
// The one slot whose save and thumbnail files the tests write by hand.
constexpr int32_t kSlot = 12;
// Put into g_iResult before every run, so a command that leaves the result alone can be told apart
// from one that writes 0.
constexpr int32_t kUnchanged = -77;

// SetUp needs the software renderer running before it starts the text engine and makes the two 600
// by 48 boxes, kBox at y 0 and kNameBox at y 100. TearDown drops the text engine before the
// fixture's other members go.
class SaveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(graphics_.Start());
        // The text engine sits in an optional so it can be built only after graphics have started
        // and be destroyed early in TearDown.
        text_.emplace();
        const TInfo box = testsupport::Box24Info(kBox, 0, 0, 600, 48);
        const TInfo name = testsupport::Box24Info(kNameBox, 0, 100, 600, 48);
        CreateTextBox(&box, 0);
        CreateTextBox(&name, 0);
    }
    void TearDown() override { text_.reset(); }

    // Runs one command (with the texts and messages an emitter adds before it); g_iResult
    // starts as kUnchanged.
    void Run(uint32_t word, std::initializer_list<Operand> operands,
             const std::function<void(ScenarioAssembler&)>& before = nullptr) {
        ScenarioAssembler code;
        // The code the emitter adds is jumped over: it only has to be in the script (the preview
        // looks messages up by id), not be run.
        code.Jump("command");
        if (before) before(code);
        code.Label("command").Emit(word, operands).Halt();
        // No file names are needed, and the plain text table holds whatever the test added to
        // texts_.
        testsupport::LoadScript(code.Build(), testsupport::FileNameTableWriter().Build(),
                                texts_.BuildPlain());
        // Reset after loading and just before running, so only this command can change it.
        g_iResult = kUnchanged;
        // The command runs at level_ and the level goes back to 0 afterwards, so a level set for
        // one run is not left in the engine.
        g_iLevel = level_;
        testsupport::RunScript();
        g_iLevel = 0;
    }

    // The slot file of a story calendar and a resume id, written at a UTC time.
    void WriteSlot(const int32_t (&calendar)[8], int64_t written = 1299330309,
                   uint32_t resume_id = 0) {
        // Each of the eight calendar words is 4 bytes after the last, starting at kCalendar.
        testsupport::SaveFileParts parts;
        for (int i = 0; i < 8; ++i) parts.SetFixed(at::kCalendar + 4 * i, uint32_t(calendar[i]));
        parts.SetFixed(at::kResumeId, resume_id);
        const auto path = graphics_.SaveFolder() / GetSaveFileName(kSlot);
        testsupport::WriteBytes(path, testsupport::BuildSaveFile(parts));
        // Access and modification times are both set to the given UTC time. The default,
        // 1299330309, is 2011-03-05 13:05:09, which the file date and time commands read back.
        const timespec times[2] = {{time_t(written), 0}, {time_t(written), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    // The characters a box holds, in order.
    static std::string Codes(uint32_t id) {
        // Zero cells are skipped, so the result shows the text but not its column: "Mina" written
        // from column 1 still reads "Mina".
        std::string out;
        for (uint8_t b : FindTextBox(id)->codes) {
            if (b != 0) out += char(b);
        }
        return out;
    }
    // Zeroes both boxes between cases so each case's text is checked alone, and an empty expected
    // text really means nothing was written.
    static void ClearBoxes() {
        for (uint32_t id : {kBox, kNameBox}) {
            TextBox* box = FindTextBox(id);
            std::fill(box->codes.begin(), box->codes.end(), 0);
        }
    }

    // Declared first, so UTC holds while every later member is built and until they are all
    // destroyed.
    const testsupport::ScopedTimeZone zone_{"UTC0"};  // the slot files' times are UTC
    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
    testsupport::RecordingScriptHost host_;
    testsupport::TextDataWriter texts_;
    uint32_t level_ = 0;  // the level the command runs at
};

// Each case writes the calendar 2011, 4, 1, weekday, hour, 5, sixth, 0. A format the command lacks
// (4 for the date, 2 for the weekday, 3 or 41 for the time) writes nothing. In format 40 the sixth
// word picks the text: 3 gives 夕方, 11 gives 午後, and 7 gives nothing.
TEST_F(SaveCommands, TheStoryCalendarIsWrittenInItsForms) {
    struct Case {
        uint32_t word;
        int32_t format;
        const char* text;
        int32_t weekday = 3, hour = 13, sixth = 9;
    };
    const Case cases[] = {
        {0x01030606, 0, "２０１１年４月１日"},
        {0x01030606, 1, "４月１日"},
        {0x01030606, 2, "１日"},
        {0x01030606, 3, "１日目"},
        {0x01030606, 10, "２０１１／４／１"},
        {0x01030606, 11, "４／１"},
        {0x01030606, 12, "１"},
        {0x01030606, 4, ""},
        {0x01030B06, 0, "水曜日"},
        {0x01030B06, 1, "水曜"},
        {0x01030B06, 1, "曜", 9},
        {0x01030B06, 2, ""},
        {0x01030C06, 0, "１３時０５分０９秒"},
        {0x01030C06, 1, "１３時０５分"},
        {0x01030C06, 2, "１３時"},
        {0x01030C06, 10, "午後０１時０５分０９秒"},
        {0x01030C06, 12, "午後０１時"},
        {0x01030C06, 13, "午前", 3, 11},
        {0x01030C06, 21, "１３：０５"},
        {0x01030C06, 22, "１３"},
        {0x01030C06, 32, "ＰＭ０１"},
        {0x01030C06, 33, "ＡＭ", 3, 0},
        {0x01030C06, 40, "夕方", 3, 13, 3},
        {0x01030C06, 40, "午後", 3, 13, 11},
        {0x01030C06, 40, "", 3, 13, 7},
        {0x01030C06, 3, ""},
        {0x01030C06, 41, ""},
    };
    for (const Case& c : cases) {
        const int32_t calendar[8] = {2011, 4, 1, c.weekday, c.hour, 5, c.sixth, 0};
        WriteSlot(calendar);
        ClearBoxes();
        // The operands are slot, box, column, row and format; column and row are 0 here, so the
        // text starts in the box's first cell.
        Run(c.word, {Imm(kSlot), Imm(kBox), Imm(0), Imm(0), Imm(c.format)});
        EXPECT_EQ(Codes(kBox), Sjis(c.text)) << std::hex << c.word << std::dec << " " << c.format;
    }
}

// The date and time come from the slot file's modification time, not from its calendar.
TEST_F(SaveCommands, TheFilesDateAndTimeAreWrittenInTheirForms) {
    struct Case {
        uint32_t word;
        int32_t format;
        int64_t written;
        const char* text;
    };
    constexpr int64_t kMarch5 = 1299330309;  // 2011-03-05 13:05:09
    const Case cases[] = {
        {0x01030706, 0, kMarch5, "２０１１年０３月０５日"},
        {0x01030706, 1, kMarch5, "１１年０３月０５日"},
        {0x01030706, 2, kMarch5, "０３月０５日"},
        {0x01030706, 10, kMarch5, "２０１１／０３／０５"},
        {0x01030706, 11, kMarch5, "１１／０３／０５"},
        {0x01030706, 12, kMarch5, "０３／０５"},
        {0x01030706, 3, kMarch5, ""},
        {0x01030806, 0, kMarch5, "１３時０５分０９秒"},
        {0x01030806, 10, kMarch5, "午後０１時０５分０９秒"},
        {0x01030806, 20, kMarch5, "１３：０５：０９"},
        {0x01030806, 2, kMarch5, ""},  // the hour alone is the story's
        {0x01030806, 13, kMarch5, ""},
        {0x01030806, 40, kMarch5, ""},
        {0x01030806, 31, 1299285000, "ＡＭ００：３０"},        // 00:30
        {0x01030806, 30, 1299326400, "ＰＭ００：００：００"},  // 12:00
    };
    // All zero, so only the file time can make the text.
    const int32_t calendar[8] = {};
    for (const Case& c : cases) {
        WriteSlot(calendar, c.written);
        ClearBoxes();
        Run(c.word, {Imm(kSlot), Imm(kBox), Imm(0), Imm(0), Imm(c.format)});
        EXPECT_EQ(Codes(kBox), Sjis(c.text)) << std::hex << c.word << std::dec << " " << c.format;
    }
}

// Slot 40 has no file. The cursor still moves to column + row × columns, here 6 + 1 × columns, and
// in the next run 2 + 0 × columns = 2.
TEST_F(SaveCommands, AMissingSlotPlacesTheCursorAndWritesNothing) {
    Run(0x01030606, {Imm(40), Imm(kBox), Imm(6), Imm(1), Imm(0)});
    EXPECT_EQ(Codes(kBox), "");
    EXPECT_EQ(FindTextBox(kBox)->cursor, 6 + FindTextBox(kBox)->columns);
    Run(0x01030806, {Imm(40), Imm(kBox), Imm(2), Imm(0), Imm(0)});
    EXPECT_EQ(FindTextBox(kBox)->cursor, 2);
    // No box: nothing at all.
    const int32_t calendar[8] = {2011, 4, 1};
    WriteSlot(calendar);
    // Box 99 does not exist; the slot is readable, yet kBox stays empty.
    Run(0x01030606, {Imm(kSlot), Imm(99), Imm(0), Imm(0), Imm(0)});
    EXPECT_EQ(Codes(kBox), "");
}

// The calendar words 0x01032002 to 0x01032602 answer calendar fields 0 to 6. The file words answer
// parts of the modification time: 1299330309 gives year 2011, month 3, day 5, hour 13, minute 5,
// second 9.
TEST_F(SaveCommands, CalendarAndFileTimeWordsOfASlot) {
    const int32_t calendar[8] = {2011, 4, 1, 5, 23, 59, 4, 0};
    WriteSlot(calendar, 1299330309);
    struct Case {
        uint32_t word;
        int32_t slot, result;
    };
    const Case cases[] = {
        {0x01032002, kSlot, 2011},
        {0x01032102, kSlot, 4},
        {0x01032202, kSlot, 1},
        {0x01032302, kSlot, 5},
        {0x01032402, kSlot, 23},
        {0x01032502, kSlot, 59},
        {0x01032602, kSlot, 4},
        {0x01033002, kSlot, 2011},
        {0x01033102, kSlot, 3},
        {0x01033202, kSlot, 5},
        {0x01033402, kSlot, 13},
        {0x01033502, kSlot, 5},
        {0x01033602, kSlot, 9},
        // A slot that cannot be read: the calendar words leave the result, the file words 0.
        {0x01032002, 40, kUnchanged},
        {0x01032602, 40, kUnchanged},
        {0x01033002, 40, 0},
        {0x01033602, 40, 0},
    };
    // Run sets g_iResult to kUnchanged each time, so the unreadable-slot cases show which words
    // write 0 and which write nothing.
    for (const Case& c : cases) {
        Run(c.word, {Imm(c.slot)});
        EXPECT_EQ(g_iResult, c.result) << std::hex << c.word;
    }
}

// The slot's resume id picks a message by the id the emitter gave it: 4 has a name and a line, 6
// has the line alone, and 8 is a save point.
TEST_F(SaveCommands, TheLastMessagePreviewShowsTheNameAndTheLine) {
    const uint32_t name = texts_.Add("Mina");
    const uint32_t line = texts_.Add(Sjis("こんにちは"));
    auto messages = [&](ScenarioAssembler& c) {
        c.Message(0, name, line, 4, 0, Imm(0)).Message(0, 0, line, 6, 0, Imm(0)).SavePoint(8);
    };
    // Slot, name box, its column 1 and row 0, then the text box with its column and row 0.
    const std::initializer_list<Operand> operands = {Imm(kSlot), Imm(kNameBox), Imm(1), Imm(0),
                                                     Imm(kBox),  Imm(0),        Imm(0)};
    const int32_t calendar[8] = {};
    WriteSlot(calendar, 1299330309, 4);
    Run(0x01030E08, operands, messages);
    EXPECT_EQ(Codes(kNameBox), "Mina");
    EXPECT_EQ(FindTextBox(kNameBox)->codes[1], 'M');  // from column 1
    EXPECT_EQ(Codes(kBox), Sjis("こんにちは"));

    // A message without a name; a save point; an id the scenario lacks.
    for (uint32_t id : {6u, 8u, 9u}) {
        ClearBoxes();
        WriteSlot(calendar, 1299330309, id);
        Run(0x01030E08, operands, messages);
        EXPECT_EQ(Codes(kNameBox), "") << id;
        EXPECT_EQ(Codes(kBox), id == 6 ? Sjis("こんにちは") : "") << id;
    }
}

TEST_F(SaveCommands, TheThumbnailObjectStandsAboveTheLevelsLayers) {
    // Before any thumbnail file exists the command answers 0 and makes no object 500.
    Run(0x01030405, {Imm(500), Imm(kSlot), Imm(10), Imm(20)});
    EXPECT_EQ(g_iResult, 0);
    EXPECT_EQ(FindGraphicObject(500), nullptr);

    testsupport::WriteBytes(graphics_.SaveFolder() / GetThumbnailFileName(kSlot),
                            testsupport::WriteThum(4, 3, std::vector<uint8_t>(4 * 3 * 4, 0xFF)));
    // At level 1 the thumbnail's priority comes out as 51. It keeps the given 10, 20 position and
    // the file's 4 pixel width.
    level_ = 1;
    Run(0x01030405, {Imm(500), Imm(kSlot), Imm(10), Imm(20)});
    EXPECT_EQ(g_iResult, 500);
    GraphicObject* thumb = FindGraphicObject(500);
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->priority, 51);
    EXPECT_EQ(thumb->live.x, 10);
    EXPECT_EQ(thumb->live.y, 20);
    EXPECT_EQ(thumb->width, 4);
}

// Slots outside 0 to 999 are the quick save, which has no thumbnail: the numbered slots'
// thumbnails beside it are not shown in its place.
TEST_F(SaveCommands, TheQuickSaveSlotShowsNoThumbnail) {
    const std::vector<uint8_t> white(4 * 3 * 4, 0xFF);
    for (const char* name : {"thumb000.gra", "thumb001.gra", "thumb999.gra"}) {
        testsupport::WriteBytes(graphics_.SaveFolder() / name, testsupport::WriteThum(4, 3, white));
    }
    // Slots just outside both ends of 0 to 999 get no object, although files for 000, 001 and 999
    // lie in the folder.
    for (int32_t slot : {-1, 1000, -1001, 1999}) {
        Run(0x01030405, {Imm(500), Imm(slot), Imm(10), Imm(20)});
        EXPECT_EQ(g_iResult, 0) << slot;
        EXPECT_EQ(FindGraphicObject(500), nullptr) << slot;
    }
    // A numbered slot with a file still shows, so the refusals above come from the slot number
    // alone.
    Run(0x01030405, {Imm(500), Imm(1), Imm(10), Imm(20)});
    EXPECT_EQ(g_iResult, 500);
}

// A thumbnail's header gives its size: only a file of exactly that size is shown, and a
// file of any other size is refused without being read whole (one past 4 GB included, whose
// low 32 bits give the right size).
TEST_F(SaveCommands, AThumbnailIsShownOnlyAtTheSizeItsHeaderGives) {
    const std::vector<uint8_t> valid =
        testsupport::WriteThum(4, 3, std::vector<uint8_t>(4 * 3 * 4, 0xFF));
    struct Case {
        const char* what;
        uint64_t size;
        bool shown;
    };
    const Case cases[] = {
        {"exact", valid.size(), true},
        {"one byte more", valid.size() + 1, false},
        {"one byte short", valid.size() - 1, false},
        {"the pixels without their zero half", 16 + 4 * 3 * 4, false},
        {"the header alone", 16, false},
        {"two gigabytes", uint64_t(2) << 30, false},
        {"four gigabytes more", (uint64_t(1) << 32) + valid.size(), false},
    };
    const auto path = graphics_.SaveFolder() / GetThumbnailFileName(kSlot);
    for (const Case& c : cases) {
        // The file starts with at most the valid file's bytes. Shorter cases cut it off, and
        // longer ones are grown past it by the resize.
        std::vector<uint8_t> head(valid.begin(),
                                  valid.begin() + std::min<size_t>(valid.size(), c.size));
        testsupport::WriteBytes(path, head);
        std::filesystem::resize_file(path, c.size);  // sparse: nothing is written past the head
        Run(0x01030405, {Imm(500), Imm(kSlot), Imm(10), Imm(20)});
        EXPECT_EQ(g_iResult, c.shown ? 500 : 0) << c.what;
        EXPECT_EQ(FindGraphicObject(500) != nullptr, c.shown) << c.what;
        // The object and the cached image are removed after each case, so the next case reads its
        // own file and starts without object 500.
        if (GraphicObject* shown = FindGraphicObject(500)) DeleteObject(shown);
        InvalidateCachedImage(GetThumbnailFileName(kSlot).c_str());
    }
    // Removes the last, sparse file, whose length reaches past 4 GB.
    std::filesystem::remove(path);
}

TEST_F(SaveCommands, SlotQueriesAndTheThumbnailSize) {
    const int32_t calendar[8] = {};
    WriteSlot(calendar);
    // 1 when the slot's file exists and 0 when it does not (kSlot + 1 has none).
    Run(0x01030202, {Imm(kSlot)});
    EXPECT_EQ(g_iResult, 1);
    Run(0x01030202, {Imm(kSlot + 1)});
    EXPECT_EQ(g_iResult, 0);
    // Answers kSlot, the only slot this test has written.
    Run(0x01030301, {});
    EXPECT_EQ(g_iResult, kSlot);
    Run(0x01031503, {Imm(0), Imm(kSlot)});
    EXPECT_EQ(g_iResult, -1);
    // Sets the thumbnail size the engine keeps in g_iThumbWidth and g_iThumbHeight.
    Run(0x01030903, {Imm(160), Imm(120)});
    EXPECT_EQ(g_iThumbWidth, 160);
    EXPECT_EQ(g_iThumbHeight, 120);
    // After the check the size is set back to 100 by 75 for the tests that follow.
    g_iThumbWidth = 100;
    g_iThumbHeight = 75;
}

}  // namespace
