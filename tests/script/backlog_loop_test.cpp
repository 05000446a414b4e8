// The backlog commands and the backlog loop, run by the interpreter over a history on the
// software renderer's object list and the recording glyph back end, with the other services
// recorded and a fake clock: each way out of the loop, scrolling and its slider, where a click
// or a key goes, the voice replay, the system messages inside the loop, its pacing, a particle
// run-ahead inside it, and the commands' settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "effects/particles.h"
#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/arith.h"
#include "platform/os/fake_clock.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/backlog_loop.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/effect_commands.h"
#include "script/game_messages.h"
#include "script/message_window.h"
#include "script/save_image.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/system_data.h"
#include "script/turn_steps.h"
#include "script/variables.h"
#include "support/graphics_scene.h"
#include "support/recording_game_services.h"
#include "support/script_harness.h"
#include "support/text_recording_glyphs.h"
#include "text/backlog_view.h"
#include "text/control_calls.h"
#include "text/history.h"
#include "text/text_box.h"
#include "text/text_markup.h"

namespace {

using namespace engine;
using testsupport::Imm;
using testsupport::ResultReg;
using testsupport::ScenarioAssembler;

constexpr uint32_t kOpen = 0x80030101, kForward = 0x80030201, kBack = 0x80030301;
constexpr uint32_t kReplay = 0x80030401, kClose = 0x80030501, kPageGraphic = 0x80030602;
constexpr uint32_t kDeletePage = 0x80030701, kLetGo = 0x80030801, kInBacklog = 0x80030901;
constexpr uint32_t kClear = 0x80030A01, kParams = 0x80030005, kParams5 = 0x80030006;
constexpr uint32_t kLayout19 = 0x80030B14, kLayout = 0x80030B15;
constexpr uint32_t kSetResult = 0x01000B02, kMove = 0x02000103, kResetLevels = 0x01001401;
constexpr uint32_t kNameBox = 1, kMessageBox = 2, kNone = 0xFFFFFFFFu;
constexpr uint32_t kPicture = 1;  // file 1 of the table
constexpr uint32_t kSliderSlot = 1;

// The engine's services with the real message history, every other call recorded.
class LoopServices : public testsupport::RecordingGameServices {
public:
    bool IsInBacklog() override { return EngineServices::IsInBacklog(); }
    void CommitHistory() override { EngineServices::CommitHistory(); }
    void AddHistory(int32_t name, int32_t message, uint32_t voice, bool from_mark) override {
        EngineServices::AddHistory(name, message, voice, from_mark);
    }
    void UpdateLastHistory(int32_t name, int32_t message, uint32_t voice, bool from_mark) override {
        EngineServices::UpdateLastHistory(name, message, voice, from_mark);
    }
    void DrawFrame() override {
        Note("DrawFrame");
        if (frame_ms) clock->Advance(frame_ms);
        // As the Direct3D frame does: the wind, and a frame of every emitter.
        if (frames_move_particles) UpdateParticles();
    }
    // The voice stop stands for a command that takes its time, during which input may come.
    void StopLV(uint32_t fade, int32_t id) override {
        RecordingGameServices::StopLV(fade, id);
        if (stop_voice_ms) clock->Advance(stop_voice_ms);
        if (on_stop_voice) std::exchange(on_stop_voice, nullptr)();
    }
    // Scaled full screen: window points are this many times the 800 x 600 space's.
    LogicalPoint ScreenToLogicalPoint(intptr_t lParam) override {
        const LogicalPoint point = WindowClientPoint(lParam);
        return {point.x / screen_scale, point.y / screen_scale};
    }
    platform::FakeClock* clock = nullptr;
    uint32_t frame_ms = 0;                // how long drawing a frame takes
    uint32_t stop_voice_ms = 0;           // how long stopping the voices takes
    std::function<void()> on_stop_voice;  // what happens meanwhile, once
    int32_t screen_scale = 1;
    bool frames_move_particles = false;
};

class BacklogLoop : public ::testing::Test {
public:
    void SetUp() override {
        ResetControlCalls();
        ClearNamedSettings();
        g_dwClickOptions = 0;
        g_dwVoiceVolume = 10000;
        g_dwSystemFlags = 0;
        g_bAppActive = 1;
        g_bInBacklog = 0;
        ResetMessageWindowState();  // a new game's: the story's lines go in as new entries
        graphics_.WriteImage("bar.epa", 20, 300, 0xFF303030);
        graphics_.WriteImage("knob.epa", 20, 20, 0xFFC0C0C0);
        graphics_.WriteImage("paper.epa", 64, 64, 0xFF806040);
        ASSERT_TRUE(graphics_.Start());
        text_.emplace();
        InitHistory();
        const int32_t params[kBacklogParams] = {BACKLOG_SCROLL, 0x102030, 50, 0, -1};
        std::memcpy(g_aiBacklogParam, params, sizeof(params));
        const TInfo name = testsupport::Box24Info(kNameBox, 64, 448, 480, 24);
        const TInfo message = testsupport::Box24Info(kMessageBox, 64, 480, 672, 96);
        ASSERT_EQ(CreateTextBox(&name, 0), int32_t(kNameBox));
        ASSERT_EQ(CreateTextBox(&message, 0), int32_t(kMessageBox));
        files_.Add("paper");
        services_.clock = &*clock_;
    }
    void TearDown() override {
        DeleteAllControls();
        if (IsHistoryViewOpen()) CloseHistoryView();
        FreeHistoryPage();
        ClearHistory();
        DeleteAllTextBoxes();
        ClearAllParticles();
        text_.reset();
        platform::ThreadMessage message;
        while (platform::CurrentThreadQueue().TryTake(&message)) {
        }
    }

