// The sample game's animation: a sprite whose graphic definition names an ANM file made by the
// ANM writer when the game is written. Its program (version 1, so it starts when the sprite is
// made) moves the sprite right and back, grows and shrinks it and fades it out and in, then
// puts it at rest where it began with a key frame and ends, so that the picture settles.
#pragma once

#include <cstdint>
#include <filesystem>

#include "support/anm_writer.h"
#include "support/sample_game_scenario.h"

namespace testsupport {

// The definition (graph\anm_star.def), its image and ANM file, and the sprite's id.
inline constexpr const char* kSampleAnimeSprite = "anm_star";
inline constexpr int32_t kSampleAnimeId = 110;
inline constexpr int32_t kSampleAnimeX = 80;
inline constexpr int32_t kSampleAnimeY = 60;
// The first opcode: the move to the right, its distance and time.
inline constexpr int32_t kSampleAnimeMoveX = 160;
inline constexpr int32_t kSampleAnimeMoveMs = 800;

AnmFile SampleAnimationFile();

// Writes the image, the ANM file and the definition into the program folder's graph folder.
void WriteSampleAnimation(const std::filesystem::path& program_folder);

// The sprite command that shows the sprite at level 0, at the second click of a run.
void AppendAnimationSection(SampleScenario& scenario);

// What that command leaves once the program has ended, for composing the settled frame: the
// sprite at rest (made without running its program).
void AddSampleAnimationAtRest();

}  // namespace testsupport
