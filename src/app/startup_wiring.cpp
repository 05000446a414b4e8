#include "app/startup_wiring.h"

#include <filesystem>

#include "app/engine_script_host.h"
#include "app/launch.h"
#include "app/startup.h"
#include "effects/anime_graphics_hooks.h"
#include "effects/particles.h"
#include "effects/transition_hooks.h"
#include "effects/weather.h"
#include "gamefiles/data_digest.h"
#include "gamefiles/game_file.h"
#include "gamefiles/program_folder.h"
#include "gamefiles/startup_config.h"
#include "graphics/d3d_dispatch.h"
#include "platform/fs/files.h"
#include "platform/os/instance_lock.h"
#include "platform/os/spawn.h"
#include "platform/window/window.h"
#include "script/engine_services.h"
#include "script/game_thread.h"
#include "script/script_data.h"
#include "script/system_data.h"

namespace engine {

namespace {

// Start-up step 7: the scenario, its file-name table and its text data, then the system data
// sized by their counts (the defaults when syssave.dat is missing or damaged; the desktop is
// not known yet, so a default window is centred when it is made).
bool LoadSystemFiles() {
    if (!LoadScriptData()) return false;
    LoadSystemData(ScriptSystemDataSizes());
    return true;
}

// Start-up step 6, the save folder, and what a run killed while it wrote a file left behind:
// every file the engine writes (in the save folder and the program folder) goes through a
// temporary file beside it.
void LoadSaveFolderAndClearLeftovers() {
    LoadSaveFolder();
    platform::RemoveStaleTemporaryFiles(g_szProgramFolder);
    platform::RemoveStaleTemporaryFiles(g_szSaveDir);
}

// The engine's services and script host, for the game thread's whole life. They are never
// destroyed: a game thread left running at exit may still be in them.
void InstallEngineServices() {
    static EngineServices* services = new EngineServices;
    static EngineScriptHost* host = new EngineScriptHost;
    SetGameServices(services);
    SetScriptHost(host);
    // The graphics core reaches the animation files and slots, the screen transitions, the
    // weather and the particles through its hooks (the particles join the weather's frame
    // hooks, so they come after).
    InstallAnimationHooks();
    InstallTransitionHooks();
    InstallWeatherHooks();
    InstallParticleHooks();
}

}  // namespace

int RunProgram(const char* argv0, const std::vector<std::string>& args) {
    // The program folder is the folder of the executable as invoked.
    std::string folder, file_name;
    if (platform::FindInvokedExecutable(argv0, &folder, &file_name)) {
        platform::SetProgramFolderHost(folder);
        SetExecutableHostPath((std::filesystem::path(folder) / file_name).string());
    }

    platform::InstanceLock instance_lock;
    StartupSteps steps;
    steps.acquire_instance_lock = [&instance_lock] {
        switch (instance_lock.Acquire()) {
            case platform::InstanceLockResult::kAcquired:
                return InstanceLockResult::kAcquired;
            case platform::InstanceLockResult::kHeldByThisUser:
                return InstanceLockResult::kAlreadyRunning;
            case platform::InstanceLockResult::kUnavailable:
                break;
        }
        return InstanceLockResult::kOtherUser;
    };
    steps.release_instance_lock = [&instance_lock] { instance_lock.Release(); };
    steps.init_game_files = [] { InitGameFileIndexes(); };
    steps.release_game_files = [] { DestroyGameFileIndexes(); };
    steps.load_game_ini = [](std::string* title) {
        if (!LoadGameIni(&g_GameIni)) return false;
        *title = g_GameIni.title ? g_GameIni.title : "";
        return true;
    };
    steps.free_game_ini = [] { FreeGameIni(&g_GameIni); };
    steps.check_data_files = [] { return CheckDataFiles(); };
    steps.load_save_folder = [] { LoadSaveFolderAndClearLeftovers(); };
    steps.load_script_data = [] { return LoadSystemFiles(); };
    steps.game_thread = [] { return GameThreadProc(); };
    steps.run_on_exit = [] { RunOnExit(); };

    InstallEngineServices();
    // Graphics start with the Direct3D renderer unless the command line asks for the software
    // renderer (or the device cannot be set up).
    InstallDirect3DRenderer();
    auto windows = platform::CreateSdlWindowSystem();
    const int code = RunEngine(args, steps, *windows);
    if (GameThreadLeftRunning()) (void)windows.release();
    platform::ReapChildren();
    return code;
}

}  // namespace engine
