// A recording script host and helpers that load assembled scenarios into the interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_host.h"
#include "support/scenario_assembler.h"

namespace testsupport {

// Records every call as a line of text ("DeleteObjectsFromPriority 30").
class RecordingScriptHost : public engine::ScriptHost {
public:
    RecordingScriptHost() { engine::SetScriptHost(this); }
    ~RecordingScriptHost() override { engine::SetScriptHost(nullptr); }

    uint32_t click_mark_file = 0xFFFFFFFFu;
    bool queue_accepts = true;
    std::vector<std::string> calls;

    bool PostToGameThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    uint32_t ClickMarkFile() override { return click_mark_file; }
    void ReloadClickMark(int show) override;
    void DeleteButtonGroupsFromLevel(uint32_t level) override;
    void DeleteButtonGroup(uint32_t slot) override;
    void DeleteObjectsFromPriority(uint32_t priority) override;
    void DeleteChoiceList() override;
    void DeleteTimeline() override;
    void SetInBacklog(bool in_backlog) override;
    void ResetChoiceHighlight() override;
    void ResetButtonHovers() override;
    void CancelSliderHovers() override;
    void SetRunOnExit(const char* file_name, bool flag) override;
    void RunOnExit() override;
    void ClearRunOnExit() override;
    void OpenFolderInExplorer(const char* file_name, const char* sub_path) override;
    void OpenVolumeControl() override;
};

// Resets the interpreter's state (banks, call stack, levels, flow-control state) and loads the
// scenario, an optional file-name table and optional plain text data from bytes. Throws
// std::invalid_argument when the engine refuses them.
void LoadScript(const std::vector<uint8_t>& scenario,
                const std::vector<uint8_t>& file_names = FileNameTableWriter().Build(),
                const std::vector<uint8_t>& text = TextDataWriter().BuildPlain());

// The position of a byte offset of the loaded image.
const uint32_t* At(uint32_t offset);

// Runs the interpreter from the first command while the wait mode stays 0, at most
// max_steps commands. Returns the position reached (null after a fatal result).
struct RunResult {
    const uint32_t* ip = nullptr;
    uint32_t mode = 0;
    uint32_t effects = 0;
    uint32_t steps = 0;
    uint32_t offset = 0;  // of ip, when not null
};
RunResult RunScript(uint32_t max_steps = 10000, const uint32_t* from = nullptr, uint32_t mode = 0);

}  // namespace testsupport
