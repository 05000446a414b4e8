#include "app/startup.h"

#include <algorithm>
#include <memory>

#include "app/main_window.h"
#include "app/startup_texts.h"
#include "platform/window/display_modes.h"
#include "platform/window/message_box.h"
#include "platform/window/ui_bridge.h"

namespace engine {

namespace {

using platform::MessageBoxButtons;
using platform::MessageBoxOwner;

std::atomic<bool> g_game_thread_left_running{false};

// False when no box could be shown (no display at all): the text then goes to standard
// error, so that the player still learns why nothing appears.
bool ShowStartupBox(std::string_view text_utf8, std::string_view caption_sjis,
                    MessageBoxOwner owner = MessageBoxOwner::kNone) {
    platform::MessageBoxes& boxes = platform::GetMessageBoxes();
    const std::string text = ToSjis(text_utf8);
    if (boxes.Show(text, caption_sjis, owner, MessageBoxButtons::kOk) !=
        platform::MessageBoxResult::kFailed) {
        return true;
    }
    boxes.WriteToStandardError(text);
    return false;
}

// The exit code of a start-up failure: 0 as usual, but never 0 when its message was not seen.
int StartupFailureCode(bool message_seen) {
    return message_seen ? 0 : kExitStartupFailureUnseen;
}

// The desktop must be 32 bits per pixel and at least 800 x 600 for a window. False (after its
// message; *message_seen tells whether it was shown) when it is not.
bool CheckDesktop(const std::string& title, bool* message_seen) {
    platform::DisplayModeInfo desktop;
    if (!platform::GetDisplayModes().GetDesktop(&desktop)) return true;
    const std::string caption = title.empty() ? std::string(kCaptionProgram) : title;
    if (desktop.bits_per_pixel < 32) {
        *message_seen = ShowStartupBox(kTextNeedTrueColour, caption, MessageBoxOwner::kDesktop);
        return false;
    }
    if (desktop.width < kClientWidth || desktop.height < kClientHeight) {
        *message_seen = ShowStartupBox(kTextNeedScreenSize, caption, MessageBoxOwner::kDesktop);
        return false;
    }
    return true;
}

void RunMessageLoop(MainWindow& window, platform::UiTaskQueue& bridge,
                    platform::WindowSystem& windows) {
    std::vector<platform::WindowMessage> messages;
    while (!window.QuitPosted()) {
        bridge.RunPending();
        messages.clear();
        windows.WaitMessages(&messages);
        for (const auto& message : messages) {
            if (window.QuitPosted()) break;
            window.WndProc(message.message, message.wParam, message.lParam);
        }
    }
}

// The window was made hidden and set up on its creation message; now it is shown. The outer
// corner goes where it was last: the client area sits inside the borders, which the window
// manager gives only to a window it shows. A full-screen window has none and stays where its
// creation message put it.
void ShowMainWindow(platform::HostWindow& host, int x, int y) {
    host.Show();
    if (!(g_dwSystemFlags.load() & kSystemFlagFullScreen)) {
        const platform::Borders borders = host.GetBorders();
        if (borders.left != 0 || borders.top != 0) {
            host.SetClientRect(x + borders.left, y + borders.top, kClientWidth, kClientHeight);
        }
    }
    host.Raise();
}

}  // namespace

std::string JoinCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const auto& arg : args) {
        if (!line.empty()) line += ' ';
        line += arg;
    }
    return line;
}

bool AsksForSoftwareRenderer(const std::string& command_line) {
    return command_line.size() >= 2 && (command_line[1] == 'B' || command_line[1] == 'b');
}

void StartPosition(uint32_t saved, int right, int bottom, int* x, int* y, bool* changed) {
    *x = WindowPosX(saved);
    *y = WindowPosY(saved);
    *changed = false;
    if (*x >= 0 && *x < right && *y >= 0 && *y < bottom) return;
    *x = std::max((right - kClientWidth) / 2, 0);
    *y = std::max((bottom - kClientHeight) / 2, 0);
    *changed = true;
}

