// The message commands, the message window and its graphics through the script harness, with
// the software renderer's object list, the text engine on a recording glyph back end and a fake
// clock: a line revealed frame by frame and advanced by a click, the read marks and skipping,
// append mode and continuations, the voice, the window's show, hide and fade, its graphics,
// indicators and gauge, and bad input.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "effects/timeline.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/fake_clock.h"
#include "script/message_window.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "script/system_data.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/text_reveal.h"
#include "text/wait_gauge.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::Object;
using testsupport::ScenarioAssembler;
using testsupport::Sjis;

constexpr uint32_t kStart = 0xFFFFF000u;  // the waits cross the clock's wrap
constexpr uint32_t kNameBox = 1, kMessageBox = 2;
constexpr uint32_t kCreateBox = 0x0300000B;
constexpr uint32_t kAssignSlot = 0x80000104;
constexpr uint32_t kClickMarkFile = 0x80020302;
constexpr uint32_t kBackground = 0x80020003;
constexpr uint32_t kPart = 0x80020C03;
constexpr uint32_t kShowNow = 0, kShowClick = 0x10000, kType = 0x20000, kTypeClick = 0x30000;
constexpr uint32_t kToHistory = 0x2000000;

// Files of the file-name table.
constexpr uint32_t kWin = 1, kMark = 2, kVoice = 3, kGauge = 4, kMissing = 5, kDeco = 6;

// The engine's services with the object calls and frames of the real graphics core, every
// other call recorded.
class MessageServices : public testsupport::RecordingGameServices {
public:
    void DrawFrame() override { ::engine::DrawFrame(); }
    bool DeleteFirstObjectAtPriority(int priority) override {
        return EngineServices::DeleteFirstObjectAtPriority(priority);
    }
    uint32_t AddObject(const char* file, int32_t slot, int priority, uint32_t id) override {
        return EngineServices::AddObject(file, slot, priority, id);
    }
    void FinishAllTextReveal() override { EngineServices::FinishAllTextReveal(); }
    bool IsTextRevealRunning() override { return EngineServices::IsTextRevealRunning(); }
    void ShowMessageWindow(uint32_t show, uint32_t restore) override {
        EngineServices::ShowMessageWindow(show, restore);
    }
    void WindowFade(uint32_t mode, uint32_t ms) override { EngineServices::WindowFade(mode, ms); }
    bool HasTimeline() override { return EngineServices::HasTimeline(); }
    bool TickTimeline(uint32_t now) override { return EngineServices::TickTimeline(now); }
    bool HasWaitGauge() override { return EngineServices::HasWaitGauge(); }
    void StartWaitGauge(uint32_t ms) override { EngineServices::StartWaitGauge(ms); }
    void SetWaitGaugeEnabled(bool on) override { EngineServices::SetWaitGaugeEnabled(on); }
    void StopWaitGauge() override { EngineServices::StopWaitGauge(); }
};

class MessageCommands : public ::testing::Test {
protected:
    void SetUp() override {
        SetDefaultSettings(1920, 1080);
        g_dwInputFlags = 0;
        ClearNamedSettings();
        ResetSkipAutoState();
        ResetMessageWindowState();
        WindowFade(0, 0);
        graphics_.WriteImage("win.epa", 800, 150, 0xFF000080);
        graphics_.WriteImage("mark.epa", 16, 16, 0xFFFFFFFF);
        graphics_.WriteImage("gauge.epa", 400, 8, 0xFF00FF00);
        graphics_.WriteImage("deco.epa", 420, 12, 0xFF404040);
        graphics_.WriteImage("alice.epa", 100, 300, 0xFF806040);
        ASSERT_TRUE(graphics_.Start(
            {{"alice_stand", {"type = character", "src = alice.epa", "name = Alice"}}}));
        text_.emplace();
        StartTimelines();
        for (const char* name : {"win", "mark", "v_alice", "gauge", "missing", "deco"}) {
            files_.Add(name);
        }
        name_ = texts_.Add("Alice");
        message_ = texts_.Add(Sjis("こんにちは"));
        second_ = texts_.Add(Sjis("いい天気"));
        SystemDataSizes sizes;
        sizes.messages = 8;
        sizes.files = 8;
        ASSERT_TRUE(CreateSystemDataImage(sizes));
    }
    void TearDown() override {
        DestroyMessageWaitGauge();
        DeleteAllTimelines();
        SetTimelineLinks({});
        text_.reset();
        FreeSystemData();
        g_dwInputFlags = 0;
    }

