/*
 * Exercises the main window's message procedure with fakes: a host window that logs what it is
 * asked to do, fake display modes, and a stub game thread that records every message posted to it.
 * Make builds the window and delivers the create message; with the stub's entry in the hooks, the
 * window then has a game thread. Cases feed host messages to WndProc and read what reached the
 * thread through Posted. Posted waits for a numbered sentinel to know the stub has caught up, and
 * returns only what came since the previous call.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/os/clock.h"
#include "platform/window/display_modes.h"
#include "platform/window/message_box_fake.h"
#include "platform/window/window_fake.h"
#include "support/kept_settings.h"
#include "support/window_stub_game_thread.h"

namespace engine {
// Field-by-field equality for EXPECT_EQ. It is declared in namespace engine so that
// argument-dependent lookup inside gtest finds it.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace engine

namespace {

using namespace engine;
using namespace platform;
using testsupport::StubGameThread;

// End marker posted after real traffic; its wParam carries a running count, so each Posted call
// waits for its own marker.
constexpr uint32_t kSentinel = 0x7F00;

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayModesForTesting(&modes_);
        g_dwSystemFlags = 0;
        g_dwWindowPos = 0;
        g_dwDisplayOption = 0;
        g_dwInputFlags = 0;
    }

    // A stub still running is told to stop and the window gets the thread-end message, so
    // destroying the window does not leave the thread behind.
    void TearDown() override {
        if (window_ && window_->HasGameThread()) {
            window_->PostToGameThread(StubGameThread::kStop, 0, 0);
            window_->WndProc(UM_GAME_THREAD_END, 0, 0);
        }
        window_.reset();
        SetDisplayModesForTesting(nullptr);
        g_dwInputFlags = 0;  // the skip command leaves a skip source set
    }

    // Wires the stub's entry as the game thread and a release hook that sets released_files_, then
    // delivers the create message.
    MainWindow& Make(Borders borders = {}) {
        auto host = std::make_unique<FakeHostWindow>(log_, borders);
        window_ = std::make_unique<MainWindow>(
            std::move(host), "",
            MainWindow::Hooks{stub_.Entry(), [this] { released_files_ = true; }});
        window_->WndProc(kWmCreate, 0, 0);
        return *window_;
    }

    // What the game thread has been posted since the last call.
    std::vector<ThreadMessage> Posted() {
        window_->PostToGameThread(kSentinel, ++sentinels_, 0);
        std::vector<ThreadMessage> all;
        // Polls up to 500 times, 10 ms apart, until the newest recorded message is this call's
        // sentinel.
        for (int i = 0; i < 500; ++i) {
            all = stub_.Messages();
            if (!all.empty() && all.back().message == kSentinel &&
                all.back().wParam == sentinels_) {
                break;
            }
            SleepMs(10);
        }
        // Skips messages already returned, including earlier sentinels counted in seen_, and drops
        // this call's sentinel at the end.
        std::vector<ThreadMessage> fresh(all.begin() + static_cast<long>(seen_), all.end() - 1);
        seen_ = all.size();
        return fresh;
    }

    // The window moves, switches modes and restyles: the cases after these find the settings
    // they started with.
    testsupport::KeptSettings settings_;
    FakeDisplayModes modes_;
    std::shared_ptr<WindowLog> log_ = std::make_shared<WindowLog>();
    StubGameThread stub_;
    std::unique_ptr<MainWindow> window_;
    bool released_files_ = false;
    size_t seen_ = 0;
    uintptr_t sentinels_ = 0;
};

bool SameMessage(const ThreadMessage& m, uint32_t number, uintptr_t wParam, intptr_t lParam) {
    return m.message == number && m.wParam == wParam && m.lParam == lParam;
}

// Each row is a host message, whether it reaches the game thread, and under which number; a
// forwarded message keeps wParam and lParam. A Space key-up is dropped. An extra-button release
// passes only with wParam exactly 0x10000 or 0x20000. A parent notification of a left or right
// press is posted as GM_MBUTTONUP. Activation passes only with kWaActive.
TEST_F(MainWindowTest, InputBecomesTheGameThreadsMessagesWithParametersUnchanged) {
    struct Case {
        WindowMessage in;
        bool posted;
        uint32_t out;
    } cases[] = {
        {{kWmMouseMove, kMkShift, PackPoint(-3, 700)}, true, GM_MOUSEMOVE},
        {{kWmMButtonDown, kMkMButton, 5}, true, GM_MBUTTONDOWN},
        {{kWmMButtonUp, 0, 5}, true, GM_MBUTTONUP},
        {{kWmRButtonDown, kMkRButton, 6}, true, GM_RBUTTONDOWN},
        {{kWmRButtonUp, 0, 6}, true, GM_RBUTTONUP},
        {{kWmMouseWheel, 0xFF880000, 7}, true, GM_MOUSEWHEEL},
        {{kWmKeyDown, kVkReturn, 1}, true, GM_KEYDOWN},
        {{kWmKeyDown, kVkSpace, 1}, true, GM_KEYDOWN},
        {{kWmKeyUp, kVkSpace, 1}, false, 0},
        {{kWmXButtonUp, 0x10000, 8}, true, GM_XBUTTONUP},
        {{kWmXButtonUp, 0x20000, 8}, true, GM_XBUTTONUP},
        {{kWmXButtonUp, 0x10004, 8}, false, 0},
        {{kWmXButtonUp, 0x20001, 8}, false, 0},
        {{kWmParentNotify, kWmLButtonDown, 9}, true, GM_MBUTTONUP},
        {{kWmParentNotify, kWmRButtonDown, 9}, true, GM_MBUTTONUP},
        {{kWmParentNotify, kWmMButtonDown, 9}, false, 0},
        {{kWmMovieNotify, 3, 4}, true, GM_MOVIE_EVENT},
        {{kWmSysKeyDown, kVkReturn, 0x20000001}, true, GM_TOGGLE_FULLSCREEN},
        {{kWmSysKeyDown, kVkA, 0x20000001}, false, 0},
        {{kWmSysCommand, kScMaximize, 0}, true, GM_TOGGLE_FULLSCREEN},
        {{kWmSysCommand, 0xF020, 0}, false, 0},
        {{kWmNcLButtonDoubleClick, 2, 0}, false, 0},
        {{kWmActivate, kWaActive, 0}, true, kWmActivateApp},
        {{kWmActivate, 2, 0}, false, 0},  // activated by a click
        {{kWmActivateApp, 1, 0}, true, kWmActivateApp},
        {{UM_SOUND_THREAD_END, 0, 0}, false, 0},
    };
    MainWindow& window = Make();
    for (const auto& c : cases) {
        // WndProc returns 0 for every row, whether posted or not.
        EXPECT_EQ(window.WndProc(c.in.message, c.in.wParam, c.in.lParam), 0);
        auto posted = Posted();
        if (!c.posted) {
            EXPECT_TRUE(posted.empty()) << std::hex << c.in.message << " " << c.in.wParam;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << std::hex << c.in.message;
        EXPECT_TRUE(SameMessage(posted[0], c.out, c.in.wParam, c.in.lParam))
            << std::hex << c.in.message << " -> " << posted[0].message;
    }
    // Alt+Enter and the maximise command bring the window forward before asking.
    EXPECT_TRUE(log_->Contains("raise"));
    EXPECT_TRUE(log_->Contains("restore"));
}

// Alt+Enter held down repeats, as every held key does, as further key-downs marked as already
// down. Each press switches the screen mode once, however long it is held: were the repeats
// switches too, how many of them the game thread merges would depend on how they fall into its
// turns, and a slow frame would change where a run of presses ends. Enter alone repeats as
// clicks do.
TEST_F(MainWindowTest, AHeldAltEnterSwitchesOnceAPress) {
    // Both values carry bit 29, the Alt context bit; the repeat also has bit 30, marking the key
    // as already down.
    constexpr intptr_t kAlt = 0x20000001, kAltRepeat = 0x60000001;
    MainWindow& window = Make();
    for (int press = 1; press <= 2; ++press) {
        window.WndProc(kWmSysKeyDown, kVkReturn, kAlt);
        for (int repeat = 0; repeat < 4; ++repeat)
            window.WndProc(kWmSysKeyDown, kVkReturn, kAltRepeat);
        window.WndProc(kWmSysKeyUp, kVkReturn, static_cast<intptr_t>(0xE0000001u));
        auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u) << "press " << press;
        EXPECT_TRUE(SameMessage(posted[0], GM_TOGGLE_FULLSCREEN, kVkReturn, kAlt));
    }
    // Plain Enter passes both the first press and its repeat as GM_KEYDOWN.
    window.WndProc(kWmKeyDown, kVkReturn, 1);
    window.WndProc(kWmKeyDown, kVkReturn, 0x40000001);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(SameMessage(posted[1], GM_KEYDOWN, kVkReturn, 0x40000001));
}

// Mouse-activate on this window returns activate-and-eat, and the release that follows is dropped;
// a full press and release after that both pass. An activation for another window returns 0 and
// drops nothing.
TEST_F(MainWindowTest, TheClickThatActivatesTheWindowIsSwallowedAndTheNextOnePasses) {
    MainWindow& window = Make();
    EXPECT_EQ(window.WndProc(kWmMouseActivate, kThisWindow, PackPoint(1, 1)), kMouseActivateAndEat);
    window.WndProc(kWmLButtonUp, 0, PackPoint(1, 1));
    EXPECT_TRUE(Posted().empty());

    window.WndProc(kWmLButtonDown, kMkLButton, PackPoint(2, 2));
    window.WndProc(kWmLButtonUp, 0, PackPoint(2, 2));
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_TRUE(SameMessage(posted[0], GM_LBUTTONDOWN, kMkLButton, PackPoint(2, 2)));
    EXPECT_TRUE(SameMessage(posted[1], GM_LBUTTONUP, 0, PackPoint(2, 2)));
    // The press captures the pointer and the release lets it go.
    EXPECT_TRUE(log_->Contains("capture"));
    EXPECT_TRUE(log_->Contains("release"));

    // An activation aimed at another window eats nothing.
    EXPECT_EQ(window.WndProc(kWmMouseActivate, 77, 0), 0);
    window.WndProc(kWmLButtonUp, 0, 0);
    EXPECT_EQ(Posted().size(), 1u);
}

// Esc, Alt+F4 and close each post exactly one GM_PING and nothing else. With no answer, no box
// appears and no quit is posted.
TEST_F(MainWindowTest, EscAltF4AndCloseAskTheQuitQuestionAndEscIsNeverPosted) {
    stub_.answers = StubGameThread::Answers::kNothing;  // each question gives up after the ping
    ScopedFakeMessageBoxes boxes;
    MainWindow& window = Make();
    const WindowMessage asks[] = {
        {kWmKeyDown, kVkEscape, 1}, {kWmSysKeyDown, kVkF4, 0x20000001}, {kWmClose, 0, 0}};
    for (const auto& ask : asks) {
        window.WndProc(ask.message, ask.wParam, ask.lParam);
        auto posted = Posted();
        ASSERT_EQ(posted.size(), 1u) << std::hex << ask.message;
        EXPECT_EQ(posted[0].message, GM_PING);
    }
    EXPECT_TRUE(boxes->Boxes().empty());
    EXPECT_FALSE(window.QuitPosted());
}

// Each paint posts kWmPaint and adds the whole 800 by 600 client area to the store. A take empties
// the store; a take from an empty store returns false and leaves the out rectangle as it was.
TEST_F(MainWindowTest, PaintsAddUpInTheStoreWithOnePostEach) {
    MainWindow& window = Make();
    window.WndProc(kWmPaint, 0, 0);
    window.WndProc(kWmPaint, 0, 0);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].message, kWmPaint);
    RECT rect;
    ASSERT_TRUE(TakeDirtyRect(&rect));
    EXPECT_EQ(rect, (RECT{0, 0, 800, 600}));
    RECT untouched{1, 2, 3, 4};
    EXPECT_FALSE(TakeDirtyRect(&untouched));
    EXPECT_EQ(untouched, (RECT{1, 2, 3, 4}));

    // The union takes in every rectangle added before the game thread takes the store.
    window.AddDirtyRect({10, 20, 30, 40});
    window.AddDirtyRect({5, 25, 15, 50});
    window.AddDirtyRect({0, 0, 0, 0});  // empty, but part of the union all the same
    ASSERT_TRUE(window.TakeDirtyRect(&rect));
    // The empty rectangle's corner pulls the union to the origin: left is min(10,5,0)=0 and top is
    // min(20,25,0)=0, while right is max 30 and bottom is max 50.
    EXPECT_EQ(rect, (RECT{0, 0, 30, 50}));
}

// The skip command ORs in bit 2 and keeps the other bits, so 0x800 becomes 0x802; command 40005
// changes nothing.
TEST_F(MainWindowTest, TheSkipCommandSetsASkipSource) {
    MainWindow& window = Make();
    g_dwInputFlags = 0x800;
    window.WndProc(kWmCommand, kCommandSkip, 0);
    EXPECT_EQ(g_dwInputFlags.load(), 0x802u);
    window.WndProc(kWmCommand, 40005, 0);
    EXPECT_EQ(g_dwInputFlags.load(), 0x802u);
}

// The stored corner is the client point minus the left and top borders: 103-3=100 and 126-26=100;
// for negative points, -200-3=-203 and 10-26=-16.
TEST_F(MainWindowTest, MovingTheWindowStoresItsOuterCorner) {
    MainWindow& window = Make(Borders{26, 3, 3, 3});
    window.WndProc(kWmMove, 0, PackPoint(103, 126));
    EXPECT_EQ(WindowPosX(g_dwWindowPos), 100);
    EXPECT_EQ(WindowPosY(g_dwWindowPos), 100);
    window.WndProc(kWmMove, 0, PackPoint(-200, 10));
    EXPECT_EQ(WindowPosX(g_dwWindowPos), -203);
    EXPECT_EQ(WindowPosY(g_dwWindowPos), -16);
}

// Entering full screen applies the full-screen style, puts the 800 by 600 client at 0,0 and raises
// the window. The move that follows is swallowed, so the saved position 40,50 survives.
TEST_F(MainWindowTest, FullScreenPlacesTheWindowAtTheOriginAndSwallowsTheNextMove) {
    MainWindow& window = Make(Borders{26, 3, 3, 3});
    g_dwWindowPos = PackWindowPos(40, 50);
    g_dwSystemFlags = kSystemFlagFullScreen;
    log_->Clear();
    window.WndProc(UM_SET_FULLSCREEN, 1, 0);
    EXPECT_EQ(log_->Lines(),
              (std::vector<std::string>{"full-screen style", "client 0,0 800x600", "raise"}));
    window.WndProc(kWmMove, 0, PackPoint(0, 0));
    EXPECT_EQ(WindowPosX(g_dwWindowPos), 40);
    // A later move puts it back in place; the saved windowed position stays.
    log_->Clear();
    // A later move in full screen puts the client back at the origin.
    window.WndProc(kWmMove, 0, PackPoint(30, 30));
    EXPECT_EQ(log_->Lines(), (std::vector<std::string>{"client 0,0 800x600"}));
    EXPECT_EQ(WindowPosX(g_dwWindowPos), 40);

    // With a display option the window covers the desktop.
    g_dwDisplayOption = 1;
    log_->Clear();
    window.WndProc(UM_SET_FULLSCREEN, 1, 0);
    EXPECT_TRUE(log_->Contains("client 0,0 1024x768"));
}

// Leaving full screen keeps a saved corner when it is near enough: -500, -800 and 1023,767 stay.
// At -801, at y -1 or at x 1024 the corner is centred to 112,84, half the 224 by 168 by which the
// 1024 by 768 desktop exceeds the 800 by 600 client.
TEST_F(MainWindowTest, LeavingFullScreenKeepsAPositionPartlyOffTheLeftEdgeButCentresOneTooFar) {
    struct Case {
        int x, y;
        int want_x, want_y;
    } cases[] = {
        {-500, 100, -500, 100}, {-800, 0, -800, 0},   {-801, 100, 112, 84},
        {100, -1, 112, 84},     {1024, 100, 112, 84}, {1023, 767, 1023, 767},
    };
    MainWindow& window = Make(Borders{26, 3, 3, 3});
    for (const auto& c : cases) {
        g_dwWindowPos = PackWindowPos(c.x, c.y);
        log_->Clear();
        window.WndProc(UM_SET_FULLSCREEN, 0, 0);
        EXPECT_EQ(WindowPosX(g_dwWindowPos), c.want_x) << c.x << "," << c.y;
        EXPECT_EQ(WindowPosY(g_dwWindowPos), c.want_y) << c.x << "," << c.y;
        // The client lands at the corner plus the left border of 3 and the top border of 26.
        const std::string client = "client " + std::to_string(c.want_x + 3) + "," +
                                   std::to_string(c.want_y + 26) + " 800x600";
        EXPECT_EQ(log_->Lines(), (std::vector<std::string>{"windowed style", client, "raise"}));
    }
}

// The client position of the last placement in the log, as the host reports it in its move.
intptr_t LastClientPoint(const WindowLog& log) {
    const auto lines = log.Lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        int x = 0, y = 0;
        // The scan runs from the end, so the newest line that parses as a placement wins.
        if (std::sscanf(it->c_str(), "client %d,%d", &x, &y) == 2) return PackPoint(x, y);
    }
    ADD_FAILURE() << "no placement in the log";
    return 0;
}

// Each trip feeds the host's reported client point back as a move, as a host does after a
// placement. The full-screen move is swallowed and the windowed one stores the same corner again,
// so it stays at 100,100 and the client ends at 103,126.
TEST_F(MainWindowTest, RoundTripsThroughFullScreenKeepTheStoredPosition) {
    MainWindow& window = Make(Borders{26, 3, 3, 3});
    window.WndProc(kWmMove, 0, PackPoint(103, 126));
    ASSERT_EQ(g_dwWindowPos.load(), PackWindowPos(100, 100));
    for (int trip = 0; trip < 3; ++trip) {
        g_dwSystemFlags = kSystemFlagFullScreen;
        window.WndProc(UM_SET_FULLSCREEN, 1, 0);
        window.WndProc(kWmMove, 0, LastClientPoint(*log_));
        g_dwSystemFlags = 0;
        window.WndProc(UM_SET_FULLSCREEN, 0, 0);
        window.WndProc(kWmMove, 0, LastClientPoint(*log_));
        EXPECT_EQ(WindowPosX(g_dwWindowPos), 100) << "trip " << trip;
        EXPECT_EQ(WindowPosY(g_dwWindowPos), 100) << "trip " << trip;
    }
    EXPECT_EQ(LastClientPoint(*log_), PackPoint(103, 126));
}

// In full screen, deactivation minimises and activation restores, and both messages are still
// posted to the game thread.
TEST_F(MainWindowTest, ActivationInFullScreenRestoresOrMinimisesTheWindow) {
    MainWindow& window = Make();
    g_dwSystemFlags = kSystemFlagFullScreen;
    log_->Clear();
    window.WndProc(kWmActivateApp, 0, 0);
    window.WndProc(kWmActivateApp, 1, 0);
    EXPECT_EQ(log_->Lines(), (std::vector<std::string>{"minimize", "restore"}));
    EXPECT_EQ(Posted().size(), 2u);
}

// Once the stub has stopped, the thread-end message posts quit, forgets the thread, calls the
// release hook and destroys the host window.
TEST_F(MainWindowTest, TheGameThreadsEndDestroysTheWindowAndReleasesTheGameFiles) {
    MainWindow& window = Make();
    window.PostToGameThread(StubGameThread::kStop, 0, 0);
    window.WndProc(UM_GAME_THREAD_END, 0, 0);
    EXPECT_TRUE(window.QuitPosted());
    EXPECT_FALSE(window.HasGameThread());
    EXPECT_FALSE(window.GameThreadLeftRunning());
    EXPECT_TRUE(released_files_);
    EXPECT_TRUE(log_->Contains("destroyed"));
}

// A thread still running at the end message leaves the window quitting, with the thread marked as
// left running and the files not released.
TEST_F(MainWindowTest, AGameThreadThatDoesNotEndInTimeIsLeftRunningWithItsFilesInPlace) {
    MainWindow& window = Make();
    window.WndProc(UM_GAME_THREAD_END, 0, 0);  // the stub never ends by itself
    EXPECT_TRUE(window.QuitPosted());
    EXPECT_TRUE(window.GameThreadLeftRunning());
    EXPECT_FALSE(released_files_);
    // Let the stub go so the test process ends cleanly.
    PostThreadMessage(window.GameThreadId(), StubGameThread::kStop, 0, 0);
    // Gives the stub time to take the stop before the case ends.
    SleepMs(100);
}

// With empty hooks there is no game thread, so Esc closes at once with no question box.
TEST(MainWindowWithoutGame, ClosesAtOnceWhenThereIsNoGameThreadToAsk) {
    auto log = std::make_shared<WindowLog>();
    ScopedFakeMessageBoxes boxes;
    MainWindow window(std::make_unique<FakeHostWindow>(log, Borders{}), "", MainWindow::Hooks{});
    window.WndProc(kWmCreate, 0, 0);
    EXPECT_FALSE(window.HasGameThread());
    window.WndProc(kWmKeyDown, kVkEscape, 1);
    EXPECT_TRUE(window.QuitPosted());
    EXPECT_TRUE(boxes->Boxes().empty());
}

}  // namespace