bool GameThreadLeftRunning() {
    return g_game_thread_left_running.load();
}

int RunEngine(const std::vector<std::string>& args, const StartupSteps& steps,
              platform::WindowSystem& windows) {
    // One instance at a time.
    if (steps.acquire_instance_lock) {
        switch (steps.acquire_instance_lock()) {
            case InstanceLockResult::kAcquired:
                break;
            case InstanceLockResult::kAlreadyRunning:
                return 0;
            case InstanceLockResult::kOtherUser:
                return StartupFailureCode(ShowStartupBox(kTextOtherUser, kCaptionProgram));
        }
    }
    auto fail = [&](bool message_seen) {
        if (steps.release_instance_lock) steps.release_instance_lock();
        return StartupFailureCode(message_seen);
    };

    if (steps.init_game_files) steps.init_game_files();

    std::string title;
    if (steps.load_game_ini && !steps.load_game_ini(&title)) {
        title.clear();
        ShowStartupBox(kTextGameIniFailed, kCaptionProgram);
    }
    SetGameTitle(title);
    if (steps.check_data_files && !steps.check_data_files()) {
        const std::string caption =
            title.empty() ? std::string(platform::kDefaultMessageBoxCaption) : title;
        return fail(ShowStartupBox(kTextDataFilesWrong, caption));
    }
    if (steps.load_save_folder) steps.load_save_folder();
    if (steps.load_script_data && !steps.load_script_data()) {
        return fail(ShowStartupBox(kTextSystemFilesFailed, kCaptionProgram));
    }

    g_bForceSoftwareRenderer.store(AsksForSoftwareRenderer(JoinCommandLine(args)) ? 1 : 0);

    const bool window_system_up = windows.Start();
    bool message_seen = true;
    if (window_system_up && !(g_dwSystemFlags.load() & kSystemFlagFullScreen) &&
        !CheckDesktop(title, &message_seen)) {
        windows.Stop();
        return fail(message_seen);
    }

    // The window's outer corner goes where it was last.
    platform::DisplayModeInfo desktop{kClientWidth, kClientHeight, 32};
    if (window_system_up) platform::GetDisplayModes().GetDesktop(&desktop);
    int x = 0, y = 0;
    bool changed = false;
    StartPosition(g_dwWindowPos.load(), desktop.width, desktop.height, &x, &y, &changed);
    if (changed) g_dwWindowPos.store(PackWindowPos(x, y));

    std::unique_ptr<platform::HostWindow> host;
    if (window_system_up) host = windows.CreateMainWindow(title, x, y, kClientWidth, kClientHeight);
    if (!host) {
        message_seen = ShowStartupBox(kTextWindowFailed, kCaptionWindowClass);
        if (window_system_up) windows.Stop();
        return fail(message_seen);
    }

    int exit_code = 0;
    {
        platform::UiTaskQueue bridge([&windows] { windows.Wake(); });
        SetUiBridge(&bridge);
        auto window = std::make_unique<MainWindow>(
            std::move(host), title, MainWindow::Hooks{steps.game_thread, steps.release_game_files});
        window->WndProc(platform::kWmCreate, 0, 0);
        if (window->Host()) ShowMainWindow(*window->Host(), x, y);

        RunMessageLoop(*window, bridge, windows);

        bridge.Shutdown();
        SetUiBridge(nullptr);
        if (window->GameThreadLeftRunning()) {
            // Its thread may still read what the window holds: nothing is freed.
            g_game_thread_left_running.store(true);
            window.release();
        }
    }

    if (steps.free_game_ini) steps.free_game_ini();
    if (!g_game_thread_left_running.load()) windows.Stop();
    // The lock goes before the follow-up process starts, so that process may be the engine.
    if (steps.release_instance_lock) steps.release_instance_lock();
    if (steps.run_on_exit) steps.run_on_exit();
    return exit_code;
}

}  // namespace engine