    // The window's two boxes in slot 0, the click mark's file and one window background.
    static void Prologue(ScenarioAssembler& c) {
        c.Emit(kCreateBox, {Imm(kNameBox), Imm(100), Imm(400), Imm(300), Imm(40), Imm(24), Imm(24),
                            Imm(30), 0xFFFFFF, Imm(1)})
            .Emit(kCreateBox, {Imm(kMessageBox), Imm(100), Imm(440), Imm(600), Imm(120), Imm(24),
                               Imm(24), Imm(30), 0xFFFFFF, Imm(1)})
            .Emit(kAssignSlot, {Imm(0), Imm(kNameBox), Imm(kMessageBox)})
            .Emit(kClickMarkFile, {Imm(kMark)})
            .Emit(kBackground, {kWin, Imm(0)});
    }

    // Loads the commands (behind the prologue, when asked) and runs them until a wait.
    // The read marks live in the system data image made in SetUp, whatever the scenario's
    // header says.
    testsupport::RunResult Run(const std::function<void(ScenarioAssembler&)>& emit,
                               bool prologue = true, uint32_t level = 0) {
        ScenarioAssembler code;
        if (prologue) Prologue(code);
        emit(code);
        code.Halt();
        testsupport::LoadScript(code.Build(0), files_.Build(), texts_.BuildPlain());
        g_iLevel = level;
        services_.calls.clear();
        testsupport::RunResult r = testsupport::RunScript();
        turn_.ip = r.offset;
        turn_.dwGameMode = r.mode;
        return r;
    }
    // Runs on from where the last run stopped.
    testsupport::RunResult Continue() {
        testsupport::RunResult r = testsupport::RunScript(10000, testsupport::At(turn_.ip));
        turn_.ip = r.offset;
        turn_.dwGameMode = r.mode;
        return r;
    }
    // One turn of the wait, a frame later.
    void Turn() {
        clock_->Advance(33);
        RunWaitModeWork(turn_);
    }

    std::vector<testsupport::RecordedGlyph*> Glyphs(uint32_t id) {
        std::vector<testsupport::RecordedGlyph*> out;
        if (TextBox* box = FindTextBox(id)) {
            for (GlyphHandle glyph : box->glyphs) {
                if (auto* g = text_->glyphs().Get(glyph)) out.push_back(g);
            }
        }
        return out;
    }
    int FullyShown(uint32_t id) {
        int n = 0;
        for (auto* g : Glyphs(id)) n += g->visible && g->alphas[0] == 255;
        return n;
    }
    // The code bytes of one row of a box.
    std::string Row(uint32_t id, int32_t row) {
        std::string out;
        TextBox* box = FindTextBox(id);
        if (!box) return "(no box)";
        for (int32_t i = row * box->columns; i < (row + 1) * box->columns; ++i) {
            if (box->codes[size_t(i)] != 0) out += char(box->codes[size_t(i)]);
        }
        return out;
    }
    GraphicObject* At(int32_t priority) { return FindObjectByPriority(priority, nullptr); }
    bool Shown(int32_t priority) {
        GraphicObject* o = At(priority);
        return o != nullptr && IsObjectPriorityShown(o);
    }

    platform::ScopedFakeClock clock_{kStart};
    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
    MessageServices services_;
    testsupport::RecordingScriptHost host_;
    testsupport::FileNameTableWriter files_;
    testsupport::TextDataWriter texts_;
    uint32_t name_ = 0, message_ = 0, second_ = 0;
    GameTurn turn_;
};

