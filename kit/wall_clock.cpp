#include "kit/wall_clock.h"

#include <sys/time.h>

#include <atomic>
#include <ctime>

namespace vlutils {
namespace {

WallTime systemClock() {
    timeval now{};
    gettimeofday(&now, nullptr);
    WallTime t;
    t.seconds = now.tv_sec;
    t.microseconds = static_cast<int32_t>(now.tv_usec);
    return t;
}

std::atomic<WallClockSource> source{&systemClock};

}  // namespace

WallTime wallClockNow() { return source.load()(); }

int localWeekday() {
    const time_t seconds = static_cast<time_t>(wallClockNow().seconds);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return local.tm_wday;
}

void setWallClockSource(WallClockSource replacement) { source.store(replacement ? replacement : &systemClock); }

}  // namespace vlutils
