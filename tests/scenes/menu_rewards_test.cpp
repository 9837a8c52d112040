// The menu's rewards: the gift box and its cool-down, the attendance panel, the coupon field and
// its results, the door gift and the rewarded video, with the server's answers from a local
// server; and each reward paid exactly once over launches when the app is killed at any write.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/game_random.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/ui_edit_box.h"
#include "platform/network/http_client.h"
#include "tests/platform/network/local_http_server.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using network::test_server::LocalHttpServer;
using network::test_server::Reply;
using network::test_server::SeenRequest;

// One VIP day in milliseconds: 24 * 60 * 60 * 1000 = 86,400,000. A gift's amount is multiplied by
// it when the prize is VIP days.
constexpr int64_t kDayMs = 86'400'000;
// 45 * 60 * 1000 ms, the gift box's wait. The time-left cases subtract from it and step just short
// of it and right onto it.
constexpr int64_t kCoolDownMs = 2'700'000;

// What the next launch reads: the bytes of the save and of the save-info file.
struct LaunchState {
    std::string save;
    std::string info;
};

// A file that cannot be opened reads as an empty string, because the iterators meet the end at
// once. relaunch relies on this and takes empty bytes to mean that the file was not there.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writablePath(const std::string& name) { return engine::FileUtils::getInstance()->getWritablePath() + name; }

// The name is built from saveIndex at each call, so it follows the save slot the manager is using
// at that moment.
std::string saveFile() { return writablePath("vlsave" + std::to_string(AppManager::sharedAppManager()->saveIndex) + ".sav"); }

// Both files are read together, so a state taken between two writes pairs one file's new bytes
// with the other's old ones. That half-way pair is what the attendance test needs.
LaunchState onDisk() { return {readBytes(saveFile()), readBytes(writablePath("vlsi.sav"))}; }

// Every state the disk passes through while the hook is set: a kill may come after any write.
std::vector<LaunchState>* g_states = nullptr;
// The hook is a plain function and carries no context, so the list to fill reaches it through
// g_states. The path it is given is ignored, since either write changes the pair as a whole. With
// g_states null it does nothing.
void keepLaunchState(const std::string&) {
    if (g_states) g_states->push_back(onDisk());
}

class MenuRewardsTest : public menu_test::MenuTest {
protected:
    // The base goes first, since it makes the fresh save whose values are overwritten here. The
    // clock is then fixed and the login stamped again, because freshSave took its login time from
    // nowMs() before clockMs was set. Without a login on kToday, entering the menu could turn the
    // attendance calendar.
    void SetUp() override {
        MenuTest::SetUp();
        loadSheets({"attendance.plist", "monsterback.plist"});
        VarList::getInstance()->setSVR_VAR_Language("en");
        // The strings are loaded again after the language is set to English. The pointer is
        // cleared between delete and load so that stringLoad does not meet a deleted map.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        manager->clockMs = kToday;
        manager->saveData->setLoginTime(kToday);
        // Each test starts from 30 rubies and 100 gold. The literal totals further down count from
        // these, for example 40 after a ten-ruby gift or 230 after a 200-ruby coupon.
        manager->saveData->setAppData(0, 1, 30.0f);
        manager->saveData->setAppData(0, 2, 100.0f);
        // In group 10, entry 0 is 1 while the first gift of a new save is due, and entry 1 is 1
        // while the cool-down runs. Both at zero means the next tap draws from the table.
        manager->saveData->setAppData(10, 0, 0.0f);
        manager->saveData->setAppData(10, 1, 0.0f);
        manager->openVideoRequests = 0;
        // Called for its effect, with the result dropped: a video kept from an earlier test would
        // otherwise be paid by the next menu entered and shift the ruby totals.
        manager->takePendingVideoReward();
        manager->couponCode.clear();
        // No tier and result 1 stand for a coupon that has not been graded, so a result of 0 or -1
        // seen later comes from this test's own answer.
        manager->couponTier = -1;
        manager->couponResult = 1;
        manager->doorRewardAmount = 0;
    }
    void TearDown() override {
        // The hook goes before anything else. A failed ASSERT leaves a test before stopRecording,
        // and g_states would then point at a vector that died with the test body, to be written
        // through at the next save.
        engine::FileUtils::setDurableWriteHook(nullptr);
        g_states = nullptr;
        // Requests still out are dropped before the address is put back, so that an answer to this
        // test cannot arrive in the next one and pay into its save.
        network::HttpClient::getInstance()->cancelAll();
        AppManager::setGameDataServer(AppManager::kGameDataServerScheme, AppManager::kGameDataServerHost,
                                      AppManager::kGameDataServerPort);
        // The callbacks are cleared while the manager outlives the test's scene, so neither can
        // call into a menu that is gone.
        manager->doorEndCallback = nullptr;
        manager->couponEndCallback = nullptr;
        MenuTest::TearDown();
        VarList::purgeSharedVarLIst();
        delete manager->stringMap;
        manager->stringMap = nullptr;
    }

    // 2026-03-11 10:00 UTC, mid-month.
    static constexpr int64_t kToday = 1'773'223'200'000;

