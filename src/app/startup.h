// The process's start-up and shut-down around the message loop: one instance, the game
// files, GAME.ini, the data-file check, Install.ini, the system files, the command line, the
// desktop check, the main window and its game thread, the loop, and what follows it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/main_window_link.h"
#include "platform/window/window.h"

namespace engine {

enum class InstanceLockResult {
    kAcquired,        // this is the only instance
    kAlreadyRunning,  // another instance of this user runs: end without a word
    kOtherUser,       // another user's instance holds the lock
};

// The pieces start-up drives, in the order it calls them. Each may be empty, which skips it
// (a load that is skipped counts as done).
struct StartupSteps {
    std::function<InstanceLockResult()> acquire_instance_lock;
    std::function<void()> release_instance_lock;
    // File lock, loose-file index of graph, se, voice and bgm, then the archive index.
    std::function<void()> init_game_files;
    std::function<void()> release_game_files;
    // GAME.ini; its title (Shift-JIS) goes to *title. False when it could not be read.
    std::function<bool(std::string* title)> load_game_ini;
    std::function<void()> free_game_ini;
    std::function<bool()> check_data_files;
    std::function<void()> load_save_folder;
    // Scenario, file-name table and text data, then the system data, which sets the system
    // flags, the window position and the display option.
    std::function<bool()> load_script_data;
    // The game thread's entry.
    std::function<uint32_t()> game_thread;
    // The follow-up process, when the script asked for one.
    std::function<void()> run_on_exit;
};

// The exit code of a start-up failure whose message no box could show (no display at all):
// the text went to standard error instead, and the process must not look as if it succeeded.
inline constexpr int kExitStartupFailureUnseen = 1;

// Runs the program; args are the command-line arguments after the program name. Returns the
// exit code: 0 after a start-up failure whose message was shown (kExitStartupFailureUnseen
// when it could not be), else the code the message loop ended with.
int RunEngine(const std::vector<std::string>& args, const StartupSteps& steps,
              platform::WindowSystem& windows);

// True after RunEngine when the game thread did not end in time and was left running: the
// process must then end without running its destructors.
bool GameThreadLeftRunning();

// The command line as one string: the arguments joined by single blanks.
std::string JoinCommandLine(const std::vector<std::string>& args);
// Whether a command line asks for the software renderer: its second character is B or b.
bool AsksForSoftwareRenderer(const std::string& command_line);

// The outer top-left corner of the window at start: the saved position when it lies on the
// desktop (right and bottom are the desktop's edges), else centred for the 800 x 600 client
// area and raised to 0; *changed tells that the position word must be stored again.
void StartPosition(uint32_t saved, int right, int bottom, int* x, int* y, bool* changed);

}  // namespace engine
