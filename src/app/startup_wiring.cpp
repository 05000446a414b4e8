#include "app/startup_wiring.h"

#include <filesystem>

#include "app/launch.h"
#include "app/startup.h"
#include "gamefiles/data_digest.h"
#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "platform/fs/files.h"
#include "platform/os/instance_lock.h"
#include "platform/os/spawn.h"
#include "platform/window/window.h"
#include "script/game_thread.h"

namespace engine {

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
    steps.load_save_folder = [] { LoadSaveFolder(); };
    steps.game_thread = [] { return GameThreadProc(); };
    steps.run_on_exit = [] { RunOnExit(); };

    auto windows = platform::CreateSdlWindowSystem();
    const int code = RunEngine(args, steps, *windows);
    if (GameThreadLeftRunning()) (void)windows.release();
    platform::ReapChildren();
    return code;
}

}  // namespace engine
