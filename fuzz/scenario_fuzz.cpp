// The scenario as the engine loads and runs it (support/scenario_fuzz_run.h): the three files
// in one input, loaded through LoadScriptData, then a bounded run of the interpreter. The
// commands that select the game's font or make a text box open fonts; they open the fake fonts,
// set once for the run, so that no input reaches the machine's own font configuration.
#include <cstddef>
#include <cstdint>

#include "remembered_fonts.h"
#include "script/interpreter.h"
#include "support/scenario_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the life of the process: the game's font an input selects stays open after it.
    static auto* fonts = new RememberedFakeFonts;
    (void)fonts;
    testsupport::RunScenarioFuzzInput(data, size, engine::ExecScriptCommand);
    return 0;
}
