// A scenario fuzz input run as the engine loads and runs a scenario (support/
// fuzz_scenario_input.h): the scenario fuzz target and the dispatch trace tool share it. The
// three files are loaded through LoadScriptData, which converts the text data as at a first
// start, then the interpreter runs from the first command for a bounded number of commands on a
// fake clock that moves on with every command, so that timed waits end. Waits and halts are
// resumed at once, as the game thread would later.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport {

// ExecScriptCommand or ExecScriptCommandPlain.
using ExecCommand = const uint32_t* (*)(const uint32_t* ip, uint32_t* mode, uint32_t* effects);

struct ScenarioRunTrace {
    bool loaded = false;
    int steps = 0;
    // Over every step's next position, wait mode and effect bits, then the variable banks,
    // the result register, the call-stack depth, the level and every call the commands made
    // outside the script, in order.
    uint64_t hash = 0;
};

ScenarioRunTrace RunScenarioFuzzInput(const uint8_t* data, size_t size, ExecCommand exec);

}  // namespace testsupport
