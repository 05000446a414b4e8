// Group 0x0401: animation tracks. The scenario makes a new timeline, puts steps on its numbered
// tracks (moves, fades, zooms, turns, tints, shakes, curves, particle-camera moves, sound cues)
// for graphic objects and particle cameras, and runs it, usually waiting until it has played.
//
// Every step command but the wait and the sound step has a short form, which replaces the
// track's steps by one step spanning the whole run, and a long form with one operand more, the
// length, which appends the step behind the track's others. Camera steps append in both forms.
// A command whose timeline or target is missing adds nothing, as does one with an operand that
// cannot be read (of an invalid kind, or outside its bank): no track command ends the game.
#include <array>
#include <utility>

#include "common/main_window_link.h"
#include "common/player_settings.h"
#include "effects/effect_math.h"
#include "graphics/object_list.h"
#include "platform/os/clock.h"
#include "script/interpreter.h"
#include "script/script_timelines.h"
#include "script/wait_modes.h"

namespace engine {

namespace {

// Words of this group hold their length in the low byte: the command word, the track, the
// target and the step's values (the long form has the length behind them).
constexpr uint32_t kWordsBeforeValues = 3;

enum class TargetKind { kObject, kCamera };

// The operands of one step command, read and resolved.
struct StepOperands {
    uint32_t track;
    GraphicObject* object;
    int32_t camera;
    int32_t v[6];
    uint32_t revert;
    uint32_t length;
    bool append;

    float F(int i) const { return float(v[i]); }
};

using AddStep = uint32_t (*)(AnimManager& m, const StepOperands& o);

struct TrackStepCommand {
    uint32_t word;  // the short form; the long form is the next word
    TargetKind target;
    uint32_t revert;  // only the two shakes take their change back at the end
    AddStep add;
};

// clang-format off
constexpr TrackStepCommand kStepCommands[] = {
    {0x04010205, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddMove(o.track, o.object, o.F(0), o.F(1), o.revert, o.length, o.append); }},
    {0x04010307, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddAccelMove(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.revert,
                               o.length, o.append); }},
    {0x04010406, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddOrbit(o.track, o.object, o.F(0), o.F(1), o.F(2), o.revert, o.length,
                           o.append); }},
    {0x04010504, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddFade(o.track, o.object, o.v[0], o.length, o.append); }},
    {0x04010604, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddZoom(o.track, o.object, o.v[0], o.length, o.append); }},
    {0x04010704, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddRotate(o.track, o.object, o.F(0), o.revert, o.length, o.append); }},
    {0x04010808, TargetKind::kObject, 1, [](AnimManager& m, const StepOperands& o) {
         return m.AddVibrate(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.F(4), o.revert,
                             o.length, o.append); }},
    {0x04010906, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddRotateXYZ(o.track, o.object, o.F(0), o.F(1), o.F(2), o.revert, o.length,
                               o.append); }},
    {0x04010A07, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddSourceScroll(o.track, o.object, o.v[0], o.v[1], o.v[2], o.v[3], o.revert,
                                  o.length, o.append); }},
    {0x04010D04, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddMoveToSlot(o.track, o.object, o.v[0], o.revert, o.length, o.append); }},
    {0x04010E07, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddSpeedMove(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.revert,
                               o.length, o.append); }},
    {0x04010F08, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddArc(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.v[4], o.revert,
                         o.length, o.append); }},
    {0x04011005, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddZoomArea(o.track, o.object, o.v[0], o.v[1], o.length, o.append); }},
    {0x04011105, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddZoomAxis(o.track, o.object, 0, o.v[0], o.v[1], o.length, o.append); }},
    {0x04011205, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddZoomAxis(o.track, o.object, 1, o.v[0], o.v[1], o.length, o.append); }},
    {0x04011307, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddBezier2(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.revert,
                             o.length, o.append); }},
    {0x04011409, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddBezier3(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.F(4), o.F(5),
                             o.revert, o.length, o.append); }},
    {0x04011508, TargetKind::kObject, 1, [](AnimManager& m, const StepOperands& o) {
         return m.AddVibrateStep(o.track, o.object, o.F(0), o.F(1), o.F(2), o.F(3), o.F(4),
                                 o.revert, o.length, o.append); }},
    {0x04011606, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddTint(o.track, o.object, o.v[0], o.v[1], o.v[2], o.revert, o.length,
                          o.append); }},
    {0x04011705, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddOffset(o.track, o.object, o.F(0), o.F(1), o.revert, o.length, o.append); }},
    // Amplitude x, amplitude y over a divisor (0: none), period.
    {0x04011807, TargetKind::kObject, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddQuake(o.track, o.object, o.F(0), Divided(o.v[1], o.v[2]), o.v[3], o.revert,
                           o.length, o.append); }},
    {0x04012006, TargetKind::kCamera, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddCameraMove(o.track, o.camera, o.F(0), o.F(1), o.F(2), o.revert, o.length,
                                o.append); }},
    {0x04012106, TargetKind::kCamera, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddCameraRotate(o.track, o.camera, o.F(0), o.F(1), o.F(2), o.revert, o.length,
                                  o.append); }},
    {0x04012204, TargetKind::kCamera, 0, [](AnimManager& m, const StepOperands& o) {
         return m.AddCameraScalar(o.track, o.camera, o.F(0), o.revert, o.length, o.append); }},
};
// clang-format on

