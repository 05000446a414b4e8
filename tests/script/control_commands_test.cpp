// The choice, button and slider commands run by the interpreter on real controls (software
// renderer, recording glyphs, animation slots recorded), and the game thread's routing of
// clicks, drags and keys to them: the choice wait with its set-aside protocol, the button wait
// and its close actions, and a slider's decide animation followed on that slider.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/engine_services.h"
#include "script/game_messages.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/control_recorder.h"
#include "support/graphics_scene.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"

namespace engine {
namespace {

using testsupport::GameVar;
using testsupport::Imm;
using testsupport::Operand;
using testsupport::ScenarioAssembler;

constexpr uint32_t kSetResult = 0x01000B02;
constexpr uint32_t kChoiceStyle = 0x01010006, kChoiceNew = 0x01010101, kChoiceAdd = 0x01010203,
                   kChoiceShow = 0x01010301, kChoiceAside = 0x01010401, kChoiceBack = 0x01010501,
                   kChoiceEnd = 0x01010601;
constexpr uint32_t kGroupsRenew = 0x01020002, kAddRect = 0x0102010A, kGroupsShow = 0x01020203,
                   kGroupActive = 0x01020502, kGroupMask = 0x01020603, kAddMask = 0x01020705,
                   kGroupExists = 0x01020802, kGroupsHide = 0x01020402, kLook = 0x01020304,
                   kRemove = 0x01020903;
constexpr uint32_t kSliderNew = 0x01040107, kSliderFull = 0x01040118, kSliderButton = 0x01040204,
                   kSliderButtonAt = 0x0104020A, kSliderOn = 0x01040302, kSliderOff = 0x01040402,
                   kSliderValue = 0x01040503, kSliderActive = 0x01040602;

class ControlCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        graphics_.WriteImage("line.epa", 400, 40, 0xFF404040);
        graphics_.WriteImage("btn.epa", 100, 40, 0xFF2060A0);
        graphics_.WriteImage("vbar.epa", 20, 300, 0xFF303030);
        graphics_.WriteImage("knob.epa", 20, 20, 0xFFC0C0C0);
        graphics_.WriteImage("arrow.epa", 20, 20, 0xFF808080);
        ASSERT_TRUE(graphics_.Start());
        text_ = std::make_unique<testsupport::ScopedTextEngine>();
        SelectGameFont(1, 28);
        line_ = names_.Add("line");
        button_ = names_.Add("btn");
        bar_ = names_.Add("vbar");
        knob_ = names_.Add("knob");
        arrow_ = names_.Add("arrow");
        yes_ = texts_.Add(testsupport::Sjis("はい"));
        no_ = texts_.Add(testsupport::Sjis("いいえ"));
        SetGameServices(&services_);
        InstallScriptControlCalls();
        SetDefaultSettings(1920, 1080);
        g_dwInputFlags = 0;
        ResetSkipAutoState();
        SetSkipState(0, 0);  // at read text: read skipping may run
    }
    void TearDown() override {
        DeleteAllControls();
        SetGameServices(nullptr);
        g_dwInputFlags = 0;  // the skipping a test started ends with it
        ResetSkipAutoState();
    }

    // Loads the code and runs it from its start until a command waits (a HALT is put last).
    testsupport::RunResult Run(ScenarioAssembler& code) {
        code.Halt();
        testsupport::LoadScript(code.Build(), names_.Build(), texts_.BuildPlain());
        testsupport::RunResult result = testsupport::RunScript();
        turn_ = GameTurn{};
        turn_.ip = result.offset;
        turn_.dwGameMode = result.mode;
        return result;
    }
    // Runs commands from the turn's position while the mode is 0.
    void Continue() {
        while (turn_.dwGameMode == WAIT_NONE) ASSERT_TRUE(ExecNextCommand(turn_));
    }
    void Route(uint32_t message, int32_t x, int32_t y, uintptr_t wparam = 0) {
        RouteInputMessage({message, wparam, static_cast<intptr_t>(PackPoint(x, y))}, turn_);
    }
    static void Emit(ScenarioAssembler& code, uint32_t word, std::initializer_list<Operand> ops) {
        code.Emit(word, ops);
    }

    testsupport::SoftGraphics graphics_;
    std::unique_ptr<testsupport::ScopedTextEngine> text_;
    testsupport::RecordingControlCalls calls_;
    testsupport::RecordingScriptHost host_;
    testsupport::FileNameTableWriter names_;
    testsupport::TextDataWriter texts_;
    EngineServices services_;
    GameTurn turn_;
    uint32_t line_ = 0, button_ = 0, bar_ = 0, knob_ = 0, arrow_ = 0, yes_ = 0, no_ = 0;
};