    // The save keeps its numbers as floats. The balances are cast to int here so that sums with
    // table amounts compare exactly.
    int rubies() const { return static_cast<int>(manager->saveData->getAppData(0, 1)); }
    int gold() const { return static_cast<int>(manager->saveData->getAppData(0, 2)); }
    float gift(int sub) const { return manager->saveData->getAppData(10, sub); }

    // The save the next launch reads.
    static std::unique_ptr<SaveData> savedOnDisk() {
        // The file is loaded into a separate SaveData, leaving the manager's own untouched. A test
        // can thus tell what reached the disk from what is only in memory. With no text on disk
        // the object keeps its default values.
        auto save = std::make_unique<SaveData>();
        AppManager* manager = AppManager::sharedAppManager();
        const std::string text = manager->loadSaveDataIndex(manager->saveIndex);
        if (!text.empty()) save->replaceWith(text);
        return save;
    }

    // The pop-ups on the menu's layer stack, oldest first.
    static std::vector<CCPopLayer*> pops(const MenuScene* menu) {
        std::vector<CCPopLayer*> found;
        // Layers of other types fail the cast and are skipped. A closed pop-up may still be on the
        // stack, so it is filtered out by its own flag, not by its absence.
        for (const _LayerData& entry : menu->getLayerStack())
            if (auto* pop = dynamic_cast<CCPopLayer*>(entry.layer); pop && !pop->isClosed()) found.push_back(pop);
        return found;
    }
    static std::string message(const CCPopLayer* pop) {
        // A missing pop-up or label gives an empty string, so the comparison fails with a readable
        // message instead of a crash.
        return pop && pop->getMessageLabel() ? pop->getMessageLabel()->getString() : std::string();
    }
    std::string text(const char* key) { return manager->getstringDataStr(key); }

    // The port is taken from the running server, so this must follow the server's ok() check.
    // TearDown puts the game's own address back.
    void useServer(const LocalHttpServer& server) { AppManager::setGameDataServer("http", "127.0.0.1", server.port()); }

    // Runs frames until every request has had its completion.
    static bool pumpUntilAnswered() {
        network::HttpClient* client = network::HttpClient::getInstance();
        // The limit is 15 seconds of real time, not of game frames, because the answers come over
        // a real socket. On a timeout the function returns false and the caller's ASSERT_TRUE ends
        // the test instead of hanging.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (client->getPendingRequestCount() > 0) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            run(front_end_test::kFrame);
            // The short sleep gives the server and network threads time to work; without it the
            // loop would spin through game frames far faster than any answer could come.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more frame after the last completion, so that what the completion set up on the menu
        // has run a frame before the caller looks at it.
        run(front_end_test::kFrame);
        return true;
    }

    // Starts keeping every state the disk passes through, the present one first.
    void recordLaunchStates(std::vector<LaunchState>& states) {
        // The starting state goes in at index 0, so the loops over the states also cover a kill
        // before the first write. Only the vector's address is kept, so it must outlive the
        // recording; stopRecording or TearDown ends it.
        states = {onDisk()};
        g_states = &states;
        engine::FileUtils::setDurableWriteHook(&keepLaunchState);
    }
    static void stopRecording() {
        engine::FileUtils::setDurableWriteHook(nullptr);
        g_states = nullptr;
    }
    // The next launch on the disk as it was in `state`: the run's memory gone, both files read
    // back, the menu entered as the first one of the run.
    MenuScene* relaunch(const LaunchState& state) {
        // Puts one file back as it was. The .bak beside it is removed so that the disk holds
        // nothing but the given state, and empty bytes remove the file instead of leaving one of
        // zero length.
        auto put = [](const std::string& path, const std::string& bytes) {
            std::filesystem::remove(path + ".bak");
            if (bytes.empty()) std::filesystem::remove(path);
            else std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        };
        put(saveFile(), state.save);
        put(writablePath("vlsi.sav"), state.info);
        // New objects, not just reloaded ones, so that a value held only in memory cannot pass for
        // one that was saved.
        manager->saveData = std::make_unique<SaveData>();
        EXPECT_TRUE(manager->loadSaveData());
        manager->saveInfo = std::make_unique<SaveInfoData>();
        // A state without a save-info file is a valid one: there is nothing to load, and the
        // calendar starts from a default object.
        if (!state.info.empty()) {
            EXPECT_TRUE(manager->loadSaveDataInfo());
        }
        manager->menuEntered = false;
        // Open requests and kept videos live in the manager, outside the two files restored above,
        // so they are emptied by hand as the end of the process would do.
        manager->openVideoRequests = 0;
        manager->takePendingVideoReward();
        freshOverlay();
        return enterMenu();
    }

