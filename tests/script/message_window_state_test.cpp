// The message window kept aside and put back, on the software renderer's object list and the
// text engine with a recording glyph back end: the first visible name and message boxes' text
// with its empty places and cursor, the window's frame and the click mark, and a window without
// a visible message box, of which no text is kept.
#include "script/message_window_state.h"

#include <gtest/gtest.h>

#include <string>

#include "common/player_settings.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/control_tables.h"
#include "script/message_window.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"

namespace engine {
namespace {

class MessageWindowState : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("frame.epa", 800, 160, 0xFF203040);
        ASSERT_TRUE(graphics_.Start());
        text_.emplace();
        ResetMessageWindowState();
        testsupport::FileNameTableWriter files;
        mark_file_ = files.Add("mark");
        testsupport::LoadScript(testsupport::ScenarioAssembler().Halt().Build(), files.Build());
        // Slot 0's boxes are hidden; slot 1's are the visible ones.
        for (uint32_t id = 1; id <= 4; ++id) {
            const TInfo info = testsupport::Box24Info(id, 64, 400 + 30 * int32_t(id), 480, 48);
            ASSERT_EQ(CreateTextBox(&info, 0), int32_t(id));
        }
        g_aiNameTextId[0] = 1;
        g_aiMessageTextId[0] = 2;
        g_aiNameTextId[1] = 3;
        g_aiMessageTextId[1] = 4;
        SetTextBoxVisible(FindTextBox(1), 0);
        SetTextBoxVisible(FindTextBox(2), 0);
    }
    void TearDown() override {
        g_dwClickMarkFile = kNoFile;
        DeleteAllControls();
        DeleteAllTextBoxes();
        text_.reset();
    }

    // The characters of a box in grid order, an empty place as '.'.
    static std::string Grid(uint32_t id) {
        const TextBox* box = FindTextBox(id);
        std::string out;
        for (int32_t p = 0; p < box->cells; ++p) {
            out += box->codes[size_t(p)] != 0 ? char(box->codes[size_t(p)]) : '.';
        }
        return out;
    }

    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
    testsupport::RecordingGameServices services_;
    uint32_t mark_file_ = 0;
};

TEST_F(MessageWindowState, TheVisibleBoxesTextTheFrameAndTheClickMarkComeBack) {
    PutTextMarkup(FindTextBox(3), "Mina");
    // Two rows, the first ended early: the empty places come back as they stood.
    PutTextMarkup(FindTextBox(4), "Hi\\nthere");
    const std::string name = Grid(3), message = Grid(4);
    const int32_t cursor = FindTextBox(4)->cursor;
    GraphicObject* frame = FindGraphicObject(AddObject("frame", -1, 13, 0));
    GraphicObject* mark = FindGraphicObject(AddColorObject(0, 0xFFFFFFFF, 19, 0));
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(mark, nullptr);
    g_dwClickMarkFile = mark_file_;

    EXPECT_EQ(SaveMessageWindowState(), 1u);
    ClearTextBox(FindTextBox(3));
    ClearTextBox(FindTextBox(4));
    ShowObjectsInPriorityRange(11, 14, 0);
    services_.calls.clear();
    RestoreMessageWindowState();
    EXPECT_EQ(Grid(3), name);
    EXPECT_EQ(Grid(4), message);
    EXPECT_EQ(FindTextBox(4)->cursor, cursor);
    EXPECT_EQ(IsObjectPriorityShown(frame), 1u);
    EXPECT_EQ(g_bMessageWindowShown, 1u);
    EXPECT_NE(services_.Joined().find("AddObject mark 19"), std::string::npos)
        << services_.Joined();
}

TEST_F(MessageWindowState, WithoutAVisibleMessageBoxNoTextIsKept) {
    PutTextMarkup(FindTextBox(3), "Mina");
    SetTextBoxVisible(FindTextBox(4), 0);
    EXPECT_EQ(SaveMessageWindowState(), 0u);
    ClearTextBox(FindTextBox(3));
    RestoreMessageWindowState();
    EXPECT_EQ(CountTextBoxCodes(FindTextBox(3)), 0);
    // Neither frame nor mark was shown: neither is brought back.
    EXPECT_EQ(services_.Joined().find("AddObject"), std::string::npos) << services_.Joined();
    EXPECT_EQ(g_bMessageWindowShown, 0u);
}

}  // namespace
}  // namespace engine
