// Local date and time, as the script's clock queries and the dates of saved games read them.
#pragma once

#include <cstdint>

namespace platform {

struct LocalDateTime {
    uint16_t year = 0;
    uint16_t month = 0;        // 1..12
    uint16_t day_of_week = 0;  // 0 = Sunday
    uint16_t day = 0;          // 1..31
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t milliseconds = 0;
};

LocalDateTime GetLocalDateTime();
// Seconds since 1970 (UTC) to local date and time.
LocalDateTime ToLocalDateTime(int64_t unix_seconds);

}  // namespace platform