TEST_F(ControlCommandsTest, AChoiceWaitsForTheLineThatIsClickedAndGoesOnAtItsTarget) {
    ScenarioAssembler code;
    code.Emit(kChoiceStyle, {line_, 0, Imm(0x111111), Imm(0x222222), Imm(0x333333)})
        .Emit(kChoiceNew)
        .Emit(kChoiceAdd, {yes_, Operand::Label("yes")})
        .Emit(kChoiceAdd, {no_, Operand::Label("no")})
        .Emit(kChoiceShow)
        .Halt()
        .Label("yes")
        .Halt()
        .Label("no")
        .Halt();
    const uint32_t no_target = code.Offset() - 4;
    g_dwInputFlags = kSkipRead;  // skipping read text stops at the choice
    ASSERT_EQ(Run(code).mode, WAIT_CHOICE);
    EXPECT_FALSE(IsSkipping());
    ASSERT_NE(g_pChoiceList, nullptr);
    EXPECT_TRUE(g_pChoiceList->IsShown());
    EXPECT_EQ(g_aiChoiceParams[1], int32_t(line_));
    EXPECT_EQ(g_aiChoiceParams[3], 0x222222);
    // Two lines 40 high: at y 310 and 354, x 200 to 600.
    ASSERT_EQ(g_pChoiceList->LineCount(), 2u);
    EXPECT_EQ(g_pChoiceList->Line(1).hit.top, 354);

    Route(GM_MOUSEMOVE, 300, 360);
    EXPECT_EQ(g_pChoiceList->Highlight(), 1);
    Route(GM_LBUTTONUP, 300, 200);  // between nothing: the wait goes on
    EXPECT_EQ(turn_.dwGameMode, WAIT_CHOICE);
    Route(GM_LBUTTONUP, 300, 360);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(turn_.ip, no_target);
    EXPECT_EQ(g_pChoiceList, nullptr);

    // The keys: the first Enter highlights line 0, the second chooses it.
    ASSERT_EQ(Run(code).mode, WAIT_CHOICE);
    Route(GM_KEYDOWN, 0, 0, 13);
    EXPECT_EQ(turn_.dwGameMode, WAIT_CHOICE);
    Route(GM_KEYDOWN, 0, 0, 13);
    EXPECT_EQ(turn_.ip, no_target - 4);
    EXPECT_EQ(g_pChoiceList, nullptr);
}

TEST_F(ControlCommandsTest, AnInputHandlerSetsTheChoiceAsideBringsItBackOrEndsIt) {
    ScenarioAssembler code;
    code.Emit(kChoiceStyle, {line_, 0, Imm(1), Imm(2), Imm(3)})
        .Emit(kChoiceNew)
        .Emit(kChoiceAdd, {yes_, Operand::Label("yes")})
        .Emit(kChoiceShow);
    const uint32_t behind_show = code.Offset();
    code.Halt().Label("yes").Halt();
    const uint32_t aside = code.Offset();
    code.Emit(kChoiceAside).Emit(kChoiceAside).Return();
    const uint32_t back = code.Offset();
    code.Emit(kChoiceAside).Emit(kChoiceBack).Emit(kChoiceBack).Return();
    const uint32_t end = code.Offset();
    code.Emit(kChoiceEnd).Return();

    struct Case {
        uint32_t handler;
        uint32_t mode_after_return;
        bool shown_after_return;
    };
    const Case cases[] = {
        {aside, WAIT_CHOICE_HIDDEN, false},  // hidden; its first turn shows it again
        {back, WAIT_CHOICE, true},
        {end, WAIT_NONE, false},  // the script goes on behind the choice, nothing chosen
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Run(code).mode, WAIT_CHOICE);
        g_aInputHandlers[0][kHandlerRightClick] = c.handler;
        Route(GM_RBUTTONUP, 0, 0);
        ASSERT_EQ(CallStackDepth(), 1u);
        EXPECT_EQ(CallStackFrame(0).tag, WAIT_CHOICE);
        ASSERT_EQ(turn_.ip, c.handler);
        while (CallStackDepth() != 0) ASSERT_TRUE(ExecNextCommand(turn_));
        EXPECT_EQ(turn_.ip, behind_show) << c.handler;
        EXPECT_EQ(turn_.dwGameMode, c.mode_after_return) << c.handler;
        EXPECT_EQ(g_pChoiceList && g_pChoiceList->IsShown(), c.shown_after_return);
        if (c.mode_after_return == WAIT_CHOICE_HIDDEN) {
            RunWaitModeWork(turn_);
            EXPECT_EQ(turn_.dwGameMode, WAIT_CHOICE);
            EXPECT_TRUE(g_pChoiceList->IsShown());
            EXPECT_FALSE(turn_.drawn);
        }
        if (c.handler == end) {
            EXPECT_EQ(g_pChoiceList, nullptr);
            Continue();
            EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);
        }
    }
    // Without a list the show command does not wait, and the set-aside commands do nothing.
    DeleteChoiceList();
    ScenarioAssembler bare;
    bare.Emit(kChoiceShow).Emit(kChoiceAside).Emit(kChoiceBack).Emit(kChoiceEnd);
    EXPECT_EQ(Run(bare).mode, WAIT_HALT);
}

