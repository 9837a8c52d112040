// The menu's entry pop-ups: one pending item at a time in their order, each consumed as it shows,
// the next one after each close; the gifts paid as they show; the bonus offers and the free
// trial; the cross-promotion images; the offers' purchases granted once.

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/cross_manager.h"
#include "app/safe_file_name.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/game_random.h"
#include "kit/json_text.h"
#include "platform/android/java_glue.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "scenes/menu_scene.h"
#include "scenes/store_grant.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/menu_fixture.h"
#include "tests/scenes/store_fixture.h"

namespace {

using android::JavaCall;
using android::JavaHandlers;
using store_test::callsOf;
using store_test::savedOnDisk;
using store_test::text;

constexpr int kHeroCount = SaveData::kHeroCount;

// Starts each test with the chain's triggers switched off, so a pop-up that shows was raised by
// the test itself. The helpers read the open pop-ups from the menu's layer stack and answer them
// by tapping named buttons, as a player would.
class MenuChainTest : public menu_test::MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Today's attendance was seen in an earlier entry: the tests say when it is due.
        manager->menuEntered = true;
        manager->menuPopShown = false;
        manager->offerHero = 0;
        // A first launch: too early for the sign-in invitation, which needs ten, and for
        // cross-promotion, which needs two. Tests that want either raise the count.
        manager->setPlayCnt(1);
        manager->setSavedPopEnd(true);
        manager->setStageOpenOn(false);
        manager->setEndlessOpenOn(false);
        manager->setUpgradeEndOn(false);
        manager->setNewChallengeOpenOn(false);
        manager->setGameOverPlayCnt(0);
        CrossManager::getInstance()->setPushMode(false);
        CrossManager::getInstance()->setCrossCDNEnable(false);
        // Ruby-sold hero towers 2, 4 and 7; the others sell for gold.
        VarList* vars = VarList::getInstance();
        // VarList is shared by all tests, so the kinds found are kept in heroKinds before they are
        // overwritten, and TearDown puts them back.
        for (int hero = 0; hero < kHeroCount; ++hero) {
            heroKinds[hero] = vars->getHero_ItemKindAndPrice(0, hero);
            vars->setHero_ItemKindAndPrice(0, hero, hero == 2 || hero == 4 || hero == 7 ? 1 : 0);
        }
        // Written to disk now, because tests that relaunch or read the disk need a file with this
        // starting state.
        ASSERT_TRUE(manager->saveSaveData());
    }
    void TearDown() override {
        // Drops draws a test has scripted but not used, which would otherwise answer the random
        // calls of the next test.
        vlutils::scriptDraws({});
        VarList* vars = VarList::getInstance();
        for (int hero = 0; hero < kHeroCount; ++hero) vars->setHero_ItemKindAndPrice(0, hero, heroKinds[hero]);
        CrossManager::getInstance()->setCrossCDNEnable(false);
        MenuTest::TearDown();
    }

    SaveData& save() { return *manager->saveData; }

    // The menu's open pop-ups, oldest first, by name.
    static std::vector<std::string> openPops(const MenuScene* menu) {
        // A pop-up that is closed but still on the stack is left out, and so is a layer that is
        // not a CCPopLayer.
        std::vector<std::string> names;
        for (const _LayerData& entry : menu->getLayerStack()) {
            const auto* pop = dynamic_cast<const CCPopLayer*>(entry.layer);
            if (pop && !pop->isClosed()) names.push_back(pop->getName());
        }
        return names;
    }
    // Searches from the newest layer down and passes over closed pop-ups, so the result is the one
    // a player could answer now.
    static CCPopLayer* topPop(const MenuScene* menu) {
        const std::vector<_LayerData>& stack = menu->getLayerStack();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (auto* pop = dynamic_cast<CCPopLayer*>(it->layer); pop && !pop->isClosed()) return pop;
        return nullptr;
    }
    // The name of the newest open pop-up, or an empty string when none is open.
    static std::string shown(const MenuScene* menu) {
        const std::vector<std::string> names = openPops(menu);
        return names.empty() ? std::string() : names.back();
    }
    static std::string messageOf(const CCPopLayer* pop) {
        return pop && pop->getMessageLabel() ? pop->getMessageLabel()->getString() : std::string();
    }

    // Depth first, the node itself included; the first match wins, so a name should occur only
    // once below the node.
    static engine::Node* findNamed(engine::Node* node, const std::string& name) {
        if (!node) return nullptr;
        if (node->getName() == name) return node;
        for (engine::Node* child : node->getChildren())
            if (engine::Node* found = findNamed(child, name)) return found;
        return nullptr;
    }
    // Taps a button of the top pop-up and lets the pop-up go.
    void answer(MenuScene* menu, const char* button) {
        // A failed assertion here leaves only this helper, and the test that called it goes on;
        // the button name in the message tells which answer was meant.
        CCPopLayer* pop = topPop(menu);
        ASSERT_NE(pop, nullptr) << button;
        engine::Node* node = findNamed(pop, button);
        ASSERT_NE(node, nullptr) << button << " on " << pop->getName();
        tap(node);
        // Gives the closed pop-up the frames it needs to go and the chain the time to bring up its
        // next item.
        run(0.1f);
    }
    // Closes whatever the chain shows with its close answer (the Ok or the No).
    void closeTop(MenuScene* menu) {
        CCPopLayer* pop = topPop(menu);
        ASSERT_NE(pop, nullptr);
        // Notices with a single answer have chain_ok; those with a choice are declined with
        // chain_no.
        answer(menu, findNamed(pop, "chain_ok") ? "chain_ok" : "chain_no");
    }

    // The items one entry of the menu shows, in order, each closed to bring on the next.
    std::vector<std::string> walkTheChain(MenuScene* menu) {
        std::vector<std::string> items;
        // The limit ends the walk even if a pop-up refuses to close or the chain keeps refilling
        // itself; the list would then hold 20 names and fail the comparison.
        for (int guard = 0; guard < 20 && topPop(menu); ++guard) {
            items.push_back(shown(menu));
            closeTop(menu);
        }
        return items;
    }

    // The next launch on the same save: read back from disk, the run's memory gone.
    void relaunch() {
        // A new object takes the place of the old one before loading, so nothing that was only in
        // memory can survive the relaunch.
        manager->saveData = std::make_unique<SaveData>();
        ASSERT_TRUE(manager->loadSaveData());
        manager->offerHero = 0;
        manager->menuPopShown = false;
        // Left true so that the day's attendance does not become due and get in between.
        manager->menuEntered = true;
        freshOverlay();
    }

    int heroKinds[kHeroCount] = {};
};

