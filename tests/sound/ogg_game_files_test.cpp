// Ogg files read through the game-file layer: loose files and archive members.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gamefiles/game_file.h"
#include "sound/ogg_reading.h"
#include "support/gamefiles_program_folder.h"
#include "support/ogg_writer.h"

namespace engine {
namespace {

TEST(OggGameFiles, ReaderPlaysALooseIntroAndAnArchivedLoop) {
    testsupport::GameFolder folder;
    const auto intro =
        testsupport::EncodeOggVorbis(testsupport::Tone(3000, 2, 44100, 300, 8000), 2, 44100);
    const auto loop =
        testsupport::EncodeOggVorbis(testsupport::Tone(5000, 2, 44100, 500, 8000), 2, 44100);
    // The intro is a loose file under the program folder, while the loop exists only inside
    // BGM.dat, so one reader exercises both paths.
    folder.WriteProgramFile("bgm/intro.ogg", intro);
    // Another member first, so that the loop's data does not start at the archive's start.
    folder.WriteArchive(
        "BGM.dat", {testsupport::TextMember("BGM.ini", "[x]\r\nsrc=a\r\n"), {"loop.ogg", loop}});
    // The index is built after both files are written, so it sees the archive and its members.
    InitGameFileIndexes();

    COggReader reader;
    ASSERT_TRUE(reader.Open(testsupport::GamePath("bgm\\intro.ogg"),
                            testsupport::GamePath("bgm\\loop.ogg"), "", "BGM.dat"));
    // A count of 1 plays the loop twice after the intro, which is how expect is built below.
    reader.SetLoopCount(1);
    std::vector<int16_t> expect = testsupport::DecodeOggVorbis(intro);
    const auto once = testsupport::DecodeOggVorbis(loop);
    expect.insert(expect.end(), once.begin(), once.end());
    expect.insert(expect.end(), once.begin(), once.end());
    // 400 spare samples show that Read stops at the real end and reports only decoded bytes.
    std::vector<int16_t> got(expect.size() + 400);
    EXPECT_EQ(reader.Read(got.data(), static_cast<uint32_t>(got.size() * 2)), expect.size() * 2);
    got.resize(expect.size());
    EXPECT_EQ(got, expect);

    COggFile missing;
    // A name found neither in the folder nor in the archive fails to open.
    EXPECT_FALSE(missing.Open(testsupport::GamePath("bgm\\none.ogg"), "BGM.dat"));
    reader.Close();
    DestroyGameFileIndexes();
}

}  // namespace
}  // namespace engine