TEST_F(ControlCommandsTest, ButtonCommandsFillTheSlotsTheyName) {
    ScenarioAssembler code;
    for (int32_t slot = 1; slot <= 31; ++slot) code.Emit(kGroupMask, {Imm(slot), 0});
    // Every menu slot taken: a rectangle button for "any slot" goes nowhere.
    code.Emit(kAddRect, {Imm(40), Imm(0), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_, 64});
    Run(code);
    for (uint32_t slot = 1; slot < 32; ++slot) {
        ASSERT_NE(ButtonGroupAt(slot), nullptr);
        EXPECT_EQ(ButtonGroupAt(slot)->Button(0), nullptr);
        EXPECT_STREQ(ButtonGroupAt(slot)->MaskName(), "");  // file 0: the blank mask
        EXPECT_NE(ButtonGroupAt(slot)->Mask(), nullptr);
    }

    ScenarioAssembler clear;
    clear.Emit(kGroupMask, {Imm(32), 0})
        .Emit(kGroupsRenew, {Imm(1)})  // an empty slot is not renewed
        .Emit(kGroupMask, {Imm(1), 0})
        .Emit(kGroupMask, {Imm(2), 0})
        .Emit(kAddRect, {Imm(40), Imm(300), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_, 64})
        .Emit(kAddMask, {Imm(9), Imm(0), button_, 65})  // an empty slot: nothing
        .Emit(kGroupExists, {Imm(3)})
        // Items beyond the group's 255: nothing.
        .Emit(kLook, {Imm(3), Imm(900), Imm(2)})
        .Emit(kRemove, {Imm(3), Imm(1000)});
    Run(clear);
    EXPECT_EQ(g_iResult, 1);
    ASSERT_NE(ButtonGroupAt(3), nullptr);
    ASSERT_NE(ButtonGroupAt(3)->Button(0), nullptr);
    EXPECT_EQ(ButtonGroupAt(3)->Button(0)->value, 64u);
    EXPECT_EQ(ButtonGroupAt(9), nullptr);
    EXPECT_EQ(ButtonGroupAt(4), nullptr);

    // Queries of empty slots and of slots beyond the table answer 0; the other commands do
    // nothing there.
    for (int32_t slot : {5, 32, 1000, -1}) {
        ScenarioAssembler q;
        q.Emit(kSetResult, {Imm(9)})
            .Emit(kGroupActive, {Imm(slot)})
            .Emit(kLook, {Imm(slot), Imm(0), Imm(2)})
            .Emit(kRemove, {Imm(slot), Imm(0)})
            .Emit(kGroupExists, {Imm(slot)});
        Run(q);
        EXPECT_EQ(g_iResult, 0) << slot;
    }
    EXPECT_NE(ButtonGroupAt(3)->Button(0), nullptr);
}