bool CameraExists(int32_t id) {
    const TimelineLinks& links = CurrentTimelineLinks();
    return links.camera_exists && links.camera_exists(id);
}

const uint32_t* RunStepCommand(CommandCursor& c, const TrackStepCommand& command, bool long_form) {
    StepOperands o{};
    o.track = uint32_t(c.Value());  // -1 and every number from 64 up: a free track
    const int32_t target = c.Value();
    const uint32_t values = (command.word & 0xFF) - kWordsBeforeValues;
    for (uint32_t i = 0; i < values; ++i) o.v[i] = c.Value();
    const int32_t length = long_form ? c.Value() : 0;
    if (!c.Ok()) return c.Next();
    if (!g_pAnimManager) return c.Next();
    if (command.target == TargetKind::kObject) {
        o.object = FindGraphicObject(uint32_t(target));
        if (!o.object) return c.Next();
    } else {
        if (!CameraExists(target)) return c.Next();
        o.camera = target;
    }
    o.revert = command.revert;
    o.length = uint32_t(length);
    o.append = long_form || command.target == TargetKind::kCamera;
    command.add(*g_pAnimManager, o);
    return c.Next();
}

template <size_t kIndex>
const uint32_t* ShortStep(CommandCursor& c) {
    return RunStepCommand(c, kStepCommands[kIndex], false);
}

template <size_t kIndex>
const uint32_t* LongStep(CommandCursor& c) {
    return RunStepCommand(c, kStepCommands[kIndex], true);
}

const uint32_t* NewTimeline(CommandCursor& c) {
    NewScriptTimeline();
    return c.Next();
}

const uint32_t* RunTimeline(CommandCursor& c) {
    const int32_t ms = c.Value();
    const int32_t no_cut = c.Value();
    if (!c.Ok()) return c.Next();
    g_bWaitCanBeCut = no_cut == 0 ? 1 : 0;
    if (!g_pAnimManager) return c.Next();
    // A duration of -1 makes the run endless.
    const uint32_t now = platform::TimeMs();
    g_pAnimManager->Start(now, now + uint32_t(ms));
    if (g_dwSystemFlags.load() & kSystemFlagEffects) {
        c.GameMode() = WAIT_TIMELINE;
    } else {
        // Effects off: every target takes its end state, and one frame shows it.
        g_pAnimManager->Tick(kTimelineFinishNow);
        c.GameMode() = WAIT_DRAW;
    }
    return c.Next();
}

const uint32_t* WaitStep(CommandCursor& c) {
    const int32_t track = c.Value();
    const int32_t length = c.Value();
    if (!c.Ok()) return c.Next();
    if (g_pAnimManager) g_pAnimManager->AddWait(uint32_t(track), uint32_t(length), true);
    return c.Next();
}

const uint32_t* StopTrack(CommandCursor& c) {
    const int32_t track = c.Value();
    if (!c.Ok()) return c.Next();
    // The track's steps are dropped where they stand.
    if (g_pAnimManager) g_pAnimManager->StopTrack(uint32_t(track), false);
    return c.Next();
}

const uint32_t* SoundStep(CommandCursor& c) {
    const int32_t track = c.Value();
    const int32_t sound = c.Value();
    const int32_t length = c.Value();
    if (!c.Ok()) return c.Next();
    if (g_pAnimManager) {
        g_pAnimManager->AddSoundStep(uint32_t(track), sound, 0, uint32_t(length), true);
    }
    return c.Next();
}

constexpr CommandRegistration kControlCommands[] = {
    {0x04010001, NewTimeline}, {0x04010103, RunTimeline}, {0x04010B03, WaitStep},
    {0x04010C02, StopTrack},   {0x04018004, SoundStep},
};

constexpr size_t kStepCount = std::size(kStepCommands);
constexpr size_t kControlCount = std::size(kControlCommands);

template <size_t... kIndex>
constexpr std::array<CommandRegistration, kControlCount + 2 * kStepCount> MakeTrackCommands(
    std::index_sequence<kIndex...>) {
    std::array<CommandRegistration, kControlCount + 2 * kStepCount> table{};
    size_t n = 0;
    for (const CommandRegistration& control : kControlCommands) table[n++] = control;
    ((table[n++] = {kStepCommands[kIndex].word, ShortStep<kIndex>},
      table[n++] = {kStepCommands[kIndex].word + 1, LongStep<kIndex>}),
     ...);
    return table;
}

constexpr auto kTrackCommands = MakeTrackCommands(std::make_index_sequence<kStepCount>{});

}  // namespace

std::span<const CommandRegistration> TrackCommands() {
    return kTrackCommands;
}

}  // namespace engine
