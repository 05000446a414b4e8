/*
 * Tracks the message window: the name and message text box ids of each message slot, showing and
 * hiding the window's objects on priorities 11 to 14 together with its button group, choice list
 * and wait gauge, and fading the window out on the animation timeline. A hide with restore first
 * records each box's visibility and whether the click mark exists. A later show with restore
 * brings that state back, but only if the window was shown at that hide. WindowFade mode 1 starts
 * a fade and mode 2 ends it, putting back the alphas recorded at the start in object list order
 * and making every slot box opaque again.
 */
#include "script/message_window.h"

#include <vector>

#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"
#include "script/game_thread.h"
#include "script/script_timelines.h"
#include "script/skip_auto.h"
#include "text/text_box.h"
#include "text/text_box_attributes.h"
#include "text/wait_gauge.h"

namespace engine {

// Text box ids per slot; kNoTextBox means the slot has no box, and SlotTextBox then gives null,
// which the text box helpers are handed as is.
int32_t g_aiNameTextId[kMessageSlots];
int32_t g_aiMessageTextId[kMessageSlots];
uint32_t g_dwMessageFlags;
// 0 means the window has no button group; ShowWindowButtons and HideWindowButtons skip it.
int32_t g_iWindowButtonSlot;
WaitGauge* g_pWaitGauge;
uint32_t g_bMessageWindowShown;

namespace {

constexpr int32_t kWindowFirstPriority = 11;
constexpr int32_t kWindowLastPriority = 14;
constexpr uint32_t kButtonGroupStays = 1;  // the close action the window shows its group with
constexpr int32_t kOpaque = 255;

// Snapshot written by RememberVisibleAndHide and read only by ShowWindow and BringBackRemembered.
uint32_t g_bWindowShownAtHide;
uint32_t g_adwNameVisibleAtHide[kMessageSlots];
uint32_t g_adwMessageVisibleAtHide[kMessageSlots];
uint32_t g_bClickMarkAtHide;
// The alphas of the window's objects when the fade began, one per object in list order
// (however many the script stacked on the window's priorities).
std::vector<int32_t> g_adwWindowFadeAlpha;
// Nonzero only between a StartFade that added fades and the next EndFade or WindowFade mode 0.
uint32_t g_bWindowFading;

// Calls f on each existing box of these ids, each box once.
template <typename F>
void ForEachDistinctBox(const int32_t (&ids)[kMessageSlots], F f) {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        bool seen = false;
        // Slots may share a box id; a repeat is skipped so a shared box gets one fade track
        // instead of two fading it at once.
        for (int before = 0; before < slot; ++before) seen |= ids[before] == ids[slot];
        if (seen) continue;
        if (TextBox* box = SlotTextBox(ids[slot])) f(box);
    }
}

void ShowWindowButtons() {
    GameServices& services = Services();
    const auto slot = static_cast<uint32_t>(g_iWindowButtonSlot);
    if (slot != 0 && services.HasButtonGroup(slot))
        services.ShowButtonGroup(slot, kButtonGroupStays);
}

void HideWindowButtons() {
    GameServices& services = Services();
    const auto slot = static_cast<uint32_t>(g_iWindowButtonSlot);
    if (slot != 0 && services.HasButtonGroup(slot)) services.HideButtonGroup(slot);
}

void SetGaugeWindowShown(uint8_t shown) {
    if (g_pWaitGauge != nullptr) SetWaitGaugeWindowShown(g_pWaitGauge, shown);
}

void BringBackRemembered() {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        // Only a box that was visible at the hide is written back; a box hidden then keeps
        // whatever visibility it has now.
        if (g_adwNameVisibleAtHide[slot] != 0) {
            SetTextBoxVisible(SlotTextBox(g_aiNameTextId[slot]), g_adwNameVisibleAtHide[slot]);
        }
        if (g_adwMessageVisibleAtHide[slot] != 0) {
            SetTextBoxVisible(SlotTextBox(g_aiMessageTextId[slot]),
                              g_adwMessageVisibleAtHide[slot]);
        }
    }
    // The click mark comes back only if it was on its priority when the window was hidden;
    // otherwise it is removed.
    ReloadClickMark(g_bClickMarkAtHide != 0 ? 1 : 0);
}

uint32_t RememberAndHide(int32_t id) {
    TextBox* box = SlotTextBox(id);
    const uint32_t visible = GetTextBoxVisible(box);
    SetTextBoxVisible(box, 0);
    return visible;
}

void RememberVisibleAndHide() {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        g_adwNameVisibleAtHide[slot] = RememberAndHide(g_aiNameTextId[slot]);
        g_adwMessageVisibleAtHide[slot] = RememberAndHide(g_aiMessageTextId[slot]);
    }
    g_bClickMarkAtHide = FindObjectByPriority(kClickMarkPriority, nullptr) != nullptr ? 1 : 0;
    g_bWindowShownAtHide = g_bMessageWindowShown;
}

void ShowWindow(uint32_t restore) {
    if (restore) {
        // A restoring show after a hide that found the window already hidden leaves everything
        // hidden.
        if (g_bWindowShownAtHide == 0) return;
        BringBackRemembered();
    }
    ShowObjectsInPriorityRange(kWindowFirstPriority, kWindowLastPriority, 1);
    ShowWindowButtons();
    if (Services().HasChoiceList()) Services().ShowChoiceList();
    SetGaugeWindowShown(1);
    g_bMessageWindowShown = 1;
}