TEST_F(ControlCommandsTest, TheButtonWaitStopsSkippingOnlyForGroupZero) {
    struct Case {
        int32_t slot;
        bool group_zero;
        uint32_t click_options;
        uint32_t flags_before, flags_after;
        uint32_t mode;
    };
    const Case cases[] = {
        {0, true, 0, kSkipRead, 0, WAIT_BUTTON},
        {0, true, 0, kSkipRead | kSkipReadHold, kSkipRead | kSkipReadHold, WAIT_BUTTON},
        {0, true, kChoiceStopsHeldSkip, kSkipRead | kSkipReadHold, 0, WAIT_BUTTON},
        {0, false, 0, kSkipRead, kSkipRead, WAIT_HALT},
        {40, true, 0, kSkipRead, kSkipRead, WAIT_BUTTON},
        {40, false, 0, kSkipRead, kSkipRead, WAIT_HALT},
        {7, true, 0, kSkipRead, kSkipRead, WAIT_HALT},
    };
    for (const Case& c : cases) {
        DeleteAllControls();
        ScenarioAssembler code;
        if (c.group_zero) {
            code.Emit(kAddRect,
                      {Imm(0), Imm(0), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_, 64});
        }
        code.Emit(kAddRect,
                  {Imm(7), Imm(0), Imm(0), Imm(100), Imm(100), Imm(140), Imm(1), button_, 68})
            .Emit(kGroupsShow, {Imm(c.slot), Imm(2)});
        g_dwClickOptions = c.click_options;
        g_dwInputFlags = c.flags_before;
        EXPECT_EQ(Run(code).mode, c.mode) << c.slot << " " << c.group_zero;
        EXPECT_EQ(g_dwInputFlags.load(), c.flags_after) << c.slot << " " << c.group_zero;
        EXPECT_EQ(ButtonGroupAt(7)->IsActive(), c.slot != 0) << c.slot;
        EXPECT_EQ(ButtonGroupAt(7)->CloseAction(), c.slot != 0 ? 2u : 0u);
    }
    // Hiding every group; the active query follows.
    ScenarioAssembler hide;
    hide.Emit(kGroupsHide, {Imm(32)}).Emit(kGroupActive, {Imm(7)});
    Run(hide);
    EXPECT_EQ(g_iResult, 0);
}

TEST_F(ControlCommandsTest, ADecidedButtonGoesOnAtItsValueByTheGroupsCloseAction) {
    // Group 0 waits; its button has a decide animation, so the group closes first and is
    // deleted when the animation ends. A menu group in slot 1 pushes a return frame.
    ScenarioAssembler code;
    code.Emit(kAddRect, {Imm(0), Imm(0), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_,
                         Operand::Label("decided")})
        .Emit(kAddRect, {Imm(1), Imm(0), Imm(0), Imm(500), Imm(100), Imm(540), Imm(1), button_,
                         Operand::Label("menu")})
        .Emit(kGroupsShow, {Imm(1), Imm(1)})
        .Emit(kGroupsShow, {Imm(0), Imm(0)})
        .Halt()
        .Label("decided")
        .Halt()
        .Label("menu")
        .Halt();
    const uint32_t menu = code.Offset() - 4;
    ASSERT_EQ(Run(code).mode, WAIT_BUTTON);
    const uint32_t decided = menu - 4;
    for (uint32_t slot : {0u, 1u}) SetControlItemState(ButtonGroupAt(slot), 1, 0, kItemNormal, 0);

    Route(GM_LBUTTONUP, 50, 20);
    EXPECT_EQ(turn_.ip, decided);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    EXPECT_EQ(CallStackDepth(), 0u);  // the waited-for group's target replaces the position
    EXPECT_EQ(ButtonGroupAt(0)->GroupState(), kGroupShown | kGroupClosing);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    // The press animation ends: the interpreter's owner calls.
    SetControlDecideAnimationDone(ButtonGroupAt(0), kControlButtonGroup);
    SetControlItemState(ButtonGroupAt(0), kControlButtonGroup, 0, kItemNormal, 0);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(ButtonGroupAt(0), nullptr);

    turn_.dwGameMode = WAIT_HALT;
    calls_.queue_slot = -1;  // no decide animation this time
    Route(GM_LBUTTONUP, 50, 520);
    EXPECT_EQ(turn_.ip, menu);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    ASSERT_EQ(CallStackDepth(), 1u);
    EXPECT_EQ(CallStackFrame(0).offset, decided);
    EXPECT_TRUE(ButtonGroupAt(1)->IsActive());  // close action 1: left as it is
}