    // Committed lines of five characters (52 pixels each under the default layout).
    static void Lines(int n, const char* voice = nullptr) {
        for (int i = 0; i < n; ++i) {
            PutTextMarkup(FindTextBox(kMessageBox), testsupport::Sjis("こんにちは").c_str());
            AddHistory(kNone, kMessageBox, voice, 0);
            CommitHistory();
            ClearTextBox(FindTextBox(kMessageBox));
        }
    }
    // Entries of 50 pixels: twenty make a view of 1000.
    static void FiftyPixelEntries(int n) {
        BacklogLayout layout = g_aiBacklogLayout;
        layout.iMarginTop = layout.iMarginBottom = 9;
        SetBacklogLayout(&layout);
        Lines(n);
    }
    // A slider in its slot, its own steps given or not.
    static CScrollBar* Slider(bool own_steps) {
        stSB r{};
        r.flags = kSliderBarGiven | (own_steps ? kSliderStepsGiven : 0);
        std::strcpy(r.bar_name, "bar");
        std::strcpy(r.knob_name, "knob");
        r.bar_rect = RECT{0, 0, 20, 300};
        r.bar_position = {760, 100};
        r.line_step = 10;
        r.page_step = 100;
        g_apScrollBar[kSliderSlot] = std::make_unique<CScrollBar>(0);
        EXPECT_EQ(g_apScrollBar[kSliderSlot]->Create(&r), 1u);
        g_aiBacklogParam[3] = int32_t(kSliderSlot);
        return g_apScrollBar[kSliderSlot].get();
    }

    static void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
        ASSERT_TRUE(platform::CurrentThreadQueue().Post(message, wParam, lParam));
    }
    static intptr_t Point(int32_t x, int32_t y) { return intptr_t(PackPoint(x, y)); }

    // Labels a place of the code and notes its offset for the handler tables.
    void Label(ScenarioAssembler& c, const std::string& name) {
        offsets_[name] = c.Offset();
        c.Label(name);
    }
    // The open command, the block the test writes (with its routines behind a HALT of its
    // own), then the story's HALT. The handlers are given to the level the backlog runs at by
    // entry and label. Runs the interpreter from the start until it waits or fails.
    testsupport::RunResult Run(const std::function<void(ScenarioAssembler&)>& block,
                               const std::vector<std::pair<uint32_t, std::string>>& handlers = {},
                               uint32_t level = 0) {
        ScenarioAssembler code;
        offsets_.clear();
        code.Emit(kOpen);
        block(code);
        code.Halt();
        testsupport::LoadScript(code.Build(), files_.Build(), texts_.BuildPlain());
        for (const auto& [entry, label] : handlers) {
            // The close handler is the story's own, on level 0.
            const uint32_t table = entry == kHandlerClose ? 0 : level + 1;
            g_aInputHandlers[table][entry] = offsets_.at(label);
        }
        if (after_load_) after_load_();
        g_iLevel = level;
        services_.calls.clear();
        return testsupport::RunScript(10000);
    }
    // Where a block waits, and behind it the routine that closes the backlog.
    void CloseRoutine(ScenarioAssembler& c) {
        c.Halt();
        Label(c, "close");
        c.Emit(kClose).Halt();
    }
    bool Called(const std::string& call) const {
        return std::find(services_.calls.begin(), services_.calls.end(), call) !=
               services_.calls.end();
    }
    static size_t Queued(uint32_t message) {
        size_t n = 0;
        platform::ThreadMessage taken;
        std::vector<platform::ThreadMessage> all;
        while (platform::CurrentThreadQueue().TryTake(&taken)) all.push_back(taken);
        for (const auto& m : all) {
            n += m.message == message;
            platform::CurrentThreadQueue().Post(m.message, m.wParam, m.lParam);
        }
        return n;
    }

    platform::ScopedFakeClock clock_{0xFFFFF000u};
    testsupport::SoftGraphics graphics_;
    std::optional<testsupport::ScopedTextEngine> text_;
    LoopServices services_;
    testsupport::RecordingScriptHost host_;
    testsupport::FileNameTableWriter files_;
    testsupport::TextDataWriter texts_;
    std::map<std::string, uint32_t> offsets_;
    std::function<void()> after_load_;
};