    // A calendar whose days 0 .. reached - 1 are reached and days 0 .. taken - 1 taken, on
    // disk, with today's check-in done (a launch today does not move it).
    void setCalendar(int reached, int taken) {
        SaveInfoData& info = *manager->saveInfo;
        // Group 1 holds the number of days reached; groups 2 and 3 hold one flag per day, reached
        // and taken, over 28 days. With (5, 4), days 0 to 4 are reached, 0 to 3 are taken, and
        // only day 4 can be claimed.
        info.setAppData(1, 0, static_cast<float>(reached));
        for (int d = 0; d < 28; ++d) {
            info.setAppData(2, d, d < reached ? 1.0f : 0.0f);
            info.setAppData(3, d, d < taken ? 1.0f : 0.0f);
        }
        ASSERT_TRUE(AppManager::saveSaveDataInfo());
        // The main save is written as well, because it holds the login time that makes today's
        // check-in count as done.
        ASSERT_TRUE(manager->saveSaveData());
    }
};

// --- gift box --------------------------------------------------------------------------------------

TEST_F(MenuRewardsTest, AGiftDrawPaysItsRowOfTheTableInTheSaveThatStartsTheCoolDown) {
    const struct {
        const char* name;
        bool firstGiftDue;
        uint32_t draw;
        int kind;
        int amount;
    } cases[] = {
        {"r 0", false, 0, 0, 1},          {"r 1", false, 1, 0, 1},       {"r 49", false, 49, 1, 10},
        {"r 50", false, 50, 1, 2},        {"r 7050", false, 7050, 2, 3000}, {"r 9999", false, 9999, 2, 50},
        {"r 19999 (mod 10000)", false, 19999, 2, 50}, {"first gift of a new save", true, 9999, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager lives on from case to case, so the balances, the VIP end and both gift flags
        // are set back; otherwise the cool-down started by one case would block the next one's
        // tap.
        manager->saveData->setAppData(0, 1, 30.0f);
        manager->saveData->setAppData(0, 2, 100.0f);
        manager->saveData->setVipEndTime(0);
        manager->saveData->setAppData(10, 0, c.firstGiftDue ? 1.0f : 0.0f);
        manager->saveData->setAppData(10, 1, 0.0f);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        // The draw is scripted after the menu has been entered, so that nothing drawn during the
        // entry can use it up before the tap.
        vlutils::scriptDraws({c.draw});
        tap(menu->giftBtn);
        EXPECT_TRUE(menu->popRoot->isVisible());
        EXPECT_TRUE(menu->giftPanel->isVisible());
        EXPECT_EQ(VarList::getInstance()->getCoolRewardKind(), c.kind);
        EXPECT_EQ(VarList::getInstance()->getCoolRewardCount(), c.amount);

        // Paid on the disk together with the spent first gift and the cool-down's start.
        const std::unique_ptr<SaveData> saved = savedOnDisk();
        // Read before the box is opened, which shows that the tap on the gift button already pays.
        // Opening the box only reveals a prize that is safely in the save.
        EXPECT_EQ(saved->getAppData(0, 1), 30.0f + (c.kind == 1 ? c.amount : 0));
        EXPECT_EQ(saved->getAppData(0, 2), 100.0f + (c.kind == 2 ? c.amount : 0));
        // The VIP end was 0, so the time counts from now: one day puts it at clockMs + 86,400,000.
        // For the other kinds it must stay 0.
        EXPECT_EQ(saved->getVipEndTime(), c.kind == 0 ? manager->clockMs + c.amount * kDayMs : 0);
        EXPECT_EQ(saved->getAppData(10, 0), 0.0f);
        EXPECT_EQ(saved->getAppData(10, 1), 1.0f);
        EXPECT_EQ(saved->getItemZeroTime(), manager->clockMs);

        // The box shows the gift and pays nothing more.
        tap(menu->giftBoxBtn);
        EXPECT_EQ(menu->giftRewardPic->getTileIndex(), c.kind);
        EXPECT_EQ(menu->giftRewardLabel->getString(), "+" + std::to_string(c.amount));
        EXPECT_EQ(manager->saveData->getAppData(0, 1), saved->getAppData(0, 1));
        EXPECT_EQ(manager->saveData->getAppData(0, 2), saved->getAppData(0, 2));
        EXPECT_EQ(manager->saveData->getVipEndTime(), saved->getVipEndTime());
    }
}

TEST_F(MenuRewardsTest, TheOpenedBoxShowsItsGiftOnceAndThePanelClosesAbout1_45sAfterTheTap) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    vlutils::scriptDraws({49});
    tap(menu->giftBtn);
    ASSERT_TRUE(menu->giftPanel->isVisible());
    EXPECT_TRUE(menu->giftBoxBtn->isEnabled());
    EXPECT_TRUE(menu->giftHand->isVisible());
    EXPECT_FALSE(menu->giftRewardPic->isVisible());
    // Draw 49 pays 10 rubies, so 30 has become 40 with the box still shut.
    EXPECT_EQ(rubies(), 40);

    tap(menu->giftBoxBtn);
    EXPECT_EQ(effects("mfx/mainmenu_cool_gift_opentouch.wav"), 1);
    EXPECT_FALSE(menu->giftBoxBtn->isEnabled());
    EXPECT_FALSE(menu->giftHand->isVisible());
    EXPECT_TRUE(menu->giftRewardPic->isVisible());
    // Back and a second tap leave the panel as it is.
    back(menu);
    tap(menu->giftBoxBtn);
    // The count staying at 1 shows that the second tap was not taken, as an accepted one would
    // play the sound again.
    EXPECT_EQ(effects("mfx/mainmenu_cool_gift_opentouch.wav"), 1);
    // The two runs bracket the closing time: still open after 1.35 s, closed after 1.55 s. The
    // small gap leaves room for the frames that the taps themselves take.
    run(1.35f);
    EXPECT_TRUE(menu->popRoot->isVisible());
    run(0.2f);
    EXPECT_FALSE(menu->popRoot->isVisible());
    EXPECT_EQ(rubies(), 40);
    EXPECT_EQ(menu->rubyLabel->getString(), "40");
}