// While a decided button's or slider button's decide animation plays, a right-click handler
// deletes every sprite, the pressed graphic and its animation with it: that animation can no
// longer report its end, and the wait ends when the handler returns instead of lasting for ever.
TEST_F(ControlCommandsTest, ADecideWaitEndsWhenAHandlerDeletesThePressedGraphic) {
    constexpr uint32_t kSpriteDeleteAll = 0x04000201;
    ScenarioAssembler code;
    code.SetInputHandler(1, "clear")
        .Emit(kAddRect, {Imm(0), Imm(0), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_,
                         Operand::Label("decided")})
        .Emit(kGroupsShow, {Imm(0), Imm(0)})
        .Halt()
        .Label("clear")
        .Emit(kSpriteDeleteAll)
        .Return()
        .Label("decided")
        .Emit(kSliderNew, {Imm(2), Imm(bar_), Imm(knob_), Imm(0), Imm(4), Imm(0)})
        .Emit(kSliderButtonAt,
              {Imm(2), Imm(arrow_), Imm(500), Imm(500), Imm(0), Imm(0), Imm(20), Imm(20), Imm(1)})
        .Emit(kSliderOn, {Imm(2)});
    ASSERT_EQ(Run(code).mode, WAIT_BUTTON);
    SetControlItemState(ButtonGroupAt(0), kControlButtonGroup, 0, kItemNormal, 0);

    // The button: its group closes and is deleted once the wait ends.
    Route(GM_LBUTTONUP, 50, 20);
    ASSERT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    Route(GM_RBUTTONUP, 300, 300);
    Continue();
    ASSERT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);  // back from the handler
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(ButtonGroupAt(0), nullptr);

    // The slider's button, on the slider made after the button's value.
    Continue();
    ASSERT_EQ(turn_.dwGameMode, WAIT_HALT);
    CScrollBar* slider = SliderAt(2);
    ASSERT_NE(slider, nullptr);
    SetControlItemState(slider, kControlSlider, 0, kItemNormal, 0);
    Route(GM_LBUTTONUP, 510, 510);
    ASSERT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    Route(GM_RBUTTONUP, 300, 300);
    Continue();
    ASSERT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
}

TEST_F(ControlCommandsTest, ASkipSwitchIsBoundWhileItsGroupLivesAndShowsTheSkipState) {
    ScenarioAssembler code;
    code.Emit(kAddRect,
              {Imm(4), Imm(2), Imm(0), Imm(0), Imm(100), Imm(40), Imm(1), button_, SKIP_ALL})
        .Emit(kGroupsShow, {Imm(4), Imm(1)});
    Run(code);
    CButton* group = ButtonGroupAt(4);
    SetControlItemState(group, kControlButtonGroup, 2, kItemNormal, 0);  // appeared
    // A click checks it at once and starts skipping; a second one stops it.
    turn_.dwGameMode = WAIT_HALT;
    Route(GM_LBUTTONUP, 50, 20);
    EXPECT_EQ(g_dwInputFlags.load() & kSkipSources, kSkipAll);
    EXPECT_EQ(group->Button(2)->state, kItemChecked);
    EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);
    Route(GM_LBUTTONUP, 50, 20);
    EXPECT_FALSE(IsSkipping());
    EXPECT_EQ(group->Button(2)->state, kItemNormal);
    // Skipping started elsewhere shows on the switch; a command that stops it unticks it.
    SetSkipState(SKIP_ALL, 0);
    EXPECT_EQ(group->Button(2)->flags & kButtonChecked, kButtonChecked);
    SetSkipState(5, 0);
    EXPECT_EQ(group->Button(2)->flags & kButtonChecked, 0u);
    // Once its group is gone the state machine no longer reaches it.
    DeleteButtonGroup(4);
    SetSkipState(SKIP_ALL, 0);
    EXPECT_TRUE(IsSkipping());
}