TEST_F(BacklogLoop, EachWayOutRestoresTheLevelAndTheWindow) {
    struct Case {
        const char* what;
        int32_t kind;
        int lines;
        std::function<void()> before;
        std::function<void(BacklogLoop&, ScenarioAssembler&)> block;
        std::vector<std::pair<uint32_t, std::string>> handlers;
        bool game_ends;
        int32_t result;
        uint32_t mode;  // the story's wait afterwards
    };
    auto outside = [](BacklogLoop&, ScenarioAssembler& c) {
        // Run outside the loop, the backlog commands do nothing.
        c.Emit(kSetResult, {Imm(5)})
            .Emit(kForward)
            .Emit(kBack)
            .Emit(kReplay)
            .Emit(kClose)
            .Emit(kLetGo)
            .Emit(kInBacklog);
    };
    auto wait = [](BacklogLoop& t, ScenarioAssembler& c) {
        c.Halt();
        t.Label(c, "closing");
        c.Emit(kSetResult, {Imm(9)}).Return();
        t.Label(c, "count");
        c.Return();
    };
    const Case cases[] = {
        {"the close code",
         BACKLOG_SCROLL,
         1,
         nullptr,
         [](BacklogLoop&, ScenarioAssembler& c) { c.Emit(kClose).Emit(kSetResult, {Imm(1)}); },
         {},
         false,
         1,
         WAIT_HALT},
        {"forward at the newest",
         BACKLOG_SCROLL,
         1,
         nullptr,
         [](BacklogLoop&, ScenarioAssembler& c) { c.Emit(kForward).Emit(kSetResult, {Imm(2)}); },
         {},
         false,
         2,
         WAIT_HALT},
        {"nothing to scroll", BACKLOG_SCROLL, 0, nullptr, outside, {}, false, 0, WAIT_HALT},
        {"nothing to page", BACKLOG_PAGES, 0, nullptr, outside, {}, false, 0, WAIT_HALT},
        {"a close request with a close handler",
         BACKLOG_SCROLL,
         1,
         [] { Post(GM_CLOSE); },
         wait,
         {{kHandlerClose, "closing"}},
         false,
         9,
         WAIT_END},
        {"a close request without one",
         BACKLOG_SCROLL,
         1,
         [] { Post(GM_CLOSE); },
         wait,
         {},
         true,
         0,
         0},
        {"a full call stack",
         BACKLOG_SCROLL,
         1,
         [] {
             Post(GM_RBUTTONUP);
             while (PushCallStack(32, 0, 0)) {
             }
         },
         wait,
         {{kHandlerRightClick, "count"}},
         true,
         0,
         0},
        {"a command that cannot run",
         BACKLOG_SCROLL,
         1,
         nullptr,
         [](BacklogLoop&, ScenarioAssembler& c) { c.Words({0x00000000}); },
         {},
         true,
         0,
         0},
    };
    for (const Case& c : cases) {
        ClearHistory();
        Lines(c.lines);
        g_aiBacklogParam[0] = c.kind;
        g_iResult = 0;
        after_load_ = c.before;
        const testsupport::RunResult r =
            Run([&](ScenarioAssembler& code) { c.block(*this, code); }, c.handlers);
        EXPECT_EQ(r.ip == nullptr, c.game_ends) << c.what;
        if (!c.game_ends) {
            EXPECT_EQ(g_iResult, c.result) << c.what;
            EXPECT_EQ(r.mode, c.mode) << c.what;
        }
        EXPECT_EQ(g_iLevel, 0u) << c.what;
        EXPECT_EQ(g_bInBacklog, 0u) << c.what;
        EXPECT_FALSE(IsBacklogRunning()) << c.what;
        EXPECT_FALSE(IsHistoryViewOpen()) << c.what;
        EXPECT_EQ(HistoryPageMessageBox(), -1) << c.what;
        ASSERT_FALSE(services_.calls.empty()) << c.what;
        EXPECT_EQ(services_.calls.front(), "ShowMessageWindow 0 1") << c.what;
        EXPECT_TRUE(Called("ShowMessageWindow 1 1")) << c.what;
        platform::ThreadMessage left;
        while (platform::CurrentThreadQueue().TryTake(&left)) {
        }
    }
}

TEST_F(BacklogLoop, BackCodesStepTowardOlderEntriesUpToTheRange) {
    FiftyPixelEntries(20);  // 1000 pixels: the range is 400
    struct Case {
        int backs;
        bool own_steps;
        int32_t value;
    };
    const Case cases[] = {
        {1, false, 30}, {13, false, 390}, {14, false, 400}, {15, false, 400}, {1, true, 10}};
    for (const Case& c : cases) {
        CScrollBar* slider = Slider(c.own_steps);
        Run([&](ScenarioAssembler& code) {
            for (int i = 0; i < c.backs; ++i) code.Emit(kBack);
            code.Emit(kClose);
        });
        EXPECT_EQ(slider->GetValue(), c.value) << c.backs;
        EXPECT_EQ(slider->Range(), 400) << c.backs;
        // Back on the story's level and out of use once the backlog is closed.
        EXPECT_EQ(slider->IsActive(), 0u) << c.backs;
        EXPECT_EQ(slider->Level(), 0u) << c.backs;
    }
}

TEST_F(BacklogLoop, ForwardCodesComeBackAndTheOnePastTheNewestLeaves) {
    FiftyPixelEntries(20);
    CScrollBar* slider = Slider(false);
    g_aiGameVar[0] = 0;
    const testsupport::RunResult r = Run([](ScenarioAssembler& c) {
        for (int i = 0; i < 14; ++i) c.Emit(kBack);
        for (int i = 0; i < 14; ++i) c.Emit(kForward);  // 400, 370, ..., 10, 0
        c.Emit(kInBacklog)
            .Emit(kMove, {testsupport::GameVar(0), ResultReg()})
            .Emit(kForward)
            .Emit(kSetResult, {Imm(6)});
    });
    EXPECT_EQ(g_aiGameVar[0], 1);  // still in the backlog at position 0
    EXPECT_EQ(g_iResult, 6);
    EXPECT_EQ(r.mode, WAIT_HALT);
    EXPECT_EQ(slider->GetValue(), 0);
}

