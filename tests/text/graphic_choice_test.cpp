// The graphic choice set over graphics it does not own: which entry the mouse focuses and a
// click takes where entries overlap, the keys' focus moves, entries that could not appear, the
// hover effects, and the end-of-animation calls of a set that no longer lives.
#include "text/graphic_choice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "support/text_recording_glyphs.h"
#include "text/control_calls.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {
namespace {

constexpr uint32_t kNo = 0xFFFFFFFFu;

class GraphicChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("icon.epa", 40, 40, 0xFF40A040);
        ASSERT_TRUE(graphics_.Start());
    }
    GraphicObject* Icon(float x, float y) {
        GraphicObject* icon = FindGraphicObject(AddObject("icon", -1, 10, 0));
        SetObjectPosition(icon, x, y, 0);
        return icon;
    }
    // Entries in the given slots, 50 pixels apart in x, id = slot + 500, made normal.
    void Fill(CGraphicBrunch& set, const std::vector<uint32_t>& slots) {
        for (uint32_t slot : slots) {
            ASSERT_EQ(set.AddEntry(slot, Icon(50.f * slot, 0), 500 + slot), int32_t(slot));
        }
        set.Activate(0);
        for (uint32_t slot : slots) set.SetEntryState(slot, kItemNormal, 0);
    }

    testsupport::SoftGraphics graphics_;
    testsupport::RecordingControlCalls calls_;
};

TEST_F(GraphicChoiceTest, OverlappingEntriesHoverTheLowerAndClickTheHigher) {
    CGraphicBrunch set;
    set.AddEntry(2, Icon(100, 100), 20);
    set.AddEntry(7, Icon(110, 110), 70);
    set.Activate(0);
    set.SetEntryState(2, kItemNormal, 0);
    set.SetEntryState(7, kItemNormal, 0);
    EXPECT_EQ(set.OnMouseMove(PackPoint(120, 120), 0), 1u);
    EXPECT_EQ(set.Focus(), 2u);
    EXPECT_EQ(set.HitTest(PackPoint(120, 120), 0), 70u);
    uint32_t pressed = 0;
    EXPECT_EQ(set.OnClick(PackPoint(120, 120), &pressed), 70u);
    EXPECT_EQ(pressed, 1u);
    EXPECT_EQ(set.Entry(7)->state, kItemPressed);
    EXPECT_EQ(set.Focus(), 2u);  // the click leaves the focus
    EXPECT_EQ(set.OnMouseMove(PackPoint(300, 300), 0), 1u);
    EXPECT_EQ(set.Focus(), kNo);
    EXPECT_EQ(set.Entry(2)->state, kItemNormal);
}

TEST_F(GraphicChoiceTest, KeysMoveTheFocusOverSelectableEntriesAndEnterChooses) {
    struct Step {
        uint32_t key;
        uint32_t result;
        uint32_t focus;
    };
    struct Case {
        std::vector<uint32_t> slots;
        std::vector<uint32_t> appearing;  // still in state 5
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {{0, 3}, {}, {{13, kNo, kNo}, {40, kNo, 0}, {40, kNo, 3}, {32, 503, 3}}},
        {{0, 49}, {}, {{38, kNo, 0}, {38, kNo, 49}, {40, kNo, 0}}},
        // Only one selectable: the arrows keep it and press nothing.
        {{0, 9}, {9}, {{39, kNo, 0}, {39, kNo, 0}, {38, kNo, 0}, {13, 500, 0}}},
        // Without focus a key takes slot 0 only when it holds an entry.
        {{1, 2}, {}, {{40, kNo, kNo}, {13, kNo, kNo}}},
    };
    for (const Case& c : cases) {
        CGraphicBrunch set;
        Fill(set, c.slots);
        for (uint32_t slot : c.appearing) set.SetEntryState(slot, kItemAppearing, 0);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            uint32_t pressed = 0;
            EXPECT_EQ(set.OnKey(c.steps[i].key, &pressed), c.steps[i].result)
                << c.slots.back() << " step " << i;
            EXPECT_EQ(set.Focus(), c.steps[i].focus) << c.slots.back() << " step " << i;
        }
    }
}

