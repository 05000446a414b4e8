/*
 * Builds the sample game's scenario. Each area's section appends its start-up code to `code` and
 * its routines to `routines`, and the endless click loop then closes `code`. WriteSampleScenario
 * appends the routines behind that loop, so they are reached only through calls and input
 * handlers. It then writes the script, the file-name table and the text table as the game's three
 * data files.
 */
#include "support/sample_game_scenario.h"

#include "support/sample_game_anime.h"
#include "support/sample_game_backlog.h"
#include "support/sample_game_controls.h"
#include "support/sample_game_messages.h"
#include "support/sample_game_movie.h"
#include "support/sample_game_particles.h"
#include "support/sample_game_saves.h"
#include "support/sample_game_scenes.h"
#include "support/sample_game_sound.h"
#include "support/sample_game_timelines.h"
#include "support/sample_game_weather.h"

namespace testsupport {
namespace {

constexpr uint32_t kSetSystemVar = 0x01000C03;
constexpr uint32_t kTimedWait = 0x01000502;
constexpr uint32_t kClickWait = 0x01000602;
constexpr uint32_t kStopwatchStart = 0x01000801;
constexpr uint32_t kStopwatchWait = 0x01000A02;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kGetBgmVolume = 0x00200401;
constexpr uint32_t kSetBgmVolume = 0x00100402;
constexpr uint32_t kSetTextSpeed = 0x00101302;
constexpr uint32_t kHandlerRightClick = 1;
constexpr uint32_t kHandlerClose = 13;

}  // namespace

void AppendGameFlowSection(SampleScenario& s) {
    // Runs at every start: marks that the flow ran, counts the start, and keeps the music volume
    // the previous run left before setting this run's volume and text speed.
    s.code.Emit(kSetSystemVar, {Imm(kSampleVarFlowRan), Imm(kSampleFlowMark)})
        .Emit(kAdd, {SystemVar(kSampleVarStarts), Imm(1)})
        // What the last run left in the settings, then this run's settings.
        .Emit(kGetBgmVolume)
        .Emit(kMove, {SystemVar(kSampleVarBgmVolumeAtStart), ResultReg()})
        .Emit(kSetBgmVolume, {Imm(kSampleBgmVolume)})
        .Emit(kSetTextSpeed, {Imm(kSampleTextSpeed)})
        .SetInputHandler(kHandlerClose, "flow_close")
        .SetInputHandler(kHandlerRightClick, "flow_right_click")
        .Emit(kStopwatchStart)
        .Emit(kTimedWait, {Imm(100)})
        .Emit(kStopwatchWait, {Imm(150)});

    // The close handler notes that it ran; its RETURN lands on the END behind the code.
    s.routines.Label("flow_close")
        .Emit(kSetSystemVar, {Imm(kSampleVarCloseHandler), Imm(kSampleCloseMark)})
        .Return();
    s.routines.Label("flow_right_click")
        .Emit(kAdd, {SystemVar(kSampleVarRightClicks), Imm(1)})
        .Return();
}

void AppendGameFlowLoop(SampleScenario& s) {
    s.code.Label("flow_loop")
        .Emit(kClickWait, {Imm(0)})
        .Emit(kAdd, {SystemVar(kSampleVarClicks), Imm(1)});
    // Each click goes through every routine in after_click, in the order the sections registered
    // them, before the loop waits again.
    for (const std::string& routine : s.after_click) s.code.Call(routine);
    s.code.Jump("flow_loop");
}

SampleScenario BuildSampleScenario() {
    SampleScenario s;
    // The game-flow section comes first so its settings and handlers are in place before the other
    // sections run. The loop comes last because its jump back means it never falls through.
    AppendGameFlowSection(s);
    // Other areas append their sections here, in the order they run.
    AppendGraphicsSection(s);
    AppendSoundSection(s);
    AppendAnimationSection(s);
    AppendTimelineSection(s);
    AppendControlsSection(s);
    AppendMessageSection(s);
    AppendBacklogSection(s);
    AppendWeatherSection(s);
    AppendMovieSection(s);
    AppendSaveSection(s);
    AppendSceneSection(s);
    AppendParticleSection(s);
    AppendGameFlowLoop(s);
    return s;
}

void WriteSampleScenario(const std::filesystem::path& program_folder) {
    SampleScenario s = BuildSampleScenario();
    // Routines are appended only now, behind the loop, so no section's code falls into them.
    s.code.Append(s.routines);
    WriteBytes(program_folder / "scenario.dat", s.code.Build());
    WriteBytes(program_folder / "filename.dat", s.files.Build());
    WriteBytes(program_folder / "textdata.dat", s.texts.BuildPlain());
}

}  // namespace testsupport