TEST_F(BacklogLoop, AViewNoTallerThanTheScreenNeitherScrollsNorTakesTheSlider) {
    Lines(3);
    CScrollBar* slider = Slider(false);
    g_aiGameVar[0] = 0;
    Run([](ScenarioAssembler& c) {
        c.Emit(kBack)
            .Emit(kInBacklog)
            .Emit(kMove, {testsupport::GameVar(0), ResultReg()})
            .Emit(kForward)
            .Emit(kSetResult, {Imm(7)});
    });
    EXPECT_EQ(g_aiGameVar[0], 1);
    EXPECT_EQ(g_iResult, 7);
    EXPECT_EQ(slider->GetValue(), 0);
    EXPECT_EQ(slider->IsActive(), 0u);
}

TEST_F(BacklogLoop, AClickGoesToTheKnobAVoiceOrAButtonGroupInThisOrder) {
    Lines(19);
    Lines(1, "v_a");                            // the newest, at the bottom: 547 to 599
    g_dwClickOptions = 1u << kClickVoiceShift;  // a click stops the voice
    struct Case {
        const char* what;
        std::function<void()> post;  // then the close, unless the click closes itself
        int32_t screen_scale;
        bool plays;
        bool group_asked;
        int32_t result;
    };
    const Case cases[] = {
        {"a voiced entry", [] { Post(GM_LBUTTONUP, 0, Point(400, 570)); }, 1, true, false, 0},
        {"a voiced entry, the point mapped from a screen twice as large",
         [] { Post(GM_LBUTTONUP, 0, Point(800, 1140)); }, 2, true, false, 0},
        {"elsewhere: the group", [] { Post(GM_LBUTTONUP, 0, Point(400, 300)); }, 1, false, true, 3},
        {"the dragged knob",
         [] {
             Post(GM_LBUTTONDOWN, 0, Point(770, 110));
             Post(GM_LBUTTONUP, 0, Point(400, 570));
         },
         1, false, false, 0},
    };
    for (const Case& c : cases) {
        Slider(false);
        services_.groups[2] = {};
        services_.groups[2].present = true;
        services_.groups[2].level = 1;
        services_.screen_scale = c.screen_scale;
        g_iResult = 0;
        after_load_ = [&] {
            services_.groups[2].result = offsets_.at("jump");
            Post(GM_RBUTTONUP);  // a turn for the block to reach its wait
            c.post();
            // A group's jump does not end the turn's messages: a close would come first.
            if (!c.group_asked) Post(GM_MBUTTONUP);
        };
        Run(
            [this](ScenarioAssembler& code) {
                CloseRoutine(code);
                Label(code, "back");
                code.Return();
                Label(code, "jump");
                code.Emit(kSetResult, {Imm(3)}).Emit(kClose).Halt();
            },
            {{kHandlerRightClick, "back"}, {kHandlerMiddleClick, "close"}});
        EXPECT_EQ(Called("PlayLVList v_a 3 -1 10000"), c.plays) << c.what;
        EXPECT_EQ(Called("StopLV 0 -1"), c.plays) << c.what;
        EXPECT_EQ(Called("Click 2 400,300") || Called("Click 2 400,570"), c.group_asked) << c.what;
        EXPECT_EQ(g_iResult, c.result) << c.what;
        if (c.group_asked) {
            // The group's jump left a frame back to where the block waited, on its level.
            ASSERT_GE(CallStackDepth(), 1u) << c.what;
            const CallFrame frame = CallStackFrame(CallStackDepth() - 1);
            EXPECT_EQ(frame.tag, WAIT_HALT) << c.what;
            EXPECT_EQ(frame.level, 1u) << c.what;
        }
    }
}

TEST_F(BacklogLoop, KeysAndTheWheelReachTheVoicesAndTheSlider) {
    Lines(19);
    Lines(1, "v_a");  // 1040 pixels: the range is 440
    CScrollBar* slider = Slider(false);
    after_load_ = [] {
        Post(GM_MOUSEMOVE, 0, Point(400, 570));  // onto the voiced entry
        Post(GM_KEYDOWN, platform::kVkReturn);
        Post(GM_KEYDOWN, kKeyEnd);
        Post(GM_MOUSEWHEEL, uintptr_t(120) << 16);  // a notch away from the player
        Post(GM_RBUTTONUP);
    };
    Run([this](ScenarioAssembler& c) { CloseRoutine(c); }, {{kHandlerRightClick, "close"}});
    EXPECT_TRUE(Called("PlayLVList v_a 3 -1 10000"));
    EXPECT_EQ(slider->GetValue(), 440 - 30);
}

TEST_F(BacklogLoop, TheReplayCommandPlaysTheCursorsVoicesOverWhatPlays) {
    Lines(1, "v_a");
    SetNamedSetting("v_", 5000, 7);
    g_dwVoiceVolume = 8000;
    g_dwClickOptions = 1u << kClickVoiceShift;
    Run([](ScenarioAssembler& c) { c.Emit(kReplay).Emit(kClear).Emit(kReplay).Emit(kClose); });
    EXPECT_EQ(
        std::count(services_.calls.begin(), services_.calls.end(), "PlayLVList v_a -1 7 4000"), 1);
    EXPECT_FALSE(Called("StopLV 0 -1"));
}

