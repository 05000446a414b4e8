#include "script/script_timelines.h"

#include <new>

#include "effects/timeline_refs.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"

namespace engine {

AnimManager* g_pAnimManager = nullptr;
AnimManager* g_pVibrateTimeline = nullptr;

namespace {

// Text fades hold a box of the text engine, which the script may delete meanwhile: a box is
// only touched while it is still one of the live boxes.
bool IsLiveTextBox(TextBox* box) {
    for (int32_t i = 0; i < g_nTextBoxCount && i < kTextBoxSlots; ++i) {
        if (g_apTextBoxes[i] == box) return true;
    }
    return false;
}

void Delete(AnimManager*& manager) {
    AnimManager* old = manager;
    manager = nullptr;
    delete old;
}

}  // namespace

AnimManager* NewScriptTimeline() {
    Delete(g_pAnimManager);
    g_pAnimManager = new (std::nothrow) AnimManager;
    return g_pAnimManager;
}

void DeleteScriptTimeline() {
    Delete(g_pAnimManager);
}

void DeleteAllTimelines() {
    Delete(g_pAnimManager);
    Delete(g_pVibrateTimeline);
}

bool TickVibrateTimeline(uint32_t now) {
    if (g_pVibrateTimeline && !g_pVibrateTimeline->Tick(now)) return false;
    Delete(g_pVibrateTimeline);
    return true;
}

void StartTimelines() {
    DeleteAllTimelines();
    InstallTimelineGraphicsHooks();
    TimelineLinks links = CurrentTimelineLinks();
    links.text_box_live = IsLiveTextBox;
    links.text_box_alpha = GetTextBoxAlpha;
    links.add_text_box_alpha = AddTextBoxAlpha;
    SetTimelineLinks(links);
}

}  // namespace engine
