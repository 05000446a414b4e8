// What the interpreter's commands need from the rest of the engine: the game thread's own queue,
// and the controls, objects and programs that other subsystems own. The game thread installs the
// engine's implementation when it starts; tests install a recording one.
#pragma once

#include <cstdint>

namespace engine {

class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // Posts a message to the game thread's own queue; false when the queue refuses it.
    virtual bool PostToGameThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;

    // The click mark's file setting (-1 when none) and its display.
    virtual uint32_t ClickMarkFile() = 0;
    virtual void ReloadClickMark(int show) = 0;

    // Controls and objects of the script levels.
    virtual void DeleteButtonGroupsFromLevel(uint32_t level) = 0;
    virtual void DeleteButtonGroup(uint32_t slot) = 0;
    virtual void DeleteObjectsFromPriority(uint32_t priority) = 0;
    virtual void DeleteChoiceList() = 0;
    virtual void DeleteTimeline() = 0;
    virtual void SetInBacklog(bool in_backlog) = 0;
    virtual void ResetChoiceHighlight() = 0;  // only while the choice list is shown
    virtual void ResetButtonHovers() = 0;     // every active button group
    virtual void CancelSliderHovers() = 0;    // every active slider

    // Programs started for the script.
    virtual void SetRunOnExit(const char* file_name, bool flag) = 0;
    virtual void RunOnExit() = 0;
    virtual void ClearRunOnExit() = 0;
    virtual void OpenFolderInExplorer(const char* file_name, const char* sub_path) = 0;
    virtual void OpenVolumeControl() = 0;
};

// Installs the host the commands use (null: none; the commands then leave the other subsystems
// alone).
void SetScriptHost(ScriptHost* host);
ScriptHost& CurrentScriptHost();

}  // namespace engine
