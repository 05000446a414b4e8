// The real program on a game folder under a private X server (see end_to_end.sh).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_folders.h"
#include "support/window_sample_game.h"

namespace {

namespace fs = std::filesystem;

fs::path EngineExecutable() {
    // The tests live in <build>/tests, the engine in <build>.
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "movra";
}

TEST(EndToEnd, ShowsTheTitledWindowAndEndsCleanlyAfterTheQuitQuestion) {
    const fs::path script = fs::path(__FILE__).parent_path() / "end_to_end.sh";
    const fs::path engine = EngineExecutable();
    ASSERT_TRUE(fs::exists(engine)) << engine;
    testsupport::TempFolders folders;
    testsupport::WriteSampleGame(folders.ProgramFolder());
    const std::string command = "bash '" + script.string() + "' '" + engine.string() + "' '" +
                                folders.ProgramFolder().string() + "' '" +
                                testsupport::kSampleGameTitleUtf8 + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no X server or X tools here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
