// The sample game's saves: a Save and a Load button, the message window's button group, so
// they come and go with the window (and a saved game keeps them). Save writes the state of the
// line on screen to slot 0, with its thumbnail; Load brings slot 0 back and the story goes on
// from its line. When slot 0 holds a save at the start of a run, the buttons are shown at once,
// so a new run can load it before the story comes.
#pragma once

#include <cstdint>
#include <filesystem>

#include "support/anm_writer.h"

namespace testsupport {

struct SampleScenario;

inline constexpr int32_t kSampleSaveSlot = 0;
inline constexpr uint32_t kSampleSaveGroup = 30;  // the button group's slot
// The two buttons, side by side in the top left corner, clear of the other sections' pictures.
inline constexpr int32_t kSampleSaveButtonX = 16;
inline constexpr int32_t kSampleLoadButtonX = 104;
inline constexpr int32_t kSampleSaveButtonsY = 8;
inline constexpr int32_t kSampleSaveButtonWidth = 80;
inline constexpr int32_t kSampleSaveButtonHeight = 28;

// The buttons' program: their item states' looks.
AnmFile SampleSaveButtonProgram();

// Appends the buttons' set-up (run at the start) and their two routines.
void AppendSaveSection(SampleScenario& scenario);

// Writes the two buttons' pictures, definitions and their program into the graph folder.
void WriteSampleSaves(const std::filesystem::path& program_folder);

// Shows the two buttons as the window shows them, with the graphics core's own calls
// (graphics started, the sample game's pictures reachable), for composed frames.
void ShowSampleSaveButtons();
// Takes away the buttons that ShowSampleSaveButtons put on screen (the message window
// has gone with its button group).
void HideSampleSaveButtons();

}  // namespace testsupport
