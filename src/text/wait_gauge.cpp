/*
 * Runs a countdown gauge built from graphic objects. Making the gauge loads its graphic and its
 * decoration parts hidden, and records each name and layer so a loaded game can make them again.
 * StartWaitGauge fixes the start and end times; each UpdateWaitGauge then turns the time left into
 * a StepWaitGauge. That step compares the time with the two thresholds and shows the graphic
 * whole, cut by a share of its width or height (and slid for some kinds), or hidden. Visibility is
 * the AND of four switches and is pushed to the graphic and both decoration layers only when it
 * changes.
 */
#include "text/wait_gauge.h"

#include <new>

#include "graphics/object_create.h"
#include "graphics/object_list.h"
#include "graphics/object_properties.h"
#include "platform/os/clock.h"
#include "text/control_calls.h"

namespace engine {
namespace {

GraphicObject* GaugeGraphic(const WaitGauge* gauge) {
    return ControlGraphic(gauge->graphic_id);
}

// Makes an object of a graphic file on a layer of level 0, hidden; its id, 0 when none.
uint32_t AddHiddenObject(const char* name, int32_t layer) {
    if (name == nullptr) return 0;
    const uint32_t id = AddObject(name, -1, layer, 0);
    // The id is returned whether or not an object is found for it.
    if (GraphicObject* object = ControlGraphic(id)) {
        SetObjectShowBits(object, 0, kShowPriority);
    }
    return id;
}

void Record(WaitGauge* gauge, int32_t layer, const char* name) {
    // A null name is kept as an empty string, so a rebuild passes a string rather than null.
    gauge->rebuild.push_back({layer, name != nullptr ? name : ""});
}

void ShowLayer(int32_t layer, uint32_t on) {
    uint32_t cursor = 0;
    // The cursor carries the search on, so each object of the layer is switched in turn until the
    // lookup returns null.
    while (GraphicObject* object = FindObjectByPriority(layer, &cursor)) {
        SetObjectShowBits(object, on, kShowPriority);
    }
}

// The gauge shows only while every one of its four switches is on.
void ApplyVisibility(WaitGauge* gauge) {
    const uint8_t shown =
        gauge->running && gauge->window_shown && gauge->enabled && gauge->not_erased ? 1 : 0;
    // Only changes are applied, so the per-frame steps do not switch every object of two layers
    // each time; applied is updated even when the graphic is gone.
    if (shown == gauge->applied) return;
    if (GraphicObject* graphic = GaugeGraphic(gauge)) {
        SetObjectShowBits(graphic, shown, kShowPriority);
    }
    ShowLayer(kWaitGaugeBackLayer, shown);
    ShowLayer(kWaitGaugeFrontLayer, shown);
    gauge->applied = shown;
}

bool CutsWidth(uint32_t kind) {
    // Kinds 1, 2, 5 and 6 cut the width; every other kind measures and cuts the height.
    return kind == 1 || kind == 2 || kind == 5 || kind == 6;
}

// The full rectangle with e pixels cut off the kind's side.
RECT CutRect(const RECT& full, uint32_t kind, int32_t e) {
    // Example: a source 100 wide from 0, with e 30, gets left 30 for kind 1 and right 70 for kind
    // 2.
    RECT r = full;
    switch (kind) {
        case 1:
        case 6:
            r.left += e;
            break;
        case 2:
        case 5:
            r.right -= e;
            break;
        case 3:
        case 8:
            r.top += e;
            break;
        case 4:
        case 7:
            r.bottom -= e;
            break;
        default:
            break;
    }
    return r;
}

// Kinds 5 to 8 slide the graphic by the cut.
void Slide(const WaitGauge* gauge, GraphicObject* graphic, uint32_t kind, int32_t e) {
    // Positions are counted from the home point saved at creation, so repeated steps set the place
    // outright instead of adding up; kinds 1 to 4 leave the position alone.
    float x = gauge->home_x, y = gauge->home_y;
    switch (kind) {
        case 5:
            x += float(e);
            break;
        case 6:
            x -= float(e);
            break;
        case 7:
            y += float(e);
            break;
        case 8:
            y -= float(e);
            break;
        default:
            return;
    }
    SetObjectPosition(graphic, x, y, 0);
}

// extent x (start - remaining) / (start - end), rounded half up. The caller has end < remaining
// < start, so the quotient lies in 0 .. extent - 1 rounded and the divisor is positive; the
// product may need more than 64 bits.
int32_t ErasedPixels(int32_t extent, int64_t start, int64_t end, int64_t remaining) {
    // An extent of 0 or less is returned as it is. Example: extent 100, start 3000, end 0 and 1000
    // ms left give (200000 + 1500) / 3000 = 67 pixels erased.
    if (extent <= 0) return extent;
    const unsigned __int128 product =
        static_cast<unsigned __int128>(extent) * static_cast<uint64_t>(start - remaining);
    const auto divisor = static_cast<uint64_t>(start - end);
    return static_cast<int32_t>((product + divisor / 2) / divisor);
}

}  // namespace

WaitGauge* InitWaitGauge() {
    return new (std::nothrow) WaitGauge;
}

void DeleteWaitGauge(WaitGauge* gauge) {
    if (gauge == nullptr) return;
    if (GraphicObject* graphic = GaugeGraphic(gauge)) DeleteObject(graphic);
    delete gauge;
}

void SetWaitGaugeKind(WaitGauge* gauge, uint32_t kind) {
    gauge->kind = kind;
}

void SetWaitGaugeThresholds(WaitGauge* gauge, uint32_t start, int32_t end) {
    gauge->start_threshold = start;
    gauge->end_threshold = end;
}

bool CreateWaitGaugeGraphic(WaitGauge* gauge, const char* name) {
    const uint32_t id = AddHiddenObject(name, kWaitGaugeLayer);
    GraphicObject* graphic = ControlGraphic(id);
    if (graphic == nullptr) return false;
    gauge->graphic_id = id;
    // The position and source rectangle taken now are the gauge's home and whole state, and every
    // later step is measured from them; the name is recorded only when the object was made.
    GetObjectPosition(graphic, &gauge->home_x, &gauge->home_y);
    GetObjectSourceRect(graphic, &gauge->full_source);
    Record(gauge, kWaitGaugeLayer, name);
    return true;
}

bool AddWaitGaugePart(WaitGauge* gauge, const char* name, uint32_t flag) {
    const int32_t layer = flag != 0 ? kWaitGaugeBackLayer : kWaitGaugeFrontLayer;
    Record(gauge, layer, name);
    return AddHiddenObject(name, layer) != 0;
}

void DeleteWaitGaugeLayers(WaitGauge* gauge) {
    DeleteObjectsInRange(kWaitGaugeBackLayer, kWaitGaugeFrontLayer + 1);
    // With graphic_id at 0 the gauge has no graphic, so steps return false until RebuildWaitGauge
    // sets it again.
    gauge->graphic_id = 0;
}

void RebuildWaitGauge(WaitGauge* gauge) {
    // Nothing is recorded again here, so the list does not grow; when several layer-27 entries
    // exist, the last one's id is kept.
    for (const WaitGauge::RebuildEntry& entry : gauge->rebuild) {
        const uint32_t id = AddHiddenObject(entry.name.c_str(), entry.layer);
        if (entry.layer == kWaitGaugeLayer) gauge->graphic_id = id;
    }
    // The new graphics are hidden: the next step that finds the gauge shown shows them.
    gauge->applied = 0;
}

bool StartWaitGauge(WaitGauge* gauge, uint32_t ms) {
    if (gauge->running) return true;
    // The times are written before the graphic check, but a failed start leaves running at 0, so
    // no step uses them.
    gauge->start_time = platform::TimeMs();
    gauge->end_time = gauge->start_time + ms;
    if (GaugeGraphic(gauge) == nullptr) return false;
    gauge->running = 1;
    // The first step has the whole time left, which is usually at or above the start threshold, so
    // the gauge shows whole.
    StepWaitGauge(gauge, static_cast<int32_t>(ms));
    return true;
}

bool UpdateWaitGauge(WaitGauge* gauge) {
    if (!gauge->running) return false;
    // The unsigned difference is read as signed, so an overrun comes out negative: end_time 5000
    // at time 5200 gives -200.
    return StepWaitGauge(gauge, static_cast<int32_t>(gauge->end_time - platform::TimeMs()));
}

void ShiftWaitGaugeTimes(WaitGauge* gauge, uint32_t ms) {
    if (!gauge->running) return;
    // Both ends move, so the time left grows by the paused ms and a pause does not run the gauge
    // down.
    gauge->start_time += ms;
    gauge->end_time += ms;
}

bool StopWaitGauge(WaitGauge* gauge) {
    if (gauge->running) {
        gauge->running = 0;
        // Clearing running hides every graphic at once through ApplyVisibility; the cut and the
        // slide stay as they were.
        ApplyVisibility(gauge);
    }
    return true;
}

void SetWaitGaugeWindowShown(WaitGauge* gauge, uint8_t shown) {
    gauge->window_shown = shown;
    ApplyVisibility(gauge);
}

void SetWaitGaugeEnabled(WaitGauge* gauge, uint8_t enabled) {
    gauge->enabled = enabled;
    ApplyVisibility(gauge);
}

bool StepWaitGauge(WaitGauge* gauge, int32_t remaining) {
    GraphicObject* graphic = GaugeGraphic(gauge);
    if (graphic == nullptr) return false;
    // Only the low 16 bits select the kind.
    const uint32_t kind = gauge->kind & 0xFFFF;
    // Both thresholds are compared as signed numbers: an overrun wait (remaining below 0)
    // between a negative end threshold and 0 stays in the run-down instead of showing the
    // whole gauge again.
    const int64_t start = gauge->start_threshold;
    const int64_t end = gauge->end_threshold;
    if (remaining <= end) {
        gauge->not_erased = 0;
        ApplyVisibility(gauge);
    } else if (remaining < start) {
        const RECT& full = gauge->full_source;
        const int32_t extent = CutsWidth(kind) ? full.right - full.left : full.bottom - full.top;
        const int32_t e = ErasedPixels(extent, start, end, remaining);
        // An unknown kind changes nothing but still answers true.
        if (kind < 1 || kind > 8) return true;
        // A cut as wide as the graphic hides it instead of setting an empty source rectangle; the
        // slide below still runs.
        if (e == extent) {
            gauge->not_erased = 0;
            ApplyVisibility(gauge);
        } else {
            const RECT cut = CutRect(full, kind, e);
            SetObjectSourceRect(graphic, &cut, 0);
            gauge->not_erased = 1;
            ApplyVisibility(gauge);
        }
        Slide(gauge, graphic, kind, e);
    } else {
        // The full source rectangle is put back, so a wait shifted back above the start threshold
        // shows the gauge uncut.
        SetObjectSourceRect(graphic, &gauge->full_source, 0);
        gauge->not_erased = 1;
        ApplyVisibility(gauge);
    }
    return true;
}

}  // namespace engine
