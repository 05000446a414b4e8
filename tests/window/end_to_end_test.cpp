// The real program on a game folder under a private X server (see end_to_end.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"

namespace {

namespace fs = std::filesystem;

fs::path EngineExecutable() {
    // The tests live in <build>/tests, the engine in <build>.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "movra";
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

TEST(EndToEnd, ShowsTheTitledWindowAndEndsCleanlyAfterTheQuitQuestion) {
    const fs::path script = fs::path(__FILE__).parent_path() / "end_to_end.sh";
    const fs::path engine = EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    // The engine runs with the shim that keeps run-time loaded libraries (the GL driver of
    // SDL's renderer) to the end, so that the leak check sees what they hold.
    const std::string command = "KEEP_LIBRARIES_LOADED=" + Quoted(KEEP_LIBRARIES_LOADED) +
                                " bash " + Quoted(script) + " " + Quoted(engine) + " " +
                                Quoted(folders.ProgramFolder()) + " '" +
                                testsupport::kSampleGameTitleUtf8 + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// With no display at all no box can say that the window could not be made: the text goes to
// standard error and the status is not 0, whether SDL picks its video driver itself (it would
// fall back to one that shows nothing) or is told to use X11.
TEST(EndToEnd, WithoutADisplayTheWindowErrorGoesToStandardErrorAndTheStatusIsNotZero) {
    const fs::path engine = EngineExecutable();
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
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ウィンドウ作成エラー\n");
    }
}

}  // namespace
