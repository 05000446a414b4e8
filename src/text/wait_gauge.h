// The wait gauge: a picture of the message window that runs down while the game waits to go on
// by itself (auto mode). It is whole at the start of the wait, is cut away from one side (and
// may slide) over the last part of the wait, and is gone at its end. It is one gauge graphic on
// layer 27 and any number of decoration parts on layers 26 and 28, all level-0 objects of the
// object list, shown and hidden together. The script makes it; the game thread starts, steps,
// shifts and stops it; the message window's show and hide switch it; a loaded game rebuilds its
// graphics. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/shared_helpers.h"

namespace engine {

inline constexpr int32_t kWaitGaugeLayer = 27;
inline constexpr int32_t kWaitGaugeBackLayer = 26;
inline constexpr int32_t kWaitGaugeFrontLayer = 28;

struct WaitGauge {
    // Low 16 bits 1 to 8: which side is cut and whether the graphic slides with the cut.
    uint32_t kind = 1;
    // The gauge graphic's object id (0: none). The object list may delete the object at any
    // time (the script clears layers), so it is looked up by id, never held by address.
    uint32_t graphic_id = 0;
    uint32_t start_threshold = 0;  // remaining ms at and above which the gauge is whole
    int32_t end_threshold = 0;     // remaining ms at and below which it is gone
    RECT full_source{};            // the graphic's source rectangle when it was made
    float home_x = 0;
    float home_y = 0;
    uint8_t running = 0;
    uint8_t window_shown = 0;
    uint8_t enabled = 0;  // 0 while a message is being revealed
    uint8_t not_erased = 0;
    uint8_t applied = 0;  // the visibility last given to the graphics
    uint32_t end_time = 0;
    uint32_t start_time = 0;

    // Every graphic made for the gauge, in order, to be made again after a load.
    struct RebuildEntry {
        int32_t layer;
        std::string name;
    };
    std::vector<RebuildEntry> rebuild;
};

// A new gauge (kind 1, no graphic, every switch off); null when memory is short.
WaitGauge* InitWaitGauge();
// Deletes the gauge graphic (its parts stay) and the gauge.
void DeleteWaitGauge(WaitGauge* gauge);

void SetWaitGaugeKind(WaitGauge* gauge, uint32_t kind);
void SetWaitGaugeThresholds(WaitGauge* gauge, uint32_t start, int32_t end);

// Loads the gauge graphic hidden on layer 27 and records it; false when it cannot be made.
bool CreateWaitGaugeGraphic(WaitGauge* gauge, const char* name);
// Loads a decoration hidden on layer 26 (flag not 0) or 28; recorded even when it fails, so a
// rebuild tries it again.
bool AddWaitGaugePart(WaitGauge* gauge, const char* name, uint32_t flag);
// A load replaces every object: the gauge's layers are emptied before and made again after.
void DeleteWaitGaugeLayers(WaitGauge* gauge);
void RebuildWaitGauge(WaitGauge* gauge);

// Starts the run-down over ms from now; ignored while running. False without a graphic.
bool StartWaitGauge(WaitGauge* gauge, uint32_t ms);
// Steps to the time left now; false when not running.
bool UpdateWaitGauge(WaitGauge* gauge);
// Pause compensation: the times move on by ms while running.
void ShiftWaitGaugeTimes(WaitGauge* gauge, uint32_t ms);
bool StopWaitGauge(WaitGauge* gauge);
void SetWaitGaugeWindowShown(WaitGauge* gauge, uint8_t shown);
void SetWaitGaugeEnabled(WaitGauge* gauge, uint8_t enabled);

// One step with this many ms left (negative once the wait has overrun); false without a
// graphic.
bool StepWaitGauge(WaitGauge* gauge, int32_t remaining);

}  // namespace engine