TEST_F(MessageCommands, ALineIsRevealedFrameByFrameThenAClickAdvancesToTheNext) {
    Run([&](ScenarioAssembler& c) {
        c.Message(kVoice, name_, message_, 0, kTypeClick, Imm(0))
            .Message(0, 0, second_, 1, kTypeClick, Imm(0));
    });
    ASSERT_EQ(turn_.dwGameMode, WAIT_TEXT_CLICK);
    EXPECT_EQ(services_.Joined(), "SavePoint 0, AddHistory 1 2 3 0, PlayLV v_alice 3 -1 10000");
    EXPECT_EQ(GetReadFlag(0), 1u);
    EXPECT_TRUE(Shown(11));
    EXPECT_EQ(g_bMessageWindowShown, 1u);
    EXPECT_EQ(Row(kNameBox, 0), "Alice");
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("こんにちは"));
    EXPECT_EQ(FullyShown(kNameBox), 5);  // the name is not revealed
    EXPECT_EQ(FullyShown(kMessageBox), 0);

    // Speed 50: a glyph starts every 26 units, the reveal moves 50 a frame, a fade takes 20
    // frames. The fifth character starts at 104, reached in frame 4; its fade ends in frame 24,
    // so the 25th turn finds the reveal over and waits for the click with the mark shown.
    std::vector<int> shown;
    while (turn_.dwGameMode == WAIT_TEXT_CLICK && shown.size() < 100) {
        Turn();
        shown.push_back(FullyShown(kMessageBox));
    }
    EXPECT_EQ(turn_.dwGameMode, WAIT_CLICK);
    ASSERT_EQ(shown.size(), 25u);
    for (size_t t = 1; t < shown.size(); ++t) EXPECT_GE(shown[t], shown[t - 1]);
    EXPECT_EQ(shown[20], 1);  // one character after another
    EXPECT_EQ(shown.back(), 5);
    ASSERT_NE(At(19), nullptr);
    EXPECT_TRUE(IsObjectPriorityShown(At(19)));

    // The click takes the mark away, stops the voice, commits the line and goes on to the
    // next one, which replaces the text and keeps the name box hidden.
    services_.calls.clear();
    RunClickAction(turn_, {400, 300}, 0);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(At(19), nullptr);
    EXPECT_EQ(services_.Joined(), "StopLV 0 -1, CommitHistory");
    services_.calls.clear();
    Continue();
    EXPECT_EQ(turn_.dwGameMode, WAIT_TEXT_CLICK);
    EXPECT_EQ(services_.Joined(), "SavePoint 1, AddHistory -1 2 0 0");
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("いい天気"));
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(kNameBox)), 0u);
}

TEST_F(MessageCommands, TheDisplayKindChoosesTheWaitAndTheReveal) {
    struct Case {
        uint32_t flags;
        uint32_t text_speed;
        uint32_t mode;
        bool revealing;
        bool commits;
    };
    for (const Case& c : std::vector<Case>{{kShowNow, 50, WAIT_DRAW, false, true},
                                           {kShowClick, 50, WAIT_TEXT_CLICK, false, false},
                                           {kType, 50, WAIT_TEXT, true, false},
                                           {kType, 0, WAIT_DRAW, false, true},
                                           {kTypeClick, 0, WAIT_TEXT_CLICK, false, false},
                                           {0x40000, 50, WAIT_HALT, false, false}}) {
        g_dwTextSpeed = c.text_speed;
        Run([&](ScenarioAssembler& a) { a.Message(0, name_, message_, 0, c.flags, Imm(0)); });
        EXPECT_EQ(turn_.dwGameMode, c.mode) << std::hex << c.flags;
        EXPECT_EQ(IsTextRevealRunning() != 0, c.revealing) << c.flags;
        EXPECT_EQ(services_.Joined().find("CommitHistory") != std::string::npos, c.commits)
            << std::hex << c.flags;
    }
}

TEST_F(MessageCommands, ReadMarksTellTheSkipLogicWhereUnreadTextBegins) {
    struct Case {
        uint32_t flags_before;
        uint32_t click_options;
        bool read_before;
        bool skipping_after;
    };
    for (const Case& c :
         std::vector<Case>{{kSkipRead, 0, false, false},      // read skipping stops at new text
                           {kSkipRead, 0, true, true},        // and runs through read text
                           {kSkipReadHold, 0, false, false},  // a held skip sleeps at new text
                           {kSkipReadHold, 0, true, true},    // and wakes at read text
                           {kSkipAll, 0, false, true},        // skip-everything runs on
                           {kSkipAll, kSkipStopsAtUnread, false, false}}) {  // unless told to stop
        ClearReadFlags();
        if (c.read_before) SetReadFlag(3);
        SetSkipState(0, c.read_before ? 0 : 1);
        g_dwInputFlags = c.flags_before;
        g_dwClickOptions = c.click_options;
        Run([&](ScenarioAssembler& a) { a.Message(0, 0, message_, 3, kTypeClick, Imm(0)); });
        EXPECT_EQ(IsSkipping(), c.skipping_after) << c.flags_before << " " << c.read_before;
        EXPECT_EQ(GetReadFlag(3), 1u);
    }

    // Three lines, the first two read: read skipping passes them without a click and stops
    // at the third, which waits for the player.
    ClearReadFlags();
    SetReadFlag(0);
    SetReadFlag(1);
    SetSkipState(0, 0);
    g_dwInputFlags = kSkipRead;
    Run([&](ScenarioAssembler& a) {
        a.Message(0, 0, message_, 0, kTypeClick, Imm(0))
            .Message(0, 0, message_, 1, kTypeClick, Imm(0))
            .Message(0, 0, second_, 2, kTypeClick, Imm(0));
    });
    int turns = 0;
    while (IsSkipping() && turns < 20) {
        Turn();
        ++turns;
        if (turn_.dwGameMode == WAIT_NONE) Continue();
    }
    EXPECT_EQ(turns, 2);  // each read line ends in the first turn of its wait
    EXPECT_FALSE(IsSkipping());
    EXPECT_EQ(turn_.dwGameMode, WAIT_TEXT_CLICK);
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("いい天気"));
    EXPECT_EQ(GetReadFlag(2), 1u);
}

