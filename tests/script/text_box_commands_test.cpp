// The text-box commands through the script harness on the text engine with a recording glyph
// back end: creation and replacement, the box limit, deletion, text and numbers, the cursor,
// colours, the reveal's wait, the shared font, read marks, and ids that name no box.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "script/interpreter.h"
#include "script/message_window.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/system_data.h"
#include "script/text_box_commands.h"
#include "script/variables.h"
#include "script/wait_modes.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ScenarioAssembler;
using testsupport::Sjis;

// The command word the Create helper emits; after it g_iResult holds the new box's id, or -1 when
// no box could be made.
constexpr uint32_t kCreate = 0x0300000B;

class TextBoxCommands : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageWindowState(); }

    // Runs the commands; the wait mode the last one set (0 when none).
    uint32_t Run(const std::function<void(ScenarioAssembler&)>& emit, uint32_t level = 0) {
        ScenarioAssembler code;
        emit(code);
        code.Halt();
        testsupport::LoadScript(code.Build(), testsupport::FileNameTableWriter().Build(),
                                texts_.BuildPlain());
        // The level holds only for this run, so boxes created here record it; it is reset to 0
        // afterwards.
        g_iLevel = level;
        uint32_t mode = 0, effects = 0, last = 0;
        const uint32_t* ip = GetScriptStart();
        while (ip && *ip != 0x01000101) {
            // mode is cleared before each command so only a command that sets a wait counts; last
            // keeps the latest non-zero mode, so a later command that sets none cannot hide it.
            mode = 0;
            ip = ExecScriptCommand(ip, &mode, &effects);
            if (mode != 0) last = mode;
        }
        g_iLevel = 0;
        return last;
    }
    // Only the id and the colour vary; the colour goes in raw while the rest are immediates, and
    // it lands in the face colour's slot 3.
    static void Create(ScenarioAssembler& c, int32_t id, uint32_t colour = 0xFFFFFF) {
        c.Emit(kCreate, {Imm(id), Imm(10), Imm(20), Imm(240), Imm(72), Imm(24), Imm(24), Imm(24),
                         colour, Imm(1)});
    }
    // Gathers the box's code bytes without the zero bytes, so they compare directly with Sjis
    // strings; the id must name a live box.
    std::string Codes(uint32_t id) {
        std::string out;
        for (uint8_t b : FindTextBox(id)->codes) {
            if (b != 0) out += char(b);
        }
        return out;
    }

    testsupport::ScopedTextEngine text_;
    // Strings added here return the offsets that tests pass as operands, and every Run loads them
    // with its script.
    testsupport::TextDataWriter texts_;
};

TEST_F(TextBoxCommands, CreationFillsTheRecordReplacesLiveIdsAndStopsAtTheLimit) {
    Run([](ScenarioAssembler& c) { Create(c, 7, 0x123456); }, 2);
    EXPECT_EQ(g_iResult, 7);
    TextBox* box = FindTextBox(7);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->level, 2u);
    EXPECT_EQ(box->x, 10);
    EXPECT_EQ(box->font_size, 24);
    EXPECT_EQ(box->style.dwFaceColor[3], 0x123456u);
    EXPECT_EQ(box->style.dwEdgeColor[0], 0x513974u);

    // Creating a live id again replaces its box rather than adding one: the count stays 1 and the
    // level becomes this run's 0.
    Run([](ScenarioAssembler& c) { Create(c, 7); });
    EXPECT_EQ(g_iResult, 7);
    EXPECT_EQ(g_nTextBoxCount, 1);
    EXPECT_EQ(FindTextBox(7)->level, 0u);

    // Box 7 plus the kMaxLiveTextBoxes - 1 ids from 100 fill the table exactly, so the next
    // creation fails with -1 and makes no box 99.
    Run([](ScenarioAssembler& c) {
        for (int32_t id = 100; id < 100 + kMaxLiveTextBoxes - 1; ++id) Create(c, id);
    });
    EXPECT_EQ(g_nTextBoxCount, kMaxLiveTextBoxes);
    Run([](ScenarioAssembler& c) { Create(c, 99); });
    EXPECT_EQ(g_iResult, -1);
    EXPECT_EQ(FindTextBox(99), nullptr);

    // -1 deletes every box, the message slots' boxes with them.
    g_aiMessageTextId[0] = 7;
    Run([](ScenarioAssembler& c) { c.Emit(0x03000102, {Imm(120)}); });
    EXPECT_EQ(FindTextBox(120), nullptr);
    Run([](ScenarioAssembler& c) { c.Emit(0x03000102, {Imm(-1)}); });
    EXPECT_EQ(g_nTextBoxCount, 0);
    EXPECT_EQ(FindTextBox(uint32_t(g_aiMessageTextId[0])), nullptr);
}

