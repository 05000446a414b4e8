// The member index against the plain search of the name table: on random archives whose names
// collide once folded, repeat each other, end in a lead byte or fill their whole field, every
// wanted name must find the same member, or fail the same way.
#include "gamefiles/archive_member_index.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "gamefiles/archive.h"
#include "gamefiles/game_file.h"
#include "support/gamefiles_archive_writer.h"
#include "support/gamefiles_program_folder.h"
#include "support/numbered_names.h"

namespace engine {
namespace {

using testsupport::ArchiveFixtureMember;
using testsupport::ArchiveFixtureOptions;
using testsupport::BuildArchive;
using testsupport::GameFolder;
using testsupport::GamePath;
using testsupport::TextMember;

// Pieces of names, chosen so that random names collide once folded: ASCII letters in both
// cases, full-width, Greek and Cyrillic letters in both cases, a character whose second byte
// is a backslash or a letter (which must not be folded), and a lone lead byte.
const char* const kPieces[] = {
    "a",        "A",        "b",        "B",        "z",        "Z",        "0",
    ".",        "_",        ".ogg",     ".OGG",     "\x82\x81", "\x82\x60", "\x82\x9A",
    "\x82\x79", "\x83\xBF", "\x83\x9F", "\x84\x70", "\x84\x40", "\x84\x91", "\x84\x60",
    "\x83\x5C", "\x81\x61", "\x81\x41", "\x81",     "\xE0",     "\xFC\x7A",
};

std::string RandomName(std::mt19937& random, size_t longest) {
    std::string name;
    const size_t pieces = random() % 6;
    for (size_t i = 0; i < pieces; ++i) name += kPieces[random() % std::size(kPieces)];
    if (random() % 8 == 0) name += std::string(longest, 'x');  // fills or overflows the field
    return name.substr(0, longest);
}

// A name to look up: a member's name with letters swapped between cases at random places
// (inside two-byte characters too), or any random name.
std::string RandomWanted(std::mt19937& random, const std::vector<ArchiveFixtureMember>& members,
                         size_t width) {
    if (members.empty() || random() % 4 == 0) return RandomName(random, width + 2);
    std::string name = members[random() % members.size()].name;
    for (char& c : name) {
        if (random() % 3 != 0) continue;
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        } else if (c == '\x81') {
            c = '\x60';  // the full-width small letters' trail bytes, one step off
        }
    }
    return name;
}

std::vector<ArchiveFixtureMember> RandomMembers(std::mt19937& random, size_t width) {
    std::vector<ArchiveFixtureMember> members;
    const size_t count = random() % 40;
    for (size_t i = 0; i < count; ++i) {
        if (!members.empty() && random() % 5 == 0) {  // the same name again
            members.push_back(TextMember(members[random() % members.size()].name, "dup"));
        } else {
            members.push_back(TextMember(RandomName(random, width), std::to_string(i)));
        }
    }
    return members;
}

TEST(ArchiveMemberIndex, FindsWhatThePlainSearchFinds) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        ArchiveFixtureOptions options;
        options.version = round % 2 == 0 ? '2' : '1';
        const size_t width = options.version == '2' ? 32 : 16;
        const std::vector<ArchiveFixtureMember> members = RandomMembers(random, width);
        const std::vector<uint8_t> bytes = BuildArchive(members, options);
        ArchiveHeader header;
        ASSERT_TRUE(ParseArchiveHeader(bytes.data(), bytes.size(), bytes.size(), &header));
        const uint8_t* tables = bytes.data() + kArchiveHeaderSize;
        auto index = ArchiveMemberIndex::Build(tables, header);
        ASSERT_NE(index, nullptr);
        for (int k = 0; k < 60; ++k) {
            const std::string wanted = RandomWanted(random, members, width);
            const int64_t plain = FindArchiveMember(tables, header, wanted);
            const ArchiveMemberIndex::Entry* found = index->Find(wanted);
            ASSERT_EQ(found == nullptr ? -1 : int64_t(found->index), plain)
                << "round " << round << " wanted " << testing::PrintToString(wanted);
            if (found != nullptr) {
                const ArchiveMember member = ReadArchiveMember(tables, header, found->index);
                EXPECT_EQ(found->offset, member.dwOffset);
                EXPECT_EQ(found->size, member.dwSize);
            }
        }
    }
}

// Opens every wanted name of a random archive through the game-file layer, once with the
// plain search and once with the index, and compares what was opened.
class MemberLookupTest : public ::testing::Test {
protected:
    void TearDown() override {
        DestroyGameFileIndexes();
        SetMemberLookupForTesting(MemberLookup::Held);
    }

