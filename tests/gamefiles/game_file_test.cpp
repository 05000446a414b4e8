#include "gamefiles/game_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "gamefiles/archive_index.h"
#include "gamefiles/loose_files.h"
#include "platform/fs/files.h"
#include "support/gamefiles_program_folder.h"
#include "support/gamefiles_text_writers.h"
#include "support/numbered_names.h"

namespace engine {
namespace {

using testsupport::ArchiveFixtureMember;
using testsupport::GameFolder;
using testsupport::GamePath;
using testsupport::TextMember;

// The whole content of a file opened through the layer, or "<none>".
std::string OpenAndRead(const std::string& path, const char* default_archive,
                        uint32_t* kind = nullptr) {
    GameFileHandle* h = OpenGameFile(path.c_str(), default_archive);
    if (h == nullptr) return "<none>";
    std::string text(GetGameFileSize(h), '\0');
    EXPECT_EQ(ReadGameFile(h, text.data()), 1);
    EXPECT_EQ(WaitGameFileRead(h), 1);
    if (kind) *kind = h->dwKind;
    CloseGameFile(h);
    return text;
}

class GameFileTest : public ::testing::Test {
protected:
    void TearDown() override { DestroyGameFileIndexes(); }
    GameFolder folder_;
};

TEST_F(GameFileTest, LookupOrderIsPlainListedDefaultThenLoose) {
    folder_.WriteProgramFile("archive.ini", testsupport::ArchiveIniText({"extra.dat"}));
    folder_.WriteArchive("extra.dat", {TextMember("listed.txt", "from listed"),
                                       TextMember("both.txt", "listed copy"),
                                       TextMember("gone.txt", "listed gone")});
    folder_.WriteArchive(
        "archive.dat",
        {TextMember("both.txt", "default copy"), TextMember("default.txt", "from default"),
         TextMember("gone.txt", "default gone"), TextMember("plain.txt", "default plain")});
    folder_.WriteProgramFile("plain.txt", "from plain");
    folder_.WriteProgramFile("graph/sub/LOOSE.TXT", "from loose");
    folder_.WriteProgramFile("graph/gone.txt", "loose gone");
    folder_.WriteProgramFile("graph/listed.txt", "loose listed");
    InitGameFileIndexes();
    // The listed archive no longer holds gone.txt once the index has been built.
    folder_.WriteArchive("extra.dat", {TextMember("listed.txt", "from listed"),
                                       TextMember("both.txt", "listed copy")});

    struct Case {
        const char* path;
        const char* default_archive;
        std::string expected;
        uint32_t kind;
    };
    const Case cases[] = {
        {"plain.txt", "archive.dat", "from plain", kGameFilePlain},
        {"listed.txt", "archive.dat", "from listed", kGameFileMember},
        // A plain file at exactly the path wins even over a listed archive.
        {"graph\\listed.txt", "archive.dat", "loose listed", kGameFilePlain},
        {"both.txt", "archive.dat", "listed copy", kGameFileMember},
        {"default.txt", "archive.dat", "from default", kGameFileMember},
        {"voice\\gone.txt", "archive.dat", "<none>", 0},  // listed: nothing else is tried
        {"graph\\loose.txt", "archive.dat", "from loose", kGameFilePlain},
        {"graph\\loose.txt", nullptr, "from loose", kGameFilePlain},
        {"default.txt", nullptr, "<none>", 0},
        {"plain.txt", nullptr, "from plain", kGameFilePlain},
        {"nowhere.txt", "archive.dat", "<none>", 0},
        {"nowhere.txt", "missing.dat", "<none>", 0},
    };
    for (const Case& c : cases) {
        uint32_t kind = 99;
        EXPECT_EQ(OpenAndRead(GamePath(c.path), c.default_archive, &kind), c.expected) << c.path;
        if (c.expected != "<none>") {
            EXPECT_EQ(kind, c.kind) << c.path;
        }
    }
}

TEST_F(GameFileTest, LooseFolderFileIsFoundForAPathInAnotherCase) {
    folder_.WriteProgramFile("se/sub/FOO.OGG", "foo");
    folder_.WriteArchive("SE.dat", {TextMember("other.ogg", "x")});
    InitGameFileIndexes();
    EXPECT_EQ(OpenAndRead(GamePath("se\\foo.ogg"), "SE.dat"), "foo");
}

TEST_F(GameFileTest, MemberNamesIgnoreCaseAndKeepTwoByteCharacters) {
    // 0x83 0x5C is one character whose second byte is a backslash.
    folder_.WriteArchive("archive.dat", {TextMember("\x83\x5C"
                                                    "bg.epa",
                                                    "sjis member"),
                                         TextMember("bg.epa", "plain name")});
    InitGameFileIndexes();
    EXPECT_EQ(OpenAndRead(GamePath("graph\\\x83\x5C"
                                   "BG.EPA"),
                          "archive.dat"),
              "sjis member");
    EXPECT_EQ(OpenAndRead(GamePath("GRAPH\\BG.EPA"), "archive.dat"), "plain name");
}

TEST_F(GameFileTest, MemberReadsContinueAcrossCallsFromTheMembersBase) {
    folder_.WriteArchive("archive.dat",
                         {TextMember("a.bin", "0123456789"), TextMember("b.bin", "abcdefghij")});
    GameFileHandle* h = OpenGameFile(GamePath("b.bin").c_str(), "archive.dat");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->dwKind, kGameFileMember);
    const uint32_t base = 16 + 2 * 40 + 10;
    EXPECT_EQ(h->dwBase, base);
    EXPECT_EQ(GetGameFileSize(h), 10u);

