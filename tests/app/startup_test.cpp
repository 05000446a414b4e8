/*
 * Tests RunEngine, which runs the start-up steps it is handed in a StartupSteps against fakes of
 * the window system, the display modes and the message boxes. Each step's lambda records its name
 * in order_ under a mutex, because the player thread reads that list while the engine runs. Each
 * step's result comes from a member flag that a test sets before RunEngine is called. RunAndClose
 * adds a player thread that waits for the game thread step and then closes the window, which makes
 * the run end through the quit question. StartPosition and the command-line check are tested on
 * their own.
 */
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "platform/text/sjis.h"
#include "platform/window/display_modes.h"
#include "platform/window/message_box_fake.h"
#include "platform/window/window_fake.h"
#include "support/window_stub_game_thread.h"

namespace {

using namespace engine;
using namespace platform;
using testsupport::StubGameThread;

std::string Utf8(const std::string& sjis) {
    std::string utf8;
    EXPECT_TRUE(Cp932ToUtf8(sjis, &utf8));
    return utf8;
}

// The GAME.ini step hands these raw bytes back as the title. The tests compare the window title
// and the captions against them, or against their UTF-8 form.
const std::string kTitleSjis = "\x83\x65\x83\x58\x83\x67";  // "テスト"

// Start-up with every step recorded, against doubles of the window system, the desktop and
// the message boxes.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display modes and these globals are set again for each test, so that one test's
        // desktop or flags cannot reach the next.
        SetDisplayModesForTesting(&modes_);
        g_dwSystemFlags = 0;
        g_dwWindowPos = 0;
        g_dwDisplayOption = 0;
        steps_.acquire_instance_lock = [this] {
            Note("lock");
            return lock_result_;
        };
        steps_.release_instance_lock = [this] { Note("unlock"); };
        steps_.init_game_files = [this] { Note("game files"); };
        steps_.release_game_files = [this] { Note("release game files"); };
        // The title is written even when the step reports failure. The tests without GAME.ini then
        // expect no title, so RunEngine must discard the title when this step fails.
        steps_.load_game_ini = [this](std::string* title) {
            Note("GAME.ini");
            *title = kTitleSjis;
            return game_ini_loads_;
        };
        steps_.free_game_ini = [this] { Note("free GAME.ini"); };
        steps_.check_data_files = [this] {
            Note("digests");
            return digests_match_;
        };
        steps_.load_save_folder = [this] { Note("Install.ini"); };
        // Sets the system flags and the saved window position that RunEngine reads after this
        // step, so tests choose them through system_flags_ and window_pos_.
        steps_.load_script_data = [this] {
            Note("system files");
            g_dwSystemFlags = system_flags_;
            g_dwWindowPos = window_pos_;
            return script_data_loads_;
        };
        // Records its name before running the stub's entry, so that WaitForGameThread sees it as
        // soon as the thread begins.
        steps_.game_thread = [this] {
            Note("game thread");
            return stub_.Entry()();
        };
        steps_.run_on_exit = [this] { Note("run on exit"); };
    }

    void TearDown() override { SetDisplayModesForTesting(nullptr); }

    void Note(const std::string& step) {
        std::lock_guard lock(mutex_);
        order_.push_back(step);
    }
    std::vector<std::string> Order() {
        std::lock_guard lock(mutex_);
        return order_;
    }

    // Runs the program; once the window is up the player closes it and answers OK.
    int RunAndClose(std::vector<std::string> args = {}) {
        // Polls for at most 500 × 10 ms, that is 5 s, then pushes a close into the fake window
        // system's queue.
        std::thread player([this] {
            if (!WaitForGameThread()) return;
            windows_.Push({kWmClose, 0, 0});
        });
        // RunEngine returns only when the window's loop ends, so the player thread is joined after
        // it.
        const int code = RunEngine(args, steps_, windows_);
        player.join();
        return code;
    }

    bool WaitForGameThread() {
        for (int i = 0; i < 500; ++i) {
            for (const auto& step : Order()) {
                if (step == "game thread") return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& box : boxes_->Boxes()) texts.push_back(Utf8(box.text));
        return texts;
    }

public:
    FakeDisplayModes modes_;
    FakeWindowSystem windows_;
    ScopedFakeMessageBoxes boxes_;
    StubGameThread stub_;
    StartupSteps steps_;
    std::mutex mutex_;
    std::vector<std::string> order_;
    InstanceLockResult lock_result_ = InstanceLockResult::kAcquired;
    bool game_ini_loads_ = true;
    bool digests_match_ = true;
    bool script_data_loads_ = true;
    uint32_t system_flags_ = 0;
    // Packed here and reported back by the system-files step. RunAndClose's run then expects the
    // window to be created at 100,50.
    uint32_t window_pos_ = PackWindowPos(100, 50);
};