TEST_F(GraphicChoiceTest, EntriesThatCouldNotAppearAreChosenWithoutAnimation) {
    CGraphicBrunch set;
    set.AddEntry(50, Icon(0, 0), 1);
    set.AddEntry(60, Icon(100, 0), 2);
    calls_.animations_start = false;
    set.Activate(0);
    EXPECT_EQ(set.Entry(0)->state, kItemNoState);
    EXPECT_EQ(set.OnMouseMove(PackPoint(10, 10), 0), 1u);
    EXPECT_EQ(set.Entry(0)->state, kItemNoState);  // keeps its look
    uint32_t pressed = 0;
    calls_.Clear();
    EXPECT_EQ(set.OnClick(PackPoint(10, 10), &pressed), 1u);
    EXPECT_EQ(pressed, 0u);
    EXPECT_EQ(calls_.Joined(), "");

    // An entry still appearing is neither hovered nor clicked until its animation ends.
    CGraphicBrunch appearing;
    appearing.AddEntry(0, Icon(200, 0), 3);
    calls_.animations_start = true;
    appearing.Activate(0);
    EXPECT_EQ(appearing.OnMouseMove(PackPoint(210, 10), 0), 0u);
    EXPECT_EQ(appearing.OnClick(PackPoint(210, 10), &pressed), kNo);
    SetControlItemState(&appearing, kControlGraphicChoice, 0, kItemNormal, 0);
    EXPECT_EQ(appearing.OnClick(PackPoint(210, 10), &pressed), 3u);

    // Removing the focused entry leaves no focus; 50 entries at most.
    set.OnMouseMove(PackPoint(110, 10), 0);
    ASSERT_EQ(set.Focus(), 1u);
    set.RemoveEntry(1);
    EXPECT_EQ(set.Focus(), kNo);
    GraphicObject* icon = Icon(300, 0);
    for (int i = 1; i < 50; ++i) ASSERT_NE(set.AddEntry(99, icon, 0), -1);
    EXPECT_EQ(set.AddEntry(99, icon, 0), -1);
    EXPECT_EQ(set.RemoveEntryByGraphic(icon), 1u);
    EXPECT_EQ(set.Entry(1), nullptr);
}

TEST_F(GraphicChoiceTest, TheFocusRecoloursItsTextAndLeavingRestoresIt) {
    testsupport::ScopedTextEngine text;
    TInfo info{};
    info.dwFontType = 1;
    info.dwId = 3;
    info.iWidth = 200;
    info.iHeight = 40;
    info.iCellWidth = info.iLineHeight = info.iFontSize = 20;
    ASSERT_EQ(CreateTextBox(&info, 0), 3);
    TextBox* box = FindTextBox(3);
    int line = 0;
    CGraphicBrunch set;
    set.AddEntry(0, Icon(0, 0), 1);
    set.AddEntry(1, Icon(100, 0), 2);
    set.SetEntryEffect(0, kEffectTextBox, box, 0x101010, 0xF0F0F0, 0, 0);
    set.SetEntryEffect(1, kEffectTextLine, &line, 0x202020, 0xE0E0E0, 0x303030, 0xD0D0D0);
    set.Activate(0);
    set.SetEntryState(0, kItemNormal, 0);
    set.SetEntryState(1, kItemNormal, 0);
    uint32_t colours[4] = {};
    set.OnMouseMove(PackPoint(10, 10), 0);
    GetTextBoxColors(box, colours);
    EXPECT_EQ(colours[0], 0xF0F0F0u);
    EXPECT_EQ(colours[3], 0xF0F0F0u);
    calls_.Clear();
    set.OnMouseMove(PackPoint(110, 10), 0);
    GetTextBoxColors(box, colours);
    EXPECT_EQ(colours[0], 0x101010u);
    EXPECT_EQ(calls_.Only("line"), "line e0e0e0 d0d0d0");
    calls_.Clear();
    set.OnMouseMove(PackPoint(500, 500), 0);
    EXPECT_EQ(calls_.Only("line"), "line 202020 303030");
}

TEST_F(GraphicChoiceTest, AnimationEndsForAControlThatNoLongerLivesAreDropped) {
    auto set = std::make_unique<CGraphicBrunch>();
    set->AddEntry(0, Icon(0, 0), 1);
    // The address is kept where the compiler cannot follow it: once the set is freed it only
    // names what the engine may still hold, and passing it on is the point of the test.
    void* volatile kept = set.get();
    void* owner = kept;
    ASSERT_TRUE(IsLiveControl(owner, kControlGraphicChoice));
    EXPECT_FALSE(IsLiveControl(owner, kControlButtonGroup));
    set.reset();
    owner = kept;
    EXPECT_FALSE(IsLiveControl(owner, kControlGraphicChoice));
    // What the animation engine calls when the appear animation of the freed set ends.
    SetControlItemState(owner, kControlGraphicChoice, 0, kItemNormal, 0);
    SetControlDecideAnimationDone(owner, kControlSlider);
    ResetControlHover(owner);
}

}  // namespace
}  // namespace engine