TEST_F(BacklogLoop, AChoiceWhoseEntryLostItsVoicesTakesTheClickAndPlaysNothing) {
    Lines(1, "v_a");  // one short entry, moved to the top
    services_.groups[2].present = true;
    services_.groups[2].level = 1;
    services_.groups[2].result = 32;
    after_load_ = [] {
        Post(GM_RBUTTONUP);                     // clears the history
        Post(GM_LBUTTONUP, 0, Point(400, 20));  // on the entry's choice
        Post(GM_MBUTTONUP);                     // closes
    };
    Run(
        [this](ScenarioAssembler& c) {
            CloseRoutine(c);
            Label(c, "clear");
            c.Emit(kClear).Return();
        },
        {{kHandlerRightClick, "clear"}, {kHandlerMiddleClick, "close"}});
    EXPECT_FALSE(Called("PlayLVList v_a 3 -1 10000"));
    EXPECT_FALSE(Called("Click 2 400,20"));
    EXPECT_EQ(GetHistoryCount(), 0u);
}

TEST_F(BacklogLoop, SystemMessagesInsideTheLoop) {
    Lines(1);
    g_aiGameVar[0] = 0;
    after_load_ = [] {
        // Both switches happen: the loop leaves queued ones in place. The first runs the
        // level's handler for a switch, which counts; a pause holds the input back.
        Post(GM_TOGGLE_FULLSCREEN);
        Post(GM_PAUSE, 1);
        Post(GM_RBUTTONUP);  // dropped while paused
        Post(GM_PAUSE, 0);
        Post(GM_TOGGLE_FULLSCREEN);
        Post(GM_MBUTTONUP);
    };
    Run(
        [this](ScenarioAssembler& c) {
            CloseRoutine(c);
            Label(c, "count");
            c.Emit(0x02000203, {testsupport::GameVar(0), Imm(1)}).Return();
        },
        {{kHandlerFullScreenSwitch, "count"},
         {kHandlerRightClick, "count"},
         {kHandlerMiddleClick, "close"}});
    EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "Release 1"), 2);
    EXPECT_EQ(g_aiGameVar[0], 2);  // the two switches, not the dropped click
    EXPECT_TRUE(Called("PauseSound 1"));
    EXPECT_TRUE(Called("PauseSound 0"));
    // The backlog leaves the game's animations alone.
    EXPECT_FALSE(Called("PauseAnimations 1"));
    EXPECT_FALSE(Called("PauseAnimations 0"));
    g_dwSystemFlags = 0;
}

// A block that polls a variable without waiting, as a menu does until its handler answers:
// each turn stops running it once its time for commands is used up, so that the queue is read
// and the handler can run. Bounded here, so that a loop that never gives way ends the test.
TEST_F(BacklogLoop, ABlockThatNeverWaitsLeavesEachTurnInTimeForItsQueue) {
    constexpr uint32_t kStopVoices = 0x05020101, kAdd = 0x02000203, kLess = 0x02010103;
    Lines(1);
    g_aiGameVar[0] = 0;
    g_aiGameVar[1] = 0;
    services_.stop_voice_ms = 1;
    services_.on_stop_voice = [] { Post(GM_RBUTTONUP); };  // the player clicks in the loop
    Run(
        [this](ScenarioAssembler& c) {
            Label(c, "poll");
            c.Emit(kStopVoices).Emit(kAdd, {testsupport::GameVar(1), Imm(1)});
            c.IfNot(testsupport::GameVar(0), "count").Jump("done");
            Label(c, "count");
            c.Emit(kMove, {ResultReg(), testsupport::GameVar(1)})
                .Emit(kLess, {ResultReg(), Imm(1000)})
                .IfNot(ResultReg(), "done")
                .Jump("poll");
            Label(c, "done");
            c.Emit(kClose).Halt();
            Label(c, "answer");
            c.Emit(kMove, {testsupport::GameVar(0), Imm(1)}).Return();
        },
        {{kHandlerRightClick, "answer"}});
    EXPECT_EQ(g_aiGameVar[0], 1);
    EXPECT_LT(g_aiGameVar[1], 1000);
    EXPECT_FALSE(IsBacklogRunning());
    services_.stop_voice_ms = 0;
}

TEST_F(BacklogLoop, EveryTurnIsShownEvenWhenDrawingTakesLongerThanAFrame) {
    Lines(1);
    for (const uint32_t frame_ms : {0u, 40u}) {
        services_.frame_ms = frame_ms;
        const uint64_t slept = clock_->TotalSleptMs();
        Run([](ScenarioAssembler& c) { c.Emit(kBack).Emit(kBack).Emit(kBack).Emit(kClose); });
        EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "DrawFrame"), 3)
            << frame_ms;
        EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "Present"), 3)
            << frame_ms;
        // A quick turn waits for the rest of its 33 ms but 3; a slow one only yields.
        // The turn's time counts from the last turn's start: a quick turn after one that slept
        // 30 ms has none of its frame left.
        EXPECT_EQ(clock_->TotalSleptMs() - slept, frame_ms == 0 ? 30u + 0u + 30u : 3u) << frame_ms;
    }
}