TEST_F(StartupTest, RunsItsStepsInOrderAndEndsThroughTheQuitQuestion) {
    // With these borders the client area lies 2 to the right and 20 down of the outer corner:
    // 100+2 and 50+20 give client 102,70.
    windows_.borders = Borders{20, 2, 2, 2};
    EXPECT_EQ(RunAndClose(), 0);
    EXPECT_EQ(Order(),
              (std::vector<std::string>{"lock", "game files", "GAME.ini", "digests", "Install.ini",
                                        "system files", "game thread", "release game files",
                                        "free GAME.ini", "unlock", "run on exit"}));
    EXPECT_EQ(windows_.created_title, kTitleSjis);
    const auto log = windows_.Log().Lines();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "start");
    // Created hidden where it was; shown only after its creation message has set it up; then
    // moved so that its outer corner is there (the borders come with the showing), and raised.
    EXPECT_EQ(log[1], "create 100,50 800x600");
    const auto at = [&](const std::string& line) {
        return std::find(log.begin(), log.end(), line) - log.begin();
    };
    // Text input is turned off before the window is first shown.
    EXPECT_LT(at("text input off"), at("show"));
    ASSERT_LT(at("show") + 2, static_cast<ptrdiff_t>(log.size()));
    EXPECT_EQ(log[at("show") + 1], "client 102,70 800x600");
    EXPECT_EQ(log[at("show") + 2], "raise");
    EXPECT_EQ(std::count(log.begin(), log.end(), "show"), 1);
    EXPECT_EQ(log.back(), "stop");
    // The game thread was asked through the quit question, then closed the game.
    EXPECT_EQ(stub_.MessageNumbers(),
              (std::vector<uint32_t>{GM_PING, GM_PAUSE, GM_PAUSE, GM_CLOSE}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"終了しますか？"}));
    EXPECT_EQ(boxes_->Boxes()[0].caption, kTitleSjis);
}

TEST_F(StartupTest, EachFailureShowsItsMessageAndEndsBeforeTheWindow) {
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> arrange;
        std::string text;     // empty: no message
        std::string caption;  // UTF-8
        MessageBoxOwner owner;
        bool unlocks;
    } cases[] = {
        {"second instance",
         [](StartupTest& t) { t.lock_result_ = InstanceLockResult::kAlreadyRunning; }, "", "",
         MessageBoxOwner::kNone, false},
        {"another user", [](StartupTest& t) { t.lock_result_ = InstanceLockResult::kOtherUser; },
         "別のユーザーが起動中です。ユーザーを切り替えて終了させてから起動して下さい。",
         "MOVRA.exe", MessageBoxOwner::kNone, false},
        {"digest mismatch", [](StartupTest& t) { t.digests_match_ = false; },
         "このアプリは『ＶＡＬＭＯＲＥ』専用です。", "テスト", MessageBoxOwner::kNone, true},
        {"system files", [](StartupTest& t) { t.script_data_loads_ = false; },
         "システムファイルの読み込みに失敗しました。", "MOVRA.exe", MessageBoxOwner::kNone, true},
        {"24-bit desktop",
         [](StartupTest& t) {
             // A 24-bit desktop is refused for a windowed start, and the box is owned by the
             // desktop.
             t.modes_.desktop = {1024, 768, 24};
         },
         "画面をトゥルーカラーにして、再度実行して下さい。", "テスト", MessageBoxOwner::kDesktop,
         true},
        {"desktop 800 x 599",
         [](StartupTest& t) {
             // One row short of 800 × 600 is enough to be refused.
             t.modes_.desktop = {800, 599, 32};
         },
         "画面を８００×６００以上に設定して、再度実行して下さい。", "テスト",
         MessageBoxOwner::kDesktop, true},
        {"window not made", [](StartupTest& t) { t.windows_.create_fails = true; },
         "ウィンドウ作成エラー", "MOVRA", MessageBoxOwner::kNone, true},
        {"no display", [](StartupTest& t) { t.windows_.start_fails = true; },
         "ウィンドウ作成エラー", "MOVRA", MessageBoxOwner::kNone, true},
    };
    // Each case resets every flag it or an earlier case may change, and uses its own message-box
    // fake, so that boxes from one case are not counted in the next.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupTest& t = *this;
        order_.clear();
        lock_result_ = InstanceLockResult::kAcquired;
        digests_match_ = script_data_loads_ = true;
        modes_.desktop = {1024, 768, 32};
        windows_.create_fails = windows_.start_fails = false;
        ScopedFakeMessageBoxes boxes;
        c.arrange(t);
        // Even when start-up fails the result is 0, as long as a box could show the message.
        EXPECT_EQ(RunEngine({}, steps_, windows_), 0);
        EXPECT_TRUE(boxes->StandardErrorTexts().empty());
        const auto shown = boxes->Boxes();
        if (c.text.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(Utf8(shown[0].text), c.text);
            EXPECT_EQ(Utf8(shown[0].caption), c.caption);
            EXPECT_EQ(shown[0].owner, c.owner);
            EXPECT_EQ(shown[0].buttons, MessageBoxButtons::kOk);
        }
        const auto order = Order();
        // Only the failures that come after the lock was taken release it. A second instance and
        // another user's instance never acquired it.
        EXPECT_EQ(std::count(order.begin(), order.end(), "unlock"), c.unlocks ? 1 : 0);
        EXPECT_EQ(std::count(order.begin(), order.end(), "game thread"), 0);
        EXPECT_EQ(std::count(order.begin(), order.end(), "run on exit"), 0);
    }
}

