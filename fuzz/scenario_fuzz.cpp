// The scenario as the engine loads and runs it (support/scenario_fuzz_run.h): the three files
// in one input, loaded through LoadScriptData, then a bounded run of the interpreter.
#include <cstddef>
#include <cstdint>

#include "script/interpreter.h"
#include "support/scenario_fuzz_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    testsupport::RunScenarioFuzzInput(data, size, engine::ExecScriptCommand);
    return 0;
}
