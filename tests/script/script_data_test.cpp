/*
 * Tests the script data loader and its lookups: the scenario image in memory with an END word and
 * zero padding behind the file, word lookups by byte offset, the 32-byte file-name entries, text
 * lookups by offset, the text scrambling, and the resume walk that finds save points and messages.
 * LoaderFixture feeds these through an in-memory file source to check which files are read,
 * converted and written.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>

#include "script/script_data.h"
#include "script/text_data_key.h"
#include "support/scenario_assembler.h"
#include "support/script_harness.h"

namespace {

using testsupport::FileNameTableWriter;
using testsupport::Imm;
using testsupport::ScenarioAssembler;
using testsupport::TextDataWriter;

TEST(ScriptImage, HoldsTheFileThenEndThenZeros) {
    ScenarioAssembler code;
    code.Emit(0x01000901).Emit(0x01000B02, {Imm(5)});  // 12 bytes of code
    const std::vector<uint8_t> file = code.Build();
    ASSERT_EQ(file.size(), 44u);
    testsupport::LoadScript(file);

    // The image copies the file and appends 16 bytes, an END word and three zero words, so the END
    // word sits at word 44 / 4 = 11 and the code starts at word 32 / 4 = 8.
    ASSERT_EQ(engine::ScriptImageBytes(), file.size() + 16);
    EXPECT_EQ(std::memcmp(engine::ScriptImageBase(), file.data(), file.size()), 0);
    EXPECT_EQ(engine::ScriptEndWord(), engine::ScriptImageBase() + 11);
    EXPECT_EQ(*engine::ScriptEndWord(), engine::kEndCommandWord);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(engine::ScriptEndWord()[i], 0u);
    EXPECT_EQ(engine::GetScriptStart(), engine::ScriptImageBase() + 8);
}

TEST(ScriptImage, ScriptAtAcceptsOnlyWordPositionsInTheCode) {
    testsupport::LoadScript(ScenarioAssembler().End().Build());  // 36 bytes, image 52
    EXPECT_EQ(engine::ScriptAt(32), engine::GetScriptStart());
    EXPECT_EQ(engine::ScriptAt(36), engine::ScriptEndWord());
    EXPECT_NE(engine::ScriptAt(48), nullptr);  // the last zero word of the image
    // Offsets 0 and 28 fall in the header, 33 is not word-aligned, 52 is one past the image, and
    // 0xFFFFFFFC lies far beyond it.
    for (uint32_t bad : {0u, 28u, 33u, 52u, 0xFFFFFFFCu}) {
        EXPECT_EQ(engine::ScriptAt(bad), nullptr) << bad;
    }
}

TEST(ScriptImage, RefusesFilesItCannotAddress) {
    const std::vector<uint8_t> good = ScenarioAssembler().End().Build();
    // 31 bytes cannot hold the 32-byte header; one extra byte puts the size off a word boundary.
    std::vector<uint8_t> short_header(good.begin(), good.begin() + 31);
    std::vector<uint8_t> unaligned = good;
    unaligned.push_back(0);
    std::vector<uint8_t> count_too_big = ScenarioAssembler().End().Build(2);  // one code word

    EXPECT_TRUE(engine::ParseScenario(good.data(), good.size()));
    EXPECT_FALSE(engine::ParseScenario(short_header.data(), short_header.size()));
    EXPECT_FALSE(engine::ParseScenario(unaligned.data(), unaligned.size()));
    EXPECT_FALSE(engine::ParseScenario(count_too_big.data(), count_too_big.size()));
    // A refused file leaves the loaded one in place.
    EXPECT_EQ(engine::ScriptImageBytes(), good.size() + 16);
}

TEST(FileNameTable, LooksUpNamesWithinTheCount) {
    FileNameTableWriter names;
    names.Add("bg01.epa");
    names.Add("se\\door.ogg");
    // A 31-character name still fits its 32-byte entry with the terminator.
    names.Add(std::string(31, 'a'));
    const std::vector<uint8_t> table = names.Build();
    ASSERT_TRUE(engine::ParseFileNameTable(table.data(), table.size()));

    // Names are numbered from 1, so 0 and negatives give null, as does any number past the table's
    // count of 3.
    EXPECT_EQ(engine::GetFileName(0), nullptr);
    EXPECT_EQ(engine::GetFileName(-5), nullptr);
    EXPECT_STREQ(engine::GetFileName(1), "bg01.epa");
    EXPECT_EQ(engine::GetFileName(3) - engine::GetFileName(1), 64);  // entries of 32 bytes
    EXPECT_EQ(std::string(engine::GetFileName(3)), std::string(31, 'a'));
    EXPECT_EQ(engine::GetFileName(4), nullptr);
    // The table's count also sets the number of files in the system data sizes.
    EXPECT_EQ(engine::ScriptSystemDataSizes().files, 3u);
}

TEST(FileNameTable, RefusesACountTheFileDoesNotHold) {
    FileNameTableWriter names;
    names.Add("a");
    const std::vector<uint8_t> claims_two = names.Build(2);
    const std::vector<uint8_t> header_only(15, 0);
    EXPECT_FALSE(engine::ParseFileNameTable(claims_two.data(), claims_two.size()));
    EXPECT_FALSE(engine::ParseFileNameTable(header_only.data(), header_only.size()));
}

TEST(TextData, OffsetsOutsideTheDataGiveNull) {
    TextDataWriter text;
    const uint32_t hello = text.Add("hello");
    const std::vector<uint8_t> plain = text.BuildPlain();
    engine::SetTextData(plain.data(), plain.size());
    // Offset 0 gives null, an offset may point inside a string as hello + 2 does, and the data's
    // size or anything past it gives null.
    EXPECT_EQ(engine::GetTextData(0), nullptr);
    EXPECT_STREQ(engine::GetTextData(hello), "hello");
    EXPECT_STREQ(engine::GetTextData(hello + 2), "llo");
    EXPECT_EQ(engine::GetTextData(static_cast<uint32_t>(plain.size())), nullptr);
    EXPECT_EQ(engine::GetTextData(0xFFFFFFFFu), nullptr);

    // A last string without its terminator still ends inside the buffer.
    const uint8_t unterminated[] = {0, 'a', 'b'};
    engine::SetTextData(unterminated, sizeof(unterminated));
    EXPECT_STREQ(engine::GetTextData(1), "ab");
}

TEST(TextData, ScrambleUndoesItself) {
    std::mt19937 random(7);
    // The sizes cover empty, a single byte and lengths around 256; the fixed seed makes the bytes
    // repeatable.
    for (size_t size : {0u, 1u, 255u, 256u, 1000u}) {
        std::vector<uint8_t> data(size);
        for (uint8_t& b : data) b = static_cast<uint8_t>(random());
        std::vector<uint8_t> scrambled = data;
        engine::ScrambleTextData(scrambled.data(), scrambled.size(), engine::kTextDataKey);
        if (size >= 16) {
            EXPECT_NE(scrambled, data);
        }
        engine::ScrambleTextData(scrambled.data(), scrambled.size(), engine::kTextDataKey);
        EXPECT_EQ(scrambled, data);
    }
    // The running key: byte i is XORed with key + i * step.
    uint8_t zeros[3] = {};
    // Scrambling zeros leaves the key bytes themselves, so byte 2 holds 0x10 + 2 times the step,
    // cut to 8 bits.
    engine::ScrambleTextData(zeros, 3, 0x10);
    EXPECT_EQ(zeros[2], static_cast<uint8_t>(0x10 + 2 * engine::kTextDataKeyStep));
}

// The resume walk steps by each command's true length, also over the four commands that read
// one operand more than their length byte: an operand that looks like a command word (here
// flags 1, and values that would be read as a save point) must not derail it.
TEST(ResumePoint, WalkFindsSavePointsAndMessagesByTrueLength) {
    struct Case {
        const char* name;
        std::function<void(ScenarioAssembler&)> before;
    };
    const std::vector<Case> cases = {
        {"plain", [](ScenarioAssembler&) {}},
        {"cancel hovers", [](ScenarioAssembler& a) { a.Emit(0x01002701, {Imm(2)}); }},
        {"cancel hovers, flags 0", [](ScenarioAssembler& a) { a.Emit(0x01002701, {Imm(0)}); }},
        {"click wait with limit",
         [](ScenarioAssembler& a) {
             // Length byte 2, yet two operands follow; the first looks like a command word and the
             // second like an id, so stepping by the length byte alone would land on them.
             a.Emit(0x80000202, {0x01030D02, 9});
         }},
        {"backlog layout of 19",
         [](ScenarioAssembler& a) {
             // Length byte 0x14 is 20 words, room for 19 operands, yet a 20th follows and it too
             // looks like a command word.
             a.Emit(0x80030B14, {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                 11, 12, 13, 14, 15, 16, 17, 18, 19, 0x01030D02});
         }},
        {"rain with every setting",
         [](ScenarioAssembler& a) {
             // Length byte 8 allows seven operands; the eighth is read as well.
             a.Emit(0x04020408, {3, 10, 0, 0, 200, 0x01030D02, 9, 0});
         }},
    };
    for (const Case& c : cases) {
        ScenarioAssembler code;
        c.before(code);
        code.Emit(0x80000406, {0, 0, 0, 0, Imm(0)});  // the six-word form is no resume point
        // Offset gives the byte offset the next command will take, so message and save_point mark
        // where each command starts.
        const uint32_t message = code.Offset();
        code.Message(0, 0, 0, 9, 0, Imm(0));
        const uint32_t save_point = code.Offset();
        code.SavePoint(4).End();
        testsupport::LoadScript(code.Build());

        EXPECT_EQ(engine::FindResumePoint(9), testsupport::At(message)) << c.name;
        EXPECT_EQ(engine::FindResumePoint(4), testsupport::At(save_point)) << c.name;
        EXPECT_EQ(engine::FindResumePoint(0), nullptr) << c.name;  // walks past END
        EXPECT_EQ(engine::CountScriptWord(engine::kSavePointWord), 1u) << c.name;
        EXPECT_EQ(engine::CountScriptWord(0x01000001), 2u) << c.name;  // its END and ours
    }
}

TEST(ResumePoint, WalkStopsAtLengthZeroAndAtTheEndOfTheImage) {
    // A length byte of 0 would keep the walk in place, so it stops there and never reaches the
    // save point behind it.
    testsupport::LoadScript(ScenarioAssembler().Words({0x7F000000}).SavePoint(1).Build());
    EXPECT_EQ(engine::FindResumePoint(1), nullptr);
    // A length byte that leaps beyond the image.
    testsupport::LoadScript(ScenarioAssembler().Words({0x7F0000FF}).SavePoint(1).Build());
    EXPECT_EQ(engine::FindResumePoint(1), nullptr);
    // A save point whose id word would lie past the code is not read beyond the image.
    testsupport::LoadScript(ScenarioAssembler().Words({0x7F000001}).Build());
    // The id sought equals the END word the image stores right after the code, so finding it would
    // mean reading beyond the file's words.
    EXPECT_EQ(engine::FindResumePoint(0x01000001), nullptr);
}

// A resume point cut off by the end of the file would take the END word stored behind it (or
// the zeros after that) as its id; the walk is bounded by the file's own words instead.
TEST(ResumePoint, ACommandCutOffByTheEndOfTheFileIsNoResumePoint) {
    struct Case {
        const char* name;
        std::vector<uint32_t> tail;
        uint32_t id;
    } cases[] = {
        {"save point without its id", {engine::kSavePointWord}, engine::kEndCommandWord},
        {"message without its id", {engine::kMessageWord, 0, 0, 0}, engine::kEndCommandWord},
        {"message with its id but short of its last words", {engine::kMessageWord, 0, 0, 0, 9}, 9},
    };
    for (const Case& c : cases) {
        ScenarioAssembler code;
        code.SavePoint(4);
        for (uint32_t w : c.tail) code.Words({w});
        testsupport::LoadScript(code.Build());
        // The first two would take the appended END word as their id, and the third stops short of
        // its trailing words; none counts, while save point 4 at the start of the code is still
        // found.
        EXPECT_EQ(engine::FindResumePoint(c.id), nullptr) << c.name;
        EXPECT_EQ(engine::FindResumePoint(4), testsupport::At(32)) << c.name;
        EXPECT_EQ(engine::FindResumePoint(0), nullptr) << c.name;
    }
}

// In-memory game files for the loader.
class MemoryFileSource : public engine::ScriptFileSource {
public:
    // Maps a file name to its bytes; ReadFile copies them out and reports false for a name that is
    // absent.
    std::map<std::string, std::vector<uint8_t>> files;
    // When false, every program-file write fails; writes counts each attempt, failed ones
    // included, since it is raised before this check.
    bool writable = true;
    int writes = 0;

    bool ReadFile(std::string_view name, std::vector<uint8_t>* bytes) override {
        auto it = files.find(std::string(name));
        if (it == files.end()) return false;
        *bytes = it->second;
        return true;
    }
    bool WriteProgramFile(std::string_view name, const uint8_t* data, size_t size) override {
        ++writes;
        if (!writable) return false;
        files[std::string(name)].assign(data, data + size);
        return true;
    }
};

struct LoaderFixture : ::testing::Test {
    void SetUp() override {
        // One message with id 6, so the loader should count 7 messages.
        source.files["scenario.dat"] =
            ScenarioAssembler().Message(0, 0, 0, 6, 0, Imm(0)).End().Build();
        FileNameTableWriter names;
        names.Add("bg.epa");
        source.files["filename.dat"] = names.Build();
        // fresh and stale carry different text so a test can tell which copy the loader read.
        fresh_offset = fresh.Add("fresh text");
        stale.Add("stale text");
    }
    MemoryFileSource source;
    TextDataWriter fresh, stale;
    uint32_t fresh_offset = 0;
};

TEST_F(LoaderFixture, ConvertsTextdataDatIntoTextdataBinBeforeReadingIt) {
    source.files["textdata.dat"] = fresh.BuildPlain();
    source.files["textdata.bin"] = stale.BuildScrambled();
    ASSERT_TRUE(engine::LoadScriptData(source));
    // A present textdata.dat wins: it is scrambled into textdata.bin over the stale copy, and the
    // text is then read from the result.
    EXPECT_EQ(source.files["textdata.bin"], fresh.BuildScrambled());
    EXPECT_STREQ(engine::GetTextData(fresh_offset), "fresh text");
    EXPECT_STREQ(engine::GetFileName(1), "bg.epa");
    const engine::SystemDataSizes sizes = engine::ScriptSystemDataSizes();
    EXPECT_EQ(sizes.variables, 2000u);
    EXPECT_EQ(sizes.messages, 7u);
    EXPECT_EQ(sizes.files, 1u);
}

TEST_F(LoaderFixture, ReadsTextdataBinAloneWithoutWriting) {
    source.files["textdata.bin"] = fresh.BuildScrambled();
    ASSERT_TRUE(engine::LoadScriptData(source));
    // With no textdata.dat nothing is converted, so no write is tried.
    EXPECT_EQ(source.writes, 0);
    EXPECT_STREQ(engine::GetTextData(fresh_offset), "fresh text");
}

TEST_F(LoaderFixture, UsesTheConvertedTextWhenTextdataBinCannotBeWritten) {
    source.writable = false;
    source.files["textdata.dat"] = fresh.BuildPlain();
    source.files["textdata.bin"] = stale.BuildScrambled();
    // The write is tried and fails, yet the text converted from textdata.dat is still used rather
    // than the stale textdata.bin.
    ASSERT_TRUE(engine::LoadScriptData(source));
    EXPECT_STREQ(engine::GetTextData(fresh_offset), "fresh text");
}

TEST_F(LoaderFixture, FailsOnAMissingOrInvalidFile) {
    source.files["textdata.bin"] = fresh.BuildScrambled();
    // With no textdata.dat present, each of these three files is required.
    for (const char* name : {"scenario.dat", "filename.dat", "textdata.bin"}) {
        MemoryFileSource without = source;
        without.files.erase(name);
        EXPECT_FALSE(engine::LoadScriptData(without)) << name;
    }
    MemoryFileSource truncated = source;
    // Twenty bytes fall short of the 32-byte scenario header.
    truncated.files["scenario.dat"].resize(20);
    EXPECT_FALSE(engine::LoadScriptData(truncated));
}

}  // namespace
