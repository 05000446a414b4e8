// The game thread's own handling of the messages the window sends it: the quit question's ping
// and pause, the close request, the full-screen switch, the movie's events, the paint request
// and the focus changes, with the freezing and thawing of the game around a focus loss.
#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "platform/os/event.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"

namespace engine {
namespace {

// Sets the event whose address the sender packed into lParam, so that a sender waiting on it can
// go on. A zero lParam means no one waits, and nothing is set.
void SignalEvent(intptr_t lParam) {
    if (lParam != 0) reinterpret_cast<platform::Event*>(lParam)->Set();
}

// The flags are read with an atomic load, so the full-screen bit is taken as it stands at this
// moment.
bool IsFullScreen() {
    return (g_dwSystemFlags.load() & kSystemFlagFullScreen) != 0;
}

// Freezes or silences the game as the focus-loss setting says.
void FreezeByFocusLossFlags(GameServices& services, GameTurn& turn) {
    // Freeze takes precedence. With both bits set, the sound is paused and that pause is recorded;
    // with only the sound bit set, the sound is muted instead. Thaw later undoes whichever of the
    // three flags was set.
    const uint32_t flags = g_dwFocusLossFlags;
    if (flags & kFocusLossFreeze) {
        // This is the base that Thaw subtracts from. For example, a freeze at 10000 ms and a thaw
        // at 13500 ms shift the waits by 3500 ms.
        turn.pause_start = platform::TimeMs();
        services.PauseAnimations(true);
        g_bGameFrozen = 1;
        if (flags & kFocusLossSound) {
            services.PauseSound(true);
            g_bSoundPaused = 1;
        }
    } else if (flags & kFocusLossSound) {
        services.MuteSound(true);
        g_bSoundMuted = 1;
    }
}

// The time the game stood still is added to the current level's wait and stopwatch, the wait
// gauge and the script's timeline, so that they go on where they stopped.
void ShiftWaitTimes(GameServices& services, const SystemHandlingRules& rules,
                    uint32_t stood_still) {
    // When the rules turn this off, the time spent frozen counts against the running waits and the
    // stopwatch.
    if (!rules.shift_wait_times) return;
    // Only the current level's slots move. A wait started at 5000 with 2000 ms stood still becomes
    // 7000, so the elapsed time measured from it drops back by those 2000 ms.
    g_adwWaitStart[g_iLevel] += stood_still;
    g_adwStopwatch[g_iLevel] += stood_still;
    // The wait gauge is shifted only while auto mode runs.
    if (IsAutoMode() && services.HasWaitGauge()) services.ShiftWaitGaugeTimes(stood_still);
    if (services.HasTimeline()) services.ShiftTimelineTimes(stood_still);
}

// Each state is undone only if its flag is set, so calling this with nothing frozen or muted does
// nothing.
void Thaw(GameServices& services, const SystemHandlingRules& rules, GameTurn& turn) {
    if (g_bSoundMuted) {
        services.MuteSound(false);
        g_bSoundMuted = 0;
    }
    // A sound pause that the player asked for stays in place, so regaining the focus does not
    // unpause a paused game. OnPause's resume lifts that pause.
    if (!turn.paused_by_request && g_bSoundPaused) {
        services.PauseSound(false);
        g_bSoundPaused = 0;
    }
    if (g_bGameFrozen) {
        // The stood-still time is measured from the pause_start that FreezeByFocusLossFlags
        // recorded, and the waits are shifted before the animations start again.
        ShiftWaitTimes(services, rules, platform::TimeMs() - turn.pause_start);
        services.PauseAnimations(false);
        g_bGameFrozen = 0;
    }
}

// The display could not be had back: the window goes to the task bar and the game waits.
void GiveUpDisplay(GameServices& services, GameTurn& turn) {
    // Marking the app inactive first lets a later focus gain pass OnActivate's early return and
    // try the restore.
    g_bAppActive = 0;
    MinimizeMainWindow();
    FreezeByFocusLossFlags(services, turn);
}

void SwitchScreenMode(GameServices& services, const SystemHandlingRules& rules, GameTurn& turn) {
    // Under this rule, toggles still queued are removed, so a burst of requests leads to one
    // switch instead of a flip for each.
    if (rules.drop_queued_switches) platform::CurrentThreadQueue().RemoveAll(GM_TOGGLE_FULLSCREEN);
    // The device is released before the flag changes and the window is told, and it is restored
    // after, so it is rebuilt for the new mode.
    services.ReleaseGraphicsDevice(true);
    if (IsFullScreen()) {
        g_dwSystemFlags.fetch_and(~kSystemFlagFullScreen);
        SendMainWindowMessage(UM_SET_FULLSCREEN, 0, 0);
        // Only the switch into full screen has a fallback when the restore fails.
        services.RestoreGraphicsDevice();
        return;
    }
    g_dwSystemFlags.fetch_or(kSystemFlagFullScreen);
    SendMainWindowMessage(UM_SET_FULLSCREEN, 1, 0);
    if (!services.RestoreGraphicsDevice()) {
        // On failure, the part-made device is released again. The game waits minimized with the
        // full-screen flag still set, so a later focus gain restores in full screen.
        services.ReleaseGraphicsDevice(true);
        GiveUpDisplay(services, turn);
    }
}

MessageOutcome OnPause(GameServices& services, const SystemHandlingRules& rules, GameTurn& turn,
                       const platform::ThreadMessage& message) {
    // The old state tells the resume branch whether there is a pause_start to measure from.
    const bool was_paused = turn.paused_by_request;
    // A nonzero wParam pauses and zero resumes. A repeated pause sets pause_start anew.
    turn.paused_by_request = message.wParam != 0;
    if (turn.paused_by_request) {
        services.PauseSound(true);
        g_bSoundPaused = 1;
        if (rules.pause_holds_animations) {
            services.PauseAnimations(true);
            turn.pause_start = platform::TimeMs();
        }
        // In full screen the device is given up while paused, and the resume restores it.
        if (IsFullScreen()) services.ReleaseGraphicsDevice(false);
    } else {
        // If the display cannot be had back, the game stays silent and minimized. The sender is
        // still signalled, and kNextMessage keeps the message from being routed.
        if (IsFullScreen() && !services.RestoreGraphicsDevice()) {
            MinimizeMainWindow();
            services.PauseSound(true);
            g_bSoundPaused = 1;
            g_bAppActive = 0;
            SignalEvent(message.lParam);
            return MessageOutcome::kNextMessage;
        }
        // A mute left from a focus loss is lifted here only when the app is active; otherwise Thaw
        // lifts it on the next focus gain.
        if (g_bAppActive && g_bSoundMuted) {
            services.MuteSound(false);
            g_bSoundMuted = 0;
        }
        if (g_bSoundPaused) {
            services.PauseSound(false);
            g_bSoundPaused = 0;
        }
        if (rules.pause_holds_animations) {
            // A resume without a pause before it has no paused time to add.
            if (was_paused) ShiftWaitTimes(services, rules, platform::TimeMs() - turn.pause_start);
            services.PauseAnimations(false);
        }
    }
    // The event is set only after every state change, so the sender resumes with the pause fully
    // applied.
    SignalEvent(message.lParam);
    return MessageOutcome::kRoute;
}

MessageOutcome OnActivate(GameServices& services, const SystemHandlingRules& rules, GameTurn& turn,
                          bool gained) {
    if (!gained) {
        // Under this rule, losing the focus clears the ctrl-skip bit, so skipping by that key does
        // not go on.
        if (rules.focus_loss_stops_ctrl_skip) g_dwInputFlags.fetch_and(~kSkipCtrl);
        // A second loss while already inactive changes nothing, which keeps the first freeze's
        // pause_start.
        if (!g_bAppActive) return MessageOutcome::kRoute;
        g_bAppActive = 0;
        if (IsFullScreen()) services.ReleaseGraphicsDevice(true);
        FreezeByFocusLossFlags(services, turn);
        return MessageOutcome::kRoute;
    }
    // Likewise, a repeated gain does not thaw a second time.
    if (g_bAppActive) return MessageOutcome::kRoute;
    if (IsFullScreen()) {
        // In full screen the app counts as active only if the device comes back. Otherwise it
        // stays frozen and minimized until the next gain.
        g_bAppActive = services.RestoreGraphicsDevice() ? 1 : 0;
        if (g_bAppActive) {
            Thaw(services, rules, turn);
        } else {
            MinimizeMainWindow();
        }
        return MessageOutcome::kRoute;
    }
    g_bAppActive = 1;
    // In a window the device is rebuilt only when it was lost. A failed restore returns
    // kNextMessage, so the message is not routed on.
    if (services.IsGraphicsLost()) {
        services.ReleaseGraphicsDevice(false);
        if (!services.RestoreGraphicsDevice()) {
            g_bAppActive = 0;
            MinimizeMainWindow();
            return MessageOutcome::kNextMessage;
        }
    }
    Thaw(services, rules, turn);
    return MessageOutcome::kRoute;
}

void OnPaint(GameServices& services, GameTurn& turn) {
    RECT rect;
    // Nothing more happens when there is no dirty rectangle or when presenting it works; only a
    // failed present leads to the release and restore.
    if (!TakeDirtyRect(&rect) ||
        services.PresentRect(rect.left, rect.top, rect.right, rect.bottom)) {
        return;
    }
    services.ReleaseGraphicsDevice(false);
    if (!services.RestoreGraphicsDevice()) GiveUpDisplay(services, turn);
}

}  // namespace

MessageOutcome HandleSystemMessageByRules(GameServices& services, const SystemHandlingRules& rules,
                                          const platform::ThreadMessage& message, GameTurn& turn) {
    switch (message.message) {
        case GM_PING:
            SignalEvent(message.lParam);
            return MessageOutcome::kRoute;
        case GM_PAUSE:
            return OnPause(services, rules, turn, message);
        case GM_TOGGLE_FULLSCREEN:
            SwitchScreenMode(services, rules, turn);
            return MessageOutcome::kRoute;
        case platform::kWmPaint:
            OnPaint(services, turn);
            return MessageOutcome::kRoute;
        case platform::kWmActivateApp:
            // Only the low word of wParam carries the active flag.
            return OnActivate(services, rules, turn, (message.wParam & 0xFFFF) != 0);
        default:
            return MessageOutcome::kRoute;
    }
}

MessageOutcome HandleGameSystemMessage(GameServices& services,
                                       const platform::ThreadMessage& message, GameTurn& turn) {
    switch (message.message) {
        case GM_CLOSE:
            // When the close handler takes over, the message stops here.
            if (services.EnterCloseHandler(turn)) return MessageOutcome::kNextMessage;
            EndGameThread();
        case GM_MOVIE_EVENT:
            if (services.PollMovieEvent()) services.StopMovie();
            return MessageOutcome::kRoute;
        default:
            // Every other message goes to the shared handler with default-constructed rules.
            return HandleSystemMessageByRules(services, SystemHandlingRules{}, message, turn);
    }
}

}  // namespace engine