// --- the order and the consumption ----------------------------------------------------------------

struct PendingCase {
    const char* label;
    // Makes exactly one item pending; it runs after the fresh save and before the menu is entered.
    std::function<void(AppManager&)> pend;
    const char* shows;
    // Asked while the pop-up is still open, so it proves that showing the item spends it and not
    // the answer to it.
    std::function<bool(AppManager&)> consumed;
};

TEST_F(MenuChainTest, EachPendingItemShowsAloneIsConsumedAndTheNextEntryShowsNothing) {
    const std::vector<PendingCase> cases = {
        {"gift", [](AppManager& m) { m.saveData->setNotiGiftCnt(2, 40); }, "chain_gift",
         [](AppManager& m) { return m.saveData->getNotiGiftCnt(2) == 0; }},
        {"upgrade finished", [](AppManager& m) { m.setUpgradeEndOn(true); }, "chain_upend",
         [](AppManager& m) { return !m.getUpgradeEndOn(); }},
        {"reminder", [](AppManager& m) { m.setGameOverPlayCnt(3); }, "chain_skill_up_alarm2",
         [](AppManager& m) { return m.getGameOverPlayCnt() == 0; }},
        {"sign-in", [](AppManager& m) { m.setPlayCnt(10), m.setSavedPopEnd(false); }, "chain_savedask",
         [](AppManager& m) { return m.getSavedPopEnd(); }},
        {"bonus", [](AppManager& m) { m.saveData->setReviewClicked(true); }, "chain_ruby_bonus",
         [](AppManager& m) { return m.menuPopShown; }},
        {"challenge", [](AppManager& m) { m.setNewChallengeOpenOn(true); }, "chain_challenge_open",
         [](AppManager& m) { return !m.getNewChallengeOpenOn(); }},
        {"trial", [](AppManager& m) { m.saveData->setAppData(0, 4, 1); }, "chain_trial",
         [](AppManager& m) { return m.saveData->getAppData(0, 4) == 2.0f; }},
    };
    for (const PendingCase& c : cases) {
        SCOPED_TRACE(c.label);
        freshSave();
        // The bonus comes once per run, and an earlier case has used that up; each case therefore
        // counts as a new run.
        manager->menuPopShown = false;
        c.pend(*manager);
        // The bonus draws a ruby pack.
        vlutils::scriptDraws({50});
        MenuScene* menu = enterMenu();
        // Compares the whole list and not just the top name, so a second pop-up underneath would
        // fail as well.
        EXPECT_EQ(openPops(menu), (std::vector<std::string>{c.shows}));
        EXPECT_TRUE(c.consumed(*manager));
        closeTop(menu);
        EXPECT_EQ(openPops(menu), std::vector<std::string>{});
        // Consumed: the next entry of the menu shows nothing.
        freshOverlay();
        // The save and the manager are the same as before; only the overlay and the menu are new.
        menu = enterMenu();
        EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    }
}