TEST_F(MessageCommands, AppendModeAndContinuations) {
    // Append mode: each line on a new row of the message box, the name before it; the
    // history takes the box's text from the line's start.
    Run([&](ScenarioAssembler& a) {
        a.Emit(0x80040101)
            .Message(0, name_, message_, 0, kShowNow, Imm(0))
            .Message(0, 0, second_, 1, kShowNow, Imm(0));
    });
    Continue();
    EXPECT_EQ(Row(kMessageBox, 0), "Alice" + Sjis("こんにちは"));
    EXPECT_EQ(Row(kMessageBox, 1), Sjis("いい天気"));
    EXPECT_EQ(FindTextBox(kMessageBox)->mark, FindTextBox(kMessageBox)->columns);
    EXPECT_EQ(services_.Joined(),
              "SavePoint 0, AddHistory -1 2 0 1, CommitHistory, SavePoint 1, AddHistory -1 2 0 1, "
              "CommitHistory");

    // Append mode into a slot without a message box only records the save point.
    Run([&](ScenarioAssembler& a) {
        a.Emit(kAssignSlot, {Imm(2), Imm(kNameBox), Imm(77)});
        a.Message(kVoice, name_, message_, 4, kTypeClick, Imm(2));
    });
    EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);
    EXPECT_EQ(services_.Joined(), "SavePoint 4");
    EXPECT_EQ(GetReadFlag(4), 0u);

    // A continuation adds to the shown line and to its history entry, with the auto wait of
    // the added text.
    g_dwMessageFlags = 0;
    g_dwInputFlags = kAutoMode;
    g_dwSystemFlags = (g_dwSystemFlags.load() & ~kSystemFlagAutoWaitMask) | (2u << 24);
    Run([&](ScenarioAssembler& a) {
        a.Message(0, name_, message_, 0, kShowNow, Imm(0))
            .MessageContinuation(0, 0, second_, kShowNow, Imm(0));
    });
    Continue();
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("こんにちは") + Sjis("いい天気"));
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(kNameBox)), 0u);  // no name given: hidden
    EXPECT_EQ(g_adwWaitLength[0], 50u * 9 + 1000);            // 5 + 4 characters, setting 2
    EXPECT_NE(services_.Joined().find("UpdateLastHistory -1 2 0 0"), std::string::npos);
}

TEST_F(MessageCommands, HistoryOnlyLinesAndLinesMetWhileTheHistoryIsRead) {
    // Stored as codes in hidden boxes, committed at once: no glyphs, no window, no read mark,
    // no voice, no wait.
    Run([&](ScenarioAssembler& a) {
        a.Message(kVoice, name_, message_, 5, kShowNow | kToHistory, Imm(0));
    });
    EXPECT_EQ(turn_.dwGameMode, WAIT_HALT);
    EXPECT_EQ(services_.Joined(), "SavePoint 5, AddHistory 1 2 3 0, CommitHistory");
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("こんにちは"));
    EXPECT_TRUE(Glyphs(kMessageBox).empty());
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(kMessageBox)), 0u);
    EXPECT_EQ(GetReadFlag(5), 0u);
    EXPECT_FALSE(Shown(11));
    EXPECT_EQ(g_bMessageWindowShown, 0u);

    // While the history is read, a MESSAGE waits on itself and changes nothing.
    services_.in_backlog = true;
    const testsupport::RunResult r =
        Run([&](ScenarioAssembler& a) { a.Message(0, 0, second_, 6, kShowNow, Imm(0)); });
    EXPECT_EQ(r.mode, 0x64u);
    EXPECT_EQ(*r.ip, kMessageWord);
    EXPECT_EQ(services_.Joined(), "");
    EXPECT_EQ(Row(kMessageBox, 0), "");
}

