// The controls' blocks of a saved game on the software renderer, with the animation slots and
// the skip and auto state machines recorded: a button group's and a slider's bytes against
// blocks built by hand, the controls rebuilt from them, and blocks that are not laid out as
// written refused.
#include "text/control_save_blocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/object_list.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "support/saved_game_writer.h"

namespace engine {
namespace {

// Fixture that writes four solid images (a 100 by 40 button, a 20 by 300 bar, a 20 by 20 knob and
// a 20 by 20 arrow) and starts the software renderer, so the controls built in each test can make
// their graphics.
class ControlSaveBlocks : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("btn.epa", 100, 40, 0xFF2060A0);
        graphics_.WriteImage("bar.epa", 20, 300, 0xFF303030);
        graphics_.WriteImage("knob.epa", 20, 20, 0xFFC0C0C0);
        graphics_.WriteImage("arrow.epa", 20, 20, 0xFF808080);
        ASSERT_TRUE(graphics_.Start());
    }

    // A group with a button clipped to the screen, a disabled one and an auto switch, shown.
    static void FillGroup(CButton& group) {
        // This rectangle runs past the 800 by 600 screen; the saved record holds it cut to 700,
        // 550, 800, 600.
        const stBt corner{0, "btn", 700, 550, 900, 650, 1, 0x120};
        // Added with 2 in that field, it is saved with 0 once SetButtonState below disables it,
        // and comes back disabled.
        const stBt disabled{0, "btn", 0, 0, 100, 40, 2, 0x140};
        const stBt automatic{1, "btn", 0, 0, 0, 0, 1, 0xFFFF0101u};
        ASSERT_EQ(group.AddButton(3, &corner), 3);
        ASSERT_EQ(group.AddButton(9, &disabled), 9);
        ASSERT_EQ(group.AddButton(200, &automatic), 200);
        // The 2 given to Show is saved as the block's show argument and comes back as CloseAction.
        group.Show(2);
        group.SetButtonState(9, 0, 0);
    }

    static stSB SliderRecord() {
        stSB r{};
        r.flags = kSliderBarGiven | kSliderRangeGiven;
        std::strcpy(r.bar_name, "bar");
        std::strcpy(r.knob_name, "knob");
        r.bar_rect = RECT{0, 0, 20, 300};
        r.bar_position = {100, 50};
        r.maximum = 500;
        r.minimum = -500;
        r.target_kind = kTargetVariable;
        r.target = 0x10000005;
        return r;
    }

    testsupport::SoftGraphics graphics_;
    testsupport::RecordingControlCalls calls_;
};

TEST_F(ControlSaveBlocks, AButtonGroupIsItsMaskItsSlotsItsStateAndItsShowArgument) {
    CButton group(0, nullptr);
    FillGroup(group);
    // With a null buffer the call only returns the size: 36 header bytes (the count word and a
    // 32-byte mask name), 255 slots of 64 bytes, then 8 more bytes for the state and show
    // argument, 36 + 16320 + 8 = 16364.
    ASSERT_EQ(SaveButtonGroup(group, nullptr), 16364u);
    // Filled with 0xEE so that any byte the save leaves unwritten makes the block differ from the
    // expected one.
    std::vector<uint8_t> block(16364, 0xEE);
    ASSERT_EQ(SaveButtonGroup(group, block.data()), 16364u);

    ButtonGroupSaveBlock expected;
    expected.buttons = {
        {3, 0, "btn", {700, 550, 800, 600}, 1, 0x120},
        {9, 0, "btn", {0, 0, 100, 40}, 0, 0x140},  // disabled: comes back disabled
        {200, 1, "btn", {0, 0, 0, 0}, 1, 0xFFFF0101u},
    };
    expected.state = kGroupShown;
    expected.show_argument = 2;
    EXPECT_EQ(block, testsupport::ButtonGroupBlock(expected));

    uint8_t record[64] = {};
    // Slot 3 starts at 36 + 3 x 64 = 228, so the record must equal those 64 bytes of the block;
    // empty slot 4 gives 0.
    EXPECT_EQ(GetButtonRecord(group, 3, record), 1u);
    EXPECT_EQ(std::vector<uint8_t>(record, record + 64),
              std::vector<uint8_t>(block.begin() + 36 + 3 * 64, block.begin() + 36 + 4 * 64));
    EXPECT_EQ(GetButtonRecord(group, 4, record), 0u);
}

TEST_F(ControlSaveBlocks, AButtonGroupComesBackInItsSlotsShownAndClosing) {
    std::vector<uint8_t> block(16364);
    {
        CButton group(0, nullptr);
        FillGroup(group);
        group.SetClosing();
        SaveButtonGroup(group, block.data());
    }
    ButtonGroupSaveBlock parsed;
    ASSERT_TRUE(ParseButtonGroupBlock(block.data(), block.size(), &parsed));
    CButton group(0, parsed.mask_name);
    ASSERT_EQ(RestoreButtonGroup(group, parsed), 1u);
    ASSERT_NE(group.Button(3), nullptr);
    EXPECT_EQ(group.Button(3)->rect.right, 800);
    EXPECT_EQ(group.Button(3)->value, 0x120u);
    EXPECT_EQ(group.Button(9)->state, 0);  // made again disabled
    EXPECT_NE(group.Button(200), nullptr);
    EXPECT_EQ(group.Button(4), nullptr);
    EXPECT_EQ(group.GroupState(), kGroupShown | kGroupClosing);
    EXPECT_EQ(group.CloseAction(), 2u);
    // Row 599, column 799 is the last pixel of the 800-wide mask; it holds id 3 because the corner
    // button reaches the screen's corner.
    EXPECT_EQ(group.Mask()[599 * 800 + 799], 3);
}

