// The wait modes: for each, the work of one turn and what a click does to it (when no control
// took the click). A mode missing from the table does no work and draws nothing.
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/turn_steps.h"

namespace engine {

// A wait may be cut short until a command says otherwise.
uint32_t g_bWaitCanBeCut = 1;

namespace {

// Passed to TickTimeline in place of the current time when skipping or a click cuts a timeline
// short; the wait ends right after, whatever the tick returns.
constexpr uint32_t kRunToEnd = 0xFFFFFFFFu;
// Values of the voice field of g_dwClickOptions: 1 stops the voice at once, 2 fades it over
// kVoiceFadeMs, any other value leaves it playing.
constexpr uint32_t kVoiceStop = 1;
constexpr uint32_t kVoiceFade = 2;
constexpr uint32_t kVoiceFadeMs = 1000;

// One turn's view of the current level's wait.
uint32_t& Length() {
    // A reference, so that the text waits can rewrite the current level's length: WorkTextClick
    // sets 0, the text clicks set kNoWaitLength.
    return g_adwWaitLength[g_iLevel];
}
uint32_t Start() {
    return g_adwWaitStart[g_iLevel];
}
uint32_t Elapsed() {
    // Unsigned subtraction stays right across a wrap of the clock: a start of 0xFFFFFF00 and a
    // time of 0x100 give 512 ms.
    return platform::TimeMs() - Start();
}
bool HasNoLength(uint32_t length) {
    return length == 0 || length == kNoWaitLength;
}

void Draw(GameTurn& turn) {
    Services().DrawFrame();
    turn.drawn = true;
}

void HideClickMark() {
    if (g_dwClickMarkFile != kNoFile) ReloadClickMark(0);
}
void ShowClickMark() {
    if (g_dwClickMarkFile != kNoFile) ReloadClickMark(1);
}

// The voice at a click, by the click options.
void VoiceAtClick() {
    // Mask first, then shift, to take the voice field alone out of the options word.
    switch ((g_dwClickOptions & kClickVoiceMask) >> kClickVoiceShift) {
        case kVoiceStop:
            Services().StopLV(0, -1);
            break;
        case kVoiceFade:
            Services().StopLV(kVoiceFadeMs, -1);
            break;
        default:
            break;
    }
}

// A click wait ends: the mark goes, the line enters the history, the next one starts.
void EndClickWait(GameTurn& turn, bool stop_voice) {
    // stop_voice is true on the skip and auto paths, which stop the voice at once; a time-out or a
    // click goes by the click options instead.
    HideClickMark();
    if (stop_voice) {
        Services().StopLV(0, -1);
    } else {
        VoiceAtClick();
    }
    Services().CommitHistory();
    turn.dwGameMode = WAIT_NONE;
    SetAutoWait(0, 0, 0);
}

void SkipText(GameTurn& turn) {
    GameServices& services = Services();
    services.FinishAllTextReveal();
    services.StopLV(0, -1);
    services.CommitHistory();
    turn.dwGameMode = WAIT_NONE;
}

void EndWindowFade(GameTurn& turn) {
    Services().WindowFade(2, 0);
    Services().ShowMessageWindow(0, 1);
    turn.dwGameMode = WAIT_NONE;
}

// --- Per-turn work.

void WorkClick(GameTurn& turn) {
    GameServices& services = Services();
    if (IsSkipping()) {
        EndClickWait(turn, true);
    } else if (HasNoLength(Length())) {
        if (IsAutoMode()) {
            SetAutoWait(4, 0, 0);
            const uint32_t elapsed = Elapsed();
            if (elapsed > Length()) {
                EndClickWait(turn, true);
            } else if (services.HasWaitGauge()) {
                services.StartWaitGauge(Length() - elapsed);
                services.SetWaitGaugeEnabled(true);
            }
        }
    } else if (Elapsed() > Length()) {
        EndClickWait(turn, false);
    }
    Draw(turn);
}

// Without a length, auto mode measures the wait against the auto wait setting instead; outside
// auto mode only a click ends it.
void WorkTime(GameTurn& turn) {
    if (IsSkipping()) {
        turn.dwGameMode = WAIT_NONE;
    } else if (HasNoLength(Length())) {
        if (IsAutoMode() && Elapsed() > GetAutoWaitSetting()) turn.dwGameMode = WAIT_NONE;
    } else if (Elapsed() > Length()) {
        turn.dwGameMode = WAIT_NONE;
    }
    Draw(turn);
}

void WorkText(GameTurn& turn) {
    if (IsSkipping()) {
        SkipText(turn);
    } else if (!Services().IsTextRevealRunning()) {
        turn.dwGameMode = WAIT_NONE;
        Services().CommitHistory();
    }
    Draw(turn);
}

void WorkTextClick(GameTurn& turn) {
    GameServices& services = Services();
    if (IsSkipping()) {
        SkipText(turn);
    } else if (!services.IsTextRevealRunning()) {
        ShowClickMark();
        if (services.HasWaitGauge()) services.SetWaitGaugeEnabled(true);
        Length() = 0;
        turn.dwGameMode = WAIT_CLICK;
    }
    Draw(turn);
}

void WorkTimeline(GameTurn& turn) {
    GameServices& services = Services();
    // With no timeline, the wait ends in the same turn, without a frame.
    if (!services.HasTimeline()) {
        turn.dwGameMode = WAIT_NONE;
        return;
    }
    if (IsSkipping() && g_bWaitCanBeCut) {
        services.TickTimeline(kRunToEnd);
        turn.dwGameMode = WAIT_NONE;
    } else if (services.TickTimeline(platform::TimeMs())) {
        turn.dwGameMode = WAIT_NONE;
    }
    Draw(turn);
}

// Ends the game thread; no frame is drawn.
void WorkEnd(GameTurn&) {
    EndGameThread();
}

void WorkNothing(GameTurn&) {}

// Draws one frame, then hands control back to the interpreter.
void WorkDraw(GameTurn& turn) {
    Draw(turn);
    turn.dwGameMode = WAIT_NONE;
}

void WorkPresent(GameTurn& turn) {
    // The frame already in the back buffer is shown.
    turn.drawn = true;
    turn.dwGameMode = WAIT_NONE;
}

void WorkTransition(GameTurn& turn) {
    GameServices& services = Services();
    // Skipping cuts the transition only while g_bWaitCanBeCut is set; otherwise each turn advances
    // it from the wait's start time until StepTransition answers done.
    if ((IsSkipping() && g_bWaitCanBeCut) || services.StepTransition(Start(), platform::TimeMs())) {
        services.EndTransition();
        turn.dwGameMode = WAIT_NONE;
    }
    turn.drawn = true;  // the transition step drew the frame
}

void WorkDrawOnly(GameTurn& turn) {
    Draw(turn);
}

void WorkStopwatch(GameTurn& turn) {
    // Measured from the level's stopwatch rather than from the wait's start.
    if (platform::TimeMs() - g_adwStopwatch[g_iLevel] > Length()) turn.dwGameMode = WAIT_NONE;
    Draw(turn);
}

void WorkButtonAnimation(GameTurn& turn) {
    // No frame is drawn in the turn in which the wait ends.
    if (!StepButtonAnimationWait(turn)) Draw(turn);
}

void WorkWindowFade(GameTurn& turn) {
    GameServices& services = Services();
    if (!services.HasTimeline()) {
        EndWindowFade(turn);
        return;
    }
    // Unlike the timeline wait, skipping ends the fade whatever g_bWaitCanBeCut holds.
    if (IsSkipping()) {
        services.TickTimeline(kRunToEnd);
        EndWindowFade(turn);
    } else if (services.TickTimeline(platform::TimeMs())) {
        EndWindowFade(turn);
    }
    Draw(turn);
}

void WorkChoiceHidden(GameTurn& turn) {
    // Waits without drawing until a choice list exists, then shows it and waits for a choice.
    if (!Services().HasChoiceList()) return;
    Services().ShowChoiceList();
    turn.dwGameMode = WAIT_CHOICE;
}

// --- Click actions. key is 0 for a click, else Enter or Space.

void ClickStop(GameTurn&, LogicalPoint, uint32_t) {
    // With no wait, a click only stops skip and auto.
    StopSkipAndAutoByClick();
}

void ClickClick(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    EndClickWait(turn, false);
}

void ClickTime(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    turn.dwGameMode = WAIT_NONE;
}

void ClickText(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    Services().FinishAllTextReveal();
    // The text is finished and the wait ends without a click wait; the length is left marked as
    // having no length of its own.
    Length() = kNoWaitLength;
    Services().CommitHistory();
    turn.dwGameMode = WAIT_NONE;
}

void ClickTextClick(GameTurn& turn, LogicalPoint, uint32_t) {
    GameServices& services = Services();
    StopSkipAndAutoByClick();
    services.FinishAllTextReveal();
    if (services.HasWaitGauge()) services.SetWaitGaugeEnabled(true);
    // kNoWaitLength makes the click wait that follows lengthless, so WorkClick ends it only in
    // auto mode or on a click.
    Length() = kNoWaitLength;
    ShowClickMark();
    turn.dwGameMode = WAIT_CLICK;
}

void ClickTimeline(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    if (Services().HasTimeline() && g_bWaitCanBeCut) {
        Services().TickTimeline(kRunToEnd);
        // WAIT_PRESENT shows the frame the last tick left in the next turn and then ends the wait.
        // When cutting is not allowed, the click only stops skip and auto.
        turn.dwGameMode = WAIT_PRESENT;
    }
}

void ClickTransition(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    if (g_bWaitCanBeCut) {
        Services().EndTransition();
        turn.dwGameMode = WAIT_PRESENT;
    }
}

void ClickChoice(GameTurn& turn, LogicalPoint point, uint32_t key) {
    GameServices& services = Services();
    if (!services.IsChoiceListShown()) return;
    const int32_t target = key == 0 ? services.ChoiceClick(point) : services.ChoiceKey(key);
    // -1 means the click or key chose nothing; the list stays up.
    if (target == -1) {
        StopSkipAndAutoByClick();
        return;
    }
    services.DeleteChoiceList();
    turn.dwGameMode = WAIT_NONE;
    ContinueAt(turn, static_cast<uint32_t>(target));
    services.HideMessageTextBoxes();
}

void ClickButton(GameTurn& turn, LogicalPoint point, uint32_t key) {
    GameServices& services = Services();
    if (!ButtonGroupTakesInput(0)) return;
    // Cleared first, so that the group call alone reports whether a decide animation now runs.
    turn.is_exec_anime = false;
    const uint32_t r = key == 0 ? services.ButtonGroupClick(0, point, &turn.is_exec_anime)
                                : services.ButtonGroupKey(0, key, &turn.is_exec_anime);
    // 0xFFFFFFFF means no button took the input.
    if (r == 0xFFFFFFFFu) {
        StopSkipAndAutoByClick();
        return;
    }
    // A skip or auto button is handled there and does not move the script.
    if (ApplySkipOrAutoButton(r)) return;
    // The waited-for group's target replaces the position without a frame.
    ContinueAt(turn, r);
    ApplyCloseAction(turn, 0, turn.is_exec_anime);
}

void ClickWindowFade(GameTurn& turn, LogicalPoint, uint32_t) {
    StopSkipAndAutoByClick();
    // When cutting is not allowed, the click only stops skip and auto and the fade goes on.
    if (!g_bWaitCanBeCut) return;
    if (Services().HasTimeline()) Services().TickTimeline(kRunToEnd);
    EndWindowFade(turn);
}

// A null work does nothing in a turn; a null click ignores clicks in that mode.
struct WaitModeEntry {
    uint32_t mode;
    void (*work)(GameTurn&);
    void (*click)(GameTurn&, LogicalPoint, uint32_t);
};

constexpr WaitModeEntry kWaitModes[] = {
    {WAIT_NONE, nullptr, ClickStop},
    {WAIT_CLICK, WorkClick, ClickClick},
    {WAIT_TIME, WorkTime, ClickTime},
    {WAIT_TEXT, WorkText, ClickText},
    {WAIT_TEXT_CLICK, WorkTextClick, ClickTextClick},
    {WAIT_TIMELINE, WorkTimeline, ClickTimeline},
    {WAIT_END, WorkEnd, nullptr},
    {WAIT_HALT, WorkNothing, nullptr},
    {WAIT_DRAW, WorkDraw, nullptr},
    {WAIT_PRESENT, WorkPresent, nullptr},
    {WAIT_TRANSITION, WorkTransition, ClickTransition},
    {WAIT_CHOICE, WorkDrawOnly, ClickChoice},
    {WAIT_STOPWATCH, WorkStopwatch, nullptr},
    {WAIT_BUTTON, WorkDrawOnly, ClickButton},
    {WAIT_BUTTON_ANIM, WorkButtonAnimation, nullptr},
    {WAIT_WINDOW_FADE, WorkWindowFade, ClickWindowFade},
    {WAIT_CHOICE_HIDDEN, WorkChoiceHidden, nullptr},
};

// Linear search. Modes 13, 14 and 16 have no entry, so they do no work and take no clicks.
const WaitModeEntry* FindMode(uint32_t mode) {
    for (const WaitModeEntry& entry : kWaitModes) {
        if (entry.mode == mode) return &entry;
    }
    return nullptr;
}

}  // namespace

// True when the wait ended in this turn, false while the animation still runs. A pressed control
// that is not a button group, or a group that is gone, ends the wait at once.
bool StepButtonAnimationWait(GameTurn& turn) {
    GameServices& services = Services();
    const uint32_t slot = turn.pressed_item;
    if (turn.pressed_kind == PressedControl::kSlider) {
        // A slider's decide animation is followed on that slider, never on a button group.
        if (!services.IsSliderDecideAnimationDone(slot)) return false;
        turn.dwGameMode = WAIT_NONE;
        return true;
    }
    if (turn.pressed_kind != PressedControl::kButtonGroup || !services.HasButtonGroup(slot)) {
        turn.dwGameMode = WAIT_NONE;
        return true;
    }
    if (!services.IsDecideAnimationDone(slot)) return false;
    // The done flag is cleared before the close action so that a later wait on this group does not
    // find it already set.
    services.ClearDecideAnimationDone(slot);
    // The group's close action: 0 deletes it, 2 hides it, 3 marks it closing, any other value
    // leaves it as it is.
    switch (services.ButtonGroupCloseAction(slot)) {
        case 0:
            services.DeleteButtonGroup(slot);
            break;
        case 2:
            services.HideButtonGroup(slot);
            break;
        case 3:
            services.SetButtonGroupClosing(slot);
            break;
        default:
            break;
    }
    turn.dwGameMode = WAIT_NONE;
    return true;
}

void RunWaitModeWork(GameTurn& turn) {
    const WaitModeEntry* entry = FindMode(turn.dwGameMode);
    if (entry != nullptr && entry->work != nullptr) entry->work(turn);
}

void RunClickAction(GameTurn& turn, LogicalPoint point, uint32_t key) {
    const WaitModeEntry* entry = FindMode(turn.dwGameMode);
    if (entry != nullptr && entry->click != nullptr) entry->click(turn, point, key);
}

}  // namespace engine