TEST_F(MessageCommands, TheVoiceTakesItsVolumeFromTheTableAndItsPanFromTheSpeaker) {
    const uint32_t sprite = AddObjectRel("alice_stand", 1, 0, 0);  // named like the speaker
    ASSERT_EQ(Object(sprite)->priority, 4);
    struct Case {
        bool pan_follows;
        int32_t table_volume;
        uint32_t voice_ms;
        std::string call;
        uint32_t wait;  // the auto wait, setting 2
    };
    for (const Case& c :
         std::vector<Case>{{true, 5000, 3000, "PlayLV v_alice 1 6 4000", 3000 + 200 + 500},
                           {false, 5000, 3000, "PlayLV v_alice 3 6 4000", 3700},
                           {true, 0, 3000, "", 50 * 5 + 1000},
                           {true, 5000, 0, "PlayLV v_alice 1 6 4000", 50 * 5 + 1000}}) {
        // Default pan code 3, auto-wait setting 2, the pan from the speaker or not.
        g_dwSystemFlags = 0x02300000u | (c.pan_follows ? kSystemFlagVoicePanFollows : 0);
        g_dwVoiceVolume = 8000;
        g_dwInputFlags = kAutoMode;
        ClearNamedSettings();
        SetNamedSetting("v_", c.table_volume, 6);
        services_.voice_length = c.voice_ms;
        Run([&](ScenarioAssembler& a) {
            a.Message(kVoice, name_, message_, 0, kShowClick, Imm(0));
        });
        EXPECT_EQ(services_.Joined().find("PlayLV") == std::string::npos, c.call.empty());
        if (!c.call.empty()) {
            EXPECT_NE(services_.Joined().find(c.call), std::string::npos) << services_.Joined();
        }
        EXPECT_EQ(g_adwWaitLength[0], c.wait) << c.table_volume << " " << c.voice_ms;
    }
}

}  // namespace