TEST_F(MenuChainTest, EverythingPendingComesOneAfterAnotherInItsOrder) {
    // Any count from ten on invites to the sign-in, as long as the invitation has not been shown.
    manager->setPlayCnt(12);
    manager->setSavedPopEnd(false);
    save().setNotiGiftCnt(1, 5);
    manager->setUpgradeEndOn(true);
    manager->setGameOverPlayCnt(4);
    save().setReviewClicked(true);
    manager->setNewChallengeOpenOn(true);
    save().setAppData(0, 4, 1);
    vlutils::scriptDraws({50});
    // The first entry of a new day: the attendance is due.
    manager->menuEntered = false;
    // A login time of 0, together with menuEntered being false, makes the attendance due on this
    // entry.
    save().setLoginTime(0);
    MenuScene* menu = enterMenu();
    ASSERT_TRUE(menu->attendanceDue);
    // The walk ends at the attendance, which is a panel of the menu and not a pop-up layer, so it
    // does not appear in this list.
    EXPECT_EQ(walkTheChain(menu),
              (std::vector<std::string>{"chain_gift", "chain_upend", "chain_skill_up_alarm2", "chain_savedask",
                                        "chain_ruby_bonus", "chain_challenge_open"}));
    // Then the attendance panel; its close brings on the trial.
    EXPECT_FALSE(menu->attendanceDue);
    // Still 1, so the trial is pending: showing it would have raised the value to 2. It waits
    // behind the open panel.
    EXPECT_EQ(save().getAppData(0, 4), 1.0f);
    // Does by hand what closing the panel comes down to: the panel's root is hidden and the chain
    // is asked for its next item.
    menu->popRoot->setVisible(false);
    menu->checkPopUpProcess();
    EXPECT_EQ(walkTheChain(menu), (std::vector<std::string>{"chain_trial"}));
    // After the last close both flags are down again; one left up would keep later calls from
    // showing anything.
    EXPECT_FALSE(menu->popUpShown);
    EXPECT_FALSE(menu->chainPopOpen);
}

TEST_F(MenuChainTest, TheFirstPlayTutorialHoldsTheChainBack) {
    manager->setUpgradeEndOn(true);
    manager->setTutorEnd(0, false, false);
    MenuScene* menu = enterMenu();
    ASSERT_TRUE(menu->tutorOn);
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    // Held back, not lost: the flag is still on, so the notice can show once the tutorial is over.
    EXPECT_TRUE(manager->getUpgradeEndOn());
}

// --- a call while something is open ---------------------------------------------------------------

TEST_F(MenuChainTest, ACallWhileAChainPopUpOrTheAttendancePanelIsOpenShowsNothing) {
    save().setNotiGiftCnt(1, 5);
    save().setAppData(0, 4, 1);
    MenuScene* menu = enterMenu();
    ASSERT_EQ(openPops(menu), (std::vector<std::string>{"chain_gift"}));
    // The app comes back to the foreground over the gift: nothing goes on top of it.
    menu->onResume();
    EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_gift"}));
    // The trial behind the gift is untouched; a value of 2 would mean that it had been spent
    // unseen.
    EXPECT_EQ(save().getAppData(0, 4), 1.0f);
    closeTop(menu);
    EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_trial"}));
    // The trial does not block the menu, yet a call over it waits too.
    menu->checkPopUpProcess();
    EXPECT_EQ(openPops(menu).size(), 1u);
    closeTop(menu);
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});

    // The attendance panel open: the challenge notice waits for its close.
    manager->setNewChallengeOpenOn(true);
    // Opens the panel directly, which leaves the menu in the state where the attendance is on
    // screen.
    menu->popRoot->setVisible(true);
    menu->attendancePanel->setVisible(true);
    menu->onResume();
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    // A call that comes too early must leave the flag on, or the notice would be used up without
    // having been seen.
    EXPECT_TRUE(manager->getNewChallengeOpenOn());
    menu->popRoot->setVisible(false);
    menu->checkPopUpProcess();
    EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_challenge_open"}));
}

// --- the notices' answers ---------------------------------------------------------------------------

TEST_F(MenuChainTest, TheNoticesShowTheirTextsAndTheYesAnswersGoWhereTheySay) {
    manager->setUpgradeEndOn(true);
    MenuScene* menu = enterMenu();
    EXPECT_EQ(messageOf(topPop(menu)), "An upgrade has finished!\nYour tower is stronger now.");
    // Up while a blocking notice is open and down after its close. The trial and the
    // cross-promotion image leave it down.
    EXPECT_TRUE(menu->popUpShown);
    closeTop(menu);
    EXPECT_FALSE(menu->popUpShown);

    // The reminder's yes opens the upgrade screen on its first tab.
    manager->setGameOverPlayCnt(3);
    // Both values are set away from 0 first, so the zeros checked below can only come from the
    // reminder's answer.
    UpgradeScene::initTapIndex = 2;
    UpgradeScene::beforemode = 1;
    // The same menu is used again: the notice before it is closed, so a direct call can bring up
    // the reminder.
    menu->checkPopUpProcess();
    ASSERT_EQ(shown(menu), "chain_skill_up_alarm2");
    answer(menu, "chain_yes");
    EXPECT_EQ(loadingId(), LoadingLayer::kUpgradeScreen);
    EXPECT_EQ(UpgradeScene::initTapIndex, 0);
    EXPECT_EQ(UpgradeScene::beforemode, 0);

    // Back on a notice with two answers is its No: it closes and the chain goes on.
    freshOverlay();
    manager->setGameOverPlayCnt(3);
    manager->setNewChallengeOpenOn(true);
    menu = enterMenu();
    ASSERT_EQ(shown(menu), "chain_skill_up_alarm2");
    // Back counts as the No, so the next item comes up and no loading of another screen starts;
    // loadingId() stays at -1.
    back(topPop(menu));
    run(0.1f);
    EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_challenge_open"}));
    EXPECT_EQ(loadingId(), -1);
}