// A particle run-ahead too long for one turn goes on over the backlog's turns as over the
// story's, with no frame between its shares: a frame moves the particles on with the wind, the
// scatter and the fading. So the particles end where one run of the whole count puts them.
TEST_F(BacklogLoop, AParticleRunAheadEndsWhereOneWholeRunPutsTheParticles) {
    constexpr uint32_t kWind = 0x0403000A, kEmitter = 0x0403010E, kCamera = 0x04030210;
    constexpr uint32_t kStart = 0x04030302;
    constexpr int32_t kFrames = 3000;  // two emitters: six shares of 1024 emitter frames
    Lines(1);
    services_.frames_move_particles = true;
    // Two emitters of 1024 particles that scatter in a changing wind, seen by a camera (which
    // makes the system live for the frames), started with a run-ahead of `frames`.
    auto run = [&](int32_t frames) {
        after_load_ = [] { platform::CrtRandReset(1); };
        g_iResult = 0;
        const testsupport::RunResult r = Run([&](ScenarioAssembler& c) {
            c.Emit(kWind, {Imm(2000), Imm(500), Imm(2000), Imm(-2000), Imm(0), Imm(-2000), Imm(0),
                           Imm(0), Imm(0)});
            for (const int32_t id : {1, 2}) {
                c.Emit(kEmitter,
                       {Imm(id), kPicture, Imm(1024), Imm(400), Imm(300), Imm(0), Imm(800),
                        Imm(600), Imm(800), Imm(50), Imm(4000), Imm(1000), Imm(300)});
            }
            c.Emit(kCamera,
                   {Imm(1), Imm(0), Imm(300), Imm(-600), Imm(0), Imm(0), Imm(0), Imm(10), Imm(3000),
                    Imm(100), Imm(2500), Imm(500), Imm(120), Imm(40), Imm(255)});
            c.Emit(kStart, {Imm(frames)}).Emit(kSetResult, {Imm(7)}).Emit(kClose);
        });
        EXPECT_NE(r.ip, nullptr) << frames;
        EXPECT_EQ(g_iResult, 7) << frames;
        EXPECT_FALSE(IsBacklogRunning()) << frames;
    };
    auto particles = [] {
        std::vector<Particle> all;
        for (const ParticleEmitter* e = g_pEmitterList; e; e = e->next) {
            all.insert(all.end(), std::begin(e->particles), std::end(e->particles));
        }
        return all;
    };
    run(kFrames);
    const std::vector<Particle> in_backlog = particles();

    run(0);
    AdvanceParticles(kFrames);
    const std::vector<Particle> whole = particles();
    ASSERT_EQ(in_backlog.size(), whole.size());
    size_t differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const Particle& a = in_backlog[i];
        const Particle& b = whole[i];
        differing += a.alive != b.alive || a.x != b.x || a.y != b.y || a.z != b.z ||
                     a.velocity_x != b.velocity_x || a.velocity_y != b.velocity_y ||
                     a.velocity_z != b.velocity_z || a.drift_x != b.drift_x ||
                     a.drift_y != b.drift_y || a.drift_z != b.drift_z || a.life != b.life ||
                     a.drift_weight != b.drift_weight;
    }
    EXPECT_EQ(differing, 0u) << "of " << whole.size() << " particles";
}

TEST_F(BacklogLoop, AMessageInTheBlockHoldsItThereWithoutAnEntry) {
    Lines(1);
    const uint32_t text = texts_.Add(testsupport::Sjis("いいえ"));
    after_load_ = [] {
        Post(GM_RBUTTONUP);  // back to the block, which runs the MESSAGE
        Post(GM_MBUTTONUP);  // a turn later: closes
    };
    Run(
        [&](ScenarioAssembler& c) {
            c.Message(0, 0, text, 0, 0x30000, Imm(0));
            CloseRoutine(c);
            Label(c, "back");
            c.Return();
        },
        {{kHandlerRightClick, "back"}, {kHandlerMiddleClick, "close"}});
    EXPECT_FALSE(Called("SavePoint 0"));
    EXPECT_EQ(GetHistoryCount(), 1u);
}

TEST_F(BacklogLoop, OneBacklogAtATimeAndNeverOnASixthLevel) {
    Lines(1);
    // Opened at level 4, the backlog would need a sixth level: the block runs in the story.
    g_aiGameVar[0] = 5;
    Run(
        [](ScenarioAssembler& c) {
            c.Emit(kInBacklog).Emit(kMove, {testsupport::GameVar(0), ResultReg()});
        },
        {}, 4);
    EXPECT_EQ(g_aiGameVar[0], 0);
    EXPECT_TRUE(services_.calls.empty());
    EXPECT_EQ(g_iLevel, 4u);

    // A block that let go of the backlog opens no second one inside it; a level reset inside
    // it does not take the level below the opener's when the backlog ends.
    g_aiGameVar[0] = 5;
    after_load_ = [] {
        Post(GM_RBUTTONUP);
        Post(GM_CLOSE);
    };
    Run(
        [this](ScenarioAssembler& c) {
            c.Halt();
            Label(c, "nested");
            c.Emit(kLetGo)
                .Emit(kOpen)
                .Emit(kInBacklog)
                .Emit(kMove, {testsupport::GameVar(0), ResultReg()})
                .Emit(kResetLevels)
                .Halt();
            Label(c, "closing");
            c.Emit(kSetResult, {Imm(9)}).Return();
        },
        {{kHandlerRightClick, "nested"}, {kHandlerClose, "closing"}}, 1);
    EXPECT_EQ(g_aiGameVar[0], 0);
    EXPECT_EQ(std::count(services_.calls.begin(), services_.calls.end(), "ShowMessageWindow 0 1"),
              1);
    EXPECT_EQ(g_iResult, 9);
    EXPECT_EQ(g_iLevel, 1u);
}

