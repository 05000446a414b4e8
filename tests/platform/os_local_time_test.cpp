/*
 * Checks conversion of Unix seconds to a local calendar date and time under a time zone set for
 * the test's scope. It also checks that seconds outside the representable years give the zero
 * date, and that the current local time matches a conversion of time(nullptr) read just before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "platform/os/local_time.h"
#include "support/scoped_env.h"

namespace {

TEST(OsLocalTime, UnixTimeBecomesLocalDateAndTime) {
    // POSIX zone strings invert the sign, so -9 puts local time nine hours ahead of UTC.
    testsupport::ScopedTimeZone zone("JST-9");
    // 2024-01-31 15:00:00 UTC is already the next day nine hours east.
    const platform::LocalDateTime t = platform::ToLocalDateTime(1706713200);
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 2);
    EXPECT_EQ(t.day, 1);
    EXPECT_EQ(t.day_of_week, 4);  // Thursday
    EXPECT_EQ(t.hour, 0);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);

    // Set changes the zone on the same scoped object; under UTC0 the fields equal UTC, here the
    // last second of a 29 February.
    zone.Set("UTC0");
    const platform::LocalDateTime leap = platform::ToLocalDateTime(951868799);
    EXPECT_EQ(leap.month, 2);
    EXPECT_EQ(leap.day, 29);
    EXPECT_EQ(leap.hour, 23);
    EXPECT_EQ(leap.second, 59);
}

TEST(OsLocalTime, TimeOutsideTheRecordGivesTheZeroDate) {
    const testsupport::ScopedTimeZone zone("UTC0");
    const platform::LocalDateTime far = platform::ToLocalDateTime(INT64_MAX);
    EXPECT_EQ(far.year, 0);
    EXPECT_EQ(far.month, 0);
    EXPECT_EQ(platform::ToLocalDateTime(-62135596800 - 86400).year, 0);  // before year 1
}

TEST(OsLocalTime, NowAgreesWithTheSystemDate) {
    const testsupport::ScopedTimeZone zone("JST-9");
    const time_t before = time(nullptr);
    const platform::LocalDateTime now = platform::GetLocalDateTime();
    const platform::LocalDateTime expected = platform::ToLocalDateTime(before);
    // At most a minute apart (the two reads may straddle a minute, even midnight).
    const int now_minute = now.hour * 60 + now.minute;
    const int expected_minute = expected.hour * 60 + expected.minute;
    // The minute difference wraps at 1440: 23:59 then 00:00 gives (0 - 1439 + 1440) % 1440 = 1,
    // which passes.
    EXPECT_LE((now_minute - expected_minute + 1440) % 1440, 1);
    EXPECT_GE(now.year, 2024);
    EXPECT_LT(now.milliseconds, 1000);
}

}  // namespace