TEST_F(StartupTest, AMessageNoBoxCanShowGoesToStandardErrorAndTheEndIsNotZero) {
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> arrange;
        std::vector<std::string> texts;  // UTF-8, in order
    } cases[] = {
        {"no display",
         [](StartupTest& t) { t.windows_.start_fails = true; },
         {"ウィンドウ作成エラー"}},
        {"no display and no GAME.ini",
         [](StartupTest& t) {
             t.windows_.start_fails = true;
             t.game_ini_loads_ = false;
         },
         {"設定ファイルの読み込みに失敗しました。", "ウィンドウ作成エラー"}},
        {"window not made",
         [](StartupTest& t) { t.windows_.create_fails = true; },
         {"ウィンドウ作成エラー"}},
        {"desktop 800 x 599",
         [](StartupTest& t) {
             t.modes_.desktop = {800, 599, 32};
         },
         {"画面を８００×６００以上に設定して、再度実行して下さい。"}},
        {"system files",
         [](StartupTest& t) { t.script_data_loads_ = false; },
         {"システムファイルの読み込みに失敗しました。"}},
    };
    // The code must differ from the 0 returned by every run whose message could be shown.
    static_assert(kExitStartupFailureUnseen != 0);
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        StartupTest& t = *this;
        order_.clear();
        game_ini_loads_ = script_data_loads_ = true;
        modes_.desktop = {1024, 768, 32};
        windows_.create_fails = windows_.start_fails = false;
        ScopedFakeMessageBoxes boxes;
        // Four failed answers cover more boxes than any case shows, which is two at most, so every
        // box fails.
        for (int i = 0; i < 4; ++i) boxes->QueueAnswer(MessageBoxResult::kFailed);
        c.arrange(t);
        EXPECT_EQ(RunEngine({}, steps_, windows_), kExitStartupFailureUnseen);
        std::vector<std::string> written;
        for (const auto& text : boxes->StandardErrorTexts()) written.push_back(Utf8(text));
        // In the second case the GAME.ini warning comes first, so start-up went on past it and
        // failed later at the window.
        EXPECT_EQ(written, c.texts);
        // Every text was first offered as a box.
        EXPECT_EQ(boxes->Boxes().size(), c.texts.size());
        const auto order = Order();
        // In all these cases the lock was acquired, so it is released exactly once.
        EXPECT_EQ(std::count(order.begin(), order.end(), "unlock"), 1);
        EXPECT_EQ(std::count(order.begin(), order.end(), "game thread"), 0);
    }
}