TEST_F(BacklogLoop, ThePageViewPagesThroughTheEntriesWithItsGroup) {
    Lines(3);
    g_aiBacklogParam[0] = BACKLOG_PAGES;
    g_aiBacklogParam[3] = 3;
    services_.groups[3].present = true;
    const testsupport::RunResult r = Run([](ScenarioAssembler& c) {
        c.Emit(kBack).Emit(kBack).Emit(kBack);           // the oldest, then no older one
        c.Emit(kForward).Emit(kForward).Emit(kForward);  // the newest, then leaves
        c.Emit(kSetResult, {Imm(4)});
    });
    EXPECT_EQ(r.mode, WAIT_HALT);
    EXPECT_EQ(g_iResult, 4);
    EXPECT_EQ(GetHistoryCursor(), 2);
    EXPECT_TRUE(Called("ShowGroup 3 1"));
    EXPECT_TRUE(Called("Hide 3"));
    EXPECT_EQ(HistoryPageMessageBox(), -1);
}

// A load run from the block ends the backlog before the loaded game replaces what its view
// shows: the view's lines, choices, pictures and page boxes go while they are still its own, and
// the story goes on at the loaded save point in its own loop, at level 0, with the loaded shake
// running and every object and box of the loaded game left as it was loaded (here an object
// whose id the scrolling view's background had, and a box whose id a page box had).
TEST_F(BacklogLoop, ALoadInTheBlockEndsTheBacklogAndTheLoadedStoryGoesOn) {
    constexpr uint32_t kLoadSlot = 0x01030102, kSavePointId = 5, kPageBoxId = 0x80000000u;
    constexpr int32_t kSlot = 3;
    SystemDataSizes sizes;
    sizes.messages = 8;
    sizes.files = 8;
    ASSERT_TRUE(CreateSystemDataImage(sizes));
    // The slider's pictures are files of the scenario: a save naming others is refused.
    files_.Add("bar");
    files_.Add("knob");
    Lines(25, "v_a");  // taller than the screen, every entry with a voice choice
    for (const int32_t kind : {BACKLOG_SCROLL, BACKLOG_PAGES}) {
        g_aiBacklogParam[0] = kind;
        Slider(false);
        g_iResult = 0;
        uint32_t kept_id = 0;
        after_load_ = [&] {
            kept_id = kAutoIdBit | g_dwNextAutoId;
            ASSERT_EQ(AddColorObject(0, 0xFF102030, 5, kept_id), kept_id);
            TInfo box = testsupport::Box24Info(kPageBoxId, 0, 0, 200, 24);
            ASSERT_EQ(CreateTextBox(&box, 0), int32_t(kPageBoxId));
            g_dwSystemFlags = kSystemFlagEffects;
            g_aiShakeParams[0] = 1;  // an endless shake
            ASSERT_EQ(BuildSaveImage(kSavePointId), 1u);
            ASSERT_EQ(SaveGame(kSlot), 1u);
            ResetEffectCommandState();
            DeleteTextBox(FindTextBox(kPageBoxId));
            DeleteObject(FindGraphicObject(kept_id));
            SnapshotObjects();
            PurgeDeletedObjects();
            Post(GM_MOUSEMOVE, 0, Point(400, 570));  // onto a voiced entry
            Post(GM_RBUTTONUP);                      // loads
            Post(GM_MOUSEMOVE, 0, Point(400, 560));
            Post(GM_CLOSE);  // would end a backlog that did not end
        };
        const testsupport::RunResult r = Run(
            [&](ScenarioAssembler& c) {
                c.Halt();
                Label(c, "load");
                c.Emit(kLoadSlot, {Imm(kSlot)}).Halt();
                c.SavePoint(kSavePointId).Emit(kSetResult, {Imm(7)}).Halt();
            },
            {{kHandlerRightClick, "load"}});
        ASSERT_NE(r.ip, nullptr) << kind;
        EXPECT_EQ(r.mode, WAIT_HALT) << kind;
        EXPECT_EQ(g_iResult, 7) << kind;
        EXPECT_NE(r.effects & EFFECT_SHAKE, 0u) << kind;
        EXPECT_FALSE(IsBacklogRunning()) << kind;
        EXPECT_FALSE(IsHistoryViewOpen()) << kind;
        EXPECT_EQ(HistoryPageMessageBox(), -1) << kind;
        EXPECT_EQ(g_iLevel, 0u) << kind;
        EXPECT_EQ(g_bInBacklog, 0u) << kind;
        GraphicObject* kept = FindGraphicObject(kept_id);
        ASSERT_NE(kept, nullptr) << kind;
        EXPECT_EQ(kept->priority, 5) << kind;
        EXPECT_NE(FindTextBox(kPageBoxId), nullptr) << kind;
        // Nothing of the view is left: no glyph of its level, no sprite or background.
        for (const testsupport::RecordedGlyph* glyph : text_->glyphs().Live()) {
            EXPECT_NE(glyph->level, 1u) << kind;
        }
        EXPECT_EQ(FindObjectByPriority(30 + 15, nullptr), nullptr) << kind;
        EXPECT_EQ(FindObjectByPriority(30 + 16, nullptr), nullptr) << kind;
        // The window stays as the loaded game has it; the backlog does not show it again.
        EXPECT_FALSE(Called("ShowMessageWindow 1 1")) << kind;
        platform::ThreadMessage left;
        while (platform::CurrentThreadQueue().TryTake(&left)) {
        }
        // The next run opens the backlog over the story's boxes again.
        ResetEffectCommandState();
        DeleteAllTextBoxes();
        const TInfo name = testsupport::Box24Info(kNameBox, 64, 448, 480, 24);
        const TInfo message = testsupport::Box24Info(kMessageBox, 64, 480, 672, 96);
        ASSERT_EQ(CreateTextBox(&name, 0), int32_t(kNameBox));
        ASSERT_EQ(CreateTextBox(&message, 0), int32_t(kMessageBox));
        ClearHistory();
        Lines(25, "v_a");
    }
    g_dwSystemFlags = 0;
    FreeSystemData();
}

