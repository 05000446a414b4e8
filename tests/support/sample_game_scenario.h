// The sample game's scenario, written with the test assembler: scenario.dat, filename.dat and
// textdata.dat of the sample game.
//
// Each area of the engine appends a section of its own (a function below, called in order by
// BuildSampleScenario): a section runs once at the start and falls through to the next; the
// game-flow section's click loop comes last. Routines a section needs (input handlers, calls)
// go into its `routines` part, which lies behind the loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scenario_assembler.h"

namespace testsupport {

struct SampleScenario {
    ScenarioAssembler code;      // the sections, run from the start
    ScenarioAssembler routines;  // never reached by falling through (appended behind the loop)
    FileNameTableWriter files;
    TextDataWriter texts;
    std::vector<std::string> after_click;  // routines the click loop calls after each click
};

// What each click of a run does (every section's end-to-end test relies on this order; a new
// section takes a click of its own or a trigger no other test uses):
//   start         background, sprites, music (graphics, sound); timed and stopwatch waits
//   1st click     a sprite changes picture (graphics); after every click a third figure is
//                 shown in the middle and a timeline moves, fades and shrinks it to the same
//                 end state while the game waits (timelines)
//   2nd click     the animated star appears and plays its program once (animations)
//   3rd click     the question with two text choices; a branch opens the volume slider;
//                 once it is answered the message window fades in and three lines with a
//                 speaker's name, ruby and voices are revealed, one click each (messages)
//   4th click     snow falls over a night sky in front of snowy ground (weather)
//   5th click     sakura petals over a dusk sky, the scene behind them shaking (weather)
//   6th click     the weather and the shake stop, the sky and the ground go (weather)
//   7th click     a scene of its own comes in over the story's in a spiral of blocks; the
//                 8th click wipes in a second scene through a rule image; the 9th goes back
//                 to the story through black (scenes; a click during the spiral or the wipe
//                 cuts it short)
//   Ctrl, Up      skip through read lines; Up switches auto mode (messages)
//   wheel away    the backlog over the lines read so far; a click on a voiced line plays its
//                 voice again; the wheel toward the player past the newest line closes it
//                 (backlog)
//   Right         the movie plays over the picture, with its sound, and the music stops;
//                 a click on it ends it and the game waits on where it was (movie)
//   Left          a shower of green sparks, seen through a camera (Direct3D renderer only);
//                 each later Left pans the camera sideways by a timeline while the game
//                 waits, right and back in turn (particles)
//   Save, Load    buttons at the top left, shown with the message window (and from the start
//                 when slot 0 holds a save): save the line on screen to slot 0, load it back
//                 (saves)
//   Down          the story again from its start, once it has ended (messages; the soak)
//   middle click  an effect and a voice that ducks the music (sound)
//   right click   counted by an input handler (game flow)
//   Esc, OK       the close handler runs (game flow)

// What the game-flow section leaves in the system variables (bank 2), for the end-to-end test.
inline constexpr uint32_t kSampleVarFlowRan = 0;       // := kSampleFlowMark at every start
inline constexpr uint32_t kSampleVarCloseHandler = 1;  // := kSampleCloseMark by the close handler
inline constexpr uint32_t kSampleVarStarts = 5;        // + 1 at every start
inline constexpr uint32_t kSampleVarClicks = 3;        // + 1 at every click on the window
inline constexpr uint32_t kSampleVarRightClicks = 2;   // + 1 by the right-click handler
inline constexpr uint32_t kSampleVarBgmVolumeAtStart = 6;  // the music volume read at start
inline constexpr int32_t kSampleFlowMark = 1234;
// The settings the game-flow section sets (found in syssave.dat after quitting).
inline constexpr int32_t kSampleBgmVolume = 7000;
inline constexpr int32_t kSampleTextSpeed = 30;
inline constexpr int32_t kSampleCloseMark = 77;

// Game flow: settings read and written, variables, a timed wait, a stopwatch and its wait, a
// right-click handler, the close handler, and the endless click wait.
void AppendGameFlowSection(SampleScenario& scenario);
void AppendGameFlowLoop(SampleScenario& scenario);

// Graphics: a background and two sprites shown through the sprite commands, one of them
// moved; after a click the other one shows another picture (sample_game_graphics.cpp).
void AppendGraphicsSection(SampleScenario& scenario);

// All sections in order, then the loop and the routines.
SampleScenario BuildSampleScenario();

// Writes scenario.dat, filename.dat and textdata.dat into the program folder.
void WriteSampleScenario(const std::filesystem::path& program_folder);

}  // namespace testsupport
