/*
 * Runs the game thread from start-up to shutdown, reaching the graphics, text engine, sound and
 * script steps through the installed GameServices. After start-up each turn refreshes the Ctrl
 * skip flag, drains the thread's message queue and, unless paused, frozen or without a device,
 * runs commands until a wait is set or its time budget is spent. It then brings the skip and auto
 * indicators in step, ticks the shake, runs the wait mode and paces any drawn frame to 33 ms. The
 * game ends through EndGameThread, which shuts everything down once in ExitGame and throws an
 * exception that only GameThreadProc catches, so a call from any depth unwinds the whole thread.
 */
#include "script/game_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <utility>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "platform/os/notice.h"
#include "platform/os/thread.h"
#include "platform/text/sjis.h"
#include "platform/window/message_box.h"
#include "script/flow_control.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"

namespace engine {

// Starts active, so Ctrl counts as a skip source before any focus message has arrived.
uint32_t g_bAppActive = 1;
uint8_t g_bGameFrozen = 0;
uint8_t g_bSoundPaused = 0;
uint8_t g_bSoundMuted = 0;

namespace {

// Thrown by EndGameThread and caught only at the thread's entry.
struct GameThreadEnd {};

// Read and written atomically, so each caller sees a whole pointer; Services prefers the installed
// services and turns to the fallback only when there are none.
std::atomic<GameServices*> g_services{nullptr};
std::atomic<GameServices*> g_fallback_services{nullptr};

[[noreturn]] void StopWithoutServices() {
    platform::WriteNotice("The game thread's services were used before any were installed.");
    std::abort();
}
// Set by ExitGame's exchange so the shutdown runs once; InitGameThread clears it for a new start.
std::atomic<bool> g_game_exited{false};

// Any of the four low input-flag bits means skipping; Ctrl's 4 is one of them, while auto's 0x800
// is not.
constexpr uint32_t kSkipSources = 0xF;
constexpr uint32_t kInputFlagCtrlSkip = 4;
constexpr uint32_t kInputFlagAuto = 0x800;

// What the turn remembers of the indicators no longer says what they show (after a load).
bool g_indicators_forgotten = false;

// Said when the drawing device cannot do what the engine needs.
constexpr std::string_view kTextNoDirectX =
    "ご使用のグラフィックデバイスでは、充分な機能が使用出来ません。\r\nDirectXの使用を停止します。";

void ShowDeviceTooWeak() {
    std::string text;
    // The text is converted to code page 932 before it is shown; the caption is the game title, or
    // the default caption when the title is empty.
    platform::Utf8ToCp932(kTextNoDirectX, &text);
    const std::string caption =
        GameTitle().empty() ? std::string(platform::kDefaultMessageBoxCaption) : GameTitle();
    CallOnUiThread("message-box", [&] {
        platform::GetMessageBoxes().Show(text, caption, platform::MessageBoxOwner::kMainWindow,
                                         platform::MessageBoxButtons::kOk);
    });
}

void StartGraphics(GameServices& services) {
    const uint32_t full_screen =
        (g_dwSystemFlags.load() & kSystemFlagFullScreen) ? kRendererFullScreen : 0;
    // With software forced, Direct3D is never tried; otherwise a failed Direct3D start shows the
    // notice and falls back to software. Whenever software is chosen the display option is set to
    // 0, and full screen is a bit added to either renderer.
    if (g_bForceSoftwareRenderer.load()) {
        g_dwDisplayOption.store(0);
        services.InitGraphics(kRendererSoftware | full_screen);
        return;
    }
    if (!services.InitGraphics(kRendererDirect3D | full_screen)) {
        ShowDeviceTooWeak();
        g_dwDisplayOption.store(0);
        services.InitGraphics(kRendererSoftware | full_screen);
    }
}

void DrainQueue(GameServices& services, GameTurn& turn) {
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    platform::ThreadMessage message;
    // Takes every message waiting now: those the system handling consumes go no further, the rest
    // go to input routing, and a false from the routing leaves the remaining messages for the next
    // turn.
    while (queue.TryTake(&message)) {
        if (services.HandleSystemMessage(message, turn) == MessageOutcome::kNextMessage) continue;
        if (!services.RouteInput(message, turn)) break;
    }
}

void UpdateIndicators(GameServices& services, GameTurn& turn) {
    const uint32_t flags = g_dwInputFlags.load();
    // exchange reads and clears the mark in one step, so a forget forces both indicators for
    // exactly one turn; otherwise each is shown or hidden only when its mode changed.
    const bool forgotten = std::exchange(g_indicators_forgotten, false);
    const bool skipping = (flags & kSkipSources) != 0;
    if (forgotten || skipping != turn.skip_indicator_on) {
        services.ShowObjectsAtPriority(kSkipIndicatorPriority, skipping);
        turn.skip_indicator_on = skipping;
    }
    const bool auto_mode = (flags & kInputFlagAuto) != 0;
    if (forgotten || auto_mode != turn.auto_indicator_on) {
        services.ShowObjectsAtPriority(kAutoIndicatorPriority, auto_mode);
        turn.auto_indicator_on = auto_mode;
    }
    // The gauge is updated on every turn that auto mode is on.
    if (auto_mode && services.HasWaitGauge()) services.UpdateWaitGauge();
}

// Runs commands until one sets a wait, or until the turn's time for commands is used up.
void RunCommands(GameServices& services, GameTurn& turn) {
    // Made anew on each call, so its 4 ms count from this turn. ran_command is set before each
    // command so RunTurn does not sleep after a turn that ran one; work a command left stops the
    // run for later turns.
    CommandTurnTime time;
    while (turn.dwGameMode == WAIT_NONE) {
        turn.ran_command = true;
        if (!services.ExecScriptCommand(turn)) EndGameThread();
        if (turn.command_work_left || time.UsedUp()) return;
    }
}

void PaceAndPresent(GameServices& services, GameTurn& turn) {
    const bool skipping = (g_dwInputFlags.load() & kSkipSources) != 0;
    // Skipping with no wait sleeps only 1 ms, so skipped frames are presented as fast as commands
    // run.
    if (turn.dwGameMode == WAIT_NONE && skipping) {
        platform::SleepMs(1);
    } else {
        const auto elapsed = static_cast<int32_t>(platform::TimeMs() - turn.last_present);
        if (elapsed < static_cast<int32_t>(kFrameMs)) {
            // About 3 ms are left for the present itself and the scheduler.
            const int32_t wait = static_cast<int32_t>(kFrameMs) - elapsed;
            // Example: a present 10 ms ago gives a wait of 23 and a sleep of 20; 31 ms ago gives
            // 2, below 3, so no sleep at all; 33 ms or more sleeps 1 ms.
            if (wait >= 3) platform::SleepMs(static_cast<uint32_t>(wait - 3));
        } else {
            platform::SleepMs(1);
        }
    }
    services.PresentToWindow();
    // Taken after the present, so the next frame's pacing counts from when this one reached the
    // window.
    turn.last_present = platform::TimeMs();
    turn.drawn = false;
}

}  // namespace

// Both counters start at 1, so the first UsedUp reads the clock after one command.
CommandTurnTime::CommandTurnTime() : start_(platform::TimeMs()), last_read_(start_) {}

// Counts down to the next clock read. At a read, 4 ms since the start ends the turn (the unsigned
// difference survives a wrap); otherwise a standing clock doubles the run between reads up to 4096
// and a moving one halves it down to 1. Example: reads at the same millisecond give runs of 1, 2,
// 4, 8; once the clock moves, 8 drops to 4.
bool CommandTurnTime::UsedUp() {
    if (--until_read_ != 0) return false;
    const uint32_t now = platform::TimeMs();
    if (now - start_ >= kCommandTurnMs) return true;
    per_read_ = now == last_read_ ? std::min(per_read_ * 2, kMostCommandsPerClockRead)
                                  : std::max(per_read_ / 2, 1u);
    last_read_ = now;
    until_read_ = per_read_;
    return false;
}

void ApplySettingVolumes(GameServices& services) {
    services.SetBGMVolume(g_dwBgmVolume);
    services.SetLVVolume(g_dwVoiceVolume, -1);
    services.SetAllSEVolume(g_dwSeVolume);
}

// lParam packs x in the low 16 bits and y in the high 16, each signed, so a point left of or above
// the client area comes out negative: 0xFFFF0005 gives x 5 and y -1.
LogicalPoint WindowClientPoint(intptr_t lParam) {
    // In a window the client area is the 800 x 600 space itself.
    const auto word = static_cast<uint32_t>(lParam);
    return LogicalPoint{static_cast<int16_t>(word & 0xFFFF), static_cast<int16_t>(word >> 16)};
}

GameServices& Services() {
    if (GameServices* services = g_services.load()) return *services;
    if (GameServices* services = g_fallback_services.load()) return *services;
    StopWithoutServices();
}

void SetGameServices(GameServices* services) {
    g_services.store(services);
}

void SetFallbackGameServices(GameServices* services) {
    g_fallback_services.store(services);
}

bool InitGameThread() {
    GameServices& services = Services();
    // Cleared first so that ExitGame shuts down again after this start. Only a failed call stack
    // fails the start, and the stack is freed before false is returned.
    g_game_exited.store(false);
    StartGraphics(services);
    services.InitTextEngine();
    services.InitSound();
    services.ApplyVolumes();
    services.SetMovieOwner();
    if (!services.InitCallStack()) {
        services.FreeCallStack();
        return false;
    }
    services.ResetEngineState();
    return true;
}

void BeginTurns(GameTurn& turn) {
    GameServices& services = Services();
    // The whole turn state starts fresh at the script's first command; the last present is now, so
    // the first frame is paced from the start.
    turn = GameTurn{};
    turn.ip = services.ScriptStart();
    const uint32_t start = platform::TimeMs();
    turn.last_present = start;
    // The timed click may fire from the start, and the level-0 stopwatch runs from it.
    g_dwTimedClickTime = start;
    g_adwStopwatch[0] = start;
    // The focus holds start released, and skip and auto are reset; the indicators are set only
    // when a mode changes.
    g_bGameFrozen = 0;
    g_bSoundPaused = 0;
    g_bSoundMuted = 0;
    services.ResetSkipAndAuto();
    g_indicators_forgotten = false;
}

void ForgetShownIndicators() {
    g_indicators_forgotten = true;
}

void RunTurn(GameTurn& turn) {
    GameServices& services = Services();
    turn.ran_command = false;

    // Ctrl held is a skip source while the window is active.
    if (g_bAppActive && services.IsControlHeld()) {
        g_dwInputFlags.fetch_or(kInputFlagCtrlSkip);
    } else {
        g_dwInputFlags.fetch_and(~kInputFlagCtrlSkip);
    }

    DrainQueue(services, turn);

    // While paused, with the device lost or frozen, a turn only drains its queue and sleeps a
    // frame: commands, indicators, shake and wait modes stand still.
    if (turn.paused_by_request || services.IsGraphicsLost() || services.IsGameFrozen()) {
        platform::SleepMs(kFrameMs);
        return;
    }

    RunCommands(services, turn);
    // Checked right after the command run, so a script that ends stops the thread in that same
    // turn.
    if (turn.dwGameMode == WAIT_END) EndGameThread();

    UpdateIndicators(services, turn);

    if (turn.dwEffectMode & EFFECT_SHAKE) {
        // The shake bit is cleared once the shake timeline reports its end; until then it is
        // ticked once per turn, before the wait mode runs.
        if (services.TickVibration(platform::TimeMs())) turn.dwEffectMode &= ~EFFECT_SHAKE;
    }

    services.RunWaitMode(turn);

    // A turn that ran commands but drew nothing goes straight on to the next turn without
    // sleeping.
    if (turn.drawn) {
        PaceAndPresent(services, turn);
    } else if (!turn.ran_command) {
        // A halted game does not spin a core.
        platform::SleepMs(1);
    }
}

void ExitGame() {
    // exchange lets only the first caller shut down; the weather, timelines and controls go before
    // the system data is saved and before sound, text and graphics stop, and the main window is
    // told last.
    if (g_game_exited.exchange(true)) return;
    GameServices& services = Services();
    services.ClearWeather();
    services.DeleteTimelines();
    services.DeleteControls();
    services.SaveSystemData();
    services.TermSound();
    services.TermTextEngine();
    services.ShutdownGraphics();
    services.FreeCallStack();
    services.FreeInputHandlers();
    services.FreeScriptData();
    services.FreeSystemData();
    services.FreeSaveImage();
    services.ClearHistory();
    PostMainWindowMessage(UM_GAME_THREAD_END, 0, 0);
}

void EndGameThread() {
    ExitGame();
    // Carries no data; GameThreadProc's catch turns it into the thread's return of 0, skipping
    // every frame between.
    throw GameThreadEnd{};
}

uint32_t GameThreadProc() {
    // The turn loop has no exit of its own: the thread leaves it only through EndGameThread's
    // exception. A failed start returns 0 without calling ExitGame.
    try {
        if (!InitGameThread()) return 0;
        GameTurn turn;
        BeginTurns(turn);
        for (;;) RunTurn(turn);
    } catch (const GameThreadEnd&) {
    }
    return 0;
}

}  // namespace engine
