// The engine's own script host: what the interpreter's commands reach outside the script. The
// game thread's queue and the programs started for the script are served here; the controls,
// objects and timelines through the game thread's services.
#pragma once

#include "script/script_host.h"

namespace engine {

class EngineScriptHost final : public ScriptHost {
public:
    bool PostToGameThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    uint32_t ClickMarkFile() override;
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

}  // namespace engine