TEST_F(TextBoxCommands, TextNumbersCursorAndLook) {
    // The backslash-n markup in this string leaves no bytes in the box's codes, as the expected
    // codes show.
    const uint32_t hello = texts_.Add(Sjis("やあ\\n！"));
    Run([&](ScenarioAssembler& c) {
        Create(c, 1);
        c.Emit(0x03000303, {Imm(1), hello})
            .Emit(0x03000303, {Imm(1), 0})  // offset 0: nothing
            .Emit(0x03000403, {Imm(1), Imm(-25)})
            .Emit(0x03001103, {Imm(1), Imm(0x0ABCDEF)})
            .Emit(0x03001906, {Imm(1), Imm(0x112233), Imm(2), Imm(0), Imm(0x445566)})
            .Emit(0x03001704, {Imm(1), Imm(50), Imm(60)})
            .Emit(0x03001403, {Imm(1), Imm(4)});
    });
    // The number -25 follows the text as full-width characters.
    EXPECT_EQ(Codes(1), Sjis("やあ！－２５"));
    TextBox* box = FindTextBox(1);
    EXPECT_EQ(box->style.dwFaceColor[0], 0xABCDEFu);
    EXPECT_EQ(box->style.dwEdgeColor[2], 0x112233u);
    EXPECT_EQ(box->style.bShadow, 1);
    EXPECT_EQ(box->style.dwShadowColor[1], 0x445566u);
    EXPECT_EQ(box->x, 50);
    EXPECT_EQ(box->flags, 4u);

    // The cursor's column and row are 16-bit numbers before the grid holds them.
    Run([](ScenarioAssembler& c) { c.Emit(0x03000604, {Imm(1), Imm(65537), Imm(1)}); });
    // 65537 cut to 16 bits is 1, so column 1 of row 1 gives the flat index 1 × columns + 1.
    EXPECT_EQ(GetTextCursor(FindTextBox(1)), 1 + FindTextBox(1)->columns);
    Run([](ScenarioAssembler& c) { c.Emit(0x03000702, {Imm(1)}); });
    // The next command leaves the cursor at column 0 of row 1, which is index columns.
    EXPECT_EQ(GetTextCursor(FindTextBox(1)), FindTextBox(1)->columns);

    Run([](ScenarioAssembler& c) { c.Emit(0x03000503, {Imm(1), Imm(0)}); });
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(1)), 0u);
    Run([](ScenarioAssembler& c) { c.Emit(0x03000202, {Imm(1)}); });
    EXPECT_EQ(Codes(1), "");
}

TEST_F(TextBoxCommands, TheRevealWaitsWhileAnyBoxRevealsAndMissingBoxesChangeNothing) {
    const uint32_t line = texts_.Add(Sjis("こんにちは"));
    // Each run makes box 1 again, which replaces the earlier one, and writes the line into it.
    auto put = [&](ScenarioAssembler& c) {
        Create(c, 1);
        c.Emit(0x03000303, {Imm(1), line});
    };
    // With a second operand of 0 the command waits only for a draw and starts no reveal; with 1 it
    // waits for the text while the reveal runs.
    EXPECT_EQ(Run([&](ScenarioAssembler& c) {
                  put(c);
                  c.Emit(0x03000903, {Imm(1), Imm(0)});
              }),
              WAIT_DRAW);
    EXPECT_FALSE(IsTextRevealRunning());
    EXPECT_EQ(Run([&](ScenarioAssembler& c) {
                  put(c);
                  c.Emit(0x03000903, {Imm(1), Imm(1)});
              }),
              WAIT_TEXT);
    EXPECT_TRUE(IsTextRevealRunning());
    // Text already shown in full: the wait ends at the next frame.
    FinishAllTextReveal();
    Run([](ScenarioAssembler& c) { c.Emit(0x03000903, {Imm(1), Imm(1)}); });
    // The reveal still reports running with nothing left to show; a single UpdateTextReveal ends
    // it.
    EXPECT_TRUE(IsTextRevealRunning());
    UpdateTextReveal();
    EXPECT_FALSE(IsTextRevealRunning());

    // An id that names no box: nothing happens, but the reveal command still waits.
    const std::string before = Codes(1);
    EXPECT_EQ(Run([&](ScenarioAssembler& c) {
                  for (uint32_t word : {0x03000202u, 0x03000702u}) c.Emit(word, {Imm(9)});
                  c.Emit(0x03000303, {Imm(9), line})
                      .Emit(0x03000403, {Imm(9), Imm(5)})
                      .Emit(0x03001103, {Imm(9), Imm(1)})
                      .Emit(0x03000903, {Imm(9), Imm(1)});
              }),
              WAIT_TEXT);
    // Box 1's codes and the box count are unchanged, so none of the commands on id 9 touched
    // another box or made one.
    EXPECT_EQ(Codes(1), before);
    EXPECT_EQ(g_nTextBoxCount, 1);
}

TEST_F(TextBoxCommands, TheSharedFontAndReadMarks) {
    // One command sets the script's font type and size, and the size also becomes the game's font
    // size.
    Run([](ScenarioAssembler& c) { c.Emit(0x03001003, {Imm(2), Imm(20)}); });
    EXPECT_EQ(g_iScriptFontType, 2);
    EXPECT_EQ(g_iScriptFontSize, 20);
    EXPECT_EQ(g_nGameFontSize, 20);

    // The read marks are set and queried only after a system data image with four message slots is
    // made; it is freed at the end so no later test inherits it.
    SystemDataSizes sizes;
    sizes.messages = 4;
    ASSERT_TRUE(CreateSystemDataImage(sizes));
    SetReadFlag(2);
    // Only message 2 was marked, so its query puts 1 in g_iResult while 1 and 40 give 0; 40 lies
    // past the four slots.
    for (int32_t id : {1, 2, 40}) {
        Run([id](ScenarioAssembler& c) { c.Emit(0x03000802, {Imm(id)}); });
        EXPECT_EQ(g_iResult, id == 2 ? 1 : 0) << id;
    }
    FreeSystemData();
}

}  // namespace
