// The sample game's scene changes: at the seventh click of a run (the first after the
// weather's three), a scene of its own comes in on the next level over the story's scene, block by
// block in a spiral; a click later a second scene is wiped in through a rule image (a grey picture
// whose levels say where the screen changes first); a click after that the screen cross-fades to
// black, the level's scene goes, and the story's scene fades in from black. A click cuts the
// spiral and the wipe short and skipping passes them; the way back to the story plays to its
// end. The pictures are the transition tests' (support/transition_scene.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

struct SampleScenario;

// The scenes' pictures: the first scene, the second one, and the black one the way back goes
// through.
inline constexpr const char* kSampleSceneBlack = "scn_black";
// How long each change takes: long enough that a test looking at the window on a busy machine
// (a look can take a second there) sees each one's middle; a click cuts the spiral and the
// wipe short.
inline constexpr int32_t kSampleSpiralMs = 6000;
inline constexpr int32_t kSampleRuleWipeMs = 6000;
inline constexpr int32_t kSampleToBlackMs = 2000;
inline constexpr int32_t kSampleFromBlackMs = 2000;

// Appends the routine the click loop calls after each click, behind the others; it plays at
// the seventh click of a run.
void AppendSceneSection(SampleScenario& scenario);

// Writes the scenes' pictures and the rule image into the program folder's graph folder.
void WriteSampleScenes(const std::filesystem::path& program_folder);

// What the game shows once a scene has come in: the picture (the first or the second scene's)
// composed by this process's renderer of the given kind over an empty first level (the
// scene's level covers it). Graphics are started and stopped on the way; the sample game's
// program folder must be reachable as the engine's own. 800 x 600 pixels; empty when graphics
// did not start.
std::vector<uint32_t> ComposeSampleSceneFrame(bool second_scene, bool direct3d);

}  // namespace testsupport
