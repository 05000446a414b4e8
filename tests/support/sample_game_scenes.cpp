/*
 * Builds the sample game's scene changes into a scenario, writes the black picture next to the
 * transition pictures, and composes a reference frame of one scene with the engine's own graphics
 * calls. AppendSceneSection registers four picture names, counts clicks in a game variable and, on
 * the seventh, enters a routine on its own level that shows both scenes and goes back through
 * black. Its entry label is pushed onto after_click so the click loop runs it. WriteSampleScenes
 * must run before the game reads the graph folder, while ComposeSampleSceneFrame starts and stops
 * graphics itself.
 */
#include "support/sample_game_scenes.h"

#include <algorithm>
#include <memory>
#include <string>

#include "graphics/d3d_back_end.h"
#include "graphics/d3d_dispatch.h"
#include "graphics/graphics_system.h"
#include "graphics/object_create.h"
#include "support/d3d_renderer_host.h"
#include "support/image_store_folder.h"
#include "support/sample_game_scenario.h"
#include "support/transition_scene.h"

namespace testsupport {
namespace {

constexpr uint32_t kTransition = 0x80010004;
constexpr uint32_t kBackground = 0x80010102;
constexpr uint32_t kFadeFromColour = 0x80010404;
constexpr uint32_t kRuleTransition = 0x80010604;
constexpr uint32_t kClickWait = 0x01000602;
constexpr uint32_t kClearLevel = 0x01001201;
constexpr uint32_t kLeaveLevel = 0x01001001;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kCompareEqual = 0x02010003;
// This run's clicks (bank 1 starts at 0 in every run), and a scratch word.
constexpr uint32_t kClicksThisRun = 80;
constexpr int32_t kSpiral = 12;
constexpr int32_t kCrossFade = 1;
constexpr int32_t kColourFade = 1;
constexpr int32_t kBlack = 0x000000;
// The scene's level: its backgrounds stand over everything of the story's.
constexpr int32_t kSceneLevelBackground = 31;

}  // namespace

void AppendSceneSection(SampleScenario& s) {
    const uint32_t first = s.files.Add(kTransitionOldPicture);
    const uint32_t second = s.files.Add(kTransitionNewPicture);
    const uint32_t rule = s.files.Add(kTransitionRulePicture);
    const uint32_t black = s.files.Add(kSampleSceneBlack);

    // The counter and the scratch word beside it. The comparison works on the copy in the scratch
    // word, which IfNot then tests, so the counter keeps its count.
    const uint32_t clicks = GameVar(kClicksThisRun);
    const uint32_t seventh = GameVar(kClicksThisRun + 1);
    // Each call adds one to the count, which starts at 0 per run. Clicks 1 to 6 and every click
    // from the eighth on jump to scn_not_yet and return at once, so only the seventh enters the
    // level.
    s.routines.Label("scn_change")
        .Emit(kAdd, {clicks, Imm(1)})
        .Emit(kMove, {seventh, clicks})
        .Emit(kCompareEqual, {seventh, Imm(7)})
        .IfNot(seventh, "scn_not_yet")
        .EnterLevel("scn_level")
        // Back on the story's level, its scene (under a black layer) fades in.
        .Emit(kFadeFromColour, {Imm(kColourFade), Imm(kSampleFromBlackMs), Imm(kBlack)})
        .Label("scn_not_yet")
        .Return();

    // Runs on the entered level: the first scene spirals in, a click is awaited, the second is
    // wiped in through the rule picture, and after another click the screen fades to black.
    // Clearing and leaving the level hands control back to the caller's fade from black.
    s.routines.Label("scn_level")
        .Emit(kBackground, {first})
        .Emit(kTransition, {Imm(kSpiral), Imm(kSampleSpiralMs), Imm(0)})
        .Emit(kClickWait, {Imm(0)})
        .Emit(kBackground, {second})
        .Emit(kRuleTransition, {rule, Imm(kSampleRuleWipeMs), Imm(0)})
        .Emit(kClickWait, {Imm(0)})
        // The way back is not cut short by a click.
        .Emit(kBackground, {black})
        .Emit(kTransition, {Imm(kCrossFade), Imm(kSampleToBlackMs), Imm(1)})
        .Emit(kClearLevel)
        .Emit(kLeaveLevel);
    // Pushed behind the entries already in after_click, so the click loop calls it after the
    // routines added before it.
    s.after_click.push_back("scn_change");
}

void WriteSampleScenes(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    WriteTransitionPictures(graph);
    WriteBytes(graph / (std::string(kSampleSceneBlack) + ".epa"),
               EpOfColour(800, 600, 0xFF000000u));
}

std::vector<uint32_t> ComposeSampleSceneFrame(bool second_scene, bool direct3d) {
    using namespace engine;
    // The host is made before the renderer is installed and is destroyed only on return, after
    // ShutdownGraphics.
    std::unique_ptr<D3DRendererHost> device;
    if (direct3d) {
        device = std::make_unique<D3DRendererHost>();
        InstallDirect3DRenderer();
    }
    std::vector<uint32_t> frame;
    // When graphics do not start, nothing is drawn and the frame stays empty, but the back end is
    // still reset below.
    if (InitGraphics("sample", direct3d ? RENDERER_D3D : RENDERER_SOFT) == 1) {
        AddObject(second_scene ? kTransitionNewPicture : kTransitionOldPicture, -1,
                  kSceneLevelBackground, 0);
        DrawFrame();
        frame = CurrentFrame();
        ShutdownGraphics();
    }
    SetDirect3DBackEnd(nullptr);
    return frame;
}

}  // namespace testsupport
