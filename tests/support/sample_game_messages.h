// The sample game's story: at the third click of a run, once the question of that click has
// been answered, the message window fades in over the scene, and three lines come with a
// speaker's name, revealed character by character, two of them voiced; the click mark blinks while
// a line waits and a click goes on to the next line; after the third the window fades out. The
// lines' read marks stay in syssave.dat, so that a later run can skip them with Ctrl; the Up
// key switches auto mode, which runs through the lines by itself. The Down key plays the story
// again from its start, for runs that go through it over and over (bench/soak.sh); it is meant
// for a run whose story has ended, not for one in the middle of it. The window's pictures and
// their animations are written with the image and ANM writers when the game is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct SampleScenario;

inline constexpr int kSampleLines = 3;
// Where the window's picture stands: the lower 160 rows of the screen.
inline constexpr int32_t kSampleWindowTop = 440;
// Where the click mark stands, and its size.
inline constexpr int32_t kSampleMarkX = 744;
inline constexpr int32_t kSampleMarkY = 560;
inline constexpr int32_t kSampleMarkSize = 24;
// The runs that came to the end of the three lines, in a system variable (kept in
// syssave.dat).
inline constexpr uint32_t kSampleVarStoryEnds = 30;

// Whether line `line` (0 to 2) has a voice (kSampleVoiceName).
bool SampleLineVoiced(int line);

// Appends the window's set-up (run at the start) and the story (a routine the click loop
// calls after each click, behind the question's; it plays at the third click of a run).
void AppendMessageSection(SampleScenario& scenario);

// Writes the window, click-mark, indicator and gauge pictures, their definitions and ANM
// files into the program folder's graph folder.
void WriteSampleMessages(const std::filesystem::path& program_folder);

// What the game shows of its story while line `line` (0 to 2) waits for its click: the window at
// the end of its fade, the click mark (or not, in its blink's dark phase), the speaker's name and
// the whole line, made with the graphics core's and the text engine's own calls (graphics and
// the text engine started, the sample game's program folder reachable as the engine's own).
void ShowSampleMessageLine(int line, bool mark_shown);

// The frame the game shows while line `line` (0 to 2) waits for its click, composed by this
// process's software renderer and text engine over `backdrop` (the scene behind the window,
// 800 x 600 pixels of R, G, B bytes), with the click mark shown or in its blink's dark phase.
// Graphics and the text engine are started and stopped on the way; the sample game's program
// folder must be reachable as the engine's own.
std::vector<uint32_t> ComposeSampleMessageFrame(const std::vector<uint8_t>& backdrop, int line,
                                                bool mark_shown);

// The same frame composed by this process's Direct3D renderer (on the device layer) and text
// engine. The backdrop is drawn as a picture at the bottom of the scene: this writes it into
// the program folder's graph folder first.
std::vector<uint32_t> ComposeSampleMessageFrameD3D(const std::filesystem::path& program_folder,
                                                   const std::vector<uint8_t>& backdrop, int line,
                                                   bool mark_shown);

// Writes `backdrop` (800 x 600 pixels of R, G, B bytes, as a screenshot gives them) as the
// 24-bit picture graph/<name>.bmp of the program folder, so the Direct3D renderer can draw it
// texel for pixel at the bottom of a composed scene. False when the backdrop is not a whole
// screen.
bool WriteBackdropPicture(const std::filesystem::path& program_folder, const char* name,
                          const std::vector<uint8_t>& backdrop);

}  // namespace testsupport
