#include "support/scenario_fuzz_run.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/fake_clock.h"
#include "script/call_stack.h"
#include "script/control_tables.h"
#include "script/flow_control.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"
#include "support/fuzz_scenario_input.h"
#include "support/script_harness.h"

namespace testsupport {
namespace {

constexpr int kMaxCommands = 4096;
constexpr uint32_t kMsPerCommand = 17;

class MemoryScriptFiles final : public engine::ScriptFileSource {
public:
    explicit MemoryScriptFiles(ScenarioFuzzFiles files) : files_(std::move(files)) {}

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
    ScenarioFuzzFiles files_;
    std::vector<uint8_t> bin_;
    bool have_bin_ = false;
};

// FNV-1a, 64 bits.
class TraceHash {
public:
    void Add(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 0x100000001B3ull;
    }
    void Add(uint32_t word) { Add(&word, sizeof word); }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 0xCBF29CE484222325ull;
};

}  // namespace

ScenarioRunTrace RunScenarioFuzzInput(const uint8_t* data, size_t size, ExecCommand exec) {
    ScenarioRunTrace trace;
    platform::ScopedFakeClock clock(0xFFFFF000u);  // close to the wrap
    // Records every call the commands make outside the script, reading the strings they pass,
    // so that a name taken from outside the loaded tables shows up under the sanitizers.
    RecordingScriptHost host;
    MemoryScriptFiles files(SplitScenarioFuzzInput(data, size));
    // Each input starts as a game does, without the button groups, sliders or choice list of
    // the input before: a group left over would make a later input renew, show or hit it, so
    // that its run and its time depended on what ran before it in the process.
    engine::DeleteAllControls();
    engine::FreeScriptData();
    engine::ResetVariables();
    engine::InitCallStack();
    engine::ResetScriptLevels();
    engine::ResetFlowControlState();
    if (!engine::LoadScriptData(files)) return trace;
    trace.loaded = true;

    for (int32_t n = -1; n <= 2; ++n) engine::GetFileName(n);
    engine::GetFileName(int32_t(engine::FileNameCount()));
    engine::FindResumePoint(engine::ScriptSystemDataSizes().messages / 2);
    engine::CountScriptWord(engine::kEndCommandWord);

    TraceHash hash;
    const uint32_t* ip = engine::GetScriptStart();
    uint32_t mode = 0, effects = 0;
    for (; ip != nullptr && trace.steps < kMaxCommands; ++trace.steps) {
        mode = 0;
        ip = exec(ip, &mode, &effects);
        hash.Add(ip == nullptr ? 0xFFFFFFFFu : engine::ScriptOffsetOf(ip));
        hash.Add(mode);
        hash.Add(effects);
        clock->Advance(kMsPerCommand);
    }
    hash.Add(engine::g_aiGameVar, sizeof engine::g_aiGameVar);
    hash.Add(engine::g_aiSystemVar, sizeof engine::g_aiSystemVar);
    hash.Add(engine::g_aiExtraVar, sizeof engine::g_aiExtraVar);
    hash.Add(uint32_t(engine::g_iResult));
    hash.Add(engine::CallStackDepth());
    hash.Add(engine::g_iLevel);
    for (const std::string& call : host.calls) hash.Add(call.data(), call.size() + 1);
    trace.hash = hash.Value();
    engine::DeleteAllControls();
    engine::FreeScriptData();
    return trace;
}

}  // namespace testsupport
