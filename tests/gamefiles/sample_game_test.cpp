// The sample game that the run command plays must pass the start-up checks of this build.
#include <gtest/gtest.h>

#include <string>

#include "gamefiles/data_digest.h"
#include "gamefiles/game_file.h"
#include "gamefiles/startup_config.h"
#include "platform/text/sjis.h"
#include "support/gamefiles_program_folder.h"
#include "support/window_sample_game.h"

namespace {

using namespace engine;

TEST(SampleGame, PassesTheDataCheckAndGivesItsTitle) {
    testsupport::GameFolder folder;
    testsupport::WriteSampleGame(folder.ProgramFolder());
    InitGameFileIndexes();
    int checked = 0;
    // checked must also equal kDigestFileCount, so a pass means each listed file was compared, not
    // just that none mismatched.
    EXPECT_TRUE(CheckDataFiles(BuiltInDataDigests(), &checked));
    EXPECT_EQ(checked, kDigestFileCount);
    ASSERT_EQ(LoadGameIni(&g_GameIni), 1);
    std::string title;
    // The title is held in code page 932 and is converted to UTF-8 before it is compared with the
    // sample's expected title.
    ASSERT_TRUE(platform::Cp932ToUtf8(g_GameIni.title, &title));
    EXPECT_EQ(title, testsupport::kSampleGameTitleUtf8);
    FreeGameIni(&g_GameIni);
    DestroyGameFileIndexes();
}

}  // namespace