TEST_F(ControlSaveBlocks, ASliderIsItsRecordItsButtonsAndWhetherItWasActive) {
    CScrollBar slider(0);
    const stSB record = SliderRecord();
    ASSERT_EQ(slider.Create(&record), 1u);
    // Actions 1, 2 and 5 in this order; the parse below finds 5 in the third record, so the order
    // is kept.
    for (uint32_t action : {1u, 2u, 5u}) {
        stSCE button{};
        button.action = action;
        std::strcpy(button.name, "arrow");
        ASSERT_EQ(slider.AddButton(&button), 1u);
    }
    slider.Activate(1);
    // The null buffer again only sizes: 196 bytes before the buttons, then one 92-byte record per
    // button.
    ASSERT_EQ(SaveScrollBar(slider, nullptr), 472u);  // 196 + 3 x 92
    std::vector<uint8_t> block(472, 0xEE);
    ASSERT_EQ(SaveScrollBar(slider, block.data()), 472u);

    SliderSaveBlock parsed;
    ASSERT_TRUE(ParseScrollBarBlock(block.data(), block.size(), &parsed));
    ASSERT_EQ(parsed.buttons.size(), 3u);
    EXPECT_EQ(parsed.buttons[2].action, 5u);
    EXPECT_EQ(parsed.active, 1u);
    // The record as the slider keeps it: its creation values and what creating filled in.
    EXPECT_EQ(parsed.record.knob_home.x, slider.Record()->knob_home.x);
    EXPECT_EQ(parsed.record.travel, slider.Record()->travel);
    EXPECT_EQ(parsed.record.target, 0x10000005u);
    // The creation words are where the block's table puts them.
    SliderSaveBlock by_hand = parsed;
    std::vector<uint8_t> expected = testsupport::SliderBlock(by_hand);
    // Offsets of single words: 4 + 8 is the bar name, 192 + 4 the first button record's start, 192
    // + 92 + 8 a word of the second record, and 468 the last word of the block.
    for (size_t at : {size_t(4), size_t(4 + 8), size_t(4 + 104), size_t(4 + 132), size_t(4 + 144),
                      size_t(192 + 4), size_t(192 + 92 + 8), size_t(468)}) {
        EXPECT_EQ(testsupport::WordAt(block, at), testsupport::WordAt(expected, at)) << at;
    }

    CScrollBar again(0);
    ASSERT_EQ(RestoreScrollBar(again, parsed), 1u);
    EXPECT_TRUE(again.HasRecord());
    EXPECT_EQ(again.Record()->minimum, -500);
    // The value comes back as the minimum, -500, with the range given at creation.
    EXPECT_EQ(again.GetValue(), -500);
    EXPECT_NE(again.Button(2), nullptr);
    EXPECT_EQ(again.Button(3), nullptr);
    EXPECT_EQ(again.IsActive(), 1u);
    CScrollBar empty(0);
    // A slider that was never created has no block: size 0.
    EXPECT_EQ(SaveScrollBar(empty, nullptr), 0u);
}

TEST(ControlSaveBlocksParse, RefusesBlocksThatAreNotLaidOutAsWritten) {
    ButtonGroupSaveBlock group;
    group.buttons = {{0, 0, "btn", {0, 0, 10, 10}, 1, 5}};
    const std::vector<uint8_t> good_group = testsupport::ButtonGroupBlock(group);
    SliderSaveBlock slider;
    std::strcpy(slider.record.bar_name, "bar");
    slider.buttons.resize(2);
    const std::vector<uint8_t> good_slider = testsupport::SliderBlock(slider);

    // Both helpers take the block by value, so every case spoils its own copy of a good block.
    auto changed = [](std::vector<uint8_t> block, size_t at, uint32_t value) {
        testsupport::PutWord(block, at, value);
        return block;
    };
    auto named = [](std::vector<uint8_t> block, size_t at) {
        // Thirty-two bytes of 'n' with no zero leave the name without an end inside its field.
        std::memset(&block[at], 'n', 32);
        return block;
    };
    std::vector<uint8_t> short_group = good_group;
    // One byte short of the full length is refused.
    short_group.pop_back();
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    const Case groups[] = {
        {"a count other than 255", changed(good_group, 0, 254)},
        {"a block cut short", short_group},
        {"a mask name without its end", named(good_group, 4)},
        {"a button name without its end", named(good_group, 36 + 8)},
    };
    ButtonGroupSaveBlock parsed_group;
    EXPECT_TRUE(ParseButtonGroupBlock(good_group.data(), good_group.size(), &parsed_group));
    for (const Case& c : groups) {
        EXPECT_FALSE(ParseButtonGroupBlock(c.block.data(), c.block.size(), &parsed_group))
            << c.what;
    }
    std::vector<uint8_t> longer_slider = good_slider;
    longer_slider.push_back(0);
    const Case sliders[] = {
        {"a count past the buttons", changed(good_slider, 0, 3)},
        {"a count past any slider", changed(good_slider, 0, 256)},
        {"a byte left over", longer_slider},
        {"a bar name without its end", named(good_slider, 4 + 8)},
        {"a button name without its end", named(good_slider, 192 + 12)},
    };
    SliderSaveBlock parsed_slider;
    EXPECT_TRUE(ParseScrollBarBlock(good_slider.data(), good_slider.size(), &parsed_slider));
    for (const Case& c : sliders) {
        EXPECT_FALSE(ParseScrollBarBlock(c.block.data(), c.block.size(), &parsed_slider)) << c.what;
    }
}

}  // namespace
}  // namespace engine
