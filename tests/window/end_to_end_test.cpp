// The real program on a game folder under a private X server (see end_to_end.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_run.h"

namespace {

namespace fs = std::filesystem;

std::string Quoted(const fs::path& path) {
    return testsupport::ShellQuoted(path.string());
}

// The window is made once and is the only one shown, whether GL is there to draw it or not (a
// GL library that does not load leaves SDL's software renderer).
TEST(EndToEnd, ShowsTheTitledWindowAndEndsCleanlyAfterTheQuitQuestion) {
    const fs::path engine = testsupport::EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    for (const char* environment : {"", "SDL_VIDEO_GL_DRIVER=/nonexistent/libGL.so.1"}) {
        SCOPED_TRACE(environment);
        testsupport::TempFolders folders;
        testsupport::WriteSampleGame(folders.ProgramFolder());
        const int status = testsupport::RunEndToEndScript(
            "end_to_end.sh",
            {engine.string(), folders.ProgramFolder().string(), testsupport::kSampleGameTitleUtf8},
            environment);
        if (status == 77) GTEST_SKIP() << "no X server or X tools here";
        EXPECT_EQ(status, 0);
    }
}

// With no display at all no box can say that the window could not be made: the text goes to
// standard error after the window system's reason, and the status is not 0, whether SDL picks its
// video driver itself (it would fall back to one that shows nothing) or is told to use X11.
TEST(EndToEnd, WithoutADisplayTheWindowErrorGoesToStandardErrorAndTheStatusIsNotZero) {
    const fs::path engine = testsupport::EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    const char* drivers[] = {nullptr, "x11"};
    for (const char* driver : drivers) {
        SCOPED_TRACE(driver ? driver : "SDL's choice");
        testsupport::TempFolders folders;
        testsupport::WriteSampleGame(folders.ProgramFolder());
        // The engine runs the game of the folder it is invoked from.
        fs::create_symlink(engine, folders.ProgramFolder() / "movra");
        const fs::path runtime = folders.Root() / "runtime";
        fs::create_directories(runtime);
        const fs::path errors = folders.Root() / "stderr.txt";
        std::string command = "cd " + Quoted(folders.ProgramFolder()) +
                              " && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"
                              " XDG_RUNTIME_DIR=" +
                              Quoted(runtime);
        if (driver) command += std::string(" SDL_VIDEODRIVER=") + driver;
        // A run that shows nothing and never ends is stopped and fails the test.
        command += " timeout -k 5 60 ./movra 2>" + Quoted(errors);
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), engine::kExitStartupFailureUnseen);
        const auto bytes = testsupport::ReadHostFile(errors);
        // The window system's reason comes first, then the box's own text.
        const std::string text(bytes.begin(), bytes.end());
        const std::string box_text = "ウィンドウ作成エラー\n";
        ASSERT_GT(text.size(), box_text.size()) << text;
        EXPECT_EQ(text.substr(text.size() - box_text.size()), box_text) << text;
        const std::string reason = text.substr(0, text.size() - box_text.size());
        EXPECT_EQ(std::count(reason.begin(), reason.end(), '\n'), 1) << text;
        EXPECT_NE(reason.find(driver ? "could not be started" : "No display to draw on"),
                  std::string::npos)
            << text;
    }
}

}  // namespace