    char part[6] = {};
    ASSERT_EQ(ReadGameFilePart(h, part, 0, 5), 1);
    EXPECT_STREQ(part, "abcde");
    ASSERT_EQ(ReadGameFilePart(h, part, 0, 3), 1);  // the position argument is not used
    EXPECT_EQ(std::string(part, 3), "fgh");
    EXPECT_EQ(GetGameFileReadCount(h), 3u);

    EXPECT_EQ(SeekGameFile(h, 0), base);  // the position in the archive file
    ASSERT_EQ(ReadGameFilePart(h, part, 5, 2), 1);
    EXPECT_EQ(std::string(part, 2), "ab");
    EXPECT_EQ(SeekGameFile(h, 8), base + 8);
    ASSERT_EQ(ReadGameFilePart(h, part, 0, 2), 1);
    EXPECT_EQ(std::string(part, 2), "ij");
    CloseGameFile(h);

    EXPECT_EQ(SeekGameFile(nullptr, 0), 0u);
    EXPECT_EQ(ReadGameFile(nullptr, part), 0);
    EXPECT_EQ(WaitGameFileRead(nullptr), 0);
}

TEST_F(GameFileTest, ShortReadsReturnAtOnce) {
    folder_.WriteProgramFile("short.bin", "12345");
    GameFileHandle* h = OpenGameFile(GamePath("short.bin").c_str(), nullptr);
    ASSERT_NE(h, nullptr);
    std::vector<char> buffer(64, 0);
    ASSERT_EQ(ReadGameFilePart(h, buffer.data(), 0, 64), 1);  // fewer bytes, still success
    EXPECT_EQ(h->dwRead, 5u);
    EXPECT_EQ(WaitGameFileRead(h), 0);  // never waits for bytes that cannot come
    CloseGameFile(h);
}

TEST_F(GameFileTest, WholeReadsTakeTheFileFromItsStartAndRefuseShortReads) {
    folder_.WriteArchive("archive.dat",
                         {TextMember("a.bin", "0123456789"), TextMember("b.bin", "abcdefghij")});
    GameFileHandle* member = OpenGameFile(GamePath("b.bin").c_str(), "archive.dat");
    ASSERT_NE(member, nullptr);
    SeekGameFile(member, 4);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeGameFile(member, &bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcdefghij");
    CloseGameFile(member);

    folder_.WriteProgramFile("short.bin", "12345");
    GameFileHandle* cut = OpenGameFile(GamePath("short.bin").c_str(), nullptr);
    ASSERT_NE(cut, nullptr);
    cut->dwSize = 8;  // the file lost bytes after it was opened
    EXPECT_FALSE(ReadWholeGameFile(cut, &bytes));
    CloseGameFile(cut);
    EXPECT_FALSE(ReadWholeGameFile(nullptr, &bytes));
}

TEST_F(GameFileTest, DamagedOrEmptyMembersAreNotOpened) {
    folder_.WriteArchive("archive.dat", {TextMember("empty.txt", ""), TextMember("ok.txt", "ok")});
    EXPECT_EQ(OpenAndRead(GamePath("empty.txt"), "archive.dat"), "<none>");
    EXPECT_EQ(OpenAndRead(GamePath("ok.txt"), "archive.dat"), "ok");

    testsupport::ArchiveFixtureOptions cut;
    cut.truncate_at = 16 + 2 * 40 + 3;  // the second member reaches past the end
    folder_.WriteArchive("cut.dat", {TextMember("a.txt", "abc"), TextMember("b.txt", "def")}, cut);
    EXPECT_EQ(OpenAndRead(GamePath("a.txt"), "cut.dat"), "abc");
    EXPECT_EQ(OpenAndRead(GamePath("b.txt"), "cut.dat"), "<none>");

    for (uint32_t count : {0x06666667u, 0xFFFFFFFFu, 1000u}) {
        testsupport::ArchiveFixtureOptions lie;
        lie.count = count;
        folder_.WriteArchive("lie.dat", {TextMember("a.txt", "abc")}, lie);
        EXPECT_EQ(OpenAndRead(GamePath("a.txt"), "lie.dat"), "<none>") << count;
    }
    folder_.WriteProgramFile("tiny.dat", "0123456789");  // shorter than a header
    EXPECT_EQ(OpenAndRead(GamePath("a.txt"), "tiny.dat"), "<none>");
}

TEST_F(GameFileTest, AFolderAtThePathIsNotAPlainFile) {
    folder_.WriteProgramFile("data.bin/inner.txt", "inside");
    folder_.WriteArchive("archive.dat", {TextMember("data.bin", "member")});
    EXPECT_EQ(OpenAndRead(GamePath("data.bin"), "archive.dat"), "member");
}

TEST_F(GameFileTest, WholeFileWritersReplaceAndAppend) {
    const std::string path = GamePath("out.bin");
    ASSERT_EQ(AppendWholeFile(path.c_str(), "abc", 3), 1);  // created when missing
    ASSERT_EQ(AppendWholeFile(path.c_str(), "de", 2), 1);
    EXPECT_EQ(OpenAndRead(path, nullptr), "abcde");
    ASSERT_EQ(WriteWholeFile(path.c_str(), "xy", 2), 1);
    EXPECT_EQ(OpenAndRead(path, nullptr), "xy");
    // A save folder that a fresh installation does not have yet is made.
    const std::string fresh = GamePath("save\\new\\save000.sav");
    ASSERT_EQ(WriteWholeFile(fresh.c_str(), "s", 1), 1);
    EXPECT_EQ(OpenAndRead(fresh, nullptr), "s");
    const std::string appended = GamePath("other\\log.bin");
    ASSERT_EQ(AppendWholeFile(appended.c_str(), "a", 1), 1);
    EXPECT_EQ(OpenAndRead(appended, nullptr), "a");
}

TEST_F(GameFileTest, GameAndSoundThreadsOpenFilesAtTheSameTime) {
    std::vector<ArchiveFixtureMember> members;
    for (int i = 0; i < 50; ++i) {
        members.push_back(
            TextMember(testsupport::NumberedName("m", i, ".ogg"), "member " + std::to_string(i)));
        folder_.WriteProgramFile(testsupport::NumberedName("voice/ch/L", i, ".OGG"),
                                 "loose " + std::to_string(i));
    }
    folder_.WriteArchive("SE.dat", members);
    InitGameFileIndexes();

    std::atomic<int> failures{0};
    auto worker = [&] {
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 50; ++i) {
                std::string member =
                    OpenAndRead(GamePath("se\\m" + std::to_string(i) + ".ogg"), "SE.dat");
                std::string loose =
                    OpenAndRead(GamePath("voice\\l" + std::to_string(i) + ".ogg"), "voice.dat");
                if (member != "member " + std::to_string(i) ||
                    loose != "loose " + std::to_string(i)) {
                    ++failures;
                }
            }
        }
    };
    std::thread game(worker);
    std::thread sound(worker);
    game.join();
    sound.join();
    EXPECT_EQ(failures.load(), 0);
}

