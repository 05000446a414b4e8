// Copying the message window's text to the clipboard: which slots' boxes are copied, in which
// order, how long the text may be, and that it reaches the clipboard as UTF-8 on the UI thread.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/sjis.h"
#include "platform/window/clipboard_fake.h"
#include "platform/window/ui_bridge.h"
#include "script/message_window.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace {

using namespace engine;
using testsupport::Sjis;

class MessageClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageWindowState();
        platform::SetCurrentUiBridge(&bridge_);
    }
    void TearDown() override {
        platform::SetCurrentUiBridge(nullptr);
        DeleteAllTextBoxes();
        ResetMessageWindowState();
    }

    // A box of 33 full-width characters by 4 rows holding the text (UTF-8 in the test).
    TextBox* Box(uint32_t id, const std::string& utf8, uint32_t visible = 1) {
        const TInfo info = testsupport::Box24Info(id, 0, 0, 792, 96);
        EXPECT_EQ(CreateTextBox(&info, 0), int32_t(id));
        TextBox* box = FindTextBox(id);
        const std::string text = Sjis(utf8);
        PutText(box, text.c_str(), uint32_t(text.size()));
        SetTextBoxVisible(box, visible);
        return box;
    }
    std::string Copy(uint8_t with_name, uint8_t line_breaks) {
        CopyMessageTextToClipboard(with_name, line_breaks);
        const auto texts = clipboard_->Texts();
        return texts.empty() ? "(nothing copied)" : texts.back();
    }

    testsupport::ScopedTextEngine text_;
    platform::ScopedFakeClipboard clipboard_;
    platform::RecordingUiBridge bridge_;
};

TEST_F(MessageClipboard, CopiesTheSlotsWhoseMessageIsVisibleWithTheirNames) {
    Box(1, "Alice");
    Box(2, "こんにちは");
    Box(3, "Bob", 0);  // a hidden name stays out, its message goes in
    Box(4, "いい天気");
    Box(5, "Carol");
    Box(6, "ひみつ", 0);  // a hidden message keeps its whole slot out
    const int32_t names[kMessageSlots] = {1, 3, 5, 7, kNoTextBox};
    const int32_t messages[kMessageSlots] = {2, 4, 6, 8, kNoTextBox};  // box 8 does not exist
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        g_aiNameTextId[slot] = names[slot];
        g_aiMessageTextId[slot] = messages[slot];
    }

    struct Case {
        uint8_t with_name, line_breaks;
        std::string copied;
    };
    const Case cases[] = {
        {1, 1, "Aliceこんにちは\r\nいい天気\r\n"},
        {0, 1, "こんにちは\r\nいい天気\r\n"},
        {1, 0, "Aliceこんにちはいい天気"},
        {0, 0, "こんにちはいい天気"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Copy(c.with_name, c.line_breaks), c.copied)
            << int(c.with_name) << " " << int(c.line_breaks);
    }
    // The clipboard belongs to the UI thread: each copy went there through the bridge.
    EXPECT_EQ(bridge_.Calls(), std::vector<std::string>(4, "set-clipboard"));

    // Nothing visible: the clipboard is emptied.
    HideMessageTextBoxes();
    EXPECT_EQ(Copy(1, 1), "");
}

TEST_F(MessageClipboard, RowsRunOnAndSpecialGlyphsAreLeftOut) {
    TextBox* box = Box(2, std::string(65, 'a') + "漢字");  // 漢 takes the next row
    PutDoubleByteChar(box, 0xFF05);
    PutText(box, "!", 1);
    g_aiMessageTextId[0] = 2;
    EXPECT_EQ(Copy(1, 0), std::string(65, 'a') + "漢字!");
}

TEST_F(MessageClipboard, TheTextStopsBeforeTheFirstCharacterThatDoesNotFit) {
    // Five slots of 60 full-width characters each: 610 bytes with the line breaks, where the
    // block holds 259 and its ending zero. Two whole slots (244 bytes) and seven characters
    // (14) fit; the eighth would end one byte past the text's room.
    std::string line;
    for (int i = 0; i < 60; ++i) line += i % 2 == 0 ? "字" : "文";
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        Box(uint32_t(10 + slot), line);
        g_aiMessageTextId[slot] = 10 + slot;
    }
    const std::string copied = Copy(0, 1);
    std::string copied_sjis;
    ASSERT_TRUE(platform::Utf8ToCp932(copied, &copied_sjis));
    EXPECT_EQ(copied_sjis.size(), 258u);
    EXPECT_EQ(copied, line + "\r\n" + line + "\r\n" + "字文字文字文字");
}

}  // namespace
