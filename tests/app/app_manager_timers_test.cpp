#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/app_manager.h"
#include "app/var_list.h"
#include "kit/calendar_time.h"
#include "tests/app/app_manager_fixture.h"

namespace {

constexpr int64_t kMinuteMs = 60000;
constexpr int64_t kDayMs = 86400000;

// Milliseconds of a UTC date and time (month from 0).
int64_t at(int year, int month, int day, int hour = 12, int minute = 0) {
    vlutils::_timeData t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    return vlutils::_gettimems(&t);
}

// The shared manager with a fresh save and slot record, its clock at a fixed instant.
struct TimersTest : app_test::AppManagerTest {
    void SetUp() override {
        AppManagerTest::SetUp();
        manager->saveData = std::make_unique<SaveData>();
        manager->saveInfo = std::make_unique<SaveInfoData>();
        manager->saveIndex = 0;
        manager->saveName = "local";
        setClock(at(2024, 4, 10));
    }
    void TearDown() override {
        VarList::purgeSharedVarLIst();
        AppManagerTest::TearDown();
    }
    void setClock(int64_t ms) {
        manager->setSvrTimeMs(ms / 1000);
        manager->tick(static_cast<float>(ms % 1000) / 1000.0f);
        ASSERT_EQ(manager->clockMs, ms);
    }
    SaveData& save() { return *manager->saveData; }
};

// --- timed upgrades ------------------------------------------------------------------------------

TEST_F(TimersTest, StartingAnUpgradeUsesTheSlotsDurationGroupAndWritesTheSave) {
    VarList* vars = VarList::getInstance();
    vars->setTowerHeroSkillUpMinute(0, 3, 30);
    vars->setTowerHeroSkillUpMinute(1, 3, 45);
    vars->setTowerHeroSkillUpMinute(2, 3, 60);
    // About 34.7 days: the end lies beyond what a 32-bit millisecond count can hold.
    vars->setTowerHeroSkillUpMinute(0, 14, 50000);

    struct Case {
        int slot;
        int level;
        int64_t durationMs;
    };
    for (const Case& c : {Case{2, 3, 30 * kMinuteMs}, Case{4, 3, 45 * kMinuteMs}, Case{6, 3, 60 * kMinuteMs},
                          Case{0, 14, 50000 * kMinuteMs}}) {
        SCOPED_TRACE(c.slot);
        const int64_t counter = save().getSaveIdx();
        manager->setUpgradeTime(c.slot, c.level);
        EXPECT_EQ(save().getUpgradeState(c.slot), 1);
        EXPECT_EQ(save().getUpgradeEndTime(c.slot), manager->clockMs + c.durationMs);
        EXPECT_EQ(save().getSaveIdx(), counter + 2) << "written, then synced";
    }
}

TEST_F(TimersTest, StartingAnUpgradeThatIsNotIdleChangesNothing) {
    VarList::getInstance()->setTowerHeroSkillUpMinute(0, 1, 30);
    for (int state : {1, 2}) {
        SCOPED_TRACE(state);
        save().setUpgradeState(2, state);
        save().setUpgradeEndTime(2, 777);
        const int64_t counter = save().getSaveIdx();
        manager->setUpgradeTime(2, 1);
        EXPECT_EQ(save().getUpgradeState(2), state);
        EXPECT_EQ(save().getUpgradeEndTime(2), 777);
        EXPECT_EQ(save().getSaveIdx(), counter);
    }
}

TEST_F(TimersTest, RemainingTimeMarksTheSlotFinishedOnlyOnceTheEndHasPassed) {
    const int64_t end = manager->clockMs + 5000;
    save().setUpgradeState(5, 1);
    save().setUpgradeEndTime(5, end);
    save().setAppData(1, 3, 4);
    manager->setUpgradeEndShow(5, false);

    EXPECT_EQ(manager->getUpgradeRamainTime(5), 5000);

    setClock(end);
    EXPECT_EQ(manager->getUpgradeRamainTime(5), 0);
    EXPECT_EQ(save().getUpgradeState(5), 1) << "exactly at the end it is still running";
    EXPECT_FALSE(manager->getUpgradeEndShow(5));

    setClock(end + 1);
    const int64_t counter = save().getSaveIdx();
    EXPECT_EQ(manager->getUpgradeRamainTime(5), 0);
    EXPECT_EQ(save().getUpgradeState(5), 2);
    EXPECT_EQ(save().getUpgradeEndTime(5), 0);
    EXPECT_EQ(save().getSaveIdx(), counter + 2);
    EXPECT_TRUE(manager->getUpgradeEndShow(5));
    EXPECT_EQ(save().getAppData(1, 3), 4.0f) << "the level rises only when the upgrade is applied";

    save().setUpgradeState(3, 0);
    save().setUpgradeEndTime(3, manager->clockMs + 5000);
    EXPECT_EQ(manager->getUpgradeRamainTime(3), 0) << "an idle slot has nothing left";
}

TEST_F(TimersTest, CheckingUpgradesRaisesTheLevelOfEachCompletedSlotByOne) {
    struct Case {
        int slot;
        int main;
        int sub;
    };
    const Case slots[] = {{0, 5, 0}, {1, 5, 1}, {2, 5, 2}, {3, 5, 3}, {4, 5, 16}, {5, 1, 3}, {6, 1, 4}, {7, 1, 5}};
    for (const Case& c : slots) {
        SCOPED_TRACE(c.slot);
        manager->saveData = std::make_unique<SaveData>();
        save().setAppData(c.main, c.sub, 3.7f);  // a fraction is dropped before the rise
        manager->setUpgradeEndShow(c.slot, false);

        save().setUpgradeState(c.slot, 1);
        save().setUpgradeEndTime(c.slot, manager->clockMs);
        EXPECT_FALSE(AppManager::checkUpgradeTime()) << "the end has not passed yet";
        EXPECT_EQ(save().getAppData(c.main, c.sub), 3.7f);

        save().setUpgradeState(c.slot, 2);  // finished: its end time is already 0
        save().setUpgradeEndTime(c.slot, 0);
        const int64_t counter = save().getSaveIdx();
        EXPECT_TRUE(AppManager::checkUpgradeTime());
        EXPECT_EQ(save().getAppData(c.main, c.sub), 4.0f);
        EXPECT_EQ(save().getUpgradeState(c.slot), 0);
        EXPECT_TRUE(manager->getUpgradeEndShow(c.slot));
        EXPECT_EQ(save().getSaveIdx(), counter + 2);
        EXPECT_FALSE(AppManager::checkUpgradeTime()) << "applied once only";
        EXPECT_EQ(save().getAppData(c.main, c.sub), 4.0f);
    }
}

TEST_F(TimersTest, ARunningUpgradeWhoseEndPassedCompletesWithTheOthers) {
    save().setAppData(5, 0, 2);
    save().setAppData(5, 1, 7);
    save().setAppData(5, 2, 1);
    save().setUpgradeState(0, 1);
    save().setUpgradeEndTime(0, manager->clockMs - 1);  // passed while the app was closed
    save().setUpgradeState(1, 1);
    save().setUpgradeEndTime(1, manager->clockMs + kMinuteMs);  // still running
    save().setUpgradeState(2, 2);

    EXPECT_TRUE(AppManager::checkUpgradeAnyDone());
    EXPECT_EQ(save().getAppData(5, 0), 3.0f);
    EXPECT_EQ(save().getUpgradeState(0), 0);
    EXPECT_EQ(save().getUpgradeEndTime(0), 0);
    EXPECT_EQ(save().getAppData(5, 1), 7.0f);
    EXPECT_EQ(save().getUpgradeState(1), 1);
    EXPECT_EQ(save().getAppData(5, 2), 2.0f);
}

// --- VIP -------------------------------------------------------------------------------------------

TEST_F(TimersTest, VipTimeIsAddedToARunningPeriod) {
    const int64_t end = manager->clockMs + 3 * kDayMs;
    save().setVipEndTime(end);
    save().addVipEndTime(kDayMs);
    EXPECT_EQ(save().getVipEndTime(), end + kDayMs);
}

TEST_F(TimersTest, VipCountsOnlyUntilItsEndByTheAppClock) {
    const int64_t now = manager->clockMs;
    struct Case {
        int64_t end;
        bool active;
        int64_t endAfterCheck;
    };
    for (const Case& c : {Case{0, false, 0}, Case{now + 1, true, now + 1}, Case{now, true, now},
                          Case{now - 1, false, 0}, Case{1, false, 0}}) {
        SCOPED_TRACE(c.end);
        save().setVipEndTime(c.end);
        EXPECT_EQ(AppManager::isVipActive(), c.active) << "before the period is cleared";
        const int64_t counter = save().getSaveIdx();
        AppManager::checkVipTime();
        EXPECT_EQ(save().getVipEndTime(), c.endAfterCheck);
        EXPECT_EQ(save().getSaveIdx(), counter + (c.end != c.endAfterCheck ? 2 : 0));
        EXPECT_EQ(AppManager::isVipActive(), c.active);
    }
}

// --- free gift box ---------------------------------------------------------------------------------

TEST_F(TimersTest, TheFreeGiftBoxOpensOnceFortyFiveMinutesHavePassed) {
    const int64_t now = manager->clockMs;
    struct Case {
        int64_t stored;
        bool open;
    };
    for (const Case& c : {Case{now - 2700000, false}, Case{now - 2700001, true}, Case{now, false},
                          Case{now + kDayMs, false}, Case{0, true}, Case{INT64_MAX, false}}) {
        SCOPED_TRACE(c.stored);
        save().setItemZeroTime(c.stored);
        EXPECT_EQ(manager->checkItemZeroTime(), c.open);
    }
}

// --- daily check-in ----------------------------------------------------------------------------------

struct CheckInTest : TimersTest {
    // Marks of a calendar that has been used.
    void markCalendar() {
        manager->saveInfo->setAppData(1, 0, 5);
        manager->saveInfo->setAppData(2, 3, 1);
        manager->saveInfo->setAppData(3, 27, 1);
    }
    bool calendarReset() {
        const SaveInfoData& info = *manager->saveInfo;
        return info.getAppData(1, 0) == 0 && info.getAppData(2, 3) == 0 && info.getAppData(3, 27) == 0;
    }
};

TEST_F(CheckInTest, ANewDayChecksInAndANewMonthResetsTheCalendar) {
    struct Case {
        const char* what;
        int64_t last;
        int64_t today;
        bool newDay;
        bool reset;
    };
    const Case cases[] = {
        {"next day, same month", at(2024, 0, 30, 23, 59), at(2024, 0, 31, 0, 1), true, false},
        {"first of the month", at(2024, 0, 31), at(2024, 1, 1), true, true},
        {"first of the next year's same month", at(2023, 1, 20), at(2024, 1, 1), true, true},
        {"same month of a later year", at(2023, 4, 3), at(2024, 4, 10), true, false},
        {"later in another month", at(2024, 2, 28), at(2024, 3, 2), true, true},
        {"same day", at(2024, 0, 30, 1), at(2024, 0, 30, 23), false, false},
        {"date moved back a day", at(2024, 0, 30), at(2024, 0, 29), false, true},
        {"fresh save in March", 0, at(2024, 2, 10), true, true},
        {"fresh save in mid-January", 0, at(2024, 0, 15), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->saveData = std::make_unique<SaveData>();
        markCalendar();
        save().setLoginTime(c.last);
        setClock(c.today);
        const int64_t counter = save().getSaveIdx();

        EXPECT_EQ(manager->checkLogIn(), c.newDay);
        EXPECT_EQ(calendarReset(), c.reset);
        EXPECT_EQ(manager->getLoginTime(), c.newDay ? c.today : c.last);
        EXPECT_EQ(save().getSaveIdx(), counter + (c.newDay ? 2 : 0));
    }
}

TEST_F(CheckInTest, ASecondCheckInOnTheSameDayAnswersFalse) {
    save().setLoginTime(at(2024, 0, 30));
    setClock(at(2024, 0, 31, 8));
    EXPECT_TRUE(manager->checkLogIn());
    markCalendar();
    setClock(at(2024, 0, 31, 22));
    EXPECT_FALSE(manager->checkLogIn());
    EXPECT_FALSE(calendarReset());
    EXPECT_EQ(manager->getLoginTime(), at(2024, 0, 31, 8));
}

TEST(CheckInDates, DatesCompareByYearThenMonthThenDay) {
    auto date = [](int year, int month, int day, int hour) {
        vlutils::_timeData t;
        t.year = year;
        t.month = month;
        t.day = day;
        t.hour = hour;
        return t;
    };
    struct Case {
        vlutils::_timeData a, b;
        bool older, later;
    };
    for (const Case& c : {Case{date(2024, 0, 5, 23), date(2024, 0, 5, 1), false, false},
                          Case{date(2023, 11, 31, 0), date(2024, 0, 1, 0), true, false},
                          Case{date(2024, 1, 1, 0), date(2024, 0, 31, 0), false, true},
                          Case{date(2024, 5, 2, 0), date(2024, 5, 20, 0), true, false},
                          Case{date(2025, 0, 1, 0), date(2024, 11, 31, 0), false, true}}) {
        SCOPED_TRACE(testing::Message() << c.a.year << "-" << c.a.month << "-" << c.a.day);
        EXPECT_EQ(AppManager::checkLogOnTimeOldDay(c.a, c.b), c.older);
        EXPECT_EQ(AppManager::checkLogOnTimeDiffDay(c.a, c.b), c.later);
    }
}

}  // namespace
