#include "script/backlog_loop.h"

#include <algorithm>
#include <memory>
#include <new>

#include "common/main_window_link.h"
#include "common/named_settings.h"
#include "common/player_settings.h"
#include "platform/os/clock.h"
#include "platform/os/thread.h"
#include "platform/window/events.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/game_messages.h"
#include "script/game_thread.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/turn_steps.h"
#include "text/backlog_view.h"
#include "text/control_calls.h"
#include "text/graphic_choice.h"
#include "text/history.h"

namespace engine {

uint32_t g_bInBacklog = 0;

namespace {

constexpr int32_t kScreenHeight = 600;
constexpr int32_t kDefaultStep = 30;
constexpr int32_t kDefaultPage = 700;
constexpr int32_t kPageLayer = 16;
constexpr int32_t kPanCentre = 3;
constexpr uint32_t kNothing = 0xFFFFFFFFu;
constexpr uint32_t kFirstMenuSlot = 1;
constexpr uint32_t kVoiceStop = 1;
constexpr uint32_t kVoiceFade = 2;
constexpr uint32_t kVoiceFadeMs = 1000;

enum BacklogParam { kParamKind, kParamPageColour, kParamGreyPercent, kParamSlot, kParamPicture };

// The backlog pauses the sound for the quit question, but leaves the game's animations and
// times alone (the story's waits do not run meanwhile anyway).
constexpr SystemHandlingRules kBacklogRules{false, false, false, false};

uint32_t g_nRunningBacklogs = 0;

// How a step of the loop asks it to end.
enum class Leave { kNo, kNormal, kAbnormal, kLoaded };

struct BacklogRun {
    int32_t kind = 0;
    uint32_t opener_level = 0;
    GameTurn turn;  // the block's position and wait mode, and the loop's own pause
    int32_t position = 0;
    int32_t range = 0;
    int32_t step = 0;
    int32_t page = 0;
    bool has_slider = false;
    uint32_t hook = 0;  // the slider's knob is dragged
    std::unique_ptr<CGraphicBrunch> icons;
    uint32_t previous_turn = 0;
    uint32_t error = 0;
    bool ended_by_load = false;  // its views are gone; the loaded game goes on

