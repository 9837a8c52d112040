#include <gtest/gtest.h>

#include <string>

#include "host/host_run.h"
#include "tests/host/host_launch.h"

namespace host {
namespace {

using TimeZoneLaunchTest = host_launch::HostLaunchTest;

TEST_F(TimeZoneLaunchTest, ThePhonesLocalDayFollowsTheClockInTheZoneTheRunSets) {
    // POSIX rules: zone names would need the machine's time-zone data.
    const struct {
        const char* zone;  // nullptr: the default
        const char* local;
    } cases[] = {
        {nullptr, "clock: local 2026-03-01 23:30:00 weekday 0 (UTC)"},
        {"KST-9", "clock: local 2026-03-02 08:30:00 weekday 1 (KST-9)"},
        {"EST5", "clock: local 2026-03-01 18:30:00 weekday 0 (EST5)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.local);
        ASSERT_EQ(launch("wait 0.1\n",
                         [&](HostOptions& options) {
                             options.clock = "2026-03-01 23:30:00";
                             if (c.zone) options.timezone = c.zone;
                         }),
                  0)
            << errors;
        EXPECT_TRUE(saw(c.local)) << all();
    }
}

TEST(TimeZoneOptionTest, OnlyAZoneNameOrRuleReads) {
    for (const char* good : {"UTC", "Asia/Seoul", "KST-9", "America/Argentina/Buenos_Aires", "<+0330>-3:30"})
        EXPECT_TRUE(isTimeZoneText(good)) << good;
    for (const char* bad : {"", "/etc/passwd", "../../x", "Asia/Seoul;rm", "a b"})
        EXPECT_FALSE(isTimeZoneText(bad)) << bad;
}

}  // namespace
}  // namespace host