TEST_F(MenuChainTest, TheSignInInvitationFromTheTenthLaunchStartsTheSignIn) {
    manager->setSavedPopEnd(false);
    manager->setPlayCnt(9);
    MenuScene* menu = enterMenu();
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    // One launch short of ten shows nothing, and the invitation must not be marked as done either,
    // or it would never come.
    EXPECT_FALSE(manager->getSavedPopEnd());

    // The tenth launch is the first that invites.
    manager->setPlayCnt(10);
    freshOverlay();
    menu = enterMenu();
    ASSERT_EQ(shown(menu), "chain_savedask");
    JavaHandlers::instance().clearCalls();
    answer(menu, "chain_yes");
    bool askedSignIn = false;
    // The request travels as JSON text in the first argument. Calls whose text does not parse, or
    // that carry another command, are passed over.
    for (const JavaCall& call : callsOf("vlPlayGameMessage")) {
        Json::Value request;
        if (!call.args.empty() && parseJsonText(text(call.args[0]), request) && request["cmd"] == "googlelogin")
            askedSignIn = true;
    }
    EXPECT_TRUE(askedSignIn);
    EXPECT_EQ(store_test::trackerEvents(), (std::vector<std::string>{"MENU GPLOGIN"}));
}

// --- gifts --------------------------------------------------------------------------------------------

TEST_F(MenuChainTest, TheGiftPopUpNamesWhatCameAndPaysItAsItShowsInOneSave) {
    // Gift count 1 holds rubies and count 2 gold. A part with nothing to pay is left out of the
    // text along with its comma.
    const struct {
        int rubies, gold;
        const char* message;
    } cases[] = {
        {5, 300, "5 Ruby!! , 300 Gold!! \n A gift has arrived."},
        {5, 0, "5 Ruby!! \n A gift has arrived."},
        {0, 300, "300 Gold!! \n A gift has arrived."},
        {-4, 300, "300 Gold!! \n A gift has arrived."},  // a damaged count pays nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        freshSave();
        save().setAppData(0, 1, 10);
        save().setAppData(0, 2, 100);
        save().setNotiGiftCnt(1, c.rubies);
        save().setNotiGiftCnt(2, c.gold);
        // The balances go to disk before the gift shows, so a difference read back later can only
        // come from the gift.
        ASSERT_TRUE(manager->saveSaveData());
        MenuScene* menu = enterMenu();
        ASSERT_EQ(shown(menu), "chain_gift");
        EXPECT_EQ(messageOf(topPop(menu)), c.message);
        // Paid before Ok: the save on disk already holds it, with the counts spent.
        const std::unique_ptr<SaveData> onDisk = savedOnDisk();
        // A negative count is taken as 0: for -4 the balance stays at 10 and does not drop to 6.
        EXPECT_EQ(onDisk->getAppData(0, 1), 10.0f + std::max(c.rubies, 0));
        EXPECT_EQ(onDisk->getAppData(0, 2), 100.0f + c.gold);
        // Payment and cleared count have to reach the disk together. With only the payment saved,
        // a kill would pay the gift twice; with only the count, it would lose the gift.
        EXPECT_EQ(onDisk->getNotiGiftCnt(1), 0);
        EXPECT_EQ(onDisk->getNotiGiftCnt(2), 0);
        // Killed with the pop-up open: the next launch neither shows nor pays it again.
        relaunch();
        menu = enterMenu();
        EXPECT_EQ(openPops(menu), std::vector<std::string>{});
        // Checked in the save loaded by the relaunch: the balances are those of the single
        // payment.
        EXPECT_EQ(save().getAppData(0, 1), 10.0f + std::max(c.rubies, 0));
        EXPECT_EQ(save().getAppData(0, 2), 100.0f + c.gold);
        freshOverlay();
    }
}

// --- the bonus offers ---------------------------------------------------------------------------------

TEST_F(MenuChainTest, TheBonusDrawOffersAHeroTowerUpTo49AndTheRubyPackFrom50) {
    // Both numbers are reduced before use. The draw counts modulo 100, so 149 acts as 49 and
    // offers a tower, while 50 and 99 offer rubies. The pick counts modulo the number of
    // candidates, here 2, 4 and 7: pick 2 gives hero 7, and pick 4 is 4 % 3 = 1, which gives hero
    // 4.
    const struct {
        uint32_t draw;
        uint32_t pick;
        const char* shows;
        int hero;
    } cases[] = {
        {49, 0, "chain_tower_bonus", 2}, {149, 2, "chain_tower_bonus", 7}, {49, 4, "chain_tower_bonus", 4},
        {50, 0, "chain_ruby_bonus", 0},  {99, 1, "chain_ruby_bonus", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draw);
        freshSave();
        manager->menuPopShown = false;
        // A leftover from an earlier offer: a tower offer must replace it and a ruby offer must
        // reset it to 0.
        manager->offerHero = 5;
        // The bonus offers only come once the review has been opened.
        save().setReviewClicked(true);
        vlutils::scriptDraws({c.draw, c.pick});
        MenuScene* menu = enterMenu();
        EXPECT_EQ(shown(menu), c.shows);
        EXPECT_EQ(manager->offerHero, c.hero);
        EXPECT_TRUE(menu->popUpShown);
        closeTop(menu);
        freshOverlay();
    }
}

