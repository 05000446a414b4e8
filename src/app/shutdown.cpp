#include "app/shutdown.h"

#include <mutex>

#include "app/main_window.h"
#include "app/startup_texts.h"
#include "platform/os/clock.h"
#include "platform/text/sjis.h"
#include "platform/window/message_box.h"

namespace engine {
namespace {

constexpr uint32_t kPingWaitMs = 500;
constexpr uint32_t kPauseWaitMs = 3000;
constexpr int kPostTries = 100;
constexpr uint32_t kPostRetryMs = 100;

// Posts with up to kPostTries tries, kPostRetryMs apart.
bool PostWithRetries(MainWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    for (int attempt = 1;; ++attempt) {
        if (window.PostToGameThread(message, wParam, lParam)) return true;
        if (attempt == kPostTries) return false;
        platform::SleepMs(kPostRetryMs);
    }
}

}  // namespace

std::string ToSjis(std::string_view utf8) {
    std::string sjis;
    if (!platform::Utf8ToCp932(utf8, &sjis)) sjis.clear();
    return sjis;
}

uint32_t ConfirmQuit(MainWindow& window) {
    std::lock_guard lock(window.UiLock());
    platform::Event* stop = window.StopEvent();
    if (!stop) return 0;
    const auto event = reinterpret_cast<intptr_t>(stop);

    // Is the game thread listening at all?
    stop->Reset();
    if (!window.PostToGameThread(GM_PING, 0, event)) return 0;
    if (!stop->Wait(kPingWaitMs)) return 0;

    stop->Reset();
    if (!PostWithRetries(window, GM_PAUSE, 1, event)) return 0;
    if (!stop->Wait(kPauseWaitMs)) {
        window.PostToGameThread(GM_PAUSE, 0, 0);
        return 0;
    }

    const std::string caption =
        window.Title().empty() ? std::string(kCaptionWindowClass) : window.Title();
    const platform::MessageBoxResult answer = platform::GetMessageBoxes().Show(
        ToSjis(kTextConfirmQuit), caption, platform::MessageBoxOwner::kMainWindow,
        platform::MessageBoxButtons::kOkCancel);
    // A question that could not be asked at all (no way to show a box here) lets the
    // player's request stand: otherwise the game could never be closed.
    const bool quitting =
        answer == platform::MessageBoxResult::kOk || answer == platform::MessageBoxResult::kFailed;

    // The resume is retried like the other posts, not without end: a game thread that has
    // gone would otherwise hold the UI thread here for ever.
    if (PostWithRetries(window, GM_PAUSE, 0, event)) stop->Wait(kPauseWaitMs);

    if (quitting) PostWithRetries(window, GM_CLOSE, 0, 0);
    return quitting ? 1 : 0;
}

}  // namespace engine
