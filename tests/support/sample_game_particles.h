// The sample game's particles: the Left key sets off a shower of green sparks seen through one
// camera, already on their way (the system is run ahead when it starts); each later Left key
// pans the camera sideways by a timeline while the game waits, to the right on the second
// press (the shower moves to the left of the screen), back on the third, and so on. The
// Direct3D renderer shows them; the software renderer shows no particles. Each press records a
// save point once the shower has changed, so that Save keeps the shower and the camera where
// it stands; a load shows the shower running again and waits at the line the key was pressed
// at.
#pragma once

#include <cstdint>
#include <filesystem>

namespace testsupport {

struct SampleScenario;

// The sparks' colour where they are opaque: green well above red, blue above the sample
// background's (whose blue is 0x60 everywhere).
inline constexpr uint32_t kSampleSparkColour = 0x20FFE0;
// Where sparks are seen above the message window: with the camera at its start the shower
// falls about the middle (x from kSampleSparksLeft to kSampleSparksRight); after the pan it
// keeps left of kSamplePannedRight, its sprites' edges and the wind's drift included.
inline constexpr int32_t kSampleSparksLeft = 250;
inline constexpr int32_t kSampleSparksRight = 550;
inline constexpr int32_t kSamplePannedRight = 330;
inline constexpr int32_t kSampleSparksTop = 70;
inline constexpr int32_t kSampleSparksBottom = 430;
// How long the camera's pan takes.
inline constexpr int32_t kSamplePanMs = 1200;

// Sets the Left key's handler and appends its routines.
void AppendParticleSection(SampleScenario& scenario);

// Writes the spark's picture into the graph folder.
void WriteSampleParticles(const std::filesystem::path& program_folder);

}  // namespace testsupport
