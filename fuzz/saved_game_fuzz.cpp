// Saved-game files as the engine reads them before it touches the running game: the whole file
// parsed into its blocks and checked against a small scenario, or (by the first byte) one
// block's own parser on the rest of the input, so that the fuzzer reaches each block directly.
//   0  the whole file, then the check against the scenario
//   1  the objects' block     2  the text boxes' block   3  a button group's block
//   4  a slider's block       5  the particle block      6  the fixed block
#include <cstddef>
#include <cstdint>

#include "script/saved_game_format.h"
#include "script/script_data.h"
#include "support/saved_game_writer.h"

namespace {

// The scenario the whole files are checked against: its messages and file names are those of
// the seeds.
bool LoadFuzzScenario() {
    static const bool loaded = [] {
        const testsupport::SaveFuzzScenario scenario = testsupport::MakeSaveFuzzScenario();
        return engine::ParseScenario(scenario.code.data(), scenario.code.size()) &&
               engine::ParseFileNameTable(scenario.file_names.data(), scenario.file_names.size());
    }();
    return loaded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || !LoadFuzzScenario()) return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0]) {
        case 0: {
            engine::SavedGame game;
            if (engine::ParseSavedGame(body, length, &game)) engine::CheckSavedGame(game);
            break;
        }
        case 1: {
            std::vector<engine::ObjectSaveRecord> records;
            engine::ParseObjectBlock(body, length, &records);
            break;
        }
        case 2: {
            std::vector<engine::TextBoxSaveRecord> records;
            engine::ParseTextBoxBlock(body, length, &records);
            break;
        }
        case 3: {
            engine::ButtonGroupSaveBlock group;
            engine::ParseButtonGroupBlock(body, length, &group);
            break;
        }
        case 4: {
            engine::SliderSaveBlock slider;
            engine::ParseScrollBarBlock(body, length, &slider);
            break;
        }
        case 5: {
            engine::ParticleSaveState particles;
            size_t used = 0;
            engine::ParseParticleBlock(body, length, &particles, &used);
            break;
        }
        case 6:
            if (length >= engine::kSaveFixedBlockBytes) engine::ReadFixedBlock(body);
            break;
        default:
            break;
    }
    return 0;
}
