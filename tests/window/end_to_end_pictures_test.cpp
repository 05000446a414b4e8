// Pictures that the real program must keep right while the game waits (see
// end_to_end_pictures.sh), on a small game of their own: a level flattened into one picture
// over a half-transparent square looks on the Direct3D renderer as on the software renderer
// (and as before the flattening), and a quaking picture keeps moving while nothing else
// changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/image_store_folder.h"
#include "support/scenario_assembler.h"
#include "support/temp_folders.h"
#include "support/window_sample_game.h"
#include "window/end_to_end_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace testsupport;

constexpr int kStillRows = 300;  // the flattened part; the quake lies below it

constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kPosition = 0x04000304;
constexpr uint32_t kAlpha = 0x04000503;
constexpr uint32_t kFlatten = 0x04000B03;
constexpr uint32_t kQuake = 0x04001306;
constexpr uint32_t kClickWait = 0x01000602;

// The sample game's files with a scenario of its own: white over the top part with a red
// square at half alpha on it, flattened into one picture; below it vertical stripes that
// quake; then the game waits for clicks.
void WritePicturesGame(const fs::path& folder) {
    WriteSampleGame(folder);
    WriteBytes(folder / "graph" / "pic_top.epa", EpOfColour(800, kStillRows, 0xFFFFFFFFu));
    WriteBytes(folder / "graph" / "pic_red.epa", EpOfColour(200, 200, 0xFFFF0000u));
    WriteBytes(folder / "graph" / "pic_stripes.epa",
               EpOfPixels(800, 600 - kStillRows, [](uint32_t x, uint32_t) {
                   return (x / 8) % 2 ? 0xFFFFFFFFu : 0xFF2040C0u;
               }));
    FileNameTableWriter files;
    const uint32_t top = files.Add("pic_top"), red = files.Add("pic_red"),
                   stripes = files.Add("pic_stripes");
    ScenarioAssembler code;
    code.Emit(kLoadSprite, {Imm(1), top, Imm(3)})
        .Emit(kPosition, {Imm(1), Imm(0), Imm(0)})
        .Emit(kLoadSprite, {Imm(2), red, Imm(3)})
        .Emit(kPosition, {Imm(2), Imm(300), Imm(50)})
        .Emit(kAlpha, {Imm(2), Imm(128)})
        .Emit(kFlatten, {Imm(10), Imm(0)})
        .Emit(kLoadSprite, {Imm(3), stripes, Imm(3)})
        .Emit(kPosition, {Imm(3), Imm(0), Imm(kStillRows)})
        // 8 pixels across, a tenth of a turn per line, the phase on by 0.3 per frame.
        .Emit(kQuake, {Imm(3), Imm(8), Imm(1), Imm(10), Imm(100)})
        .Label("wait")
        .Emit(kClickWait, {Imm(0)})
        .Jump("wait");
    WriteBytes(folder / "scenario.dat", code.Build());
    WriteBytes(folder / "filename.dat", files.Build());
    WriteBytes(folder / "textdata.dat", TextDataWriter().BuildPlain());
}

bool SameRows(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int from, int to) {
    const size_t row = 800 * 3;
    if (a.size() != 600 * row || b.size() != 600 * row) return false;
    return std::equal(a.begin() + from * row, a.begin() + to * row, b.begin() + from * row);
}

TEST(EndToEndPictures, AFlattenedLevelLooksAlikeAndAQuakeMovesWhileTheGameWaits) {
    ASSERT_TRUE(fs::exists(EngineExecutable())) << EngineExecutable();
    struct Run {
        std::vector<uint8_t> first, second;
    };
    std::vector<Run> runs;
    for (const std::vector<std::string>& switches : {std::vector<std::string>{}, {"/B"}}) {
        TempFolders folders;
        WritePicturesGame(folders.ProgramFolder());
        const fs::path out = MakePicturesFolder(folders);
        std::vector<std::string> rest{out.string(), std::to_string(kStillRows)};
        rest.insert(rest.end(), switches.begin(), switches.end());
        const int status = RunOnSampleGame("end_to_end_pictures.sh", folders, rest);
        if (status == 77) GTEST_SKIP() << "no X server or X tools here";
        ASSERT_EQ(status, 0) << (switches.empty() ? "Direct3D" : "software");
        runs.push_back({ReadHostFile(out / "first.rgb"), ReadHostFile(out / "second.rgb")});
        ASSERT_EQ(runs.back().first.size(), 800u * 600u * 3u);
        ASSERT_EQ(runs.back().second.size(), 800u * 600u * 3u);
    }
    const Run& direct3d = runs[0];
    const Run& software = runs[1];

    // Red at half alpha over white, as both renderers show it before the flattening.
    const size_t square = 150 * 800 + 400, white = 20 * 800 + 20;
    const uint32_t d3d_square = ShotPixel(direct3d.first, square);
    const uint32_t soft_square = ShotPixel(software.first, square);
    EXPECT_EQ(ChannelsApart(d3d_square, 0xFF7F7F, 1), 0) << std::hex << d3d_square;
    EXPECT_EQ(ChannelsApart(d3d_square, soft_square, 6), 0)
        << std::hex << d3d_square << " on Direct3D, " << soft_square << " on the software renderer";
    EXPECT_EQ(ChannelsApart(ShotPixel(direct3d.first, white), 0xFFFFFF, 0), 0);

    // The Direct3D renderer quakes the stripes on; the software renderer does not quake.
    EXPECT_TRUE(SameRows(direct3d.first, direct3d.second, 0, kStillRows));
    EXPECT_FALSE(SameRows(direct3d.first, direct3d.second, kStillRows, 600))
        << "the quake stood still while the game waited";
    EXPECT_TRUE(SameRows(software.first, software.second, 0, 600));
}

}  // namespace
