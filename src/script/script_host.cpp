/*
 * Hands each command either the one ScriptHost installed through SetScriptHost or a built-in host
 * whose methods all do nothing. Because CurrentScriptHost always returns a reference, no command
 * has to check for a missing host.
 */
#include "script/script_host.h"

namespace engine {
namespace {

// Used while no host is installed: nothing outside the script is touched.
class NoScriptHost final : public ScriptHost {
public:
    // Refuses every post, so a caller gets the same false it would get from a queue that refuses.
    bool PostToGameThread(uint32_t, uintptr_t, intptr_t) override { return false; }
    uint32_t ClickMarkFile() override { return 0xFFFFFFFFu; }
    void ReloadClickMark(int) override {}
    void DeleteButtonGroupsFromLevel(uint32_t) override {}
    void DeleteButtonGroup(uint32_t) override {}
    void DeleteObjectsFromPriority(uint32_t) override {}
    void DeleteChoiceList() override {}
    void DeleteTimeline() override {}
    void SetInBacklog(bool) override {}
    void ResetChoiceHighlight() override {}
    void ResetButtonHovers() override {}
    void CancelSliderHovers() override {}
    void SetRunOnExit(const char*, bool) override {}
    void RunOnExit() override {}
    void ClearRunOnExit() override {}
    void OpenFolderInExplorer(const char*, const char*) override {}
    void OpenVolumeControl() override {}
};

NoScriptHost g_noHost;
// The pointer starts out null, so until a host is installed the commands get g_noHost. The pointer
// does not own the host, which must outlive its installation or be replaced by null first.
ScriptHost* g_host = nullptr;

}  // namespace

void SetScriptHost(ScriptHost* host) {
    g_host = host;
}

ScriptHost& CurrentScriptHost() {
    return g_host != nullptr ? *g_host : g_noHost;
}

}  // namespace engine