TEST_F(StartupTest, WithoutGameIniItWarnsGoesOnAndFallsBackToTheProgramsNames) {
    game_ini_loads_ = false;
    digests_match_ = false;
    EXPECT_EQ(RunEngine({}, steps_, windows_), 0);
    const auto shown = boxes_->Boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(Utf8(shown[0].text), "設定ファイルの読み込みに失敗しました。");
    EXPECT_EQ(shown[0].caption, "MOVRA.exe");
    // Without a title the next box has the system's own caption.
    EXPECT_EQ(Utf8(shown[1].text), "このアプリは『ＶＡＬＭＯＲＥ』専用です。");
    // The digest step still runs after the GAME.ini failure. With no title, its box gets the
    // system's default caption.
    EXPECT_EQ(shown[1].caption, "Error");
}

TEST_F(StartupTest, WithoutGameIniTheWindowHasNoTitleAndTheQuestionSaysMovra) {
    game_ini_loads_ = false;
    // A 24-bit desktop already fails a windowed start, so this 16-bit desktop can only pass
    // because the full-screen flag skips the check.
    modes_.desktop = {1024, 768, 16};  // and a full-screen start checks no desktop
    system_flags_ = kSystemFlagFullScreen;
    EXPECT_EQ(RunAndClose(), 0);
    EXPECT_EQ(windows_.created_title, "");
    const auto shown = boxes_->Boxes();
    ASSERT_EQ(shown.size(), 2u);
    // The first box is the GAME.ini warning and the second is the quit question.
    EXPECT_EQ(Utf8(shown[1].text), "終了しますか？");
    EXPECT_EQ(shown[1].caption, "MOVRA");
    // A full-screen start places the window at the origin, and showing it does not move it.
    EXPECT_TRUE(windows_.Log().Contains("full-screen style"));
    const auto log = windows_.Log().Lines();
    const auto show = std::find(log.begin(), log.end(), "show");
    ASSERT_NE(show, log.end());
    EXPECT_NE(std::find(log.begin(), show, "client 0,0 800x600"), show);
    EXPECT_EQ(std::count_if(show, log.end(),
                            [](const std::string& line) { return line.rfind("client", 0) == 0; }),
              0);
}

// A saved position inside 0 to right-1 by 0 to bottom-1 is kept. Any other position is centred for
// an 800 × 600 window: on 1920 × 1080 that is (1920-800)/2 = 560 and (1080-600)/2 = 240. On 700 ×
// 500 the centre is (700-800)/2 = -50 and (500-600)/2 = -50, and the expected 0,0 shows it is
// clamped at zero.
TEST(StartPosition, KeepsAPositionOnTheDesktopAndCentresAnyOther) {
    struct Case {
        int x, y, right, bottom;
        int want_x, want_y;
        bool changed;
    } cases[] = {
        {-5, 100, 1920, 1080, 560, 240, true},       {1920, 0, 1920, 1080, 560, 240, true},
        {1919, 1079, 1920, 1080, 1919, 1079, false}, {0, 0, 1920, 1080, 0, 0, false},
        {100, 100, 700, 500, 100, 100, false},       {-1, -1, 700, 500, 0, 0, true},
        {5, 1080, 1920, 1080, 560, 240, true},
    };
    for (const auto& c : cases) {
        int x = 0, y = 0;
        bool changed = false;
        StartPosition(PackWindowPos(c.x, c.y), c.right, c.bottom, &x, &y, &changed);
        EXPECT_EQ(x, c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(y, c.want_y) << c.x << "," << c.y;
        EXPECT_EQ(changed, c.changed) << c.x << "," << c.y;
    }
}

// Only the second character of the joined command line counts. "B" alone has no second character,
// and "B" followed by another argument still has B first.
TEST(CommandLine, TheSecondCharacterBOrLowerBAsksForTheSoftwareRenderer) {
    struct Case {
        std::vector<std::string> args;
        bool software;
    } cases[] = {
        {{"/B"}, true}, {{"-b"}, true}, {{"xB"}, true},  {{"/B", "more"}, true},
        {{"B"}, false}, {{}, false},    {{"/C"}, false}, {{"B", "x"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsksForSoftwareRenderer(JoinCommandLine(c.args)), c.software)
            << JoinCommandLine(c.args);
    }
}

}  // namespace
