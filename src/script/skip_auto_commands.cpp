// Group 0x0030: skipping and auto mode asked and switched by the script.
#include "script/interpreter.h"
#include "script/script_levels.h"
#include "script/skip_auto.h"
#include "script/variables.h"

namespace engine {
namespace {

const uint32_t* IsSkippingNow(CommandCursor& c) {
    g_iResult = IsSkipping() ? 1 : 0;
    return c.Next();
}

const uint32_t* IsAutoNow(CommandCursor& c) {
    g_iResult = IsAutoMode() ? 1 : 0;
    return c.Next();
}

const uint32_t* AutoOn(CommandCursor& c) {
    SetAutoState(6, 0);
    // A click wait in progress ends at the next turn.
    g_adwWaitLength[g_iLevel] = 1;
    return c.Next();
}

const uint32_t* AutoOff(CommandCursor& c) {
    SetAutoState(5, 0);
    return c.Next();
}

constexpr CommandRegistration kSkipAutoCommands[] = {
    {0x00300001, IsSkippingNow},
    {0x00300101, IsAutoNow},
    {0x00300201, AutoOn},
    {0x00300301, AutoOff},
};

}  // namespace

std::span<const CommandRegistration> SkipAutoCommands() {
    return kSkipAutoCommands;
}

}  // namespace engine