// The label shows 45 minutes less the elapsed time, cut down to whole seconds. At 630,500 ms,
// 2,069,500 ms are left, which is 34 minutes and 29.5 seconds and shows as 34:29. With 100 ms left
// it reads 0:00 although the cool-down is still running. A start in the future ends the wait at
// once.
TEST_F(MenuRewardsTest, TheCoolDownShowsItsTimeLeftAndEndsAtFortyFiveMinutesOrAStartInTheFuture) {
    const struct {
        const char* name;
        int64_t elapsedMs;
        bool running;
        const char* shown;
    } cases[] = {
        {"just drawn", 0, true, "45:00"},
        {"10:30.5 in", 630'500, true, "34:29"},
        {"44:59.9 in", kCoolDownMs - 100, true, "0:00"},
        {"45:00 in", kCoolDownMs, false, nullptr},
        {"started in the future (clock set back)", -1'000, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        manager->clockMs = kToday;
        manager->saveData->setAppData(10, 1, 1.0f);
        manager->saveData->setItemZeroTime(kToday - c.elapsedMs);
        // The timer is called directly, so the state set just above is judged now and not whenever
        // the menu's schedule comes round.
        menu->onTimer(0.1f);
        EXPECT_EQ(gift(1), c.running ? 1.0f : 0.0f);
        EXPECT_EQ(menu->giftTimeLabel->isVisible(), c.running);
        if (c.shown) {
            EXPECT_EQ(menu->giftTimeLabel->getString(), c.shown);
        }
        // The ready gift pulses; the ending is saved at once.
        EXPECT_EQ(menu->giftBtn->getActionByTag(7878) != nullptr, !c.running);
        if (!c.running) {
            EXPECT_EQ(savedOnDisk()->getAppData(10, 1), 0.0f);
            // Ending the cool-down stamps the present time over the old start. For the case set
            // back by a second, the saved time moves from kToday + 1000 to kToday.
            EXPECT_EQ(savedOnDisk()->getItemZeroTime(), kToday);
        }
    }
}

TEST_F(MenuRewardsTest, ATapDuringTheCoolDownOnlyShakesTheGiftButton) {
    manager->saveData->setAppData(10, 1, 1.0f);
    manager->saveData->setItemZeroTime(kToday);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    // The save's index on disk is compared before and after the tap, to show that the refused tap
    // wrote no newer save.
    const int64_t savedBefore = savedOnDisk()->getSaveIdx();
    // Two different draws are queued so that the check at the end can tell them apart: if the tap
    // had taken 49, the next draw would be 7.
    vlutils::scriptDraws({49, 7});
    tap(menu->giftBtn);
    EXPECT_FALSE(menu->popRoot->isVisible());
    EXPECT_EQ(rubies(), 30);
    EXPECT_EQ(savedOnDisk()->getSaveIdx(), savedBefore);
    run(0.25f);
    EXPECT_GT(menu->giftBtn->getScale(), 1.05f);
    run(0.5f);
    EXPECT_FLOAT_EQ(menu->giftBtn->getScale(), 1.0f);
    EXPECT_EQ(vlutils::rand(), 49u) << "no draw was taken";
    // Clears the unused 7, which would otherwise be the next draw handed out.
    vlutils::scriptDraws({});
}

// --- attendance ----------------------------------------------------------------------------------

TEST_F(MenuRewardsTest, EachReachedDayPaysOnceRubiesOnEverySeventhDayGoldOtherwise) {
    setCalendar(28, 0);
    // These two changes are made in memory only. The first claim below writes them to disk with
    // the rest of the calendar, so they survive the reloads inside the loop.
    manager->saveInfo->setAppData(3, 1, 1.0f);  // day 2 taken
    manager->saveInfo->setAppData(2, 3, 0.0f);  // day 4 not reached
    // The menu is entered as a later one of the run, so the panel is opened by showPop here and
    // not by the first entry.
    manager->menuEntered = true;
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    menu->showPop(0);
    ASSERT_TRUE(menu->attendancePanel->isVisible());
    // Only a day that is reached and not yet taken has a node to tap, so a missing name is how the
    // tests see that a day cannot be claimed.
    EXPECT_EQ(named("menu_attendance_day_1"), nullptr);
    EXPECT_EQ(named("menu_attendance_day_3"), nullptr);
    ASSERT_NE(named("menu_attendance_day_0"), nullptr);
    EXPECT_EQ(VarList::getInstance()->getAttendance_item(menu->month, 27), 80);

    // Days count from 0, so rubies fall on 6, 13, 20 and 27, where day + 1 is a multiple of seven.
    // Days 5 and 7, on either side of one, and 26, next to the last, pay gold.
    const struct {
        int day;
        bool rubies;
    } cases[] = {{0, false}, {5, false}, {6, true}, {7, false}, {13, true}, {20, true}, {26, false}, {27, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        const int rubiesBefore = rubies();
        const int goldBefore = gold();
        const int amount = VarList::getInstance()->getAttendance_item(menu->month, c.day);
        ASSERT_TRUE(tapNamed("menu_attendance_day_" + std::to_string(c.day)));
        EXPECT_EQ(rubies(), rubiesBefore + (c.rubies ? amount : 0));
        EXPECT_EQ(gold(), goldBefore + (c.rubies ? 0 : amount));
        EXPECT_EQ(named("menu_attendance_day_" + std::to_string(c.day)), nullptr);
        // Both files hold it.
        const std::unique_ptr<SaveData> saved = savedOnDisk();
        EXPECT_EQ(saved->getAppData(0, 1), static_cast<float>(rubies()));
        EXPECT_EQ(saved->getAppData(0, 2), static_cast<float>(gold()));
        // The calendar in memory is thrown away and read back from the file. The repeated claim
        // below is therefore refused on the strength of what was saved.
        manager->saveInfo = std::make_unique<SaveInfoData>();
        ASSERT_TRUE(manager->loadSaveDataInfo());
        EXPECT_EQ(manager->saveInfo->getAppData(3, c.day), 1.0f);
        // The same day again pays nothing.
        EXPECT_TRUE(menu->onClick_att_get(nullptr, nullptr, CLICK_EVENT_ENDED, c.day, true));
        EXPECT_EQ(rubies() + gold(), rubiesBefore + goldBefore + amount);
    }
    // A day not reached, or outside the calendar, pays nothing.
    for (int day : {3, 28, -1}) {
        const int before = rubies() + gold();
        EXPECT_TRUE(menu->onClick_att_get(nullptr, nullptr, CLICK_EVENT_ENDED, day, true));
        EXPECT_EQ(rubies() + gold(), before) << day;
    }
    // Eight paid taps, eight repeats and three refused days. The sound plays on every call, paid
    // or not, so it counts presses and not payments.
    EXPECT_EQ(effects("mfx/mainmenu_attendence_gift_get.wav"), 8 + 8 + 3);
    ASSERT_TRUE(tapNamed("menu_attendance_close"));
    EXPECT_FALSE(menu->popRoot->isVisible());
    EXPECT_FALSE(menu->attendancePanel->isVisible());
}

// With (3, 1), day 0 is taken, days 1 and 2 can be claimed and day 3 is not reached, so just the
// middle two have nodes.
TEST_F(MenuRewardsTest, ThePanelShowsTheCalendarAsItWasWhenItWasBuilt) {
    setCalendar(3, 1);
    manager->menuEntered = true;
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    menu->showPop(0);
    EXPECT_EQ(named("menu_attendance_day_0"), nullptr);
    EXPECT_NE(named("menu_attendance_day_1"), nullptr);
    EXPECT_NE(named("menu_attendance_day_2"), nullptr);
    EXPECT_EQ(named("menu_attendance_day_3"), nullptr);
    ASSERT_TRUE(tapNamed("menu_attendance_close"));
    // Built once: a day reached later shows with the next menu.
    manager->saveInfo->setAppData(2, 3, 1.0f);
    menu->showPop(0);
    EXPECT_EQ(named("menu_attendance_day_3"), nullptr);
    // Still a single child after the second opening: the panel was shown again and its content was
    // not built a second time.
    EXPECT_EQ(menu->attendancePanel->getChildrenCount(), 1u);
}

// --- coupon and door gift ------------------------------------------------------------------------

TEST_F(MenuRewardsTest, TheCouponResultShowsTheTiersRewardOrTheErrorWithResultAndTier) {
    const std::string ok = text("coupon_ok");
    ASSERT_FALSE(ok.empty());
    const struct {
        const char* name;
        int result;
        int tier;
        std::string shown;
        bool vipPlate;
    } cases[] = {
        {"tier A", 0, 0, "200 Ruby!!\n1 day VIP!!\n " + ok, true},
        {"tier B", 0, 1, "400 Ruby!!\n3 day VIP!!\n " + ok, true},
        {"tier C", 0, 2, "50 Ruby!!\n " + ok, false},
        {"tier E", 0, 4, "100 Ruby!!\n3 day VIP!!\n " + ok, true},
        {"error 2", 2, -1, text("coupon_error02") + "\n( 2,-1 )", false},
        {"error 3", 3, -1, text("coupon_error03") + "\n( 3,-1 )", false},
        {"error 4", 4, -1, text("coupon_error04") + "\n( 4,-1 )", false},
        {"error 98", 98, -1, text("coupon_error98") + "\n( 98,-1 )", false},
        {"error 99", 99, -1, text("coupon_error99") + "\n( 99,-1 )", false},
        {"slot used", -1, -1, text("coupon_error01") + "\n( -1,-1 )", false},
        {"OK without a tier", 0, -1, text("coupon_error01") + "\n( 0,-1 )", false},
        {"unknown answer", 1, -1, text("coupon_error01") + "\n( 1,-1 )", false},
        {"tier out of range", 0, 7, text("coupon_error01") + "\n( 0,7 )", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        menu->showOption();
        // The graded values are written straight into the manager and the menu's callback is
        // called by hand, so this covers only the display; no request is sent and nothing is paid.
        manager->couponResult = c.result;
        manager->couponTier = c.tier;
        menu->receivedCoupon();
        EXPECT_TRUE(menu->popUpShown);
        EXPECT_FALSE(menu->optionShown);
        const auto shown = pops(menu);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(message(shown[0]), c.shown);
        int vipPlates = 0;
        // The VIP plate has no name to look up, so it is recognised by its z-order of 13 among the
        // panel's children. Each match adds one, which also catches a plate added twice.
        for (engine::Node* child : shown[0]->getPanel()->getChildren()) vipPlates += child->getLocalZOrder() == 13;
        EXPECT_EQ(vipPlates, c.vipPlate ? 1 : 0);
        // Ok closes it and gives the menu back.
        ASSERT_TRUE(tapNamed("reward_ok"));
        run(0.05f);
        EXPECT_FALSE(menu->popUpShown);
        EXPECT_TRUE(pops(menu).empty());
    }
}

TEST_F(MenuRewardsTest, ATypedCodeIsSentOnceAndItsSlotPaysOnce) {
    // For this answer the 200 rubies of tier 0 are paid, taking 30 to 230, and slot 0 is marked in
    // group 14. The slot, not the code, is what bars a second payment.
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "OKAA", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    useServer(server);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    menu->showOption();
    ASSERT_TRUE(tapNamed("option_coupon"));
    ASSERT_TRUE(tapNamed("coupon_field"));
    // An edit box counts as editing only after the field was tapped, so this lookup must come
    // after that tap.
    engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getName(), "coupon_edit");
    box->typeText("SPRING2026CODEXYZ");  // 17 characters: the field keeps 16
    box->pressReturn();
    EXPECT_EQ(manager->couponCode, "SPRING2026CODEXY");
    EXPECT_FALSE(box->isVisible());
    // Once typing ends the box is hidden, and a label beside it in the same parent, found by its
    // tag, shows the code that was kept.
    auto* label = box->getParent()->getChildByTag<engine::Label>(1212);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "SPRING2026CODEXY");

    ASSERT_TRUE(tapNamed("coupon_ok"));
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, "coupon=SPRING2026CODEXY");
    EXPECT_EQ(rubies(), 230);
    EXPECT_EQ(manager->saveData->getAppData(14, 0), 1.0f);
    auto shown = pops(menu);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(message(shown[0]), "200 Ruby!!\n1 day VIP!!\n " + text("coupon_ok"));
    ASSERT_TRUE(tapNamed("reward_ok"));
    run(0.05f);

    // The same answer again, for the slot already used: nothing paid, result -1.
    manager->couponTier = -1;
    manager->couponResult = 1;
    menu->showOption();
    menu->couponSend();
    menu->couponSend();  // a second Ok while the first is out sends nothing
    ASSERT_TRUE(pumpUntilAnswered());
    // Two in all: one from the first Ok and one from the pair of calls above.
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(rubies(), 230);
    shown = pops(menu);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(message(shown[0]), text("coupon_error01") + "\n( -1,-1 )");
}

TEST_F(MenuRewardsTest, ACouponAnswerAfterTheMenuHasLeftCallsNoOne) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "OKBC", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    useServer(server);
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    manager->couponCode = "LATE";
    menu->couponSend();
    ASSERT_TRUE(manager->isCouponRequestPending());
    // The frame makes the scene switch take effect, and draining the pool drops the last automatic
    // references. The menu is meant to be gone before the answer is pumped in, so a leftover
    // callback would show up here.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    run(front_end_test::kFrame);
    engine::ReleasePool::instance().drain();
    ASSERT_TRUE(pumpUntilAnswered());
    // Graded and paid all the same; no screen was called.
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(manager->couponResult, 0);
    // The answer pays tier C into slot 1: 30 + 50 = 80 rubies, with no screen to show it.
    EXPECT_EQ(rubies(), 80);
    EXPECT_EQ(manager->saveData->getAppData(14, 1), 1.0f);
}

