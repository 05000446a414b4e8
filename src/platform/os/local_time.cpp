#include "platform/os/local_time.h"

#include <ctime>

namespace platform {
namespace {

LocalDateTime FromTimeT(time_t seconds, uint16_t milliseconds) {
    tm local{};
    // A time the C library cannot convert, or whose year does not fit the record, gives the
    // all-zero date rather than garbage.
    if (localtime_r(&seconds, &local) == nullptr) return LocalDateTime{};
    const long year = static_cast<long>(local.tm_year) + 1900;
    if (year < 0 || year > 0xFFFF) return LocalDateTime{};
    LocalDateTime result;
    result.year = static_cast<uint16_t>(year);
    result.month = static_cast<uint16_t>(local.tm_mon + 1);
    result.day_of_week = static_cast<uint16_t>(local.tm_wday);
    result.day = static_cast<uint16_t>(local.tm_mday);
    result.hour = static_cast<uint16_t>(local.tm_hour);
    result.minute = static_cast<uint16_t>(local.tm_min);
    // A leap second is shown as the last second of its minute.
    result.second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    result.milliseconds = milliseconds;
    return result;
}

}  // namespace

LocalDateTime GetLocalDateTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return FromTimeT(now.tv_sec, static_cast<uint16_t>(now.tv_nsec / 1000000));
}

LocalDateTime ToLocalDateTime(int64_t unix_seconds) {
    const time_t seconds = static_cast<time_t>(unix_seconds);
    return FromTimeT(seconds, 0);
}

}  // namespace platform