    bool Scrolling() const { return kind != BACKLOG_PAGES; }
};

// The backlog that runs (one at a time), for the load that ends it.
BacklogRun* g_pRunningBacklog = nullptr;

uint32_t ControlSlot() {
    return static_cast<uint32_t>(g_aiBacklogParam[kParamSlot]);
}

// The backlog's slider, looked up at every use: the block may delete it.
CScrollBar* Slider(const BacklogRun& run) {
    return run.has_slider ? SliderAt(ControlSlot()) : nullptr;
}

Leave Fail(BacklogRun& run, uint32_t error) {
    run.error = error;
    return Leave::kAbnormal;
}

void LayOutAt(BacklogRun& run, int32_t position) {
    run.position = position;
    LayoutHistoryView(position, run.icons.get());
}

uint32_t Packed(LogicalPoint point) {
    return PackPoint(point.x, point.y);
}

bool IsHeld(const BacklogRun& run) {
    return run.turn.paused_by_request || Services().IsGraphicsLost() || Services().IsGameFrozen();
}

// The voices of an entry played one after the other. A choice's click or key first stops the
// voices that play, as the click options say.
void ReplayVoices(const LVNameList* list, int32_t pan, bool stop_playing) {
    if (!list || list->count < 1 || list->names[0] == nullptr) return;
    int32_t id = -1;
    const int32_t table_volume = GetNamedSettingByPrefix(list->names[0], &id);
    if (table_volume == 0) return;
    GameServices& services = Services();
    if (stop_playing) {
        switch ((g_dwClickOptions & kClickVoiceMask) >> kClickVoiceShift) {
            case kVoiceStop:
                services.StopLV(0, -1);
                break;
            case kVoiceFade:
                services.StopLV(kVoiceFadeMs, -1);
                break;
            default:
                break;
        }
    }
    services.PlayLVList(list, pan, id, ScaledVoiceVolume(static_cast<uint32_t>(table_volume)));
}

void ReplayChosenEntry(uint32_t entry) {
    if (entry == kNothing) return;
    ReplayVoices(GetHistoryVoicesAt(static_cast<int32_t>(entry)), kPanCentre, true);
}

// The script goes on at a button's or a handler's offset, with a frame back to where the block
// stood.
bool PushAndJump(BacklogRun& run, uint32_t offset) {
    if (!PushCallStack(run.turn.ip, run.turn.dwGameMode, g_iLevel)) return false;
    run.turn.ip = offset;
    return true;
}

// The first button group of the level that takes a click or a key: the script goes on at the
// value it gives. kNo when none took it (*taken false).
Leave OfferToButtonGroups(BacklogRun& run, LogicalPoint point, uint32_t key, bool* taken) {
    GameServices& services = Services();
    *taken = false;
    for (uint32_t slot = kFirstMenuSlot; slot < kButtonGroupSlots; ++slot) {
        if (!ButtonGroupTakesInput(slot)) continue;
        run.turn.is_exec_anime = false;
        const uint32_t value = key == 0
                                   ? services.ButtonGroupClick(slot, point, &run.turn.is_exec_anime)
                                   : services.ButtonGroupKey(slot, key, &run.turn.is_exec_anime);
        if (value == kNothing) continue;
        *taken = true;
        if (!PushAndJump(run, value)) return Fail(run, kBacklogStackFull);
        ApplyCloseAction(run.turn, slot, run.turn.is_exec_anime);
        return Leave::kNo;
    }
    return Leave::kNo;
}

void OnMouseMove(BacklogRun& run, const platform::ThreadMessage& message) {
    platform::ThreadMessage newest = message;
    platform::CurrentThreadQueue().RemoveAll(GM_MOUSEMOVE, &newest);
    const LogicalPoint point = Services().ScreenToLogicalPoint(newest.lParam);
    CScrollBar* slider = Slider(run);
    if (run.hook && slider) {
        if (slider->OnMouseMove(Packed(point), nullptr)) LayOutAt(run, slider->GetValue());
        return;
    }
    for (uint32_t slot = kFirstMenuSlot; slot < kButtonGroupSlots; ++slot) {
        if (ButtonGroupTakesInput(slot)) Services().ButtonGroupMouseMove(slot, point);
    }
    if (slider && slider->OnMouseMove(Packed(point), nullptr)) LayOutAt(run, slider->GetValue());
    if (run.icons) run.icons->OnMouseMove(Packed(point), 0);
}

void OnButtonDown(BacklogRun& run, const platform::ThreadMessage& message) {
    const uint32_t point = Packed(Services().ScreenToLogicalPoint(message.lParam));
    CScrollBar* slider = Slider(run);
    if (slider && slider->OnLButtonDown(point, &run.hook)) LayOutAt(run, slider->GetValue());
}

// A release goes to the dragged knob, else to a voice choice, a button group, the slider, in
// this order.
Leave OnClick(BacklogRun& run, const platform::ThreadMessage& message) {
    const LogicalPoint point = Services().ScreenToLogicalPoint(message.lParam);
    CScrollBar* slider = Slider(run);
    uint32_t pressed = 0;
    if (run.hook) {
        if (!slider) {
            run.hook = 0;  // the knob went with its slider
        } else if (slider->OnLButtonUp(Packed(point), &run.hook, &pressed)) {
            LayOutAt(run, slider->GetValue());
        }
        return Leave::kNo;
    }
    if (run.icons) {
        const uint32_t entry = run.icons->OnClick(Packed(point), &pressed);
        if (entry != kNothing) {
            ReplayChosenEntry(entry);
            return Leave::kNo;
        }
    }
    bool taken = false;
    if (OfferToButtonGroups(run, point, 0, &taken) != Leave::kNo) return Leave::kAbnormal;
    if (!taken && slider && slider->OnLButtonUp(Packed(point), &run.hook, &pressed)) {
        LayOutAt(run, slider->GetValue());
    }
    return Leave::kNo;
}

Leave OnKey(BacklogRun& run, uint32_t key) {
    switch (key) {
        case platform::kVkReturn:
        case platform::kVkSpace: {
            if (run.icons) {
                uint32_t pressed = 0;
                const uint32_t entry = run.icons->OnKey(key, &pressed);
                if (entry != kNothing) {
                    ReplayChosenEntry(entry);
                    return Leave::kNo;
                }
            }
            bool taken = false;
            return OfferToButtonGroups(run, LogicalPoint{}, key, &taken);
        }
        case kKeyPageUp:
        case kKeyPageDown:
        case kKeyEnd:
        case kKeyHome:
        case kKeyLeft:
        case kKeyUp:
        case kKeyRight:
        case kKeyDown:
            if (CScrollBar* slider = Slider(run)) LayOutAt(run, slider->OnKey(key, nullptr));
            return Leave::kNo;
        default:
            return Leave::kNo;
    }
}

Leave RunBuiltInAction(BacklogRun& run, const platform::ThreadMessage& message) {
    switch (message.message) {
        case GM_MOUSEMOVE:
            OnMouseMove(run, message);
            return Leave::kNo;
        case GM_LBUTTONDOWN:
            OnButtonDown(run, message);
            return Leave::kNo;
        case GM_LBUTTONUP:
            return OnClick(run, message);
        case GM_KEYDOWN:
            return OnKey(run, static_cast<uint32_t>(message.wParam));
        case GM_MOUSEWHEEL:
            if (CScrollBar* slider = Slider(run)) {
                LayOutAt(run, slider->OnMouseWheel(static_cast<uint32_t>(message.wParam), nullptr));
            }
            return Leave::kNo;
        default:
            return Leave::kNo;
    }
}

// The messages of the turn: their system handling, then the input routing, which ends the
// draining when it enters a handler.
Leave DrainQueue(BacklogRun& run) {
    GameServices& services = Services();
    platform::MessageQueue& queue = platform::CurrentThreadQueue();
    platform::ThreadMessage message;
    while (queue.TryTake(&message)) {
        if (message.message == GM_CLOSE) return Fail(run, kBacklogCloseRequest);
        if (message.message != GM_MOVIE_EVENT &&
            HandleSystemMessageByRules(services, kBacklogRules, message, run.turn) ==
                MessageOutcome::kNextMessage) {
            continue;
        }
        if (IsHeld(run)) continue;  // dropped, not delayed
        const uint32_t handler =
            GetInputHandler(message.message, static_cast<uint32_t>(message.wParam),
                            static_cast<uint32_t>(message.lParam), 1);
        if (handler != 0) {
            if (!PushAndJump(run, handler)) return Fail(run, kBacklogStackFull);
            run.turn.dwGameMode = WAIT_NONE;
            return Leave::kNo;
        }
        const Leave leave = RunBuiltInAction(run, message);
        if (leave != Leave::kNo) return leave;
    }
    return Leave::kNo;
}

Leave Forward(BacklogRun& run) {
    if (!run.Scrolling()) return ShowNextHistory() ? Leave::kNo : Leave::kNormal;
    if (run.position == 0) return Leave::kNormal;
    LayOutAt(run, std::clamp(run.position - run.step, 0, run.range));
    if (CScrollBar* slider = Slider(run)) slider->SetValue(run.position);
    return Leave::kNo;
}

void Back(BacklogRun& run) {
    if (!run.Scrolling()) {
        ShowPrevHistory();
        return;
    }
    if (run.position >= run.range || run.step == 0) return;
    LayOutAt(run, std::clamp(run.position + run.step, 0, run.range));
    if (CScrollBar* slider = Slider(run)) slider->SetValue(run.position);
}

Leave RunWaitMode(BacklogRun& run) {
    GameTurn& turn = run.turn;
    switch (turn.dwGameMode) {
        case WAIT_BUTTON_ANIM:
            StepButtonAnimationWait(turn);
            return Leave::kNo;
        case WAIT_BACKLOG_MESSAGE:
            // The MESSAGE stays where it is and runs again in the next turn.
            turn.dwGameMode = WAIT_NONE;
            return Leave::kNo;
        case WAIT_BACKLOG_FORWARD: {
            const Leave leave = Forward(run);
            if (leave == Leave::kNo) turn.dwGameMode = WAIT_NONE;
            return leave;
        }
        case WAIT_BACKLOG_BACK:
            Back(run);
            turn.dwGameMode = WAIT_NONE;
            return Leave::kNo;
        case WAIT_BACKLOG_CLOSE:
            return Leave::kNormal;
        default:
            // The block stays stopped in its mode; its handlers still run.
            return Leave::kNo;
    }
}

// One frame per turn at most every 33 ms. A turn that took that long already is shown at once:
// leaving it out would leave a slow machine without a picture of the backlog at all.
void DrawAndPace(BacklogRun& run) {
    GameServices& services = Services();
    services.DrawFrame();
    const uint32_t now = platform::TimeMs();
    const auto elapsed = static_cast<int32_t>(now - run.previous_turn);
    if (elapsed < static_cast<int32_t>(kFrameMs)) {
        const int32_t wait = static_cast<int32_t>(kFrameMs) - elapsed;
        if (wait >= 3) platform::SleepMs(static_cast<uint32_t>(wait - 3));
    } else {
        platform::SleepMs(1);
    }
    services.PresentToWindow();
    run.previous_turn = now;
}

// The scrolling view opened over the committed entries, with its slider when it is taller than
// the screen. kNormal when there is nothing to show.
Leave OpenScrollingView(BacklogRun& run) {
    run.icons.reset(new (std::nothrow) CGraphicBrunch());
    if (!run.icons) return Fail(run, kBacklogNothingToShow);
    const int32_t file = g_aiBacklogParam[kParamPicture];
    const char* picture = file != -1 ? GetFileName(file) : nullptr;
    const int32_t total = OpenHistoryView(run.icons.get(), picture, g_iLevel);
    if (total == 0) return Leave::kNormal;
    if (total <= kScreenHeight) {
        run.range = total;
        return Leave::kNo;
    }
    run.range = total - kScreenHeight;
    run.step = kDefaultStep;
    run.page = kDefaultPage;
    if (ControlSlot() == 0) return Leave::kNo;
    CScrollBar* slider = SliderAt(ControlSlot());
    if (!slider) return Leave::kNo;
    run.has_slider = true;
    slider->SetLevel(static_cast<int32_t>(g_iLevel));
    slider->SetRange(0, run.range);
    if (!slider->GetSteps(&run.step, &run.page)) slider->SetSteps(run.step, run.page);
    slider->SetValue(0);
    slider->Activate(1);
    return Leave::kNo;
}

void CloseViews(BacklogRun& run) {
    GameServices& services = Services();
    run.icons.reset();
    const uint32_t slot = ControlSlot();
    if (run.Scrolling()) {
        if (CScrollBar* slider = slot != 0 ? SliderAt(slot) : nullptr) {
            slider->Deactivate();
            slider->SetLevel(static_cast<int32_t>(g_iLevel));
        }
        CloseHistoryView();
    } else {
        if (slot != 0 && services.HasButtonGroup(slot)) services.HideButtonGroup(slot);
        FreeHistoryPage();
        services.ShowObjectsAtPriority(kPageLayer, false);
    }
}

const uint32_t* LeaveBacklog(BacklogRun& run, Leave how, uint32_t* error_code) {
    g_pRunningBacklog = nullptr;
    --g_nRunningBacklogs;
    if (how == Leave::kAbnormal && error_code) *error_code = run.error;
    // After a load the level and the window are the loaded game's, and the views went before
    // it.
    if (!run.ended_by_load) {
        // The level the backlog was opened at, even when the block moved the level itself.
        g_iLevel = run.opener_level;
        CloseViews(run);
        Services().ShowMessageWindow(1, 1);
    }
    return how == Leave::kNormal || how == Leave::kLoaded ? ScriptAt(run.turn.ip) : nullptr;
}

Leave RunTurns(BacklogRun& run) {
    for (;;) {
        // Sprites the block deleted leave the voice choices before any input reaches them.
        ForgetDeletedHistorySprites(run.icons.get());
        Leave leave = DrainQueue(run);
        if (leave != Leave::kNo) return leave;
        if (IsHeld(run)) {
            platform::SleepMs(kFrameMs);
            continue;
        }
        // A block that loops without a wait gives way once its time is used up, as the story
        // does: the frame is shown and the queue read, where a handler may end the loop.
        CommandTurnTime time;
        bool work_left = false;
        while (run.turn.dwGameMode == WAIT_NONE) {
            run.turn.dwEffectMode = 0;
            if (!ExecNextCommand(run.turn)) return Fail(run, kBacklogScriptFailed);
            if (run.ended_by_load) return Leave::kLoaded;
            work_left = run.turn.command_work_left;
            if (work_left || time.UsedUp()) break;
        }
        leave = RunWaitMode(run);
        if (leave != Leave::kNo) return leave;
        // Between the shares of a particle run-ahead the queue is read but no frame drawn, as in
        // the story's turns: a frame would move the particles on with the wind, the scatter and
        // the fading, and they would not end where the whole run puts them.
        if (!work_left) DrawAndPace(run);
    }
}

}  // namespace

const uint32_t* RunBacklog(int32_t kind, const uint32_t* ip, uint32_t* error_code,
                           uint32_t* effect_mode) {
    BacklogRun run;
    run.kind = kind;
    run.turn.ip = ScriptOffsetOf(ip);
    run.previous_turn = platform::TimeMs();
    run.opener_level = g_iLevel;
    ++g_nRunningBacklogs;
    g_pRunningBacklog = &run;
    ++g_iLevel;
    Services().ShowMessageWindow(0, 1);

    Leave leave = Leave::kNo;
    if (run.Scrolling()) {
        leave = OpenScrollingView(run);
    } else if (ShowNewestHistory()) {
        ShowBacklogPage(1);
    } else {
        // Nothing to page through: the block runs in the story's own loop instead, where the
        // backlog commands do nothing.
        LeaveBacklog(run, Fail(run, kBacklogNothingToShow), error_code);
        return ip;
    }
    if (leave == Leave::kNo) leave = RunTurns(run);
    if (leave == Leave::kLoaded && effect_mode) *effect_mode = run.turn.dwEffectMode;
    return LeaveBacklog(run, leave, error_code);
}

void EndBacklogForLoad() {
    BacklogRun* run = g_pRunningBacklog;
    if (!run || run->ended_by_load) return;
    g_iLevel = run->opener_level;
    CloseViews(*run);
    run->ended_by_load = true;
    g_bInBacklog = 0;
}

bool IsBacklogRunning() {
    return g_nRunningBacklogs != 0;
}

void ShowBacklogPage(uint32_t show) {
    GameServices& services = Services();
    const uint32_t slot = ControlSlot();
    const bool has_group = slot != 0 && services.HasButtonGroup(slot);
    if (show) {
        services.ShowObjectsAtPriority(kPageLayer, true);
        if (has_group) services.ShowButtonGroup(slot, 1);
    } else {
        if (has_group) services.HideButtonGroup(slot);
        services.ShowObjectsAtPriority(kPageLayer, false);
    }
}

void ReplayCursorHistoryVoices() {
    ReplayVoices(GetCursorHistoryVoices(), -1, false);
}

}  // namespace engine
