// The scenario loaders and the interpreter on arbitrary bytes: the input is taken as
// filename.dat and looked up, then as scenario.dat, searched for resume points and run for a
// bounded number of commands.
#include <cstddef>
#include <cstdint>

#include "script/call_stack.h"
#include "script/flow_control.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::FreeScriptData();
    if (engine::ParseFileNameTable(data, size)) {
        for (int32_t n = -1; n <= 3; ++n) engine::GetFileName(n);
        engine::GetFileName(static_cast<int32_t>(engine::FileNameCount()));
    }
    engine::SetTextData(data, size);
    if (!engine::ParseScenario(data, size)) return 0;
    engine::ResetVariables();
    engine::InitCallStack();
    engine::ResetScriptLevels();
    engine::ResetFlowControlState();
    engine::FindResumePoint(size > 36 ? data[33] : 0);
    engine::CountScriptWord(0x01000001);

    const uint32_t* ip = engine::GetScriptStart();
    uint32_t mode = 0, effects = 0;
    for (int steps = 0; ip != nullptr && steps < 4096; ++steps) {
        mode = 0;  // go on through waits: the game thread would resume them later
        ip = engine::ExecScriptCommand(ip, &mode, &effects);
    }
    return 0;
}