namespace {

constexpr uint32_t kShowWindow = 0x80020101, kHideWindow = 0x80020201, kFade = 0x80020A02;
constexpr uint32_t kButtonSlot = 0x80020402, kCreateGauge = 0x80020F05;

TEST_F(MessageCommands, HideAndShowBringBackWhatWasVisible) {
    services_.groups[5].present = true;
    Run([&](ScenarioAssembler& a) {
        a.Emit(kPart, {kWin, Imm(1)})
            .Emit(kButtonSlot, {Imm(5)})
            .Emit(kCreateGauge, {Imm(2), kGauge, Imm(3000), Imm(0)})
            .Emit(kCreateBox, {Imm(3), Imm(0), Imm(0), Imm(200), Imm(40), Imm(24), Imm(24), Imm(30),
                               0xFFFFFF, Imm(1)})
            .Emit(kAssignSlot, {Imm(1), Imm(-1), Imm(3)})  // a message box without a name box
            .Message(0, name_, message_, 0, kShowClick, Imm(0));
    });
    ReloadClickMark(1);
    ASSERT_NE(g_pWaitGauge, nullptr);
    EXPECT_EQ(g_pWaitGauge->window_shown, 1);
    EXPECT_TRUE(Shown(11) && Shown(14));
    auto visible = [](uint32_t id) { return GetTextBoxVisible(FindTextBox(id)); };

    services_.calls.clear();
    Run([&](ScenarioAssembler& a) { a.Emit(kHideWindow); }, false);
    EXPECT_EQ(turn_.dwGameMode, WAIT_DRAW);
    EXPECT_EQ(services_.Joined(), "Hide 5");
    EXPECT_FALSE(Shown(11) || Shown(14));
    EXPECT_EQ(At(19), nullptr);
    EXPECT_EQ(visible(kNameBox) + visible(kMessageBox) + visible(3), 0u);
    EXPECT_EQ(g_pWaitGauge->window_shown, 0);
    EXPECT_EQ(g_bMessageWindowShown, 0u);

    Run([&](ScenarioAssembler& a) { a.Emit(kShowWindow); }, false);
    EXPECT_EQ(services_.Joined(), "ShowGroup 5 1");
    EXPECT_TRUE(Shown(11) && Shown(14));
    EXPECT_NE(At(19), nullptr);
    EXPECT_EQ(visible(kNameBox) + visible(kMessageBox), 2u);
    EXPECT_EQ(visible(3), 1u);  // remembered and hidden without a name box beside it
    EXPECT_EQ(g_pWaitGauge->window_shown, 1);

    // A hide taken while the window was hidden remembers that: the next show does nothing.
    ShowMessageWindow(0, 1);
    ShowMessageWindow(0, 1);
    ShowMessageWindow(1, 1);
    EXPECT_FALSE(Shown(11));
    EXPECT_EQ(visible(kMessageBox), 0u);
    EXPECT_EQ(g_bMessageWindowShown, 0u);
}

TEST_F(MessageCommands, TheWindowFadesOutOnTheTimelineAndComesBackWhole) {
    auto setup = [&](ScenarioAssembler& a) {
        // Six objects on the window's priorities: more than the five the fade was once made
        // for.
        a.Emit(0x80020501).Emit(0x80020B02, {Imm(200)}).Emit(kBackground, {kWin, Imm(0)});
        for (int upper = 0; upper < 2; ++upper) {
            a.Emit(kPart, {kWin, Imm(upper)}).Emit(kPart, {kWin, Imm(upper)});
        }
        a.Emit(kBackground, {kWin, Imm(1)})
            .Emit(kAssignSlot, {Imm(3), Imm(kNameBox), Imm(kMessageBox)})  // the same boxes
            .Message(0, name_, message_, 0, kShowNow, Imm(0));
    };
    // Effects off: the window goes at once.
    g_dwSystemFlags = 0;
    Run(setup);
    Continue();
    Run([&](ScenarioAssembler& a) { a.Emit(kFade, {Imm(500)}); }, false);
    EXPECT_EQ(turn_.dwGameMode, WAIT_DRAW);
    EXPECT_FALSE(Shown(11));
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(kMessageBox)), 0u);

    // Effects on: each window object and each distinct slot box fades on a track of its own.
    g_dwSystemFlags = kSystemFlagEffects;
    Run(setup);
    Continue();
    ReloadClickMark(1);
    Run([&](ScenarioAssembler& a) { a.Emit(kFade, {Imm(500)}); }, false);
    EXPECT_EQ(turn_.dwGameMode, WAIT_WINDOW_FADE);
    EXPECT_EQ(At(19), nullptr);  // the mark goes at once
    ASSERT_NE(g_pAnimManager, nullptr);
    std::vector<int32_t> faded;
    for (uint32_t track = 0; track < 6; ++track) {
        const AnimStep* step = g_pAnimManager->StepAt(track, 0);
        ASSERT_NE(step, nullptr) << track;
        faded.push_back(step->pObject->priority);
    }
    EXPECT_EQ(faded, (std::vector<int32_t>{11, 12, 12, 13, 14, 14}));
    EXPECT_EQ(g_pAnimManager->StepAt(6, 0)->pTextBox, FindTextBox(kNameBox));
    EXPECT_EQ(g_pAnimManager->StepAt(7, 0)->pTextBox, FindTextBox(kMessageBox));
    EXPECT_EQ(g_pAnimManager->StepAt(8, 0), nullptr);  // slot 3's boxes are the same ones
    clock_->Advance(250);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_WINDOW_FADE);
    EXPECT_NEAR(GetObjectAlpha(At(12)), 128, 2);
    EXPECT_NEAR(GetTextBoxAlpha(FindTextBox(kMessageBox)), 128, 2);
    // The end of the wait gives every alpha back and hides the window, remembering its boxes.
    clock_->Advance(251);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(GetObjectAlpha(At(11)), 200);
    EXPECT_EQ(GetObjectAlpha(At(12)), 255);
    EXPECT_FALSE(Shown(11));
    EXPECT_EQ(GetTextBoxAlpha(FindTextBox(kMessageBox)), 255);
    ShowMessageWindow(1, 1);
    EXPECT_TRUE(Shown(11));
    EXPECT_EQ(GetTextBoxVisible(FindTextBox(kMessageBox)), 1u);

    // A fade of 0 ms hides the window's buttons, mark and gauge but fades nothing, so its end
    // changes nothing either.
    SetObjectAlpha(At(12), 50, 0);
    WindowFade(1, 0);
    WindowFade(2, 0);
    EXPECT_EQ(GetObjectAlpha(At(12)), 50);
}