// Members of one archive share its open file while the archive index is up; the game thread
// and the sound thread each read their member in small steps at the same time, seeking in
// between, and neither may move the other's place.
TEST_F(GameFileTest, TwoThreadsReadMembersOfOneArchiveAtOnce) {
    std::string first, second;
    for (int i = 0; i < 4000; ++i) {
        first += char('a' + i % 26);
        second += char('0' + i % 10);
    }
    folder_.WriteArchive("SE.dat",
                         {TextMember("first.ogg", first), TextMember("second.ogg", second)});
    InitGameFileIndexes();
    GameFileHandle* a = OpenGameFile(GamePath("se\\first.ogg").c_str(), "SE.dat");
    GameFileHandle* b = OpenGameFile(GamePath("se\\second.ogg").c_str(), "SE.dat");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->hFile.get(), b->hFile.get());  // one open archive behind both

    std::atomic<int> failures{0};
    auto reader = [&](GameFileHandle* h, const std::string& expected) {
        for (int round = 0; round < 20; ++round) {
            SeekGameFile(h, uint32_t(round));
            for (size_t at = size_t(round); at + 7 <= expected.size(); at += 7) {
                char part[7];
                if (ReadGameFilePart(h, part, 0, 7) != 1 ||
                    std::string(part, 7) != expected.substr(at, 7)) {
                    ++failures;
                }
            }
        }
    };
    std::thread game(reader, a, first);
    std::thread sound(reader, b, second);
    game.join();
    sound.join();
    EXPECT_EQ(failures.load(), 0);
    CloseGameFile(a);
    CloseGameFile(b);
}

