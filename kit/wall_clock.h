#pragma once
// The one place the kit reads the device's wall clock (UTC): the seeding of the random
// generators, the UUID's time stamp and the local weekday of the shop's daily pack. Tests put a
// fixed clock in its place.

#include <cstdint>

namespace vlutils {

struct WallTime {
    int64_t seconds = 0;       // since 1970-01-01 00:00:00 UTC
    int32_t microseconds = 0;  // 0-999999
};

using WallClockSource = WallTime (*)();

WallTime wallClockNow();
// The weekday of wallClockNow() in the device's time zone: 0 Sunday to 6 Saturday (0 when the
// time cannot be read).
int localWeekday();
// Replaces the clock; null puts the system clock back.
void setWallClockSource(WallClockSource source);

}  // namespace vlutils