TEST_F(MessageCommands, WindowGraphicsLoadHiddenAndTakeTheWindowsAlpha) {
    const uint32_t on15 = AddObject("win", -1, 15, 0);
    const uint32_t on16 = AddObject("win", -1, 16, 0);
    Run(
        [&](ScenarioAssembler& a) {
            a.Emit(0x80020B02, {Imm(128)})
                .Emit(kBackground, {kWin, Imm(1)})
                .Emit(0x80020002, {kWin})          // a frame on 13
                .Emit(kPart, {kWin, Imm(0)})       // a part on 12
                .Emit(0x80020602, {kMark})         // skip indicator
                .Emit(0x80020802, {kMark})         // auto indicator
                .Emit(0x80020302, {Imm(kMark)})    // click mark
                .Emit(0x80020E02, {Imm(kGauge)});  // click mark in auto mode
        },
        false);
    const uint32_t background = uint32_t(FindObjectByPriority(13, nullptr)->id);
    EXPECT_EQ(GetObjectAlpha(Object(background)), 128);
    EXPECT_FALSE(IsObjectPriorityShown(Object(background)));
    for (int32_t p : {12, 17, 18}) {
        ASSERT_NE(At(p), nullptr) << p;
        EXPECT_FALSE(IsObjectPriorityShown(At(p))) << p;
    }
    EXPECT_EQ(g_dwClickMarkFile, kMark);
    EXPECT_EQ(g_dwAutoMarkFile, kGauge);

    // The alpha reaches the backgrounds and frames on 11 and 13, not the parts on 12 and 14.
    Run([&](ScenarioAssembler& a) { a.Emit(0x80020B02, {Imm(0)}).Emit(0x80020D01); }, false);
    EXPECT_EQ(g_iResult, 0);
    uint32_t cursor = 0;
    while (GraphicObject* o = FindObjectByPriority(13, &cursor)) EXPECT_EQ(GetObjectAlpha(o), 0);
    EXPECT_EQ(GetObjectAlpha(At(12)), 255);

    // A file that cannot be loaded gives result 0 and nothing else.
    const uint32_t objects = g_nObjects;
    for (uint32_t file : {kMissing, 0u, 99u}) {
        g_iResult = 5;
        Run([&](ScenarioAssembler& a) { a.Emit(kBackground, {file, Imm(0)}); }, false);
        EXPECT_EQ(g_iResult, 0) << file;
    }
    EXPECT_EQ(g_nObjects, objects);

    // Deleting the window's graphics takes priorities 11 to 15, not 16; the indicators go
    // with their own commands.
    Run([&](ScenarioAssembler& a) { a.Emit(0x80020501).Emit(0x80020701).Emit(0x80020901); }, false);
    EXPECT_EQ(FindObjectInPriorityRange(11, 15, nullptr), nullptr);
    EXPECT_EQ(FindGraphicObject(on15), nullptr);
    EXPECT_NE(FindGraphicObject(on16), nullptr);
    EXPECT_EQ(FindObjectInPriorityRange(17, 18, nullptr), nullptr);

    // The window's button slot is one of the 32 groups; an operand of invalid kind ends the
    // game.
    for (int32_t slot : {5, 40, -3, 31}) {
        Run([&](ScenarioAssembler& a) { a.Emit(kButtonSlot, {Imm(slot)}); }, false);
        EXPECT_EQ(g_iWindowButtonSlot, slot >= 0 && slot < 32 ? slot : 0) << slot;
    }
    const testsupport::RunResult r =
        Run([&](ScenarioAssembler& a) { a.Emit(kButtonSlot, {0x50000000}); }, false);
    EXPECT_EQ(r.ip, nullptr);
}

