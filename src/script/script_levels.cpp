/*
 * Holds each level's records as global arrays indexed by g_iLevel. It also maps game-thread input
 * messages to the script offsets stored in the current level's handler table. GetInputHandler
 * first turns a message into a table entry, then reads that entry for the current level; closing
 * always reads level 0. ResetScriptLevels clears all of it.
 */
#include "script/script_levels.h"

#include <cstring>

#include "script/game_messages.h"

namespace engine {

uint32_t g_iLevel;
uint32_t g_adwWaitLength[kScriptLevels];
uint32_t g_adwWaitStart[kScriptLevels];
uint32_t g_adwStopwatch[kScriptLevels];
uint32_t g_abClearPriority1[kScriptLevels];
uint32_t g_abClearPriority4[kScriptLevels];
uint32_t g_aInputHandlers[kScriptLevels][kInputHandlerEntries];

// 5 levels, 14 entries and 4 bytes make 280. A change to either count or to the entry type breaks
// the saved-game layout.
static_assert(sizeof(g_aInputHandlers) == 280, "the saved games keep the tables as 280 bytes");

bool InitInputHandlers() {
    std::memset(g_aInputHandlers, 0, sizeof(g_aInputHandlers));
    return true;
}

bool FreeInputHandlers() {
    std::memset(g_aInputHandlers, 0, sizeof(g_aInputHandlers));
    return true;
}

void ResetScriptLevels() {
    g_iLevel = 0;
    std::memset(g_adwWaitLength, 0, sizeof(g_adwWaitLength));
    std::memset(g_adwWaitStart, 0, sizeof(g_adwWaitStart));
    std::memset(g_adwStopwatch, 0, sizeof(g_adwStopwatch));
    std::memset(g_abClearPriority1, 0, sizeof(g_abClearPriority1));
    std::memset(g_abClearPriority4, 0, sizeof(g_abClearPriority4));
    InitInputHandlers();
}

namespace {

// Marks a message that has no entry; no real entry index, which is always below 14, can equal it.
constexpr uint32_t kNoEntry = ~0u;

uint32_t KeyEntry(uint32_t key) {
    switch (key) {
        case 13:  // Enter
        case 32:  // Space
            return kHandlerClick;
        case 37:
            return kHandlerLeft;
        case 38:
            return kHandlerUp;
        case 39:
            return kHandlerRight;
        case 40:
            return kHandlerDown;
        default:
            return kNoEntry;
    }
}

uint32_t WheelEntry(uint32_t wParam) {
    // The high 16 bits of wParam hold the signed wheel delta. A delta of 120 gives -1 notch and
    // the forward entry, and -120 gives +1 and the other entry. Any delta from -119 to 119
    // truncates to 0 and also lands on the other entry.
    const int32_t delta = static_cast<int16_t>(wParam >> 16);
    const int32_t notches = -delta / 120;  // truncated toward zero
    return notches < 0 ? kHandlerWheelForward : kHandlerWheelOther;
}

uint32_t EntryForMessage(uint32_t msg, uint32_t wParam, uint32_t from_queue) {
    switch (msg) {
        case GM_TOGGLE_FULLSCREEN:
            return kHandlerFullScreenSwitch;
        case GM_LBUTTONUP:
            return kHandlerClick;
        case GM_MBUTTONUP:
            return kHandlerMiddleClick;
        case GM_RBUTTONUP:
            return kHandlerRightClick;
        case GM_KEYDOWN:
            return KeyEntry(wParam);
        case GM_MOUSEWHEEL:
            return from_queue != 0 ? WheelEntry(wParam) : kNoEntry;
        case GM_XBUTTONUP:
            if (wParam == 0x10000) return kHandlerXButton1;
            if (wParam == 0x20000) return kHandlerXButton2;
            return kNoEntry;
        default:
            return kNoEntry;
    }
}

}  // namespace

uint32_t GetInputHandler(uint32_t msg, uint32_t wParam, uint32_t /*lParam*/, uint32_t from_queue) {
    if (msg == GM_CLOSE) {
        // Whatever the current level, closing reads level 0's table, and only when wParam is all
        // ones; any other close gives 0.
        return wParam == 0xFFFFFFFFu ? g_aInputHandlers[0][kHandlerClose] : 0;
    }
    const uint32_t entry = EntryForMessage(msg, wParam, from_queue);
    // A level of five or more would index past the tables, so it gives no handler.
    if (entry == kNoEntry || g_iLevel >= kScriptLevels) return 0;
    return g_aInputHandlers[g_iLevel][entry];
}

}  // namespace engine
