// The message window kept aside and put back: the first visible name and message boxes' text
// and the window's frame.
#include "script/message_window_state.h"

#include <gtest/gtest.h>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "script/control_tables.h"
#include "script/message_window.h"
#include "support/graphics_scene.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_markup.h"

namespace engine {
namespace {

TEST(MessageWindowState, TheVisibleBoxesTextAndTheFrameComeBack) {
    testsupport::SoftGraphics graphics;
    graphics.WriteImage("frame.epa", 800, 160, 0xFF203040);
    ASSERT_TRUE(graphics.Start());
    testsupport::ScopedTextEngine text;
    ResetMessageWindowState();
    // Slot 0's boxes are hidden; slot 1's are the visible ones.
    for (uint32_t id = 1; id <= 4; ++id) {
        const TInfo info = testsupport::Box24Info(id, 64, 400 + 30 * int32_t(id), 480, 24);
        ASSERT_EQ(CreateTextBox(&info, 0), int32_t(id));
    }
    g_aiNameTextId[0] = 1;
    g_aiMessageTextId[0] = 2;
    g_aiNameTextId[1] = 3;
    g_aiMessageTextId[1] = 4;
    SetTextBoxVisible(FindTextBox(1), 0);
    SetTextBoxVisible(FindTextBox(2), 0);
    PutTextMarkup(FindTextBox(3), testsupport::Sjis("ミナ").c_str());
    PutTextMarkup(FindTextBox(4), testsupport::Sjis("こんにちは").c_str());
    GraphicObject* frame = FindGraphicObject(AddObject("frame", -1, 13, 0));
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(SaveMessageWindowState(), 1u);
    ClearTextBox(FindTextBox(3));
    ClearTextBox(FindTextBox(4));
    ShowObjectsInPriorityRange(11, 14, 0);
    RestoreMessageWindowState();
    EXPECT_EQ(CountTextBoxCodes(FindTextBox(3)), 4);  // code bytes
    EXPECT_EQ(CountTextBoxCodes(FindTextBox(4)), 10);
    EXPECT_EQ(IsObjectPriorityShown(frame), 1u);
    EXPECT_EQ(g_bMessageWindowShown, 1u);

    // Without a visible message box nothing is kept.
    SetTextBoxVisible(FindTextBox(4), 0);
    EXPECT_EQ(SaveMessageWindowState(), 0u);
    ClearTextBox(FindTextBox(3));
    RestoreMessageWindowState();
    EXPECT_EQ(CountTextBoxCodes(FindTextBox(3)), 0);
    DeleteAllControls();
    DeleteAllTextBoxes();
}

}  // namespace
}  // namespace engine