// The answer's body is the number of rubies granted, so "25" takes 30 to 55. "0" grants nothing
// and must open no pop-up, leaving the menu free.
TEST_F(MenuRewardsTest, TheDoorGiftShowsItsPopUpOnlyForAGrantAndTwoTapsSendOneRequest) {
    for (const char* answer : {"0", "25"}) {
        SCOPED_TRACE(answer);
        LocalHttpServer server([answer](const SeenRequest&) { return Reply{200, answer, "text/plain"}; });
        ASSERT_TRUE(server.ok());
        useServer(server);
        manager->saveData->setAppData(0, 1, 30.0f);
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        menu->showOption();
        ASSERT_TRUE(tapNamed("option_uuid"));
        // The second tap comes before any frames are pumped for the answer, so the first request
        // is still pending and this one must be swallowed.
        ASSERT_TRUE(tapNamed("option_uuid"));
        ASSERT_TRUE(pumpUntilAnswered());
        EXPECT_EQ(server.requests().size(), 1u);
        const bool granted = std::string(answer) != "0";
        EXPECT_EQ(rubies(), granted ? 55 : 30);
        const auto shown = pops(menu);
        ASSERT_EQ(shown.size(), granted ? 1u : 0u);
        EXPECT_EQ(menu->popUpShown, granted);
        if (granted) {
            EXPECT_EQ(message(shown[0]), "25 Ruby!! \n " + text("giftreceived"));
            ASSERT_TRUE(tapNamed("reward_ok"));
            run(0.05f);
            EXPECT_FALSE(menu->popUpShown);
        }
        // The request is over: the button asks again.
        ASSERT_FALSE(manager->isDoorRequestPending());
        menu->showOption();
        ASSERT_TRUE(tapNamed("option_uuid"));
        ASSERT_TRUE(pumpUntilAnswered());
        EXPECT_EQ(server.requests().size(), 2u);
        // The server is local to this turn of the loop, so the client is emptied before the server
        // goes out of scope.
        network::HttpClient::getInstance()->cancelAll();
    }
}

