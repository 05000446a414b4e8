/*
 * Keeps one follow-up request in three globals: SetRunOnExit fills them and ClearRunOnExit empties
 * them. RunOnExit starts the engine again with that request, once the executable's host path has
 * been set. Every program goes through RunProcess, which reports SpawnProcess's result as 1 or 0.
 * Engine paths are built on the fixed program folder and turned into host paths by
 * ResolveHostPath; when a path cannot be turned into a host path, nothing starts.
 */
#include "app/launch.h"

#include <cstring>

#include "platform/fs/files.h"
#include "platform/os/spawn.h"

namespace engine {

uint32_t g_bRunOnExit = 0;
uint32_t g_bRunOnExitFlag = 0;
char g_szRunOnExitName[260] = {};

const std::vector<std::vector<std::string>> kVolumeControlPrograms = {
    {"pavucontrol"},
    {"gnome-control-center", "sound"},
};
const char* const kFileBrowserProgram = "xdg-open";

namespace {

constexpr const char* kProgramFolder = "G:\\";

// This is empty until SetExecutableHostPath runs, and while it is empty RunOnExit starts nothing.
std::string g_executable_host_path;

}  // namespace

void SetExecutableHostPath(std::string path) {
    g_executable_host_path = std::move(path);
}

void ClearRunOnExit() {
    std::memset(g_szRunOnExitName, 0, sizeof(g_szRunOnExitName));
    g_bRunOnExit = 0;
    g_bRunOnExitFlag = 0;
}

void SetRunOnExit(const char* name, uint32_t flag) {
    // Clearing first zeroes the whole name, so the last byte stays a terminator even when strncpy
    // fills all 259 bytes before it.
    ClearRunOnExit();
    if (!name) return;
    g_bRunOnExit = 1;
    // The name is cut to the buffer, never written past it.
    std::strncpy(g_szRunOnExitName, name, sizeof(g_szRunOnExitName) - 1);
    g_bRunOnExitFlag = flag;
}

void RunOnExit() {
    if (!g_bRunOnExit || g_executable_host_path.empty()) return;
    std::string target;
    // The name is added directly to the prefix: "a\b.exe" becomes "G:\a\b.exe" before it is
    // resolved.
    if (!platform::ResolveHostPath(std::string(kProgramFolder) + g_szRunOnExitName, &target)) {
        return;
    }
    // With wait false the engine does not wait for the new process.
    RunProcess({g_executable_host_path, target, g_bRunOnExitFlag ? "1" : "0"}, false);
}

uint8_t RunProcess(const std::vector<std::string>& argv, bool wait) {
    // An empty program name counts as no program at all, so nothing is spawned.
    if (argv.empty() || argv[0].empty()) return 0;
    return platform::SpawnProcess(argv, wait) ? 1 : 0;
}

uint8_t OpenFolderInExplorer(const char* sub_path, const char* base_folder) {
    // No separator is added: a null base with sub_path "save" gives "G:\save".
    std::string folder = base_folder ? base_folder : kProgramFolder;
    if (sub_path) folder += sub_path;
    if (!platform::FolderExists(folder)) return 0;
    std::string host;
    if (!platform::ResolveHostPath(folder, &host)) return 0;
    return RunProcess({kFileBrowserProgram, host}, false);
}

uint8_t OpenVolumeControl() {
    // Stops at the first program that starts; 0 comes back only when no program in the list
    // started.
    for (const auto& argv : kVolumeControlPrograms) {
        if (RunProcess(argv, false)) return 1;
    }
    return 0;
}

}  // namespace engine