void HideWindow(uint32_t restore) {
    if (restore) RememberVisibleAndHide();
    HideWindowButtons();
    ReloadClickMark(0);
    ShowObjectsInPriorityRange(kWindowFirstPriority, kWindowLastPriority, 0);
    if (Services().HasChoiceList()) Services().HideChoiceList();
    SetGaugeWindowShown(0);
    g_bMessageWindowShown = 0;
}

// The window's objects and text boxes fade to nothing on consecutive tracks of the timeline.
void AddWindowFades(uint32_t ms) {
    uint32_t track = 0;
    uint32_t cursor = 0;
    g_adwWindowFadeAlpha.clear();
    while (GraphicObject* object =
               FindObjectInPriorityRange(kWindowFirstPriority, kWindowLastPriority, &cursor)) {
        const int32_t alpha = GetObjectAlpha(object);
        g_adwWindowFadeAlpha.push_back(alpha);
        // Each fade lowers alpha by its current value, down to 0 over ms; with three window
        // objects they take tracks 0 to 2 and the first text box starts on track 3.
        g_pAnimManager->AddFade(track, object, -alpha, ms, false);
        ++track;
    }
    auto fade_box = [&](TextBox* box) {
        g_pAnimManager->AddTextFade(track, box, -kOpaque, 0, ms, false);
        ++track;
    };
    ForEachDistinctBox(g_aiNameTextId, fade_box);
    ForEachDistinctBox(g_aiMessageTextId, fade_box);
}

void StartFade(uint32_t ms) {
    HideWindowButtons();
    ReloadClickMark(0);
    SetGaugeWindowShown(0);
    // Buttons, click mark and gauge go at once even without a fade; with ms 0 or no animation
    // manager, g_bWindowFading stays 0, so EndFade later restores nothing.
    if (ms == 0 || g_pAnimManager == nullptr) return;
    AddWindowFades(ms);
    g_bWindowFading = 1;
}

void EndFade() {
    if (!g_bWindowFading) return;
    uint32_t cursor = 0;
    size_t k = 0;
    while (GraphicObject* object =
               FindObjectInPriorityRange(kWindowFirstPriority, kWindowLastPriority, &cursor)) {
        // An object added to the window during the fade had no alpha remembered: it keeps its
        // own.
        if (k < g_adwWindowFadeAlpha.size()) SetObjectAlpha(object, g_adwWindowFadeAlpha[k], 0);
        // k counts every object, so recorded alphas pair with objects by list position; objects
        // removed during the fade shift that pairing.
        ++k;
    }
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        // Boxes return to full opacity, not to an alpha recorded before the fade.
        SetTextBoxAlpha(SlotTextBox(g_aiNameTextId[slot]), kOpaque);
        SetTextBoxAlpha(SlotTextBox(g_aiMessageTextId[slot]), kOpaque);
    }
    SetGaugeWindowShown(1);
    g_bWindowFading = 0;
}

}  // namespace

void ResetMessageWindowState() {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        g_aiNameTextId[slot] = kNoTextBox;
        g_aiMessageTextId[slot] = kNoTextBox;
        g_adwNameVisibleAtHide[slot] = 0;
        g_adwMessageVisibleAtHide[slot] = 0;
    }
    g_dwMessageFlags = 0;
    g_iWindowButtonSlot = 0;
    g_bMessageWindowShown = 0;
    g_bWindowShownAtHide = 0;
    g_bClickMarkAtHide = 0;
}

void ShowMessageWindow(uint32_t show, uint32_t restore) {
    if (show) {
        ShowWindow(restore);
    } else {
        HideWindow(restore);
    }
}

void WindowFade(uint32_t mode, uint32_t ms) {
    switch (mode) {
        case 0:
            // Mode 0 cancels a fade without restoring alphas and refills the recorded list with
            // kMessageSlots opaque entries.
            g_adwWindowFadeAlpha.assign(kMessageSlots, kOpaque);
            g_bWindowFading = 0;
            break;
        case 1:
            StartFade(ms);
            break;
        case 2:
            EndFade();
            break;
        default:
            break;
    }
}

void ClearWindowText() {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        ClearTextBox(SlotTextBox(g_aiNameTextId[slot]));
        ClearTextBox(SlotTextBox(g_aiMessageTextId[slot]));
    }
}

void HideMessageTextBoxes() {
    for (int slot = 0; slot < kMessageSlots; ++slot) {
        SetTextBoxVisible(SlotTextBox(g_aiNameTextId[slot]), 0);
        SetTextBoxVisible(SlotTextBox(g_aiMessageTextId[slot]), 0);
    }
}

void StartMessageWaitGauge(uint32_t ms) {
    if (g_pWaitGauge != nullptr) StartWaitGauge(g_pWaitGauge, ms);
}

void EnableMessageWaitGauge(bool on) {
    if (g_pWaitGauge != nullptr) SetWaitGaugeEnabled(g_pWaitGauge, on ? 1 : 0);
}

void DestroyMessageWaitGauge() {
    // The pointer is nulled afterwards so the gauge helpers above skip a deleted gauge.
    DeleteWaitGauge(g_pWaitGauge);
    g_pWaitGauge = nullptr;
}

TextBox* SlotTextBox(int32_t id) {
    // kNoTextBox short-circuits to null without a lookup.
    return id != kNoTextBox ? FindTextBox(static_cast<uint32_t>(id)) : nullptr;
}

}  // namespace engine
