#include "support/sample_game_anime.h"

#include <cmath>
#include <string>

#include "effects/anime_opcodes.h"
#include "graphics/object_create.h"
#include "support/image_store_folder.h"

namespace testsupport {
namespace {

constexpr uint32_t kLoadSprite = 0x04000004;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kCompareEqual = 0x02010003;
// Counts this run's clicks (bank 1: it starts at 0 in every run).
constexpr uint32_t kClicksThisRun = 40;

// A four-pointed star, opaque inside, see-through outside.
std::vector<uint8_t> Star(uint32_t edge) {
    return EpOfPixels(edge, edge, [edge](uint32_t x, uint32_t y) {
        const double c = (edge - 1) / 2.0;
        const double dx = std::fabs(x - c) / c, dy = std::fabs(y - c) / c;
        const bool inside = std::sqrt(dx) + std::sqrt(dy) <= 1.0;
        return inside ? 0xFFF0D020u : 0x00000000u;
    });
}

}  // namespace

AnmFile SampleAnimationFile() {
    using namespace engine;
    AnmFile file;
    file.version = 1;
    file.streams[0] = AnmProgram({
        AnmOp(kAnmMove, {kSampleAnimeMoveX, 0, kSampleAnimeMoveMs}),
        AnmOp(kAnmZoomArea, {60, 0, 400}),
        AnmOp(kAnmZoomArea, {-60, 0, 400}),
        AnmOp(kAnmAlpha, {-160, 300}),
        AnmOp(kAnmAlpha, {160, 300}),
        AnmOp(kAnmMove, {-kSampleAnimeMoveX, 0, kSampleAnimeMoveMs}),
        // At rest exactly where the definition puts it, whatever the steps' rounding left.
        AnmOp(kAnmKeyFrame,
              {1 | 4 | 16, kSampleAnimeX, kSampleAnimeY, 100, 100, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0}),
        AnmOp(kAnmEnd),
    });
    return file;
}

void WriteSampleAnimation(const std::filesystem::path& program_folder) {
    const std::filesystem::path graph = program_folder / "graph";
    std::filesystem::create_directories(graph);
    const std::string name = kSampleAnimeSprite;
    WriteBytes(graph / (name + ".epa"), Star(64));
    WriteBytes(graph / (name + ".anm"), WriteAnm(SampleAnimationFile()));
    const std::string def = "src = " + name + ".epa\r\nanime = " + name + ".anm\r\ntype = 8\r\n" +
                            "xpos = " + std::to_string(kSampleAnimeX) +
                            "\r\nypos = " + std::to_string(kSampleAnimeY) + "\r\n";
    WriteBytes(graph / (name + ".def"), def);
}

void AppendAnimationSection(SampleScenario& s) {
    // The star appears at the second click of a run, so that the pictures before and after
    // the first click stay still for the end-to-end screenshot comparison.
    const uint32_t file = s.files.Add(kSampleAnimeSprite);
    const uint32_t clicks = GameVar(kClicksThisRun);
    const uint32_t second = GameVar(kClicksThisRun + 1);
    s.routines.Label("anm_after_click")
        .Emit(kAdd, {clicks, Imm(1)})
        .Emit(kMove, {second, clicks})
        .Emit(kCompareEqual, {second, Imm(2)})
        .IfNot(second, "anm_not_yet")
        .Emit(kLoadSprite, {Imm(kSampleAnimeId), file, Imm(3)})
        .Label("anm_not_yet")
        .Return();
    s.after_click.push_back("anm_after_click");
}

void AddSampleAnimationAtRest() {
    engine::AddObjectRel(kSampleAnimeSprite, 3, kSampleAnimeId, 0);
}

}  // namespace testsupport
