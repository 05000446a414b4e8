/*
 * Tests the text parsers behind the start-up files on in-memory buffers only. ParseGameIniText
 * takes a null-terminated buffer and hands back the title and the second line. ParseInstallIni
 * reads a byte span and writes the save folder, ending in a backslash, into an output buffer of
 * kPathSize bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefiles/startup_config.h"

namespace engine {
namespace {

TEST(GameIniText, TitleIsTheFirstNonBlankLineAndASecondLineIsRequired) {
    struct Case {
        std::string text;
        int ok;
        const char* title;
        const char* second;
    };
    // Blank lines and leading blanks are skipped before the title and before the second line,
    // while the title's trailing spaces stay; a title alone, an empty text or only blanks fails.
    const Case cases[] = {
        {"  Title  \r\n\r\nsecond\r\nthird", 1, "Title  ", "second"},
        {"\r\n\t Title\nver", 1, "Title", "ver"},
        {"Title\r\n", 0, nullptr, nullptr},
        {"Title", 0, nullptr, nullptr},
        {"", 0, nullptr, nullptr},
        {" \r\n \t", 0, nullptr, nullptr},
        {"\x83\x65\x83\x58\x83\x67\r\n2", 1, "\x83\x65\x83\x58\x83\x67", "2"},
    };
    for (const Case& c : cases) {
        // The parser gets its own writable, null-terminated copy of each case.
        std::vector<char> buffer(c.text.begin(), c.text.end());
        buffer.push_back('\0');
        const char* title = nullptr;
        const char* second = nullptr;
        EXPECT_EQ(ParseGameIniText(buffer.data(), &title, &second), c.ok) << c.text;
        if (c.ok) {
            EXPECT_STREQ(title, c.title);
            EXPECT_STREQ(second, c.second);
        }
    }
}

TEST(InstallIniText, SaveFolderFollowsTheKeyByteForByte) {
    struct Case {
        std::string text;
        int ok;
        std::string folder;
    };
    // The value ends at the end of the data, a line break or a null byte, and gets a backslash
    // added; 258 value bytes are accepted and 259 refused, that is 260 bytes with the backslash
    // and the null against 261.
    const Case cases[] = {
        {"save=D:\\Saves", 1, "D:\\Saves\\"},
        // A line break at the end is not part of the folder.
        {"save=D:\\Saves\r\n", 1, "D:\\Saves\\"},
        {"save=", 1, "\\"},
        {"save= My Saves ", 1, " My Saves \\"},
        {"SAVE=D:\\Saves", 0, ""},
        {" save=D:\\Saves", 0, ""},
        {"save", 0, ""},
        {"save=" + std::string(258, 'x'), 1, std::string(258, 'x') + "\\"},
        {"save=" + std::string(259, 'x'), 0, ""},
        {std::string("save=ab\0cd", 10), 1, "ab\\"},
    };
    for (const Case& c : cases) {
        char out[kPathSize + 8];
        // Filling with 'Z' lets the last loop prove that nothing is written past kPathSize,
        // whether parsing succeeds or fails.
        std::fill(std::begin(out), std::end(out), 'Z');
        EXPECT_EQ(
            ParseInstallIni(reinterpret_cast<const uint8_t*>(c.text.data()), c.text.size(), out),
            c.ok)
            << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(out), c.folder);
        }
        for (size_t i = kPathSize; i < sizeof out; ++i) ASSERT_EQ(out[i], 'Z');
    }
}

}  // namespace
}  // namespace engine
