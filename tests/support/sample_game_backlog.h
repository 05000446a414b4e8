// The sample game's backlog: the mouse wheel turned away from the player opens it over the
// lines read so far (an input handler of the story's level), newest at the bottom, on a grey
// laid over the scene; a voiced line stands on a panel, lights up under the pointer and plays
// its voice again when clicked; the wheel turned toward the player past the newest line closes
// it, and the game goes on where it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

struct SampleScenario;

// The backlog's closes, in a system variable (kept in syssave.dat).
inline constexpr uint32_t kSampleVarBacklogCloses = 44;
// Where the first line's entry stands in the backlog while the three lines of the story are
// in it: the entries are laid out from the top of the screen.
inline constexpr int32_t kSampleBacklogFirstLineY = 30;

// The backlog's settings, its layout and the wheel's handler (run at the start), and the
// backlog itself (a routine).
void AppendBacklogSection(SampleScenario& scenario);

// Writes the voiced lines' panel into the program folder's graph folder.
void WriteSampleBacklog(const std::filesystem::path& program_folder);

// The frame the game shows once the backlog is open over the story's three lines, composed by
// this process's Direct3D renderer (on the device layer) and text engine over `backdrop` (the
// scene, 800 x 600 pixels of R, G, B bytes), with no line under the pointer. The backdrop is
// drawn as a picture at the bottom of the scene: this writes it into the program folder's graph
// folder first. Empty when it cannot be composed.
std::vector<uint32_t> ComposeSampleBacklogFrameD3D(const std::filesystem::path& program_folder,
                                                   const std::vector<uint8_t>& backdrop);

}  // namespace testsupport