    // The file's last change an hour back, as the files of an installed game are: its
    // index may then be kept. Always the same time, so that only the content and the time of
    // the change tell two writes apart.
    void Settle(const std::string& relative) {
        std::filesystem::last_write_time(folder_.ProgramFolder() / relative, settled_time_);
    }

    // "<none>", or the member's base and its content.
    std::string Open(const std::string& name, const char* archive) {
        GameFileHandle* h = OpenGameFile(GamePath(name).c_str(), archive);
        if (h == nullptr) return "<none>";
        std::string text(GetGameFileSize(h), '\0');
        ReadGameFile(h, text.data());
        std::string seen = std::to_string(h->dwBase) + ":" + text;
        CloseGameFile(h);
        return seen;
    }

    std::string OpenWith(MemberLookup lookup, const std::string& name, const char* archive) {
        SetMemberLookupForTesting(lookup);
        return Open(name, archive);
    }

    GameFolder folder_;
    const std::filesystem::file_time_type settled_time_ =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
};

TEST_F(MemberLookupTest, IndexedOpensMatchPlainOpens) {
    std::mt19937 random(77);
    for (int round = 0; round < 20; ++round) {
        ArchiveFixtureOptions options;
        options.version = round % 2 == 0 ? '2' : '1';
        const size_t width = options.version == '2' ? 32 : 16;
        std::vector<ArchiveFixtureMember> members = RandomMembers(random, width);
        if (round % 5 == 4) options.truncate_at = 16 + members.size() * (width + 8) + 3;
        const std::string archive = testsupport::NumberedName("r", round, ".dat");
        folder_.WriteArchive(archive, members, options);
        if (round % 3 != 0) Settle(archive);
        for (int k = 0; k < 40; ++k) {
            const std::string wanted = RandomWanted(random, members, width);
            const std::string path = "se\\" + wanted;
            const std::string plain = OpenWith(MemberLookup::Plain, path, archive.c_str());
            EXPECT_EQ(OpenWith(MemberLookup::Indexed, path, archive.c_str()), plain)
                << "round " << round << " wanted " << testing::PrintToString(wanted);
        }
    }
}

// With the archive index up the archives stay open with their indexes: every name opens what
// the plain search opens. The archives are all in place before start-up, as a game's are.
TEST_F(MemberLookupTest, HeldArchivesMatchPlainOpens) {
    std::mt19937 random(78);
    std::vector<std::vector<ArchiveFixtureMember>> archives;
    for (int round = 0; round < 20; ++round) {
        ArchiveFixtureOptions options;
        options.version = round % 2 == 0 ? '2' : '1';
        const size_t width = options.version == '2' ? 32 : 16;
        archives.push_back(RandomMembers(random, width));
        if (round % 5 == 4) options.truncate_at = 16 + archives.back().size() * (width + 8) + 3;
        folder_.WriteArchive(testsupport::NumberedName("r", round, ".dat"), archives.back(),
                             options);
    }
    InitGameFileIndexes();
    for (int round = 0; round < 20; ++round) {
        const std::string archive = testsupport::NumberedName("r", round, ".dat");
        const size_t width = round % 2 == 0 ? 32 : 16;
        for (int k = 0; k < 40; ++k) {
            const std::string path = "se\\" + RandomWanted(random, archives[size_t(round)], width);
            const std::string plain = OpenWith(MemberLookup::Plain, path, archive.c_str());
            EXPECT_EQ(OpenWith(MemberLookup::Held, path, archive.c_str()), plain)
                << "round " << round << " wanted " << testing::PrintToString(path);
        }
    }
}

TEST_F(MemberLookupTest, AChangedArchiveIsReadAgain) {
    folder_.WriteArchive("SE.dat", {TextMember("a.ogg", "one"), TextMember("b.ogg", "two")});
    Settle("SE.dat");
    EXPECT_EQ(Open("se\\b.ogg", "SE.dat"), "99:two");

    // Same size, names swapped: written in place, then its time set back to the same time.
    folder_.WriteArchive("SE.dat", {TextMember("b.ogg", "one"), TextMember("a.ogg", "two")});
    EXPECT_EQ(Open("se\\b.ogg", "SE.dat"), "96:one");
    Settle("SE.dat");
    EXPECT_EQ(Open("se\\b.ogg", "SE.dat"), "96:one");
    folder_.WriteArchive("SE.dat", {TextMember("a.ogg", "one"), TextMember("c.ogg", "two")});
    Settle("SE.dat");
    EXPECT_EQ(Open("se\\b.ogg", "SE.dat"), "<none>");
    EXPECT_EQ(Open("se\\C.OGG", "SE.dat"), "99:two");
}

}  // namespace
}  // namespace engine
