#include "kit/wall_clock.h"

#include <sys/time.h>

#include <atomic>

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

bool localCalendarNow(std::tm& local) {
    const auto seconds = static_cast<time_t>(wallClockNow().seconds);
    if (localtime_r(&seconds, &local)) return true;
    local = std::tm{};
    return false;
}

void setWallClockSource(WallClockSource replacement) { source.store(replacement ? replacement : &systemClock); }

}  // namespace vlutils