TEST_F(GameFileTest, AMemberStaysReadableAfterTheIndexesAreGone) {
    folder_.WriteArchive("SE.dat", {TextMember("a.ogg", "first"), TextMember("b.ogg", "second")});
    InitGameFileIndexes();
    GameFileHandle* h = OpenGameFile(GamePath("se\\b.ogg").c_str(), "SE.dat");
    ASSERT_NE(h, nullptr);
    DestroyGameFileIndexes();  // shut-down while the sound thread still holds a stream
    std::string text(GetGameFileSize(h), '\0');
    ASSERT_EQ(ReadGameFile(h, text.data()), 1);
    EXPECT_EQ(text, "second");
    CloseGameFile(h);
    EXPECT_EQ(OpenAndRead(GamePath("se\\a.ogg"), "SE.dat"), "first");
}

// What the engine writes into the program folder itself (converted text data, compiled
// graphic definitions, a save folder) is found by the next open, and an archive it replaces
// is read again.
TEST_F(GameFileTest, TheEnginesOwnWritesAreFoundAtOnce) {
    folder_.WriteArchive("archive.dat", {TextMember("graphic.bin", "packed")});
    folder_.WriteArchive("SE.dat", {TextMember("a.ogg", "first")});
    InitGameFileIndexes();
    EXPECT_EQ(OpenAndRead(GamePath("graphic.bin"), "archive.dat"), "packed");
    EXPECT_EQ(OpenAndRead(GamePath("textdata.bin"), "archive.dat"), "<none>");
    EXPECT_EQ(OpenAndRead(GamePath("se\\a.ogg"), "SE.dat"), "first");

    ASSERT_EQ(WriteWholeFile(GamePath("GRAPHIC.BIN").c_str(), "compiled", 8), 1);
    ASSERT_TRUE(platform::WriteFileAtomic(GamePath("textdata.bin"), "text", 4));
    ASSERT_EQ(AppendWholeFile(GamePath("save\\save000.sav").c_str(), "slot", 4), 1);
    const std::vector<uint8_t> other = testsupport::BuildArchive({TextMember("b.ogg", "second")});
    ASSERT_EQ(WriteWholeFile(GamePath("se.dat").c_str(), other.data(), uint32_t(other.size())), 1);

    uint32_t kind = 99;
    EXPECT_EQ(OpenAndRead(GamePath("graphic.bin"), "archive.dat", &kind), "compiled");
    EXPECT_EQ(kind, kGameFilePlain);
    EXPECT_EQ(OpenAndRead(GamePath("textdata.bin"), "archive.dat"), "text");
    EXPECT_EQ(OpenAndRead(GamePath("save\\save000.sav"), nullptr), "slot");
    EXPECT_EQ(OpenAndRead(GamePath("se\\a.ogg"), "SE.dat"), "<none>");
    EXPECT_EQ(OpenAndRead(GamePath("se\\b.ogg"), "SE.dat"), "second");
}

// The sound thread keeps looking names up in the program folder while the game thread writes
// files there: a listing read just before a write must not hide the new file afterwards.
TEST_F(GameFileTest, AFileWrittenWhileTheOtherThreadLooksIsFoundAfterTheWrite) {
    // A folder big enough that reading its listing takes as long as writing a file.
    for (int i = 0; i < 2000; ++i) folder_.WriteProgramFile(testsupport::NumberedName("f", i), "");
    InitGameFileIndexes();
    std::atomic<bool> done{false};
    std::thread sound([&] {
        while (!done.load()) {
            GameFileHandle* h = OpenGameFile(GamePath("missing.ogg").c_str(), "SE.dat");
            if (h != nullptr) CloseGameFile(h);
        }
    });
    // Two quick writes in a row: the first makes the other thread read the listing again, and
    // the second lands while it reads. Its reading has ended when the names are looked up.
    int missed = 0;
    for (int i = 0; i < 30; ++i) {
        const std::string first = GamePath("first" + std::to_string(i) + ".bin");
        const std::string second = GamePath("second" + std::to_string(i) + ".bin");
        platform::AppendToFile(first, "1", 1);
        platform::AppendToFile(second, "2", 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (OpenAndRead(first, nullptr) != "1" || OpenAndRead(second, nullptr) != "2") ++missed;
    }
    done = true;
    sound.join();
    EXPECT_EQ(missed, 0);
}

}  // namespace
}  // namespace engine