TEST_F(MessageCommands, TheGaugeRunsDownWhileAutoModeWaitsAfterALine) {
    // A part without a gauge does nothing; a second gauge replaces the first's bar, the parts
    // stay.
    Run(
        [&](ScenarioAssembler& a) {
            a.Emit(0x80021103, {kDeco, Imm(1)})
                .Emit(kCreateGauge, {Imm(2), kGauge, Imm(3000), Imm(0)})
                .Emit(0x80021103, {kDeco, Imm(1)})
                .Emit(0x80021103, {kDeco, Imm(0)})
                .Emit(kCreateGauge, {Imm(2), kGauge, Imm(3000), Imm(0)});
        },
        false);
    auto count = [](int32_t p) {
        int n = 0;
        uint32_t cursor = 0;
        while (FindObjectByPriority(p, &cursor)) ++n;
        return n;
    };
    EXPECT_EQ(count(26), 1);
    EXPECT_EQ(count(27), 1);
    EXPECT_EQ(count(28), 1);
    const uint32_t bar = g_pWaitGauge->graphic_id;

    // Auto mode, per-character rule with factor 10: five characters wait 1250 ms.
    g_dwAutoWaitParams = 10;
    g_dwSystemFlags = g_dwSystemFlags.load() & ~kSystemFlagAutoWaitMask;
    g_dwInputFlags = kAutoMode;
    Run([&](ScenarioAssembler& a) { a.Message(0, 0, message_, 0, kTypeClick, Imm(0)); });
    EXPECT_EQ(g_adwWaitLength[0], 1250u);
    EXPECT_EQ(g_pWaitGauge->running, 1);
    EXPECT_FALSE(IsObjectPriorityShown(Object(bar)));  // not while the line is revealed
    std::vector<int32_t> widths;
    int turns = 0;
    while (turn_.dwGameMode != WAIT_NONE && turns < 100) {
        clock_->Advance(33);
        services_.UpdateWaitGauge();
        RunWaitModeWork(turn_);
        ++turns;
        if (turn_.dwGameMode == WAIT_CLICK && IsObjectPriorityShown(Object(bar))) {
            widths.push_back(Object(bar)->live.source_rect.right);
        }
    }
    EXPECT_EQ(turns, 38);  // 38 x 33 = 1254 > 1250
    ASSERT_FALSE(widths.empty());
    EXPECT_LT(widths.back(), widths.front());
    for (size_t i = 1; i < widths.size(); ++i) EXPECT_LE(widths[i], widths[i - 1]);
    EXPECT_EQ(g_pWaitGauge->running, 0);  // the advance stopped it
    EXPECT_FALSE(IsObjectPriorityShown(Object(bar)));
    EXPECT_EQ(count(26) + count(28), 2);

    Run([&](ScenarioAssembler& a) { a.Emit(0x80021001); }, false);
    EXPECT_EQ(g_pWaitGauge, nullptr);
    EXPECT_EQ(FindGraphicObject(bar), nullptr);
    EXPECT_EQ(count(26) + count(28), 2);
}

TEST_F(MessageCommands, BadInputGivesThePartsResultsAndNeverACrash) {
    const uint32_t broken = texts_.Add(Sjis("壊れた\\{ルビ|るび"));
    // Text offsets outside the text data are no text; a message id past the scenario's count
    // has no read mark; slots outside 0 to 4 have no boxes; an unreadable slot operand makes
    // the command do nothing.
    Run([&](ScenarioAssembler& a) {
        a.Message(0, 0x7FFFFF, 0x7FFFF0, 100, kShowNow, Imm(0))
            .Message(0, name_, message_, 1, kShowNow, Imm(7))
            .Message(0, name_, message_, 2, kShowNow, Imm(-1))
            .Message(0, name_, message_, 3, kShowNow, 0x50000000)
            .Emit(kAssignSlot, {Imm(9), Imm(kNameBox), Imm(kMessageBox)})
            .Emit(kAssignSlot, {Imm(-2), Imm(kNameBox), Imm(kMessageBox)})
            .Message(0, name_, broken, 4, kTypeClick, Imm(0));
    });
    while (turn_.dwGameMode == WAIT_DRAW) Continue();
    EXPECT_EQ(turn_.dwGameMode, WAIT_TEXT_CLICK);
    EXPECT_EQ(services_.Joined(),
              "SavePoint 100, AddHistory -1 -1 0 0, CommitHistory, SavePoint 1, "
              "AddHistory -1 -1 0 0, CommitHistory, SavePoint 2, AddHistory -1 -1 0 0, "
              "CommitHistory, SavePoint 4, AddHistory 1 2 0 0");
    EXPECT_EQ(GetReadFlag(100), 0u);
    EXPECT_EQ(GetReadFlag(1) + GetReadFlag(2), 2u);
    EXPECT_EQ(GetReadFlag(3), 0u);
    // The broken ruby group stops the markup; what was placed before it stays.
    EXPECT_EQ(Row(kMessageBox, 0), Sjis("壊れた"));
    EXPECT_TRUE(Shown(11));
}

TEST_F(MessageCommands, AClickWaitWithALimitPutsTheMarkWhereItsRemoversLook) {
    Run([&](ScenarioAssembler& a) { a.Emit(0x80000202, {0, Imm(400)}); }, true, 2);
    EXPECT_EQ(turn_.dwGameMode, WAIT_CLICK);
    EXPECT_EQ(g_adwWaitLength[2], 400u);
    ASSERT_NE(At(19), nullptr);
    clock_->Advance(401);
    RunWaitModeWork(turn_);
    EXPECT_EQ(turn_.dwGameMode, WAIT_NONE);
    EXPECT_EQ(At(19), nullptr);
    g_iLevel = 0;
}

}  // namespace
