/*
 * Gives the interpreter a host that writes each call it receives into `calls` as one line of text,
 * and lets a test reset and load the engine's script state and then step the interpreter.
 * LoadScript must run before At and RunScript, since both read the image and start position it
 * loads; RunResult then tells where stepping stopped and why.
 */
#include "support/script_harness.h"

#include <stdexcept>

#include "script/call_stack.h"
#include "script/flow_control.h"
#include "script/interpreter.h"
#include "script/script_data.h"
#include "script/script_levels.h"
#include "script/variables.h"

namespace testsupport {

namespace {
// Null names print as "(null)", so a recorded line still shows that the argument was absent.
std::string Text(const char* text) {
    return text != nullptr ? text : "(null)";
}
}  // namespace

// The answer is whatever the test put in queue_accepts, so a case can make the post fail; the call
// is recorded either way.
bool RecordingScriptHost::PostToGameThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    calls.push_back("Post " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                    std::to_string(lParam));
    return queue_accepts;
}

void RecordingScriptHost::ReloadClickMark(int show) {
    calls.push_back("ReloadClickMark " + std::to_string(show));
}
void RecordingScriptHost::DeleteButtonGroupsFromLevel(uint32_t level) {
    calls.push_back("DeleteButtonGroupsFromLevel " + std::to_string(level));
}
void RecordingScriptHost::DeleteButtonGroup(uint32_t slot) {
    calls.push_back("DeleteButtonGroup " + std::to_string(slot));
}
void RecordingScriptHost::DeleteObjectsFromPriority(uint32_t priority) {
    calls.push_back("DeleteObjectsFromPriority " + std::to_string(priority));
}
void RecordingScriptHost::DeleteChoiceList() {
    calls.push_back("DeleteChoiceList");
}
void RecordingScriptHost::DeleteTimeline() {
    calls.push_back("DeleteTimeline");
}
void RecordingScriptHost::SetInBacklog(bool in_backlog) {
    // A bool prints through std::to_string as 1 or 0, so entering the backlog records
    // "SetInBacklog 1".
    calls.push_back("SetInBacklog " + std::to_string(in_backlog));
}
void RecordingScriptHost::ResetChoiceHighlight() {
    calls.push_back("ResetChoiceHighlight");
}
void RecordingScriptHost::ResetButtonHovers() {
    calls.push_back("ResetButtonHovers");
}
void RecordingScriptHost::CancelSliderHovers() {
    calls.push_back("CancelSliderHovers");
}
void RecordingScriptHost::SetRunOnExit(const char* file_name, bool flag) {
    calls.push_back("SetRunOnExit " + Text(file_name) + " " + std::to_string(flag));
}
void RecordingScriptHost::RunOnExit() {
    calls.push_back("RunOnExit");
}
void RecordingScriptHost::ClearRunOnExit() {
    calls.push_back("ClearRunOnExit");
}
void RecordingScriptHost::OpenFolderInExplorer(const char* file_name, const char* sub_path) {
    calls.push_back("OpenFolder " + Text(file_name) + " " + Text(sub_path));
}
void RecordingScriptHost::OpenVolumeControl() {
    calls.push_back("OpenVolumeControl");
}

void LoadScript(const std::vector<uint8_t>& scenario, const std::vector<uint8_t>& file_names,
                const std::vector<uint8_t>& text) {
    // Banks, call stack, levels and flow-control state are cleared before the old data is freed
    // and the new files parsed, so no case inherits the one before it.
    engine::ResetVariables();
    engine::InitCallStack();
    engine::ResetScriptLevels();
    engine::ResetFlowControlState();
    engine::FreeScriptData();
    if (!engine::ParseScenario(scenario.data(), scenario.size())) {
        throw std::invalid_argument("scenario refused");
    }
    // A refused table throws after the scenario was already parsed, so the scenario stays loaded
    // without a table.
    if (!engine::ParseFileNameTable(file_names.data(), file_names.size())) {
        throw std::invalid_argument("file-name table refused");
    }
    engine::SetTextData(text.data(), text.size());
}

const uint32_t* At(uint32_t offset) {
    // The image is read as 32-bit words, so the byte offset is divided by 4: offset 8 is the third
    // word, and offset 10 rounds down to that same word.
    return engine::ScriptImageBase() + offset / 4;
}

RunResult RunScript(uint32_t max_steps, const uint32_t* from, uint32_t mode) {
    RunResult result;
    result.ip = from != nullptr ? from : engine::GetScriptStart();
    result.mode = mode;
    // Stepping ends at a null position, at a nonzero wait mode or after max_steps commands; a
    // nonzero starting mode runs no command, and steps counts only the commands run.
    while (result.ip != nullptr && result.mode == 0 && result.steps < max_steps) {
        result.ip = engine::ExecScriptCommand(result.ip, &result.mode, &result.effects);
        ++result.steps;
    }
    // offset stays 0 when the run ended on a null position.
    if (result.ip != nullptr) result.offset = engine::ScriptOffsetOf(result.ip);
    return result;
}

}  // namespace testsupport
