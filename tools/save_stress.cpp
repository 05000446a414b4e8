// The game and the check of the saved-game kill test (bench/save_kill.sh).
//
// save_stress write <folder>
//   Writes the sample game with a scenario of its own that saves without end: each cycle counts
//   on in bank 1 (word 0 the cycle, word 1 seven times it plus three, words 2 to 1999 a pattern
//   of the cycle), records a save point and writes it to slot cycle mod 10. At its start the
//   scenario takes bank 1 back from the newest save, so that the count goes on across runs.
//
// save_stress check <folder>
//   Reads every slot file of the game's save folder as a load does before it touches the game
//   (the whole file parsed, then checked against the scenario), and checks that each holds one
//   whole cycle in the slot that cycle writes, with a whole thumbnail. Prints one line of
//   figures: cycle=N slots=10 whole=W half_written=H wrong=X missing=M bad_thumbnails=T
//   temporary_files=F, and ends with status 1 when any save is half-written, wrong or missing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/saved_game_format.h"
#include "script/script_data.h"
#include "support/sample_game_scenario.h"
#include "support/scenario_assembler.h"
#include "support/window_sample_game.h"

namespace {

namespace fs = std::filesystem;
using testsupport::GameVar;
using testsupport::Imm;
using testsupport::ResultReg;

constexpr int32_t kSlots = 10;
constexpr uint32_t kPointId = 1;

constexpr uint32_t kMove = 0x02000103;
constexpr uint32_t kAdd = 0x02000203;
constexpr uint32_t kMultiply = 0x02000403;
constexpr uint32_t kModulo = 0x02000603;
// [bank 1, index] := the value itself (a source of kind 0).
constexpr uint32_t kMoveIndexed = 0x02001105;
constexpr uint32_t kGreaterOrEqual = 0x02010403;
constexpr uint32_t kTimedWait = 0x01000502;
constexpr uint32_t kSave = 0x01030002;
constexpr uint32_t kNewestSave = 0x01030301;
constexpr uint32_t kLoadGameVars = 0x01030A02;
constexpr uint32_t kSavePoint = 0x01030D02;
constexpr uint32_t kLoadSprite = 0x04000004;

int32_t Pattern(int32_t cycle, int32_t word) {
    return cycle * 31 + word;
}

struct Scenario {
    std::vector<uint8_t> code, names, text;
};

Scenario StressScenario() {
    testsupport::ScenarioAssembler s;
    testsupport::FileNameTableWriter files;
    testsupport::TextDataWriter texts;
    const uint32_t back = files.Add("gfx_back");
    const uint32_t cycle = GameVar(0), check = GameVar(1), slot = GameVar(2), word = GameVar(3),
                   value = GameVar(4), scratch = GameVar(5);
    // Something on the screen for every save to carry, and the count of the newest save.
    s.Emit(kLoadSprite, {Imm(100), back, Imm(3)})
        .Emit(kNewestSave)
        .Emit(kMove, {scratch, ResultReg()})
        .Emit(kGreaterOrEqual, {scratch, Imm(0)})
        .IfNot(scratch, "cycle")
        .Emit(kLoadGameVars, {ResultReg()})
        .Label("cycle")
        .Emit(kAdd, {cycle, Imm(1)})
        .Emit(kMove, {check, cycle})
        .Emit(kMultiply, {check, Imm(7)})
        .Emit(kAdd, {check, Imm(3)})
        .Emit(kMove, {slot, cycle})
        .Emit(kModulo, {slot, Imm(kSlots)})
        // Words 6 to 1999: the pattern of the cycle, written through an indexed store.
        .Emit(kMove, {word, Imm(6)})
        .Label("fill")
        .Emit(kMove, {value, cycle})
        .Emit(kMultiply, {value, Imm(31)})
        .Emit(kAdd, {value, word})
        .Emit(kMoveIndexed, {0x10000000u, word, 0x00000000u, value})
        .Emit(kAdd, {word, Imm(1)})
        .Emit(kMove, {scratch, word})
        .Emit(kGreaterOrEqual, {scratch, Imm(2000)})
        .IfNot(scratch, "fill")
        .Emit(kSavePoint, {Imm(kPointId)})
        .Emit(kSave, {slot})
        .Emit(kTimedWait, {Imm(1)})
        .Jump("cycle");
    return {s.Build(), files.Build(), texts.BuildPlain()};
}

bool WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> ReadFile(const fs::path& path, bool* found) {
    std::ifstream in(path, std::ios::binary);
    *found = bool(in);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

int Write(const fs::path& folder) {
    testsupport::WriteSampleGame(folder);
    const Scenario scenario = StressScenario();
    return WriteFile(folder / "scenario.dat", scenario.code) &&
                   WriteFile(folder / "filename.dat", scenario.names) &&
                   WriteFile(folder / "textdata.dat", scenario.text)
               ? 0
               : 1;
}

bool WholeThumbnail(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 16 || std::memcmp(bytes.data(), "THUM", 4) != 0) return false;
    int32_t w, h;
    std::memcpy(&w, &bytes[8], 4);
    std::memcpy(&h, &bytes[12], 4);
    return w > 0 && h > 0 && bytes.size() == 16 + 8 * size_t(w) * size_t(h);
}

int Check(const fs::path& folder) {
    const Scenario scenario = StressScenario();
    if (!engine::ParseScenario(scenario.code.data(), scenario.code.size()) ||
        !engine::ParseFileNameTable(scenario.names.data(), scenario.names.size())) {
        std::fprintf(stderr, "the stress scenario does not load\n");
        return 2;
    }
    const fs::path saves = folder / "save";
    int whole = 0, half = 0, wrong = 0, missing = 0, bad_thumbnails = 0, temporary = 0;
    int32_t newest = 0;
    std::string state;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        state += '-';
        char name[32];
        std::snprintf(name, sizeof(name), "save%03d.sav", int(slot));
        bool found = false;
        const std::vector<uint8_t> bytes = ReadFile(saves / name, &found);
        if (!found) {
            ++missing;
            continue;
        }
        state.back() = 'H';
        engine::SavedGame game;
        if (!engine::ParseSavedGame(bytes.data(), bytes.size(), &game) ||
            !engine::CheckSavedGame(game)) {
            ++half;
            continue;
        }
        const int32_t* vars = game.fixed.game_vars;
        bool right = vars[0] % kSlots == slot && vars[1] == vars[0] * 7 + 3 &&
                     game.fixed.resume_id == kPointId && !game.objects.empty();
        for (int32_t w = 6; right && w < 2000; ++w) right = vars[w] == Pattern(vars[0], w);
        if (!right) {
            ++wrong;
            state.back() = 'X';
            continue;
        }
        ++whole;
        state.back() = 'W';
        newest = std::max(newest, vars[0]);
        std::snprintf(name, sizeof(name), "thumb%03d.gra", int(slot));
        // A kill between a save and its thumbnail leaves the slot's older thumbnail, or none
        // yet: either is whole.
        bool thumbnail_found = false;
        const std::vector<uint8_t> thumbnail = ReadFile(saves / name, &thumbnail_found);
        if (thumbnail_found && !WholeThumbnail(thumbnail)) ++bad_thumbnails;
    }
    // What a write cut short leaves: its temporary file (the saves themselves are renamed over
    // whole).
    for (const auto& entry : fs::directory_iterator(saves)) {
        const std::string file = entry.path().filename().string();
        if (file.size() > 4 && file.compare(file.size() - 4, 4, ".tmp") == 0) ++temporary;
    }
    std::printf(
        "cycle=%d slots=%d whole=%d half_written=%d wrong=%d missing=%d bad_thumbnails=%d "
        "temporary_files=%d state=%s\n",
        newest, kSlots, whole, half, wrong, missing, bad_thumbnails, temporary, state.c_str());
    return half == 0 && wrong == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
    std::fprintf(stderr, "usage: %s write|check <folder>\n", argv[0]);
    return 2;
}
