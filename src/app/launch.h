// Starting other programs for the script: a follow-up process when the game ends (or at
// once), the file browser on a folder, and the volume control. Programs get an argument
// vector and are never run through a shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// The follow-up request.
extern uint32_t g_bRunOnExit;
extern uint32_t g_bRunOnExitFlag;
extern char g_szRunOnExitName[260];

// The host path of the engine's own executable, for the follow-up process (set at start).
void SetExecutableHostPath(std::string path);

void ClearRunOnExit();
// name: a file of the program folder (Shift-JIS); null forgets an earlier request.
void SetRunOnExit(const char* name, uint32_t flag);
// Starts the follow-up process when one is requested: the engine again, with the host path of
// the named file and 1 or 0. The request stays.
void RunOnExit();

// Starts a program; 1 when it started, 0 when argv is empty or the start failed.
uint8_t RunProcess(const std::vector<std::string>& argv, bool wait);

// Opens the system's file browser on base_folder (the program folder when null) followed by
// sub_path, both Shift-JIS engine paths. Only an existing folder is opened: a file named here
// would be run by its associated program.
uint8_t OpenFolderInExplorer(const char* sub_path, const char* base_folder);

// Starts the system's volume control; the second program when the first does not start.
uint8_t OpenVolumeControl();

// The volume-control programs tried in order.
extern const std::vector<std::vector<std::string>> kVolumeControlPrograms;
// The program that opens a folder in the file browser.
extern const char* const kFileBrowserProgram;

}  // namespace engine
