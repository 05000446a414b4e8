// The scenario as the engine loads and runs it. The input holds scenario.dat, filename.dat and
// textdata.dat (support/fuzz_scenario_input.h); they are loaded through LoadScriptData, which
// converts the text data as at a first start, then the interpreter runs from the first
// command for a bounded number of commands on a fake clock that moves on with every command,
// so that timed waits end. Waits and halts are resumed at once, as the game thread would later.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/fake_clock.h"
#include "script/call_stack.h"
#include "script/flow_control.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"
#include "support/fuzz_scenario_input.h"
#include "support/script_harness.h"

namespace {

constexpr int kMaxCommands = 4096;
constexpr uint32_t kMsPerCommand = 17;

class MemoryScriptFiles final : public engine::ScriptFileSource {
public:
    explicit MemoryScriptFiles(testsupport::ScenarioFuzzFiles files) : files_(std::move(files)) {}

    bool ReadFile(std::string_view name, std::vector<uint8_t>* bytes) override {
        if (name == "scenario.dat")
            *bytes = files_.scenario;
        else if (name == "filename.dat")
            *bytes = files_.file_names;
        else if (name == "textdata.dat")
            *bytes = files_.text;
        else if (name == "textdata.bin" && have_bin_)
            *bytes = bin_;
        else
            return false;
        return true;
    }
    bool WriteProgramFile(std::string_view name, const uint8_t* data, size_t size) override {
        if (name != "textdata.bin") return false;
        bin_.assign(data, data + size);
        have_bin_ = true;
        return true;
    }

private:
    testsupport::ScenarioFuzzFiles files_;
    std::vector<uint8_t> bin_;
    bool have_bin_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::ScopedFakeClock clock(0xFFFFF000u);  // close to the wrap
    // Records every call the commands make outside the script, reading the strings they pass,
    // so that a name taken from outside the loaded tables shows up under the sanitizers.
    testsupport::RecordingScriptHost host;
    MemoryScriptFiles files(testsupport::SplitScenarioFuzzInput(data, size));
    engine::FreeScriptData();
    engine::ResetVariables();
    engine::InitCallStack();
    engine::ResetScriptLevels();
    engine::ResetFlowControlState();
    if (!engine::LoadScriptData(files)) return 0;

    for (int32_t n = -1; n <= 2; ++n) engine::GetFileName(n);
    engine::GetFileName(int32_t(engine::FileNameCount()));
    engine::FindResumePoint(engine::ScriptSystemDataSizes().messages / 2);
    engine::CountScriptWord(engine::kEndCommandWord);

    const uint32_t* ip = engine::GetScriptStart();
    uint32_t mode = 0, effects = 0;
    for (int steps = 0; ip != nullptr && steps < kMaxCommands; ++steps) {
        mode = 0;
        ip = engine::ExecScriptCommand(ip, &mode, &effects);
        clock->Advance(kMsPerCommand);
    }
    engine::FreeScriptData();
    return 0;
}