TEST_F(MenuChainTest, OnlyRubySoldHeroTowersNeitherOwnedNorTriedAreOffered) {
    // With draw and pick both 0 the first remaining candidate is offered: with 2 owned that is 4,
    // and with 4 tried as well it is 7. When none of the three is left, the same low draw falls
    // back to the ruby pack.
    const struct {
        const char* label;
        std::vector<int> owned, tried;
        const char* shows;
        int hero;
    } cases[] = {
        {"all three free", {}, {}, "chain_tower_bonus", 2},
        {"2 owned", {2}, {}, "chain_tower_bonus", 4},
        {"2 owned, 4 tried", {2}, {4}, "chain_tower_bonus", 7},
        {"gold-sold ones do not count", {2, 4}, {7}, "chain_ruby_bonus", 0},
        {"all owned or tried", {2, 7}, {4}, "chain_ruby_bonus", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        freshSave();
        manager->menuPopShown = false;
        save().setReviewClicked(true);
        // Group 3 of the save holds the hero towers owned, group 11 the copies for trial; an entry
        // in either takes a hero off the list.
        for (int hero : c.owned) save().setAppData(3, hero, 1);
        for (int hero : c.tried) save().setAppData(11, hero, 1);
        vlutils::scriptDraws({0, 0});
        MenuScene* menu = enterMenu();
        EXPECT_EQ(shown(menu), c.shows);
        EXPECT_EQ(manager->offerHero, c.hero);
        closeTop(menu);
        freshOverlay();
    }
}

TEST_F(MenuChainTest, TheBonusComesOncePerRunAndNotAfterAPassEndedWithNothingPending) {
    save().setReviewClicked(true);
    vlutils::scriptDraws({50});
    MenuScene* menu = enterMenu();
    ASSERT_EQ(shown(menu), "chain_ruby_bonus");
    closeTop(menu);
    freshOverlay();
    // Same run and same save, with the review still opened: menuPopShown alone keeps the second
    // offer away.
    EXPECT_EQ(openPops(enterMenu()), std::vector<std::string>{});

    // A new run whose first pass found nothing: opening the review later brings no offer.
    relaunch();
    // Closes the condition for the bonus, so the first pass of this run ends with nothing to show
    // and still counts as the run's pass.
    save().setReviewClicked(false);
    menu = enterMenu();
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    save().setReviewClicked(true);
    freshOverlay();
    // Now the review is opened again, but the run has already had its pass, so the offer has to
    // wait for the next launch.
    EXPECT_EQ(openPops(enterMenu()), std::vector<std::string>{});
}

// --- the free trial ------------------------------------------------------------------------------------

TEST_F(MenuChainTest, TheTrialAddsACopyOfHeroes1And6AndEquipsEachInTheFirstFreeSlotUnlessHeld) {
    // Hero 1 is placed first, then hero 6, each in the lowest slot holding -1 and only if no slot
    // holds it yet. With {3, -1, 5} hero 1 takes slot 1 and nothing is left for 6. With {-1, -1,
    // 6} hero 1 takes slot 0 and slot 1 stays empty, because 6 is already there.
    const struct {
        const char* label;
        int before[3];
        int after[3];
    } cases[] = {
        {"all empty", {-1, -1, -1}, {1, 6, -1}},
        {"1 in slot 0", {1, -1, -1}, {1, 6, -1}},
        {"6 in slot 2", {-1, -1, 6}, {1, -1, 6}},
        {"one free slot", {3, -1, 5}, {3, 1, 5}},
        {"both held", {6, 2, 1}, {6, 2, 1}},
        {"all taken", {3, 4, 5}, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        freshSave();
        save().setAppData(0, 4, 1);
        // Hero 6 starts with two copies, so the result of 3 shows that the trial adds one and does
        // not set the count to 1.
        save().setAppData(11, 6, 2);
        for (int slot = 0; slot < 3; ++slot) save().setAppData(4, slot, static_cast<float>(c.before[slot]));
        MenuScene* menu = enterMenu();
        EXPECT_EQ(shown(menu), "chain_trial");
        // The trial leaves the menu usable; even so, the chain shows nothing further over it.
        EXPECT_FALSE(menu->popUpShown);
        // Read while the pop-up is still open: the heroes, the slots and the spent flag are saved
        // as the trial shows, before any answer.
        const std::unique_ptr<SaveData> onDisk = savedOnDisk();
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(static_cast<int>(onDisk->getAppData(4, slot)), c.after[slot]) << "slot " << slot;
        // Copies are added even when no slot was free, as in the case with all slots taken.
        EXPECT_EQ(onDisk->getAppData(11, 1), 1.0f);
        EXPECT_EQ(onDisk->getAppData(11, 6), 3.0f);
        // From 1, pending, to 2, shown, so a later entry does not offer the trial again.
        EXPECT_EQ(onDisk->getAppData(0, 4), 2.0f);
        EXPECT_EQ(manager->trialHeroes[0], 1);
        EXPECT_EQ(manager->trialHeroes[1], 6);
        closeTop(menu);
        freshOverlay();
    }
}

// --- the end of the chain ----------------------------------------------------------------------------

TEST_F(MenuChainTest, AtTheEndTheUnlockEffectsPlayOnceAndTheCrossListGoesOff) {
    manager->setStageOpenOn(true);
    manager->setEndlessOpenOn(true);
    save().setSingleStageLocked(1, 0, 0, 1);
    save().setSingleStageLocked(1, 0, 2, 1);
    // No pop-up is pending, so the first pass of the chain runs straight to its end, where the
    // effects start.
    MenuScene* menu = enterMenu();
    EXPECT_FALSE(manager->getStageOpenOn());
    EXPECT_FALSE(manager->getEndlessOpenOn());
    // A pass that found nothing counts as well, which is what keeps a later bonus away in the same
    // run.
    EXPECT_TRUE(manager->menuPopShown);
    ASSERT_NE(menu->stageCursor, nullptr);
    EXPECT_NE(menu->stageCursor->getChildByName("menu_stage_effect_0"), nullptr);
    EXPECT_NE(menu->stageCursor->getChildByName("menu_stage_effect_1"), nullptr);
    // The endless mode's effect hangs on the world map at a fixed place, while the stage effects
    // are children of the stage cursor and move with it.
    engine::Node* endless = menu->worldMap->getChildByName("menu_endless_effect_0");
    ASSERT_NE(endless, nullptr);
    EXPECT_EQ(endless->getPosition(), engine::Vec2(1472.0f, 236.0f));
    EXPECT_NE(menu->worldMap->getChildByName("menu_endless_effect_1"), nullptr);
    // Long enough for the effects to finish and remove themselves from their parents.
    run(2.6f);
    EXPECT_EQ(menu->stageCursor->getChildByName("menu_stage_effect_0"), nullptr);
    EXPECT_EQ(menu->stageCursor->getChildByName("menu_stage_effect_1"), nullptr);
    EXPECT_EQ(menu->worldMap->getChildByName("menu_endless_effect_0"), nullptr);
    EXPECT_EQ(menu->worldMap->getChildByName("menu_endless_effect_1"), nullptr);
    // Played once: the next pass adds none.
    menu->checkPopUpProcess();
    // Both flags were cleared as the effects started, so a further pass finds no reason to play
    // them.
    EXPECT_EQ(menu->stageCursor->getChildByName("menu_stage_effect_0"), nullptr);
}

// --- cross-promotion -----------------------------------------------------------------------------------

class MenuCrossTest : public MenuChainTest {
protected:
    // Entry n of the list, its image downloaded into the writable directory when `present`.
    void listEntry(int n, const std::string& package, bool present) {
        // The file written has the same name as the last part of the address, which is how the
        // menu finds the image of an entry. An entry that is not present still gets its address
        // and package, so it counts as listed with its download missing.
        CrossManager* cross = CrossManager::getInstance();
        const std::string name = "cross" + std::to_string(n) + ".png";
        cross->setCrossUrl(n, "https://cdn.example/promo/" + name);
        cross->setCrossPackage(n, package);
        if (!present) return;
        const auto picture = engine::FileUtils::getInstance()->getDataFromFile("ext/ad_reward_main.webp");
        // A failed assertion ends only this helper; the entry would then behave like one without
        // an image.
        ASSERT_TRUE(picture.has_value());
        ASSERT_TRUE(writeWritableFileBySafeName(name, std::vector<char>(picture->begin(), picture->end())));
    }
    // Restarts the list at its first entry; call it again whenever a test needs a list that has
    // already run out.
    void listOf(int count) {
        CrossManager* cross = CrossManager::getInstance();
        cross->setCrossOn(true);
        cross->setCrossCnt(count);
        cross->setCrossIndex(0);
    }
    static std::vector<std::string> analytics(const char* event) {
        std::vector<std::string> packages;
        for (const JavaCall& call : callsOf("sendAnalytics")) {
            // Calls with fewer than two arguments or for another event are skipped, since the log
            // also holds unrelated analytics.
            if (call.args.size() < 2 || text(call.args[0]) != event) continue;
            Json::Value body;
            if (parseJsonText(text(call.args[1]), body)) packages.push_back(body["params"][0]["package"].asString());
        }
        return packages;
    }
    static std::vector<std::string> marketPages() {
        std::vector<std::string> pages;
        // The package is the second argument of the call.
        for (const JavaCall& call : callsOf("cross_goMarketApp"))
            if (call.args.size() == 2) pages.push_back(text(call.args[1]));
        return pages;
    }
};

TEST_F(MenuCrossTest, ThreeEntriesWithTheSecondImageMissingShowTheFirstAndTheThirdThenTheChainGoesOn) {
    // The second launch is the first that shows cross-promotion.
    manager->setPlayCnt(2);
    listEntry(0, "com.maker.first", true);
    listEntry(1, "com.maker.second", false);
    listEntry(2, "com.maker.third", true);
    listOf(3);
    // A pending gift of gold shows where the chain goes when the list is through.
    save().setNotiGiftCnt(2, 50);
    MenuScene* menu = enterMenu();
    CrossManager* cross = CrossManager::getInstance();
    ASSERT_EQ(openPops(menu), (std::vector<std::string>{"chain_cross"}));
    // The index points past the entry on screen, so the next call starts its search at the
    // following one.
    EXPECT_EQ(cross->getCrossIndex(), 1);
    EXPECT_TRUE(cross->getCrossOn());
    EXPECT_FALSE(menu->popUpShown);
    EXPECT_EQ(analytics("show_noti_cross"), (std::vector<std::string>{"com.maker.first"}));
    // The notice style fits the image to the screen; the close button sits on its top right corner.
    CCPopLayer* pop = topPop(menu);
    engine::Node* image = findNamed(pop, "chain_cross_image");
    engine::Node* close = findNamed(pop, "chain_cross_close");
    ASSERT_TRUE(image && close);
    const engine::Size imageSize = image->getContentSize();
    // The smaller of the two ratios fits the whole image on the 1280 x 720 screen; the larger one
    // would push one side over the edge.
    const float scale = std::min(1280.0f / imageSize.width, 720.0f / imageSize.height);
    EXPECT_FLOAT_EQ(image->getScale(), scale);
    EXPECT_EQ(pop->getPopSize(), engine::Size(imageSize.width * scale, imageSize.height * scale));
    // Anchor and position are both the top right corner, so the button lies inside the image and
    // not across its edge.
    EXPECT_EQ(close->getAnchorPoint(), engine::Vec2(1.0f, 1.0f));
    EXPECT_EQ(close->getPosition(), engine::Vec2(imageSize.width * scale, imageSize.height * scale));

    answer(menu, "chain_cross_close");
    ASSERT_EQ(openPops(menu), (std::vector<std::string>{"chain_cross"}));
    // Entry 1 has no image and is skipped within the same call; entry 2 is shown and the index
    // moves to 3. That equals the count, so the list switches itself off while its last image is
    // still open.
    EXPECT_EQ(cross->getCrossIndex(), 3);
    EXPECT_FALSE(cross->getCrossOn());
    EXPECT_EQ(analytics("show_noti_cross"), (std::vector<std::string>{"com.maker.first", "com.maker.third"}));

    answer(menu, "chain_cross_close");
    // Only with the list off does the chain reach the gift.
    EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_gift"}));
}

TEST_F(MenuCrossTest, NoCrossPromotionOnTheFirstLaunchNorForAnImageNameThatIsNotSafe) {
    listEntry(0, "com.maker.first", true);
    listOf(1);
    // The image is there and the list is on, so the launch count of 1 is the only thing that keeps
    // it away.
    EXPECT_EQ(openPops(enterMenu()), std::vector<std::string>{});

    // From the second launch, an address whose last part would leave the writable directory is
    // skipped like a missing image, and the list ends.
    manager->setPlayCnt(2);
    CrossManager* cross = CrossManager::getInstance();
    listOf(2);
    // The last part of this address is "..", which names a directory and must not be accepted as a
    // file name.
    cross->setCrossUrl(0, "https://cdn.example/promo/..");
    listEntry(1, "com.maker.second", false);
    manager->menuEntered = false;
    freshOverlay();
    MenuScene* menu = enterMenu();
    EXPECT_EQ(openPops(menu), std::vector<std::string>{});
    // Neither of the two entries can be shown, so a single pass runs through the list and turns it
    // off.
    EXPECT_FALSE(cross->getCrossOn());
}

TEST_F(MenuCrossTest, TheImageOpensTheStorePageOfAWellFormedPackageOnlyAndTheNextResumeGoesOn) {
    // A package passes when its parts are made of letters, digits or underscores with single dots
    // between them; one part alone, as in Game9, is enough. An empty part, as in "com.maker..game"
    // or after the last dot of "com.maker.", is refused, and so are slashes, blanks and
    // semicolons.
    const struct {
        const char* package;
        bool opens;
    } cases[] = {
        {"com.maker.game_2", true},   {"Game9", true},        {"com.maker..game", false},
        {"com.maker.game;rm", false}, {"../../x", false},      {"", false},
        {"com.maker.", false},        {"com/maker", false},    {"com.maker game", false},
    };
    manager->setPlayCnt(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        freshSave();
        listEntry(0, c.package, true);
        listOf(1);
        // Gives the chain something to go on with, so the test can tell a chain that waits from
        // one that has ended.
        manager->setUpgradeEndOn(true);
        freshOverlay();
        MenuScene* menu = enterMenu();
        ASSERT_EQ(shown(menu), "chain_cross");
        // Drops the call recorded when the image was shown; what is counted from here on belongs
        // to the tap.
        JavaHandlers::instance().clearCalls();
        answer(menu, "chain_cross_image");
        EXPECT_EQ(marketPages(), c.opens ? std::vector<std::string>{c.package} : std::vector<std::string>{});
        // The click is reported for a refused package too; only the opening of the store page
        // depends on the check.
        EXPECT_EQ(analytics("click_noti_cross"), (std::vector<std::string>{c.package}));
        // The image's answer does not run the chain; coming back from the store does.
        EXPECT_EQ(openPops(menu), std::vector<std::string>{});
        menu->onResume();
        EXPECT_EQ(openPops(menu), (std::vector<std::string>{"chain_upend"}));
        closeTop(menu);
    }
}

// --- the offers' purchases -------------------------------------------------------------------------------

class MenuOfferTest : public MenuChainTest {
protected:
    void SetUp() override {
        MenuChainTest::SetUp();
        // The platform calls are routed to the recorded handlers first, and those are emptied
        // before the store installs its own, so nothing from an earlier test can answer a call.
        android::setBackend(android::JavaBackend::Handlers);
        JavaHandlers::instance().clear();
        store.install();
    }
    void TearDown() override {
        // Undone in reverse: handlers and routing are reset before the base fixture tears down the
        // menu.
        JavaHandlers::instance().clear();
        android::setBackend(android::JavaBackend::Automatic);
        MenuChainTest::TearDown();
    }
    // Each purchase call becomes the product and its price figure with a blank between, so one
    // string comparison checks both and their pairing.
    static std::vector<std::string> purchases() {
        std::vector<std::string> bought;
        for (const JavaCall& call : callsOf("purchase"))
            if (call.args.size() == 3)
                bought.push_back(text(call.args[1]) + " " + std::to_string(std::get<int32_t>(call.args[2].value)));
        return bought;
    }
    int rubies() const { return static_cast<int>(manager->saveData->getAppData(0, 1)); }

    store_test::Store store;
};

TEST_F(MenuOfferTest, TheTowerOfferKeepsItsHeroAndItsPurchaseIsGrantedOnceOverKillsAndRepeats) {
    save().setAppData(0, 1, 30);
    save().setReviewClicked(true);
    // 49 is below 50 and so offers a tower; pick 1 of the candidates 2, 4 and 7 is hero 4.
    vlutils::scriptDraws({49, 1});  // hero tower 4
    MenuScene* menu = enterMenu();
    ASSERT_EQ(shown(menu), "chain_tower_bonus");
    answer(menu, "chain_buy");
    EXPECT_EQ(purchases(), (std::vector<std::string>{"td_big_chance 10000"}));
    // The choice is written to disk with the purchase, because the manager's offerHero is only in
    // memory and a kill before the payment report would lose it.
    EXPECT_EQ(savedOnDisk()->getOfferedHero(), 4);
    // The menu asks the store for payment reports on this timer, so the runs below have to give it
    // time to fire.
    EXPECT_TRUE(menu->isScheduled(&MenuScene::purchaseBuyTimer));

    // Killed before the store reported the payment; the next launch's menu grants it, with the
    // hero kept in the save.
    relaunch();
    // Taken from the shop table, so the expected rubies follow the table if its amount changes.
    const int bigChance = VarList::getInstance()->getShop_ItemCnt(3, 0);
    // The same report twice, with the same leading number 41, as when a confirmation has not got
    // through.
    store.pending = {"41|t|td_big_chance|0|0", "41|t|td_big_chance|0|0"};
    menu = enterMenu();
    run(0.5f);
    EXPECT_EQ(rubies(), 30 + bigChance);
    EXPECT_EQ(save().getAppData(3, 4), 1.0f);
    // The new hero also goes into the first slot.
    EXPECT_EQ(static_cast<int>(save().getAppData(4, 0)), 4);
    // Both reports are confirmed although only one was paid: a repeat has to be acknowledged too,
    // and the grant is held back separately.
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{41, 41}));

    // The store reports it once more in a later launch: nothing more.
    relaunch();
    // The relaunch has read the save back from disk, so the record of what was already granted
    // must have been saved there.
    store.pending = {"41|t|td_big_chance|0|0"};
    menu = enterMenu();
    run(0.5f);
    EXPECT_EQ(rubies(), 30 + bigChance);
    EXPECT_EQ(store_test::rubiesOf(*savedOnDisk()), 30 + bigChance);
    // A second grant might show in the slots and not in the rubies; slot 1 still holding -1 rules
    // that out.
    EXPECT_EQ(static_cast<int>(save().getAppData(4, 1)), -1);
}