// --- rewarded video ------------------------------------------------------------------------------

TEST_F(MenuRewardsTest, AVideoReportedTwicePaysSixRubiesOnceAndKeptVideosArePaidOnEntry) {
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    menu->onChangeState(true);
    menu->onClickReward();
    EXPECT_FALSE(menu->rewardVideoBtn->isEnabled());
    manager->deliverVideoReward(1000);
    manager->deliverVideoReward(1000);
    EXPECT_EQ(rubies(), 36);
    EXPECT_EQ(savedOnDisk()->getAppData(0, 1), 36.0f);

    // Watched while no screen listened: kept by video, paid by the next menu, once.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    run(front_end_test::kFrame);
    // Leaving the menu must clear the listener. This is the precondition for the next part, where
    // the reward has to be kept instead of paid at once.
    ASSERT_EQ(manager->rewardListener, nullptr);
    manager->requestRewardVideo();
    manager->deliverVideoReward(1);
    manager->deliverVideoReward(1);
    EXPECT_EQ(manager->pendingVideoRewardCount, 1);
    menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rubies(), 42);
    EXPECT_EQ(menu->rubyLabel->getString(), "42");
    EXPECT_EQ(savedOnDisk()->getAppData(0, 1), 42.0f);
    // A further entry finds nothing kept, so the total stays at 42.
    menu = enterMenu();
    EXPECT_EQ(rubies(), 42);
}

