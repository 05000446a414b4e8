/*
 * Implements each script host call by handing it to the engine: messages go to the calling
 * thread's queue, the click mark file is read from its global, and follow-up processes, the file
 * browser and the volume control go to the launch functions. Button groups, objects, the choice
 * list, the timeline, the backlog state and hovers go to the object that Services() returns.
 */
#include "app/engine_script_host.h"

#include "app/launch.h"
#include "common/player_settings.h"
#include "platform/os/thread.h"
#include "script/game_thread.h"
#include "script/skip_auto.h"

namespace engine {

// The commands run on the game thread: its own queue takes the message for a later turn.
bool EngineScriptHost::PostToGameThread(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    return platform::CurrentThreadQueue().Post(msg, wParam, lParam);
}

uint32_t EngineScriptHost::ClickMarkFile() {
    return g_dwClickMarkFile;
}

// The call is written with the namespace so that it reaches the free function of the same name,
// not this member; the same holds for the launch calls below.
void EngineScriptHost::ReloadClickMark(int show) {
    ::engine::ReloadClickMark(show);
}

void EngineScriptHost::DeleteButtonGroupsFromLevel(uint32_t level) {
    Services().DeleteButtonGroupsFromLevel(level);
}

void EngineScriptHost::DeleteButtonGroup(uint32_t slot) {
    Services().DeleteButtonGroup(slot);
}

void EngineScriptHost::DeleteObjectsFromPriority(uint32_t priority) {
    Services().DeleteObjectsFromPriority(priority);
}

void EngineScriptHost::DeleteChoiceList() {
    Services().DeleteChoiceList();
}

void EngineScriptHost::DeleteTimeline() {
    Services().DeleteTimeline();
}

void EngineScriptHost::SetInBacklog(bool in_backlog) {
    Services().SetInBacklog(in_backlog);
}

void EngineScriptHost::ResetChoiceHighlight() {
    Services().ResetChoiceHighlight();
}

void EngineScriptHost::ResetButtonHovers() {
    Services().ResetButtonHovers();
}

void EngineScriptHost::CancelSliderHovers() {
    Services().CancelSliderHovers();
}

// The bool becomes the 1 or 0 that RunOnExit later passes to the new process as "1" or "0".
void EngineScriptHost::SetRunOnExit(const char* file_name, bool flag) {
    ::engine::SetRunOnExit(file_name, flag ? 1 : 0);
}

void EngineScriptHost::RunOnExit() {
    ::engine::RunOnExit();
}

void EngineScriptHost::ClearRunOnExit() {
    ::engine::ClearRunOnExit();
}

// The host's file_name is the path added to the end, and its sub_path is the base folder, which
// becomes the program folder when null.
void EngineScriptHost::OpenFolderInExplorer(const char* file_name, const char* sub_path) {
    // The command names the sub path by a file number and the base folder by a text.
    ::engine::OpenFolderInExplorer(file_name, sub_path);
}

// The launcher's 1 or 0 is dropped: the script gets no result.
void EngineScriptHost::OpenVolumeControl() {
    ::engine::OpenVolumeControl();
}

}  // namespace engine