TEST_F(ControlCommandsTest, SliderCommandsCreateFillAndMoveSliders) {
    ScenarioAssembler code;
    code.Emit(kSliderNew, {Imm(1), Imm(bar_), Imm(knob_), Imm(0), Imm(4), Imm(0)})
        .Emit(kSliderButton, {Imm(1), Imm(arrow_), Imm(1)})
        .Emit(kSliderButtonAt,
              {Imm(1), Imm(arrow_), Imm(500), Imm(500), Imm(0), Imm(0), Imm(20), Imm(20), Imm(2)})
        .Emit(kSliderFull,
              {Imm(2),    Imm(bar_), Imm(knob_), Imm(200), Imm(50), Imm(0),  Imm(0),    Imm(20),
               Imm(300),  Imm(200),  Imm(50),    Imm(0),   Imm(0),  Imm(20), Imm(20),   Imm(280),
               Imm(-100), Imm(100),  Imm(5),     Imm(50),  Imm(0),  Imm(1),  GameVar(7)})
        // Slot 10 and beyond: the operands are read and nothing happens.
        .Emit(kSliderNew, {Imm(10), Imm(bar_), Imm(knob_), Imm(0), Imm(1), GameVar(8)})
        .Emit(kSliderOn, {Imm(1)})
        .Emit(kSliderValue, {Imm(1), Imm(5000)})
        .Emit(kSliderActive, {Imm(1)});
    Run(code);
    CScrollBar* volume = SliderAt(1);
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(g_iResult, 1);
    EXPECT_EQ(volume->Range(), 10000);
    EXPECT_NE(volume->Button(0), nullptr);
    EXPECT_EQ(volume->Button(1)->screen_rect.left, 500);
    EXPECT_EQ(volume->GetValue(), 5000);
    EXPECT_EQ(volume->Knob().y, volume->Record()->knob_home.y + 140);
    EXPECT_EQ(g_dwBgmVolume, kFullVolume);  // the target follows at the next input only
    CScrollBar* variable = SliderAt(2);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->Record()->target, GameVar(7));
    EXPECT_EQ(variable->Record()->flags, 15u);
    EXPECT_EQ(variable->Range(), 200);
    // A slider below 0 writes its negative value into the variable.
    variable->SetValue(-50);
    variable->ApplyValue();
    EXPECT_EQ(g_aiGameVar[7], -50);

    ScenarioAssembler off;
    off.Emit(kSliderOff, {Imm(1)}).Emit(kSliderActive, {Imm(1)});
    Run(off);
    EXPECT_EQ(g_iResult, 0);
    for (int32_t slot : {3, 10, -1}) {
        ScenarioAssembler empty;
        empty.Emit(kSetResult, {Imm(9)})
            .Emit(kSliderOn, {Imm(slot)})
            .Emit(kSliderValue, {Imm(slot), Imm(1)})
            .Emit(kSliderButton, {Imm(slot), Imm(arrow_), Imm(1)})
            .Emit(kSliderActive, {Imm(slot)});
        Run(empty);
        EXPECT_EQ(g_iResult, 9) << slot;  // an empty slot leaves the result register
    }
    // An operand of an invalid kind ends the script.
    ScenarioAssembler bad;
    bad.Emit(kSliderActive, {0x50000000});
    bad.Halt();
    testsupport::LoadScript(bad.Build(), names_.Build(), texts_.BuildPlain());
    EXPECT_EQ(testsupport::RunScript().ip, nullptr);
}

TEST_F(ControlCommandsTest, AVolumeSliderFollowsTheMouseAndItsPressWaitsForItsOwnAnimation) {
    ScenarioAssembler code;
    // A bar of 300 at (100, 50) with a knob of 20: travel 280 over the music volume.
    code.Emit(kSliderFull,
              {Imm(2),   Imm(bar_),  Imm(knob_), Imm(100),  Imm(50), Imm(0),  Imm(0),  Imm(20),
               Imm(300), Imm(100),   Imm(50),    Imm(0),    Imm(0),  Imm(20), Imm(20), Imm(280),
               Imm(0),   Imm(10000), Imm(100),   Imm(2000), Imm(0),  Imm(4),  Imm(0)})
        .Emit(kSliderButtonAt,
              {Imm(2), Imm(arrow_), Imm(500), Imm(500), Imm(0), Imm(0), Imm(20), Imm(20), Imm(1)})
        .Emit(kSliderOn, {Imm(2)})
        // A button group whose slot number is the slider's and whose decide animation has ended.
        .Emit(kAddRect, {Imm(2), Imm(0), Imm(0), Imm(0), Imm(50), Imm(20), Imm(1), button_, 64});
    ASSERT_EQ(Run(code).mode, WAIT_HALT);
    CScrollBar* slider = SliderAt(2);
    ButtonGroupAt(2)->SetDecideAnimationDone();
    Route(GM_LBUTTONDOWN, 110, 60);
    Route(GM_MOUSEMOVE, 110, 200);
    EXPECT_EQ(slider->GetValue(), 5000);
    EXPECT_EQ(g_dwBgmVolume, 5000u);
    Route(GM_LBUTTONUP, 110, 200);
    EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);

    SetControlItemState(slider, kControlSlider, 0, kItemNormal, 0);
    Route(GM_LBUTTONUP, 510, 510);
    EXPECT_EQ(g_dwBgmVolume, 5100u);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_BUTTON_ANIM);
    SetControlDecideAnimationDone(slider, kControlSlider);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_NE(ButtonGroupAt(2), nullptr);
}

}  // namespace
}  // namespace engine