TEST_F(MenuOfferTest, TheRubyOfferBuysTodaysPackAndItsPaymentReportedTwiceIsGrantedOnce) {
    save().setAppData(0, 1, 30);
    save().setReviewClicked(true);
    vlutils::scriptDraws({50});
    MenuScene* menu = enterMenu();
    ASSERT_EQ(shown(menu), "chain_ruby_bonus");
    const int weekday = store_grant::localWeekday();
    // The pack depends on the day of the week, so the test works out today's pack with the same
    // functions as the game and fixes no product name.
    const int pack = store_grant::dailyPackageIndex(weekday);
    answer(menu, "chain_buy");
    // Product names count from 1 and pack indexes from 0: index 0 is td_shop_package_1.
    const std::string product = "td_shop_package_" + std::to_string(pack + 1);
    EXPECT_EQ(purchases(), (std::vector<std::string>{product + " " + std::to_string(store_grant::priceFigure(pack))}));

    store.pending = {"8|t|" + product + "|0|0", "8|t|" + product + "|0|0"};
    run(0.5f);
    // The rubies are worked out when the payment comes in, with the weekday read at that time and
    // the VIP bonus on top.
    const int granted = store_grant::withVipBonus(store_grant::packageRubies(pack, store_grant::localWeekday()));
    EXPECT_EQ(rubies(), 30 + granted);
    relaunch();
    // Once more with the same number 8 after a relaunch, so that only the save can tell the game
    // it was paid.
    store.pending = {"8|t|" + product + "|0|0"};
    enterMenu();
    run(0.5f);
    EXPECT_EQ(rubies(), 30 + granted);
    // Two confirmations from the first run and one after the relaunch, against a single grant.
    EXPECT_EQ(store.confirmed, (std::vector<int32_t>{8, 8, 8}));
}

}  // namespace
