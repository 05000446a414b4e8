// The sample game's controls: at the third click of a run the game asks a question with two
// text choices (the first click is the graphics' own: their end-to-end pictures before and
// after it stay still); the chosen line's branch shows its picture through the sprite commands
// and opens a small settings screen whose slider sets the music volume. The pictures are drawn
// by the image writers when the game is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

namespace engine {
class CScrollBar;
}

namespace testsupport {

struct SampleScenario;

// Where the two choice lines stand: 400 x 44 each, bottom-aligned in the choice area.
inline constexpr int32_t kSampleChoiceLeft = 200;
inline constexpr int32_t kSampleChoiceWidth = 400;
inline constexpr int32_t kSampleChoiceFirstTop = 302;  // 398 - 2 x (44 + 4)
inline constexpr int32_t kSampleChoiceSecondTop = 350;
inline constexpr int32_t kSampleChoiceHeight = 44;

// Each branch shows a picture of one colour at this place (0xRRGGBB), clear of the other
// sections' sprites and of the animated star.
inline constexpr int32_t kSampleBranchX = 500;
inline constexpr int32_t kSampleBranchY = 40;
inline constexpr int32_t kSampleBranchSize = 160;
inline constexpr uint32_t kSampleFirstBranchColour = 0xE03030;
inline constexpr uint32_t kSampleSecondBranchColour = 0x3050E0;
inline constexpr int32_t kSampleBranchId = 130;
// The branch taken, 1 or 2, in a system variable (kept in syssave.dat).
inline constexpr uint32_t kSampleVarBranch = 20;

// The settings screen's music-volume slider: a bar of 300 x 16 at (250, 200) and a knob of
// 20 x 28 whose home is (250, 194): the knob travels 280 pixels over the volumes 0 to 10000.
inline constexpr int32_t kSampleSliderBarX = 250;
inline constexpr int32_t kSampleSliderBarY = 200;
inline constexpr int32_t kSampleSliderKnobY = 194;
inline constexpr int32_t kSampleSliderTravel = 280;
inline constexpr int32_t kSampleSliderKnobWidth = 20;
inline constexpr int32_t kSampleSliderKnobHeight = 28;

// Appends the question (a routine the click loop calls after each click).
void AppendControlsSection(SampleScenario& scenario);

// Writes the choice lines, the branch pictures and the slider's bar and knob into the program
// folder's graph folder.
void WriteSampleControls(const std::filesystem::path& program_folder);

// What the chosen branch (1 or 2) shows: its picture where the sprite commands put it, and the
// settings screen's slider at the given music volume, made with the graphics core's and the
// slider's own calls (graphics started, the sample game's pictures reachable), for composing
// frames of it.
std::unique_ptr<engine::CScrollBar> ShowSampleBranch(int branch, int32_t music_volume);

}  // namespace testsupport
