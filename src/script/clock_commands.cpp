// Group 0x0040: the local date and time at the moment of the command, into the result
// register.
#include "platform/os/local_time.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace engine {
namespace {

template <uint16_t platform::LocalDateTime::*kField>
const uint32_t* LocalTimeField(CommandCursor& c) {
    g_iResult = platform::GetLocalDateTime().*kField;
    return c.Next();
}

using platform::LocalDateTime;

constexpr CommandRegistration kClockCommands[] = {
    {0x00400001, LocalTimeField<&LocalDateTime::year>},
    {0x00400101, LocalTimeField<&LocalDateTime::month>},
    {0x00400201, LocalTimeField<&LocalDateTime::day>},
    {0x00400301, LocalTimeField<&LocalDateTime::hour>},
    {0x00400401, LocalTimeField<&LocalDateTime::minute>},
    {0x00400501, LocalTimeField<&LocalDateTime::second>},
};

}  // namespace

std::span<const CommandRegistration> ClockCommands() {
    return kClockCommands;
}

}  // namespace engine
