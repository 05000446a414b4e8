/*
 * Tests ConfirmQuit against a MainWindow on a fake host window, fake message boxes and a stub game
 * thread whose answers each test presets. ConfirmQuit pings the game thread, pauses it, shows an
 * OK/Cancel box, resumes the game, and on OK also posts a close; its result, 0 or 1, is checked
 * together with the messages posted. Each test calls Start before ConfirmQuit, because the window
 * and its thread exist only from then on. Posted stops the stub and collects what it received, and
 * TearDown ends any thread still running.
 */
#include "app/shutdown.h"

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/os/clock.h"
#include "platform/os/fake_clock.h"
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

using PostList = std::vector<std::pair<uint32_t, std::pair<uintptr_t, intptr_t>>>;

// The quit question against a game thread that answers as told.
class ConfirmQuitTest : public ::testing::Test {
protected:
    void Start(StubGameThread::Answers answers, std::string title = "") {
        stub_.answers = answers;
        stub_.end_on_close = false;
        window_ = std::make_unique<MainWindow>(
            std::make_unique<FakeHostWindow>(std::make_shared<WindowLog>(), Borders{}),
            std::move(title), MainWindow::Hooks{stub_.Entry(), nullptr});
        // The window sets itself up in its creation message, which is delivered here by hand.
        window_->WndProc(kWmCreate, 0, 0);
    }

    void TearDown() override {
        if (window_ && window_->HasGameThread()) {
            // The stub is told to stop first, so that the end message that follows finds a thread
            // that is already finishing.
            window_->PostToGameThread(StubGameThread::kStop, 0, 0);
            window_->WndProc(UM_GAME_THREAD_END, 0, 0);
        }
    }

    // The messages the question posted, with the event handle shown as 1.
    PostList Posted() {
        window_->PostToGameThread(StubGameThread::kStop, 0, 0);
        // The stop is posted last, so once the stub has seen it, it has also taken every message
        // that ConfirmQuit posted before it.
        EXPECT_TRUE(stub_.WaitFor(StubGameThread::kStop));
        PostList posts;
        // The stop event's handle differs from run to run, so it is replaced with 1 to keep the
        // expected lists fixed.
        const auto event = reinterpret_cast<intptr_t>(window_->StopEvent());
        for (const auto& m : stub_.Messages()) {
            if (m.message == StubGameThread::kStop) continue;
            posts.push_back({m.message, {m.wParam, m.lParam == event ? 1 : m.lParam}});
        }
        return posts;
    }

    ScopedFakeMessageBoxes boxes_;
    StubGameThread stub_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(ConfirmQuitTest, AnUnansweredPingAsksNothing) {
    Start(StubGameThread::Answers::kNothing);
    EXPECT_EQ(ConfirmQuit(*window_), 0u);
    EXPECT_TRUE(boxes_->Boxes().empty());
    // Only the ping went out: with no answer to it, ConfirmQuit neither pauses the game nor shows
    // a box.
    EXPECT_EQ(Posted(), (PostList{{GM_PING, {0, 1}}}));
}

TEST_F(ConfirmQuitTest, AnUnansweredPauseIsUndoneAndNothingIsAsked) {
    Start(StubGameThread::Answers::kPingOnly);
    EXPECT_EQ(ConfirmQuit(*window_), 0u);
    EXPECT_TRUE(boxes_->Boxes().empty());
    // The ping was answered but the pause was not, so the pause is undone by a second pause
    // carrying 0 and no event.
    EXPECT_EQ(Posted(), (PostList{{GM_PING, {0, 1}}, {GM_PAUSE, {1, 1}}, {GM_PAUSE, {0, 0}}}));
}

TEST_F(ConfirmQuitTest, CancelResumesTheGameWithoutClosing) {
    Start(StubGameThread::Answers::kAll);
    boxes_->QueueAnswer(MessageBoxResult::kCancel);
    EXPECT_EQ(ConfirmQuit(*window_), 0u);
    EXPECT_EQ(Posted(), (PostList{{GM_PING, {0, 1}}, {GM_PAUSE, {1, 1}}, {GM_PAUSE, {0, 1}}}));
    const auto shown = boxes_->Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(Utf8(shown[0].text), "終了しますか？");
    EXPECT_EQ(shown[0].caption, "MOVRA");  // no title
    EXPECT_EQ(shown[0].owner, MessageBoxOwner::kMainWindow);
    EXPECT_EQ(shown[0].buttons, MessageBoxButtons::kOkCancel);
}

TEST_F(ConfirmQuitTest, OkResumesAndThenAsksTheGameToClose) {
    Start(StubGameThread::Answers::kAll, "\x83\x65\x83\x58\x83\x67");  // a title in Shift-JIS
    boxes_->QueueAnswer(MessageBoxResult::kOk);
    EXPECT_EQ(ConfirmQuit(*window_), 1u);
    EXPECT_EQ(
        Posted(),
        (PostList{{GM_PING, {0, 1}}, {GM_PAUSE, {1, 1}}, {GM_PAUSE, {0, 1}}, {GM_CLOSE, {0, 0}}}));
    EXPECT_EQ(Utf8(boxes_->Boxes().at(0).caption), "テスト");
}

TEST_F(ConfirmQuitTest, AQuestionThatCannotBeShownLetsTheCloseRequestStand) {
    Start(StubGameThread::Answers::kAll);
    boxes_->QueueAnswer(MessageBoxResult::kFailed);
    EXPECT_EQ(ConfirmQuit(*window_), 1u);
    EXPECT_EQ(Posted().back().first, GM_CLOSE);
}

TEST_F(ConfirmQuitTest, AGameThreadThatHasEndedIsNotWaitedFor) {
    Start(StubGameThread::Answers::kAll);
    window_->PostToGameThread(StubGameThread::kStop, 0, 0);
    ASSERT_TRUE(stub_.WaitFor(StubGameThread::kStop));
    SleepMs(50);  // its queue closes as it ends
    EXPECT_EQ(ConfirmQuit(*window_), 0u);
    EXPECT_TRUE(boxes_->Boxes().empty());
}

TEST_F(ConfirmQuitTest, AGameThatEndsDuringTheQuestionDoesNotHoldTheWindowForEver) {
    platform::ScopedFakeClock clock;  // the retries' sleeps pass at once
    stub_.end_after_pause = true;
    Start(StubGameThread::Answers::kAll);
    boxes_->QueueAnswer(MessageBoxResult::kOk);
    // The resume and the close cannot be posted any more: each gives up after its tries.
    EXPECT_EQ(ConfirmQuit(*window_), 1u);
    // The expected total is written as two posts times 99 sleeps times 100 ms, which is 19 800 ms
    // on the fake clock.
    EXPECT_EQ(clock->TotalSleptMs(), 2u * 99u * 100u);
}

}  // namespace