// --- killed at any write -------------------------------------------------------------------------

TEST_F(MenuRewardsTest, AGiftDrawKilledAtAnyWriteIsPaidExactlyOnce) {
    for (bool firstGift : {false, true}) {
        SCOPED_TRACE(firstGift ? "first gift" : "a table gift");
        manager->saveData->setAppData(0, 1, 30.0f);
        manager->saveData->setAppData(10, 0, firstGift ? 1.0f : 0.0f);
        manager->saveData->setAppData(10, 1, 0.0f);
        // The balances are written before recording starts, so that state 0 on disk matches the 30
        // rubies the checks count from.
        ASSERT_TRUE(manager->saveSaveData());
        // Draw 49 pays 10 rubies from the table, while a first gift pays its fixed 2 whatever is
        // drawn.
        const int paid = firstGift ? 2 : 10;
        MenuScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        std::vector<LaunchState> states;
        recordLaunchStates(states);
        vlutils::scriptDraws({49});
        tap(menu->giftBtn);
        tap(menu->giftBoxBtn);
        run(1.6f);
        stopRecording();
        // Index 0 is the state before the tap, so more than one entry proves that the hook caught
        // a write. Without this the loop could pass having tested nothing.
        ASSERT_GT(states.size(), 1u);
        for (size_t i = 0; i < states.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(relaunch(states[i]), nullptr);
            // The restored save itself tells which side of the write the kill fell on. Payment and
            // cool-down must change together: 30 rubies with the box ready, or the full sum with
            // the wait running.
            const bool coolDown = gift(1) == 1.0f;
            // Paid exactly when the 45 minutes are being served, and the first gift spent with it.
            EXPECT_EQ(rubies(), 30 + (coolDown ? paid : 0));
            if (firstGift) {
                EXPECT_EQ(gift(0), coolDown ? 0.0f : 1.0f);
            }
        }
        // The loop would also accept states that are all unpaid. Checking the last one again by
        // itself shows that the payment did reach the disk.
        ASSERT_NE(relaunch(states.back()), nullptr);
        EXPECT_EQ(rubies(), 30 + paid);
    }
}

