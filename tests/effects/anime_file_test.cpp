#include "effects/anime_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "effects/anime_opcodes.h"
#include "graphics/image_cache.h"
#include "support/anm_writer.h"
#include "support/image_store_folder.h"

namespace {

using namespace engine;
using testsupport::AnmEntry;
using testsupport::AnmFile;
using testsupport::AnmOp;
using testsupport::AnmProgram;
using testsupport::WriteAnm;
using Words = std::vector<uint32_t>;

// The object's three tables as the graphics core gives them to the loader.
struct CellTables {
    CellTables() { Clear(); }
    CellTables(const CellTables&) = delete;
    void Clear() {
        std::memset(buffers, 0, sizeof(buffers));
        for (int i = 0; i < kAnimeCells; ++i) {
            images[i] = nullptr;
            names[i] = buffers[i];
            pitches[i] = 0;
        }
    }
    void* images[kAnimeCells] = {};
    char buffers[kAnimeCells][kAnimeNameBufferSize] = {};
    char* names[kAnimeCells];
    uint32_t pitches[kAnimeCells] = {};
};

class AnimeFile : public ::testing::Test {
protected:
    void SetUp() override { InitGraphicBase(); }
    void TearDown() override {
        ReleaseAnimeDesc(&desc_);
        for (void* image : cells_.images) {
            if (image) ReleaseImage(image);
        }
        EXPECT_EQ(CountAnimeBlocks(), 0u);
    }
    int Load(const AnmFile& file, const std::string& name = "test.anm") {
        folder_.WriteGraph(name, WriteAnm(file));
        return LoadAnimeFile(name.c_str(), cells_.images, cells_.names, &desc_, cells_.pitches);
    }
    int LoadBytes(const std::vector<uint8_t>& bytes) {
        AnimeTables tables{cells_.images, cells_.names, cells_.pitches};
        return LoadAnimeFromMemory(bytes.data(), bytes.size(), tables, &desc_);
    }
    // The words of a loaded stream up to and including the n-th.
    static Words StreamWords(const uint8_t* stream, size_t n) {
        Words words(n);
        std::memcpy(words.data(), stream, n * 4);
        return words;
    }
    testsupport::ImageStoreFolder folder_;
    CellTables cells_;
    AnimeDesc desc_ = {};
};

TEST_F(AnimeFile, WrittenFilesLoadBackStreamForStream) {
    struct Case {
        const char* what;
        int version;
        size_t entries;
        bool present[6];
    };
    const Case cases[] = {
        {"version 1, no table, stream 1 only", 1, 0, {true, false}},
        {"version 1, both streams", 1, 1, {true, true}},
        {"version 1, stream 2 only", 1, 3, {false, true}},
        {"version 2, all six", 2, 3, {true, true, true, true, true, true}},
        {"version 2, streams 1, 3 and 6", 2, 1, {true, false, true, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnmFile file;
        file.version = c.version;
        file.stream1_flag = 7;  // only tested for zero
        for (size_t e = 0; e < c.entries; ++e) {
            file.entries.push_back({1, uint8_t(e), "name" + std::to_string(e)});
        }
        for (int k = 0; k < 6; ++k) {
            if (c.present[k]) {
                file.streams[k] = AnmProgram({AnmOp(kAnmWait, {100 * (k + 1)}), AnmOp(k + 11)});
            }
        }
        ASSERT_EQ(Load(file), 1);
        EXPECT_EQ(desc_.version, uint32_t(c.version));
        for (int k = 0; k < 6; ++k) {
            if (!c.present[k]) {
                EXPECT_EQ(desc_.streams[k], nullptr) << "stream " << k + 1;
                continue;
            }
            ASSERT_NE(desc_.streams[k], nullptr) << "stream " << k + 1;
            // The words as written, then the zero words of the block's tail (opcode 0).
            Words expected = *file.streams[k];
            bool followed = false;
            for (int j = k + 1; j < 6; ++j) followed = followed || c.present[j];
            if (!followed) expected.push_back(kAnmEnd);
            EXPECT_EQ(StreamWords(desc_.streams[k], expected.size()), expected);
        }
        for (size_t e = 0; e < c.entries; ++e) {
            EXPECT_STREQ(cells_.names[e], ("name" + std::to_string(e)).c_str());
        }
        ReleaseAnimeDesc(&desc_);
        desc_ = {};
        cells_.Clear();
    }
}

TEST_F(AnimeFile, TableEntriesFillCellsAndNames) {
    folder_.WriteGraph("cell_a.epa", testsupport::EpOfColour(5, 2, 0xFF112233));
    folder_.WriteGraph("cell_b.epa", testsupport::EpOfColour(3, 3, 0xFF445566));
    const std::string long_name(31, 'x');
    AnmFile file;
    file.entries = {
        {0, 2, "cell_a.epa"},  // replaced by the later entry of index 2
        {0, 2, "cell_b.epa"}, {0, 4, "missing.epa"},
        {1, 0, "first"},      {2, 0, "second"},  // kinds 1 and 2 are alike; the later one counts
        {2, 9, long_name},    {5, 3, "skipped kind"},
    };
    file.streams[0] = AnmOp(kAnmEnd);
    ASSERT_EQ(Load(file), 1);

    ASSERT_NE(cells_.images[2], nullptr);
    EXPECT_EQ(*static_cast<uint32_t*>(cells_.images[2]), 0xFF445566u);
    EXPECT_EQ(cells_.pitches[2], 12u);
    EXPECT_EQ(cells_.images[4], nullptr);
    EXPECT_EQ(cells_.pitches[4], 0u);
    EXPECT_STREQ(cells_.names[0], "second");
    EXPECT_EQ(std::string(cells_.names[9]), long_name);
    EXPECT_EQ(cells_.names[9][31], '\0');
    EXPECT_EQ(cells_.names[3][0], '\0');
    // The replaced image was given back: only cell_b is still in the cache.
    int used = 0;
    for (const ImageCacheEntry& e : g_aImageCache) used += e.used ? 1 : 0;
    EXPECT_EQ(used, 1);
}

TEST_F(AnimeFile, MissingFileGivesVersionZero) {
    desc_.version = 9;
    EXPECT_EQ(LoadAnimeFile("none.anm", cells_.images, cells_.names, &desc_, cells_.pitches), 0);
    EXPECT_EQ(desc_.version, 0u);
}

TEST_F(AnimeFile, AnimationNumbersPickTheirStreams) {
    const int expected[] = {-1, 0, 1, 0, 1, 2, 3, 4, 5, 4, -1};
    for (uint32_t n = 0; n <= 10; ++n) EXPECT_EQ(AnimeStreamOfNumber(n), expected[n]) << n;
    EXPECT_EQ(AnimeStreamOfNumber(0xFFFFFFFFu), -1);
}

// Every opcode is stepped over by its length: a cell copy right after it is found, one after a
// following opcode 0 is not.
TEST_F(AnimeFile, CellScanStepsOverEveryOpcodeByItsLength) {
    Words known;
    for (uint32_t op = 1; op <= kAnmLastNumberedOpcode; ++op) known.push_back(op);
    known.push_back(kAnmRest);
    known.push_back(kAnmKeyFrame);
    const Words cell = AnmOp(kAnmCellCopy, {0, 0, 0, 1, 1, 0, 0});
    for (uint32_t op : known) {
        if (op == kAnmCellCopy || op == kAnmCellCopyChain) continue;
        SCOPED_TRACE(op);
        // Operands of 6 so that a walk that stops early lands on a cell copy and answers 1.
        Words words = {op};
        for (uint32_t i = 1; i < AnimeOpcodeWords(op); ++i) words.push_back(kAnmCellCopy);
        AnmFile found;
        found.streams[0] = AnmProgram({words, cell});
        AnmFile hidden;
        hidden.streams[0] = AnmProgram({words, AnmOp(kAnmEnd), cell});
        ASSERT_EQ(Load(found), 1);
        EXPECT_EQ(FindCellOp(desc_.streams[0]), 1u);
        ReleaseAnimeDesc(&desc_);
        ASSERT_EQ(Load(hidden), 1);
        EXPECT_EQ(FindCellOp(desc_.streams[0]), 0u);
        ReleaseAnimeDesc(&desc_);
        desc_ = {};
    }
}

TEST_F(AnimeFile, CellScanAnswers) {
    struct Case {
        const char* what;
        Words program;
        uint32_t expected;
    };
    const Case cases[] = {
        {"chained cell copy", AnmOp(kAnmCellCopyChain, {0, 0, 0, 1, 1, 0, 0}), 1},
        {"compose is no cell copy", AnmOp(kAnmCompose, {0, 0, 0, 1, 1, 0, 0, 0}), 0},
        {"unknown opcode: may paste", AnmProgram({AnmOp(50), AnmOp(kAnmEnd)}), 1},
        {"jumps are not followed",
         AnmProgram(
             {AnmOp(kAnmJump, {12}), AnmOp(kAnmEnd), AnmOp(kAnmCellCopy, {0, 0, 0, 1, 1, 0, 0})}),
         0},
        // A cell copy whose operands run past the block ends the walk like the zero tail does.
        {"runs off the block", Words{kAnmWait, 5, kAnmKeyFrame}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnmFile file;
        file.streams[0] = c.program;
        ASSERT_EQ(Load(file), 1);
        EXPECT_EQ(FindCellOp(desc_.streams[0]), c.expected);
        ReleaseAnimeDesc(&desc_);
        desc_ = {};
    }
}

TEST_F(AnimeFile, NoCellOpsLooksAtEveryStream) {
    EXPECT_EQ(HasNoCellOps(nullptr), 1u);
    AnmFile file;
    file.streams[0] = AnmProgram({AnmOp(kAnmEnd), AnmOp(kAnmCellCopy, {0, 0, 0, 1, 1, 0, 0})});
    file.streams[2] = AnmOp(kAnmWait, {5});
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(HasNoCellOps(&desc_), 1u);
    ReleaseAnimeDesc(&desc_);
    file.streams[4] = AnmOp(kAnmCellCopyChain, {0, 0, 0, 1, 1, 0, 0});
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(HasNoCellOps(&desc_), 0u);
}

// Damaged files do not load, and nothing of them is loaded; the descriptor keeps what it held.
TEST_F(AnimeFile, DamagedFilesDoNotLoad) {
    folder_.WriteGraph("cell.epa", testsupport::EpOfColour(2, 2, 0xFF000000));
    AnmFile good;
    good.entries = {{0, 0, "cell.epa"}, {1, 1, "se01"}};
    good.streams[0] = AnmOp(kAnmWait, {10});
    good.streams[1] = AnmOp(kAnmWait, {20});
    const uint32_t table_end = 32 + 2 * 32;
    const uint32_t size = uint32_t(WriteAnm(good).size());

    auto with = [&](auto change) {
        AnmFile file = good;
        change(file);
        return WriteAnm(file);
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> wrong_magic = WriteAnm(good);
    wrong_magic[3] = '3';
    const Case cases[] = {
        {"neither magic", wrong_magic},
        {"count past the file", with([](AnmFile& f) { f.entry_count = 3; })},
        {"count whose table size wraps", with([](AnmFile& f) { f.entry_count = 0x08000000; })},
        {"count of all ones", with([](AnmFile& f) { f.entry_count = 0xFFFFFFFF; })},
        {"image index 10", with([](AnmFile& f) { f.entries[0].index = 10; })},
        {"name index 15", with([](AnmFile& f) { f.entries[1].index = 15; })},
        {"stream inside the table", with([&](AnmFile& f) { f.stream_offsets[1] = table_end - 4; })},
        {"stream at the file's end", with([&](AnmFile& f) { f.stream_offsets[2] = size; })},
        {"stream past the file", with([](AnmFile& f) { f.stream_offsets[5] = 0x7FFFFFF0; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desc_.version = 7;
        EXPECT_EQ(LoadBytes(c.bytes), 0);
        EXPECT_EQ(desc_.version, 7u);
        EXPECT_EQ(cells_.images[0], nullptr);
        EXPECT_EQ(cells_.names[1][0], '\0');
        EXPECT_EQ(CountAnimeBlocks(), 0u);
    }
    desc_ = {};
}

// A file cut at every length either loads (a cut in the code only shortens the program) or
// does not, and reads nothing outside what it was given.
TEST_F(AnimeFile, FilesCutAtEveryLengthLoadOrNot) {
    AnmFile file;
    file.entries = {{1, 0, "a"}, {2, 1, "b"}};
    file.streams[0] =
        AnmProgram({AnmOp(kAnmKeyFrame, std::vector<int32_t>(15, 1)), AnmOp(kAnmStop)});
    const std::vector<uint8_t> whole = WriteAnm(file);
    const size_t table_end = 32 + 2 * 32;
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        // A copy of exactly that many bytes, so that AddressSanitizer sees any read past it.
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + length);
        desc_ = {};
        const int loaded = LoadAnimeFromMemory(
            cut.data(), cut.size(), {cells_.images, cells_.names, cells_.pitches}, &desc_);
        EXPECT_EQ(loaded, length >= table_end ? 1 : 0);
        if (loaded && desc_.streams[0]) {
            FindCellOp(desc_.streams[0]);
            ReleaseAnimeDesc(&desc_);
        }
    }
    desc_ = {};
}

// A file whose stream-1 field is 0 but that has other streams is held through them, so that its
// block is freed with the last object holding it.
TEST_F(AnimeFile, BlocksAreHeldThroughAnyStream) {
    AnmFile file;
    file.streams[3] = AnmOp(kAnmWait, {5});
    file.streams[4] = AnmOp(kAnmWait, {6});
    ASSERT_EQ(Load(file), 1);
    EXPECT_EQ(desc_.streams[0], nullptr);
    ASSERT_NE(desc_.streams[3], nullptr);
    EXPECT_EQ(CountAnimeBlocks(), 1u);
    HoldAnimeData(desc_.streams[4]);  // a clone
    ReleaseAnimeData(desc_.streams[3]);
    EXPECT_EQ(CountAnimeBlocks(), 1u);
    const uint8_t* begin = nullptr;
    const uint8_t* end = nullptr;
    ASSERT_TRUE(FindAnimeBlock(desc_.streams[4] + 4, &begin, &end));
    EXPECT_EQ(begin, desc_.streams[3]);
    EXPECT_FALSE(FindAnimeBlock(end, nullptr, nullptr));
    ReleaseAnimeData(desc_.streams[4]);
    EXPECT_EQ(CountAnimeBlocks(), 0u);
    desc_ = {};

    // Without any stream nothing is kept, though the table still loads.
    AnmFile no_code;
    no_code.entries = {{1, 0, "only a name"}};
    ASSERT_EQ(Load(no_code), 1);
    EXPECT_EQ(desc_.version, 2u);
    EXPECT_EQ(CountAnimeBlocks(), 0u);
    EXPECT_STREQ(cells_.names[0], "only a name");
}

}  // namespace