// The commands outside the loop.
class BacklogCommands : public BacklogLoop {
public:
    testsupport::RunResult Commands(const std::function<void(ScenarioAssembler&)>& emit) {
        ScenarioAssembler code;
        emit(code);
        code.Halt();
        testsupport::LoadScript(code.Build(), files_.Build(), texts_.BuildPlain());
        return testsupport::RunScript(10000);
    }
};

TEST_F(BacklogCommands, SettingsLayoutPageGraphicsAndClearing) {
    Commands([](ScenarioAssembler& c) {
        c.Emit(kParams5, {Imm(1), Imm(2), Imm(3), Imm(4), Imm(5)});
    });
    EXPECT_EQ(g_aiBacklogParam[4], 5);
    Commands([](ScenarioAssembler& c) {
        c.Emit(kParams, {Imm(0), Imm(0x112233), Imm(70), Imm(3)});
    });
    EXPECT_EQ(g_aiBacklogParam[1], 0x112233);
    EXPECT_EQ(g_aiBacklogParam[2], 70);
    EXPECT_EQ(g_aiBacklogParam[4], -1);  // the grey background
    // An operand of invalid kind ends the game.
    EXPECT_EQ(Commands([](ScenarioAssembler& c) {
                  c.Emit(kParams, {Imm(0), 0x50000000u, Imm(0), Imm(0)});
              }).ip,
              nullptr);
    EXPECT_EQ(g_aiBacklogParam[1], 0x112233);

    // Both words of the layout command take twenty words.
    for (const uint32_t word : {kLayout, kLayout19}) {
        Commands([word](ScenarioAssembler& c) {
            std::vector<testsupport::Operand> words;
            for (int i = 0; i < 20; ++i) words.emplace_back(Imm(100 + i + int32_t(word & 1)));
            c.Emit(word, std::span<const testsupport::Operand>(words));
        });
        EXPECT_EQ(g_aiBacklogLayout.iLeft, 100 + int32_t(word & 1));
        EXPECT_EQ(int32_t(g_aiBacklogLayout.dwMessageFlags), 119 + int32_t(word & 1));
    }

    // A page graphic is made hidden on priority 16 and deleted with the others there.
    Commands([](ScenarioAssembler& c) { c.Emit(kPageGraphic, {kPicture}); });
    GraphicObject* page = FindGraphicObject(uint32_t(g_iResult));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->priority, 16);
    EXPECT_EQ(IsObjectPriorityShown(page), 0u);
    Commands([](ScenarioAssembler& c) { c.Emit(kDeletePage).Emit(kPageGraphic, {99u}); });
    EXPECT_EQ(FindObjectByPriority(16, nullptr), nullptr);
    EXPECT_EQ(g_iResult, 0);  // no such file

    Lines(2);
    Commands([](ScenarioAssembler& c) { c.Emit(kClear); });
    EXPECT_EQ(GetHistoryCount(), 0u);
}

// The story's lines reach the history through the game thread's services: a MESSAGE's entry
// takes its voice by the name the file-name table gives it, and the lines that continue it add
// theirs, sixteen at most.
TEST_F(BacklogCommands, TheStorysLinesEnterTheHistoryWithTheirVoices) {
    SystemDataSizes sizes;
    sizes.messages = 8;
    sizes.files = 8;
    ASSERT_TRUE(CreateSystemDataImage(sizes));
    const uint32_t voice = files_.Add("v_story");
    const uint32_t name = texts_.Add(testsupport::Sjis("ミナ"));
    const uint32_t line = texts_.Add(testsupport::Sjis("はい"));
    const uint32_t more = texts_.Add(testsupport::Sjis("、ええ"));
    constexpr uint32_t kAssignSlot = 0x80000104, kShowNow = 0;
    testsupport::RunResult r = Commands([&](ScenarioAssembler& c) {
        c.Emit(kAssignSlot, {Imm(0), Imm(kNameBox), Imm(kMessageBox)})
            .Message(voice, name, line, 0, kShowNow, Imm(0));
        for (int i = 0; i < 20; ++i) c.MessageContinuation(voice, 0, more, kShowNow, Imm(0));
    });
    // Each line is shown at once and drawn once.
    while (r.ip != nullptr && r.mode == WAIT_DRAW) r = testsupport::RunScript(10000, r.ip);
    EXPECT_EQ(r.mode, WAIT_HALT);
    EXPECT_EQ(GetHistoryCount(), 21u);  // every line committed as it was shown
    ASSERT_EQ(FindNewestHistory(), 0);
    const stHis* entry = GetHistoryRecord(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->voices.count, 16);
    EXPECT_STREQ(entry->voices.names[15], "v_story");
    ASSERT_NE(entry->name, nullptr);
    EXPECT_EQ(CountTextBoxCodes(FindTextBox(kMessageBox)), 4 + 20 * 6);
    int32_t message_bytes = 0;
    for (uint8_t byte : entry->message->codes) message_bytes += byte != 0;
    EXPECT_EQ(message_bytes, 4 + 20 * 6);
    const LVNameList* current = GetMessageVoices();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->count, 16);
    FreeSystemData();
}

}  // namespace