TEST_F(MenuRewardsTest, AnAttendanceClaimKilledAtAnyWriteIsPaidExactlyOnce) {
    setCalendar(5, 4);  // days 0-3 taken, day 4 (1000 gold) to take
    const int amount = VarList::getInstance()->getAttendance_item(manager->getTime().month, 4);
    // Starting from the files setCalendar wrote puts memory and disk in step before anything is
    // recorded.
    MenuScene* menu = relaunch(onDisk());
    ASSERT_NE(menu, nullptr);
    menu->showPop(0);
    std::vector<LaunchState> states;
    recordLaunchStates(states);
    ASSERT_TRUE(tapNamed("menu_attendance_day_4"));
    run(0.2f);
    stopRecording();
    // A claim touches both the save and the save-info file, so at least two writes must follow the
    // starting state. The kill between them is the case that matters here.
    ASSERT_GT(states.size(), 2u);
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        menu = relaunch(states[i]);
        ASSERT_NE(menu, nullptr);
        menu->showPop(0);
        // Gold is either the untouched 100 or 100 plus the day's amount. Anything else, such as
        // the amount paid twice, fails on the next line.
        const bool paid = gold() == 100 + amount;
        EXPECT_TRUE(paid || gold() == 100) << gold();
        const bool claimable = named("menu_attendance_day_4") != nullptr;
        EXPECT_NE(paid, claimable) << "the day must be paid or still there to take, never both or neither";
        if (claimable) {
            ASSERT_TRUE(tapNamed("menu_attendance_day_4"));
            EXPECT_EQ(gold(), 100 + amount);
        }
        // Whatever happened, the next launch has it paid once and nothing left to take.
        menu = relaunch(onDisk());
        ASSERT_NE(menu, nullptr);
        menu->showPop(0);
        EXPECT_EQ(gold(), 100 + amount);
        EXPECT_EQ(named("menu_attendance_day_4"), nullptr);
        // The save also carries a mark for an attendance claim. After the second launch it must be
        // back at -1, so that a later launch has no claim left to settle.
        EXPECT_EQ(manager->saveData->getAttendanceClaim(), -1);
    }
}

// The grant comes from the server and is not asked for again after a relaunch. A kill before it
// was saved therefore leaves 30 rubies, a later one 55, and both are accepted until the last
// state, which must hold 55.
TEST_F(MenuRewardsTest, ADoorGiftPopUpKilledAtAnyWriteIsPaidAtMostOnceAndOnceAtTheEnd) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "25", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    useServer(server);
    ASSERT_TRUE(manager->saveSaveData());
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    menu->showOption();
    std::vector<LaunchState> states;
    recordLaunchStates(states);
    ASSERT_TRUE(tapNamed("option_uuid"));
    ASSERT_TRUE(tapNamed("option_uuid"));
    ASSERT_TRUE(pumpUntilAnswered());
    ASSERT_TRUE(tapNamed("reward_ok"));
    run(0.05f);
    stopRecording();
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(relaunch(states[i]), nullptr);
        EXPECT_TRUE(rubies() == 30 || rubies() == 55) << rubies();
    }
    ASSERT_NE(relaunch(states.back()), nullptr);
    EXPECT_EQ(rubies(), 55);
    // Still one request after all the relaunches: the second tap sent none, and entering the menu
    // does not ask for the gift by itself.
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(MenuRewardsTest, ACouponGrantKilledAtAnyWriteIsPaidExactlyOnceAlsoWhenItsAnswerComesAgain) {
    LocalHttpServer server([](const SeenRequest&) { return Reply{200, "OKCB", "text/plain"}; });
    ASSERT_TRUE(server.ok());
    useServer(server);
    // With the VIP end at 0, any later value above 0 can only come from this coupon.
    manager->saveData->setVipEndTime(0);
    ASSERT_TRUE(manager->saveSaveData());
    MenuScene* menu = enterMenu();
    ASSERT_NE(menu, nullptr);
    manager->couponCode = "TIERB";
    std::vector<LaunchState> states;
    recordLaunchStates(states);
    menu->couponSend();
    ASSERT_TRUE(pumpUntilAnswered());
    stopRecording();
    ASSERT_GT(states.size(), 1u);
    for (size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(i);
        menu = relaunch(states[i]);
        ASSERT_NE(menu, nullptr);
        // The slot's flag shows whether the grant had reached the disk. The 400 rubies and the VIP
        // time must both be there with it or both be missing.
        const bool slotUsed = manager->saveData->getAppData(14, 2) == 1.0f;
        EXPECT_EQ(rubies(), 30 + (slotUsed ? 400 : 0));
        EXPECT_EQ(manager->saveData->getVipEndTime() > 0, slotUsed);
        // The player sends the code again and the server answers the same.
        manager->couponCode = "TIERB";
        // In a state from before the grant this pays now, 30 + 400; in one from after it the used
        // slot refuses. Both ways end at 430, in memory and on disk.
        menu->couponSend();
        ASSERT_TRUE(pumpUntilAnswered());
        EXPECT_EQ(rubies(), 430);
        EXPECT_EQ(savedOnDisk()->getAppData(0, 1), 430.0f);
        // Leaves no request behind for the next state's relaunch, where a pending one would make
        // couponSend do nothing.
        network::HttpClient::getInstance()->cancelAll();
    }
}

}  // namespace
