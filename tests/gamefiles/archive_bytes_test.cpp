/*
 * Checks the archive reader against archives that the test writer builds in memory. Each archive
 * has a 16-byte header whose version byte picks a 32- or 16-byte name field, then a table of
 * member entries, then member data whose offsets count from the data start. ParseArchiveHeader
 * validates the header against the file size. ReadArchiveMember and FindArchiveMember work on the
 * table that follows the 16-byte header. ParseArchiveBytes combines them into a member list and
 * leaves out any member whose data runs past the file.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "gamefiles/archive.h"
#include "support/gamefiles_archive_writer.h"

namespace engine {
namespace {

using testsupport::ArchiveFixtureOptions;
using testsupport::BuildArchive;
using testsupport::TextMember;

TEST(ArchiveBytes, VersionByteChoosesTheNameWidth) {
    struct Case {
        char version;
        uint32_t width;
    };
    // Only the byte '2' gives the 32-byte width; '1', 'A' and NUL all give 16.
    for (Case c : {Case{'2', 32}, Case{'1', 16}, Case{'A', 16}, Case{'\0', 16}}) {
        ArchiveFixtureOptions options;
        options.version = c.version;
        auto bytes =
            BuildArchive({TextMember("a.txt", "alpha"), TextMember("b.txt", "bee")}, options);
        ArchiveHeader header;
        ASSERT_TRUE(ParseArchiveHeader(bytes.data(), bytes.size(), bytes.size(), &header));
        EXPECT_EQ(header.dwNameWidth, c.width);
        std::vector<ArchiveMember> members;
        ASSERT_TRUE(ParseArchiveBytes(bytes.data(), bytes.size(), &members));
        ASSERT_EQ(members.size(), 2u);
        EXPECT_EQ(members[1].name, "b.txt");
        // Offsets count from the data start, so "bee" follows the five bytes of "alpha".
        EXPECT_EQ(members[1].dwOffset, 5u);
        EXPECT_EQ(members[1].dwSize, 3u);
    }
}

TEST(ArchiveBytes, MemberDataStartsAfterBothTables) {
    ArchiveFixtureOptions options;
    // The first two members take four bytes, so 96 bytes of padding put the third member at offset
    // 100.
    options.padding.assign(100 - 2 - 2, 0);  // the third member lands at offset 100
    auto bytes = BuildArchive(
        {TextMember("x", "11"), TextMember("y", "22"), TextMember("z.ogg", "zzz")}, options);
    ArchiveHeader header;
    ASSERT_TRUE(ParseArchiveHeader(bytes.data(), bytes.size(), bytes.size(), &header));
    // The 16-byte header plus three 40-byte entries gives 136.
    EXPECT_EQ(header.qwDataStart, 16u + 3 * 40);
    ArchiveMember z = ReadArchiveMember(bytes.data() + 16, header, 2);
    EXPECT_EQ(z.dwOffset, 100u);
    // 136 + 100 = 236, the absolute position of the third member's first byte.
    EXPECT_EQ(header.qwDataStart + z.dwOffset, 236u);
    EXPECT_EQ(bytes[236], 'z');
}

TEST(ArchiveBytes, LookupIgnoresCaseAndFindsTheFirstEqualName) {
    auto bytes = BuildArchive({TextMember("BG01.EPA", "first"), TextMember("bg01.epa", "second"),
                               TextMember("\x83\x5C"
                                          "a.txt",
                                          "sjis")});
    ArchiveHeader header;
    ASSERT_TRUE(ParseArchiveHeader(bytes.data(), bytes.size(), bytes.size(), &header));
    // The two names differ only in case, and the lookup returns the first of them, index 0.
    EXPECT_EQ(FindArchiveMember(bytes.data() + 16, header, "bg01.epa"), 0);
    EXPECT_EQ(FindArchiveMember(bytes.data() + 16, header,
                                "\x83\x5C"
                                "A.TXT"),
              2);
    // Only the letter after the two leading bytes differs, and that is enough to miss.
    EXPECT_EQ(FindArchiveMember(bytes.data() + 16, header,
                                "\x83\x5C"
                                "b.txt"),
              -1);
    EXPECT_EQ(FindArchiveMember(bytes.data() + 16, header, "missing"), -1);
}

TEST(ArchiveBytes, DamagedHeadersAndTablesAreRefused) {
    auto good = BuildArchive({TextMember("a", "abc"), TextMember("b", "de")});
    std::vector<ArchiveMember> members;

    // Cuts at 0, inside the header, exactly at its end and after one table entry are all refused.
    for (size_t cut : {size_t(0), size_t(15), size_t(16), size_t(16 + 40)}) {
        ArchiveFixtureOptions options;
        options.truncate_at = cut;
        auto bytes = BuildArchive({TextMember("a", "abc"), TextMember("b", "de")}, options);
        EXPECT_FALSE(ParseArchiveBytes(bytes.data(), bytes.size(), &members)) << cut;
    }
    // Counts that overflow 32-bit arithmetic, or that reach past the file.
    for (uint32_t count : {0x06666667u, 0xFFFFFFFFu, 3u}) {
        ArchiveFixtureOptions options;
        options.count = count;
        auto bytes = BuildArchive({TextMember("a", "abc"), TextMember("b", "de")}, options);
        ArchiveHeader header;
        EXPECT_FALSE(ParseArchiveHeader(bytes.data(), bytes.size(), bytes.size(), &header))
            << count;
    }
    // A member whose data reaches past the end of the file is left out.
    ArchiveFixtureOptions options;
    // Dropping the last byte removes only the member whose data it held; the first member stays.
    options.truncate_at = good.size() - 1;
    auto cut = BuildArchive({TextMember("a", "abc"), TextMember("b", "de")}, options);
    members.clear();
    ASSERT_TRUE(ParseArchiveBytes(cut.data(), cut.size(), &members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "a");
}

// A 16-character name fills the 16-byte field with no NUL, and the name read must stop at the
// field's end.
TEST(ArchiveBytes, NamesWithoutTheirNulStayInsideTheirField) {
    ArchiveFixtureOptions options;
    options.version = '1';
    auto bytes = BuildArchive({TextMember(std::string(16, 'n'), "data")}, options);
    std::vector<ArchiveMember> members;
    ASSERT_TRUE(ParseArchiveBytes(bytes.data(), bytes.size(), &members));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, std::string(16, 'n'));
}

}  // namespace
}  // namespace engine
