#pragma once
// The one place the kit reads the device's wall clock (UTC): the seeding of the random
// generators and the UUID's time stamp. Tests put a fixed clock in its place.
//
// The device's local time (calendar days, the weekday) is this clock in the process's time zone
// (TZ): read it with localCalendarNow, never from the system clock, so that a fixed clock also
// fixes the local day.

#include <cstdint>
#include <ctime>

namespace vlutils {

struct WallTime {
    int64_t seconds = 0;       // since 1970-01-01 00:00:00 UTC
    int32_t microseconds = 0;  // 0-999999
};

using WallClockSource = WallTime (*)();

WallTime wallClockNow();
// Replaces the clock; null puts the system clock back.
void setWallClockSource(WallClockSource source);

// wallClockNow() as the device's local calendar time (tm_wday 0 Sunday to 6 Saturday). False,
// with `local` zeroed, when the time cannot be converted.
bool localCalendarNow(std::tm& local);

}  // namespace vlutils
