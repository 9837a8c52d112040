/*
 * Tests the upgrade lines of the tower and skill tabs, from paying for a start to the moment the
 * new level is applied. A Line says where a line sits on the screen and in the save, and the
 * fixture's helpers use it to open the tab, press the right button and read the results, so one
 * test body serves several lines. An upgrade can be ended by rubies, by the timer, by a click, by
 * a refresh of the list or by the check at launch, and the tests hold that it raises the level
 * once whichever comes first. The kill tests record the saves made during an action, start again
 * from each of them and check that payment and result stay together.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/hero_skill_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "kit/cc_tiled_sprite.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "scenes/shop_scene.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/upgrade_tabs_fixture.h"

namespace {

using upgrade_test::kMinuteMs;
using upgrade_test::kMinutes;

// One upgrade line as a test drives it: its tab, an entry of it, its slot and level code.
struct Line {
    const char* name;
    // Tab 0 holds the towers and tab 1 the skills. Slots 0 to 3 are the tower families, 4 is the
    // hero stone and 5 to 7 are the skills. Tower families and skills have three list entries
    // each, one for each tier, so slow in slot 3 has entries 9 to 11; the stone has just entry 12.
    // In the skill tab the entries start again at 0.
    int tab, entry, slot;
    // The two indices under which the save keeps the line's level.
    int main, sub;
};
const Line kArcher{"archer", 0, 0, 0, 5, 0};
const Line kSlow{"slow", 0, 9, 3, 5, 3};
const Line kStone{"hero stone", 0, 12, 4, 5, 16};
const Line kFire{"fire", 1, 0, 5, 1, 3};
const Line kSticky{"sticky", 1, 6, 7, 1, 5};

class UpgradeRulesTest : public upgrade_test::UpgradeTabsTest {
protected:
    // Selects through the setter and not by a tap, so no list entry has to be within reach. The
    // result is null when the screen did not open.
    UpgradeScene* openAt(const Line& line) {
        UpgradeScene* screen = open(line.tab);
        if (!screen) return nullptr;
        if (line.tab == 0) screen->setTowerSelectIndex(line.entry);
        else screen->setSkillSelectIndex(line.entry);
        return screen;
    }
    // Returns a reference into the screen, so it is good only as long as that screen lives.
    static UpgradeScene::UpgradeTab& tabOf(UpgradeScene* screen, const Line& line) {
        return line.tab == 0 ? screen->towerTab : screen->skillTab;
    }
    int selected(UpgradeScene* screen, const Line& line) {
        return line.tab == 0 ? screen->towerSelectIndex : screen->skillSelectIndex;
    }
    // A tap on whichever of the tab's two action buttons shows.
    void tapAction(UpgradeScene* screen, const Line& line) {
        UpgradeScene::UpgradeTab& tab = tabOf(screen, line);
        // The finish-now button shows while an upgrade is running and the start button otherwise,
        // so the same call means "pay rubies" or "pay gold" depending on the state of the slot.
        tap(tab.quickBtn->isVisible() ? tab.quickBtn : tab.upgradeBtn);
    }
    // The completion effect playing over the line's row.
    static engine::Node* effectOn(UpgradeScene* screen, const Line& line) {
        const UpgradeScene::UpgradeTab& tab = tabOf(screen, line);
        // Rows count from the tab's first slot: sticky, slot 7, is row 2 of the skill tab, whose
        // first slot is 5. Null means that no effect is playing.
        return tab.rows[line.slot - tab.firstSlot].icon->getChildByName("upgrade_effect");
    }
    float level(const Line& line) { return save().getAppData(line.main, line.sub); }
    // The number of upgrades started for gold. Finishing one does not change it.
    int counter() { return static_cast<int>(save().getAppData(9, 13)); }
    // The gold the next level of the line costs, set to a round figure.
    void setNextCost(const Line& line, int level, float cost) {
        // Costs are stored under the level they lead to, so the step from 4 to 5 is written at 5.
        // The slot picks the table: 0 to 3 index the tower families, 4 has a record of its own,
        // and 5 to 7 less 5 index the skills.
        GameRawData& data = *manager->gameRawData;
        const char* families[] = {"tower_archer", "tower_bomb", "tower_magic", "tower_slow"};
        const char* skills[] = {"skill_kind_fire", "skill_kind_meteo", "skill_kind_sticky"};
        if (line.slot == 4) data.heroTowerStoneRemoveLvUpData->setCost(level + 1, cost);
        else if (line.slot < 4) data.getTowerLvUpData(families[line.slot])->setCost(level + 1, cost);
        else data.getHeroSkillData(skills[line.slot - 5])->setCost(level + 1, cost);
    }
    // The item, currency and amount of each spend event so far.
    static std::vector<std::string> spends() {
        std::vector<std::string> found;
        for (const Json::Value& body : analytics("spend_virtual_currency")) {
            const Json::Value& params = body["params"];
            // Joins the parameters by position into one string such as "tower_up_archer_lv5 gold
            // 200", so a test can compare item, currency, amount and the number of events in one
            // step.
            found.push_back(params[0]["value"].asString() + " " + params[1]["value"].asString() + " " +
                            std::to_string(params[2]["value"].asInt()));
        }
        return found;
    }
};

// --- starts and finish-now -----------------------------------------------------------------------

TEST_F(UpgradeRulesTest, AGoldStartPaysCountsStartsAndReportsTheNextLevel) {
    const struct {
        Line line;
        const char* item;
        int group;
    } cases[] = {
        {kArcher, "tower_up_archer_lv5 gold 200", 0},
        {kStone, "tower_up_special_lv5 gold 200", 1},
        {kSticky, "skill_up_sticky_lv5 gold 200", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.name);
        // Save and recorded calls are cleared for each case, as the counter must come to exactly 1
        // and the list of events must hold a single one.
        freshSave();
        android::JavaHandlers::instance().clearCalls();
        // The duration is looked up under the current level, 4, while the cost is stored under the
        // next one, 5.
        VarList::getInstance()->setTowerHeroSkillUpMinute(c.group, 4, 45);
        save().setAppData(c.line.main, c.line.sub, 4);
        save().setAppData(0, 2, 300);
        setNextCost(c.line, 4, 200);
        UpgradeScene* screen = openAt(c.line);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(text(tabOf(screen, c.line).upgradeCostLabel), "200");
        tapAction(screen, c.line);
        EXPECT_EQ(gold(), 100);
        EXPECT_EQ(counter(), 1);
        EXPECT_EQ(save().getUpgradeState(c.line.slot), 1);
        // Compared to the millisecond, which works because the test's clock moves only when the
        // test moves it.
        EXPECT_EQ(save().getUpgradeEndTime(c.line.slot), manager->nowMs() + 45 * kMinuteMs);
        EXPECT_EQ(level(c.line), 4.0f) << "the level rises when the upgrade ends";
        EXPECT_EQ(spends(), std::vector<std::string>{c.item});
        EXPECT_TRUE(tabOf(screen, c.line).quickBtn->isVisible());
        EXPECT_TRUE(gameCommands("unlockachivement").empty());
        EXPECT_EQ(screen->goldLabel->getString(), "100");
    }
}

// Level 5 ends the first tier and level 10 the second, so the selection moves on by one entry:
// archer 0 to 1, slow 10 to 11. From 2 to 3 slow stays within its tier and keeps entry 9, and the
// stone has no further entry to move to. The event names the new level, as it does for a start.
TEST_F(UpgradeRulesTest, FinishNowPaysTheRubiesRaisesTheLevelAndMovesTheSelectionToTheTierItOpens) {
    const struct {
        Line line;
        float oldLevel;
        int selectedAfter;
        const char* item;
    } cases[] = {
        {kArcher, 4, 1, "tower_upquick_archer_lv5 ruby 10"},
        {{"slow tier 2", 0, 10, 3, 5, 3}, 9, 11, "tower_upquick_slow_lv10 ruby 10"},
        {kSlow, 2, 9, "tower_upquick_slow_lv3 ruby 10"},
        {kStone, 4, 12, "tower_upquick_special_lv5 ruby 10"},
        {kFire, 4, 1, "skill_upquick_fire_lv5 ruby 10"},
        {{"sticky tier 2", 1, 7, 7, 1, 5}, 9, 8, "skill_upquick_sticky_lv10 ruby 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.name);
        freshSave();
        android::JavaHandlers::instance().clearCalls();
        save().setAppData(c.line.main, c.line.sub, c.oldLevel);
        save().setAppData(0, 1, 10);
        running(c.line.slot, 25 * kMinuteMs);  // two started blocks of 20 minutes
        UpgradeScene* screen = openAt(c.line);
        ASSERT_NE(screen, nullptr);
        // The price is 5 rubies for each started block of 20 minutes, so 25 minutes cost 2 x 5 =
        // 10.
        EXPECT_EQ(text(tabOf(screen, c.line).quickCostLabel), "10");
        tapAction(screen, c.line);
        EXPECT_EQ(rubies(), 0) << "exactly the price owned";
        EXPECT_EQ(level(c.line), c.oldLevel + 1);
        EXPECT_EQ(save().getUpgradeState(c.line.slot), 0);
        EXPECT_EQ(save().getUpgradeEndTime(c.line.slot), 0);
        EXPECT_EQ(selected(screen, c.line), c.selectedAfter);
        EXPECT_EQ(spends(), std::vector<std::string>{c.item});
        // The effect over the tier just finished: (49, 174 + 110 t).
        engine::Node* effect = effectOn(screen, c.line);
        ASSERT_NE(effect, nullptr);
        // The tier comes from the level just reached: 1 to 5 is tier 0, 6 to 10 tier 1, 11 to 15
        // tier 2. Level 10 gives 174 + 110 = 284, the tier just completed, although the selection
        // has already moved on to the next one.
        const float tier = c.oldLevel + 1 >= 11 ? 2.0f : c.oldLevel + 1 >= 6 ? 1.0f : 0.0f;
        EXPECT_EQ(effect->getPosition(), engine::Vec2(49.0f, 174.0f + 110.0f * tier));
        // Showing the effect uses up the flag, so a later refresh does not start it again.
        EXPECT_FALSE(manager->getUpgradeEndShow(c.line.slot));
        // Long enough for the timer to tick and for the effect to end. A level counted twice would
        // show up here.
        run(1.2f);
        EXPECT_EQ(level(c.line), c.oldLevel + 1) << "the timer finds nothing left to apply";
        EXPECT_EQ(effectOn(screen, c.line), nullptr) << "the effect removes itself";
    }
}

TEST_F(UpgradeRulesTest, FinishNowIsRefusedWithASecondOrLessLeftAndTheTimerAppliesItOnce) {
    for (int64_t left : {1000, 400}) {
        SCOPED_TRACE(left);
        freshSave();
        save().setAppData(5, 1, 6);
        save().setAppData(0, 1, 50);
        // Started with a full minute so that the screen opens with the finish-now button. The end
        // is then moved close by hand, without a tick in between.
        running(1, 60000);
        UpgradeScene* screen = openAt({"bomb tier 2", 0, 4, 1, 5, 1});
        ASSERT_NE(screen, nullptr);
        save().setUpgradeEndTime(1, manager->nowMs() + left);
        tap(screen->towerTab.quickBtn);
        // With 1000 ms left or less the tap takes no rubies and leaves the upgrade running; the
        // timer is about to finish it for nothing.
        EXPECT_EQ(rubies(), 50);
        EXPECT_EQ(save().getUpgradeState(1), 1);
        EXPECT_EQ(save().getAppData(5, 1), 6.0f);
        // One millisecond past the end, followed by enough time for a tick. The level goes from 6
        // to 7 once and the 50 rubies are still there.
        advanceClock(left + 1);
        run(0.15f);
        EXPECT_EQ(save().getAppData(5, 1), 7.0f);
        EXPECT_EQ(save().getUpgradeState(1), 0);
        EXPECT_EQ(rubies(), 50);
    }
}

TEST_F(UpgradeRulesTest, ShortOfGoldOrRubiesAMessageChangesNothingAndItsOkOpensTheShopAtTheTab) {
    const struct {
        const char* name;
        Line line;
        bool running;
        const char* message;
        int shopTab;
    } cases[] = {
        {"gold start", kArcher, false, "nogold", 1},
        {"skill gold start", kFire, false, "nogold", 1},
        {"finish-now", kStone, true, "noruby", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSave();
        android::JavaHandlers::instance().clearCalls();
        save().setAppData(c.line.main, c.line.sub, 2);
        // One unit short in each case: 119 gold against a cost of 120, and 9 rubies against the 10
        // that 25 minutes cost.
        setNextCost(c.line, 2, 120);
        save().setAppData(0, 2, 119);
        save().setAppData(0, 1, 9);
        if (c.running) running(c.line.slot, 25 * kMinuteMs);
        // Kept so that a refused finish can be shown to leave the end time alone as well as the
        // state.
        const int64_t end = save().getUpgradeEndTime(c.line.slot);
        UpgradeScene* screen = openAt(c.line);
        ASSERT_NE(screen, nullptr);
        tapAction(screen, c.line);
        VlLayer* pop = topPopUp(screen, std::string("upgrade_") + c.message + "_pop");
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(gold(), 119);
        EXPECT_EQ(rubies(), 9);
        EXPECT_EQ(level(c.line), 2.0f);
        EXPECT_EQ(counter(), 0);
        EXPECT_EQ(save().getUpgradeState(c.line.slot), c.running ? 1 : 0);
        EXPECT_EQ(save().getUpgradeEndTime(c.line.slot), end);
        EXPECT_TRUE(spends().empty());
        tap(findNamed(pop, std::string("upgrade_") + c.message + "_ok"));
        run(0.1f);
        ASSERT_NE(screen->shopLayer, nullptr);
        EXPECT_EQ(screen->shopLayer->getParent(), screen);
        EXPECT_EQ(screen->shopLayer->getTapIndex(), c.shopTab);
        // The shop has to be the only layer left, which proves that the message took itself off
        // the stack and does not lie beneath the shop.
        ASSERT_EQ(screen->getLayerStack().size(), 1u);
        EXPECT_EQ(screen->getLayerStack()[0].layer, screen->shopLayer) << "the message closed";
        EXPECT_EQ(gold(), 119);
        EXPECT_EQ(rubies(), 9);
    }
}

// The message goes out with each start from the 100th on and carries the new count: a count of 98
// becomes 99 and sends nothing, 99 becomes 100 and sends 100, and 250 sends 251. The test is "100
// or more" and not "exactly 100".
TEST_F(UpgradeRulesTest, TheAchievementIsSentFromTheHundredthStartOn) {
    const struct {
        float before;
        int sent;  // the subvalue, 0 for none
    } cases[] = {{98, 0}, {99, 100}, {250, 251}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        freshSave();
        android::JavaHandlers::instance().clearCalls();
        save().setAppData(9, 13, c.before);
        save().setAppData(0, 2, 100000);
        UpgradeScene* screen = openAt(kSlow);
        ASSERT_NE(screen, nullptr);
        tapAction(screen, kSlow);
        EXPECT_EQ(counter(), static_cast<int>(c.before) + 1);
        const std::vector<Json::Value> sent = gameCommands("unlockachivement");
        // Asserted, not expected, because sent[0] is read right after it.
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (!c.sent) continue;
        EXPECT_EQ(sent[0]["value"].asString(), "achievement_10_100upgrade");
        EXPECT_EQ(sent[0]["subvalue"].asInt(), c.sent);
    }
}

// --- a slot whose end has passed -----------------------------------------------------------------

TEST_F(UpgradeRulesTest, AClickOnAnUpgradeWhoseEndHasJustPassedAppliesItOnceAndChargesNothing) {
    // Covers a tower, the stone and a skill, as towers and skills are handled by different tabs.
    for (const Line& line : {kArcher, kStone, kFire}) {
        SCOPED_TRACE(line.name);
        freshSave();
        android::JavaHandlers::instance().clearCalls();
        save().setAppData(line.main, line.sub, 2);
        save().setAppData(0, 2, 5000);
        save().setAppData(0, 1, 500);
        running(line.slot, 3000);
        UpgradeScene* screen = openAt(line);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(tabOf(screen, line).quickBtn->isVisible());
        // The end passes between two ticks; the click comes first.
        advanceClock(5000);
        tap(tabOf(screen, line).quickBtn);
        // The tap applies what is due and does nothing else. It charges no rubies for the finish
        // and starts no new upgrade, although 5000 gold would allow one; the counter stays at 0.
        EXPECT_EQ(level(line), 3.0f);
        EXPECT_EQ(save().getUpgradeState(line.slot), 0);
        EXPECT_EQ(gold(), 5000);
        EXPECT_EQ(rubies(), 500);
        EXPECT_EQ(counter(), 0);
        EXPECT_TRUE(spends().empty());
        EXPECT_TRUE(tabOf(screen, line).upgradeBtn->isVisible());
        run(0.3f);
        EXPECT_EQ(level(line), 3.0f) << "applied once";
        // False means that the check a launch makes finds no upgrade left to apply.
        EXPECT_FALSE(AppManager::checkUpgradeTime());
    }
}

TEST_F(UpgradeRulesTest, TheListAppliesASelectedUpgradeWhoseEndHasPassedBeforeItOffersANewStart) {
    save().setAppData(1, 4, 7);
    save().setAppData(0, 2, 5000);
    running(6, 3000);
    UpgradeScene* screen = openAt({"meteo tier 2", 1, 4, 6, 1, 4});
    ASSERT_NE(screen, nullptr);
    // The shop closes just after the end passed, before the next tick.
    advanceClock(5000);
    // Resuming refreshes the list before any tick. The level has to be raised from 7 to 8 first,
    // or the button would offer a price for a step that is already done.
    screen->onResume();
    EXPECT_EQ(save().getAppData(1, 4), 8.0f);
    EXPECT_EQ(save().getUpgradeState(6), 0);
    EXPECT_TRUE(screen->skillTab.upgradeBtn->isVisible());
    // With the line at 8 the price shown must be the one stored for level 9.
    EXPECT_EQ(text(screen->skillTab.upgradeCostLabel),
              std::to_string(static_cast<int>(manager->gameRawData->getHeroSkillData("skill_kind_meteo")->getCost(9))));
    EXPECT_EQ(gold(), 5000);
    run(0.3f);
    EXPECT_EQ(save().getAppData(1, 4), 8.0f);
}

// With 1500 ms left the finish is still allowed, as more than a second remains, and one started
// block costs 5 rubies: 100 becomes 95. The tick and the launch check that follow must find the
// slot already settled.
TEST_F(UpgradeRulesTest, AFinishNowAndTheTimersEndInOneFrameSettleTheUpgradeOnce) {
    save().setAppData(5, 2, 3);
    save().setAppData(0, 1, 100);
    running(2, 1500);
    UpgradeScene* screen = openAt({"magic", 0, 6, 2, 5, 2});
    ASSERT_NE(screen, nullptr);
    tap(screen->towerTab.quickBtn);
    EXPECT_EQ(save().getAppData(5, 2), 4.0f);
    EXPECT_EQ(rubies(), 95);
    // The end time passes in the same frame: neither the tick nor the next launch's check adds more.
    advanceClock(2000);
    run(0.3f);
    EXPECT_FALSE(AppManager::checkUpgradeTime());
    EXPECT_EQ(save().getAppData(5, 2), 4.0f);
    EXPECT_EQ(rubies(), 95);
}

// --- the completion effect -------------------------------------------------------------------------

TEST_F(UpgradeRulesTest, TheCompletionEffectPlaysAtTheFirstRefreshOfItsTabAfterAnyEnd) {
    // Bomb ended while the screen was closed (the menu applied it); meteo ends on the hidden tab.
    save().setAppData(5, 1, 8);
    // The flag is what remains of an end that was applied elsewhere. The screen finds it set at
    // its first refresh and plays the effect then.
    manager->setUpgradeEndShow(1, true);
    save().setAppData(1, 4, 12);
    save().setUpgradeState(6, 1);
    // Already due when the screen opens, but its tab is hidden, so no effect may be used up before
    // the player can see it.
    save().setUpgradeEndTime(6, manager->nowMs() - 1);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    engine::Node* effect = screen->towerTab.rows[1].icon->getChildByName("upgrade_effect");
    ASSERT_NE(effect, nullptr);
    // Bomb at level 8 is in the second tier: 174 + 110 = 284. Meteo goes from 12 to 13 and so
    // plays over the third, 174 + 220 = 394.
    EXPECT_EQ(effect->getPosition(), engine::Vec2(49.0f, 284.0f));
    EXPECT_FALSE(manager->getUpgradeEndShow(1));
    EXPECT_EQ(screen->skillTab.rows[1].icon->getChildByName("upgrade_effect"), nullptr);
    tap(screen->skillTapOffBtn);
    EXPECT_EQ(save().getAppData(1, 4), 13.0f);
    effect = screen->skillTab.rows[1].icon->getChildByName("upgrade_effect");
    ASSERT_NE(effect, nullptr) << "shown when its tab is";
    EXPECT_EQ(effect->getPosition(), engine::Vec2(49.0f, 394.0f));
    EXPECT_FALSE(manager->getUpgradeEndShow(6));
    // A further refresh while the effect is still playing must not add a second one, so the
    // children of that name are counted.
    screen->refreshUI();
    int effects = 0;
    for (engine::Node* child : screen->skillTab.rows[1].icon->getChildren())
        effects += child->getName() == "upgrade_effect";
    EXPECT_EQ(effects, 1) << "once per end";
}

// --- damaged values ---------------------------------------------------------------------------------

TEST_F(UpgradeRulesTest, DamagedLevelsAreReadWithinTheirRangeAndStartNothingPastTheTop) {
    // Levels are pulled into the range of their line, 0 to 15 for families and skills and 0 to 5
    // for the stone. So 40 reads as 15/15, -7 as 0/15, 9 on the stone as 5/5 and 1e9 as 15/15.
    save().setAppData(5, 0, 40);
    save().setAppData(5, 1, -7);
    save().setAppData(5, 16, 9);
    save().setAppData(1, 5, 1e9f);
    save().setAppData(0, 2, 100000);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen->towerTab.rows[0].levelLabel), "15/15");
    EXPECT_EQ(text(screen->towerTab.rows[0].tierLabel[2]), "5/5");
    EXPECT_EQ(text(screen->towerTab.rows[1].levelLabel), "0/15");
    EXPECT_EQ(text(screen->towerTab.rows[1].tierLabel[0]), "0/5");
    EXPECT_EQ(text(screen->towerTab.rows[4].levelLabel), "5/5");
    EXPECT_EQ(text(screen->skillTab.rows[2].levelLabel), "15/15");
    for (int entry : {2, 12}) {
        screen->setTowerSelectIndex(entry);
        EXPECT_FALSE(screen->towerTab.upgradeBtn->isEnabled()) << entry;
        // The button is disabled, so a tap would not reach the handler. The direct call shows that
        // the handler itself refuses to start past the top level, with gold to spare.
        screen->onClick_towerUpgradeBtn(screen->towerTab.upgradeBtn, nullptr, CLICK_EVENT_ENDED, 100, true);
    }
    tap(screen->skillTapOffBtn);
    // Entry 8 is the third tier of sticky, the line whose level was set to 1e9.
    screen->setSkillSelectIndex(8);
    screen->onClick_skillUpgradeBtn(screen->skillTab.upgradeBtn, nullptr, CLICK_EVENT_ENDED, 100, true);
    EXPECT_EQ(gold(), 100000) << "nothing starts past the top";
    for (int slot : {0, 4, 7}) EXPECT_EQ(save().getUpgradeState(slot), 0);
}

// --- the detail panel ---------------------------------------------------------------------------------

TEST_F(UpgradeRulesTest, TheDetailPanelNamesTheStatTheNextLevelRaises) {
    GameRawData& data = *manager->gameRawData;
    TowerBasicLvUpData* archer = data.getTowerLvUpData("tower_archer");
    TowerHeroStoneRemoveLvUpData* stone = data.heroTowerStoneRemoveLvUpData;
    HeroSkillData* meteo = data.getHeroSkillData("skill_kind_meteo");
    ASSERT_TRUE(archer && stone && meteo);
    // The edits are made once, before the loop, and hold for the cases below; freshSave() resets
    // the save and not these tables. The index says which stat a level raises, and the value shown
    // is the difference between the next level and the current one. For archer at level 1 that is
    // 0.04 - 0.01, or 3%.
    archer->lv_up_index[2] = 1;
    archer->lv_up_range[1] = 0.01f;
    archer->lv_up_range[2] = 0.04f;
    archer->lv_up_index[3] = 7;  // damaged: frame 0 and the value 0
    stone->lv_up_index[3] = 1;
    // The stone's time falls from 0.9 to 0.85, shown as -5.0% with one decimal, while the other
    // lines show whole percents. Meteo goes from 1.2 to 1.3 and shows 10%.
    stone->stone_time[2] = 0.9f;
    stone->stone_time[3] = 0.85f;
    meteo->skill_up[6] = 1.2f;
    meteo->skill_up[7] = 1.3f;
    const struct {
        const char* name;
        Line line;
        float level;
        int frame;  // the shown page's icon, -1 hidden
        const char* title;
        std::string desc;
        std::string value;
        bool arrow;
    } cases[] = {
        {"archer level 1: range", kArcher, 1, 1, "Archer Tower", "Raises the archers' range.", "Range 3%", true},
        {"archer level 2: a damaged index", kArcher, 2, 0, "Archer Tower", "", " 0%", true},
        {"archer level 4: the tier's reward", kArcher, 4, 3, "Archer Tower",
         "Level 5: the archers learn Double Shot.", "Double Shot ", false},
        {"slow tier 3 at 15", {"slow tier 3", 0, 11, 3, 5, 3}, 15, 14, "Slow Tower",
         "Level 15: the frost towers learn Blizzard.", "Blizzard ", false},
        {"hero stone level 2: time", kStone, 2, 1, "Hero Stone", "Clearing a hero base's stone takes less time.",
         "Stone time -5.0%", true},
        {"hero stone at 5", kStone, 5, -1, "Hero Stone", "", " ", false},
        {"meteo level 6", {"meteo tier 2", 1, 4, 6, 1, 4}, 6, 1, "Meteor", "Raises the power of Meteor.",
         "Power 10%", true},
        {"meteo level 9: the tier's reward", {"meteo tier 2", 1, 4, 6, 1, 4}, 9, 7, "Meteor",
         "Level 10: Meteor gains Twin Meteors.", "Twin Meteors ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshSave();
        save().setAppData(c.line.main, c.line.sub, c.level);
        UpgradeScene* screen = openAt(c.line);
        ASSERT_NE(screen, nullptr);
        UpgradeScene::UpgradeTab& tab = tabOf(screen, c.line);
        // The panel has two pages, one for the stone and one for the other lines. Exactly one of
        // them may show, and the icon to check is the one on that page.
        const bool stonePage = c.line.slot == 4;
        CCTiledSprite* icon = stonePage ? tab.infoCostIcon : tab.infoStatIcon;
        EXPECT_EQ(shown(tab.infoCostLayer), stonePage);
        EXPECT_EQ(shown(tab.infoStatLayer), !stonePage);
        EXPECT_EQ(shown(icon), c.frame >= 0);
        if (c.frame >= 0) {
            EXPECT_EQ(icon->getTileIndex(), c.frame);
        }
        EXPECT_EQ(text(tab.infoTitle), c.title);
        EXPECT_EQ(text(tab.infoDescLabel), c.desc);
        EXPECT_EQ(text(tab.infoValueLabel), c.value);
        // The arrow goes with a stat that changes. A level that ends a tier brings a named reward
        // in its place, and a stone at level 5 has nothing to come, so neither has an arrow.
        EXPECT_EQ(shown(tab.infoArrow), c.arrow);
        if (c.arrow) {
            // Tile 1 is for the stone, whose value goes down, and tile 0 for the lines whose value
            // goes up.
            EXPECT_EQ(tab.infoArrow->getTileIndex(), stonePage ? 1 : 0);
        }
    }
}

// Checks the loaded tables and not the screen. A stat index outside 0 to 2 would show as a blank
// description and " 0%", as the damaged archer entry does in the panel test, so such an entry has
// to be caught here.
TEST_F(UpgradeRulesTest, TheSampleTablesRaiseOnlyStatsThePanelKnows) {
    const GameRawData& data = *manager->gameRawData;
    for (const char* family : {"tower_archer", "tower_bomb", "tower_magic", "tower_slow"}) {
        const TowerBasicLvUpData* record = data.getTowerLvUpData(family);
        ASSERT_NE(record, nullptr) << family;
        // Starts at 1 because the entries are stored under the level they lead to, and no step
        // leads to level 0.
        for (int level = 1; level < TowerBasicLvUpData::kLevelCount; ++level) {
            EXPECT_GE(record->lv_up_index[level], 0) << family << " " << level;
            EXPECT_LE(record->lv_up_index[level], 2) << family << " " << level;
        }
    }
    for (int level = 1; level < TowerHeroStoneRemoveLvUpData::kLevelCount; ++level) {
        // The stone keeps its index as a float and knows only two stats, so it must be exactly 0
        // or 1; a fraction fails.
        const float index = data.heroTowerStoneRemoveLvUpData->lv_up_index[level];
        EXPECT_TRUE(index == 0.0f || index == 1.0f) << level;
    }
}

// --- kills ----------------------------------------------------------------------------------------

// Every save file written while the hook is set, as the next launch would read it.
std::vector<std::string>* writtenSaves = nullptr;
// Runs for each durable write but keeps something only for the paths that pass the filter. It
// reads the save back through the manager, so a write that leaves the current save unreadable or
// out of date shows in the recorded text.
void keepWrittenSave(const std::string& path) {
    if (!writtenSaves || path.find(".sav") == std::string::npos || path.find("vlsi") != std::string::npos) return;
    AppManager* manager = AppManager::sharedAppManager();
    writtenSaves->push_back(manager->loadSaveDataIndex(manager->saveIndex));
}

class UpgradeKillTest : public UpgradeRulesTest {
protected:
    // Hook and pointer are cleared here as well, so a test that ends early cannot leave the hook
    // writing into files after the fixture is gone.
    void TearDown() override {
        engine::FileUtils::setDurableWriteHook(nullptr);
        writtenSaves = nullptr;
        UpgradeRulesTest::TearDown();
    }
    // The pointer is set before the hook is installed, and stopRecording() takes them down in the
    // opposite order.
    void record() {
        files.clear();
        writtenSaves = &files;
        engine::FileUtils::setDurableWriteHook(&keepWrittenSave);
    }
    // Has to be called before the recorded saves are launched. A launch may write saves of its
    // own, and these would be added to files while the test loops over it.
    void stopRecording() {
        engine::FileUtils::setDurableWriteHook(nullptr);
        writtenSaves = nullptr;
    }
    // The next launch on a save file: the save read, the upgrades checked, then the screen.
    UpgradeScene* launchOn(const std::string& file) {
        // Follows the order of a real launch: the save first, then the upgrades that are due, then
        // the screen. The old SaveData is destroyed here, so no reference to it may be kept across
        // this call.
        manager->saveData = std::make_unique<SaveData>();
        EXPECT_TRUE(manager->saveData->replaceWith(file));
        AppManager::checkUpgradeTime();
        return open(0);
    }
    // A member and not a local, so the address the hook writes through stays good until TearDown
    // has cleared it.
    std::vector<std::string> files;
};

TEST_F(UpgradeKillTest, EverySaveOfAGoldStartHoldsTheStartOnlyWithItsPayment) {
    save().setAppData(5, 3, 2);
    save().setAppData(0, 2, 1000);
    setNextCost(kSlow, 2, 300);
    // Gives the loader the state before the action, so a save recorded early reads as "not
    // started" with 1000 gold.
    ASSERT_TRUE(manager->saveSaveData());
    UpgradeScene* screen = openAt(kSlow);
    ASSERT_NE(screen, nullptr);
    record();
    tapAction(screen, kSlow);
    stopRecording();
    ASSERT_FALSE(files.empty());
    for (size_t n = 0; n < files.size(); ++n) {
        SCOPED_TRACE(n);
        launchOn(files[n]);
        const bool started = save().getUpgradeState(3) == 1;
        // A start, its payment and its count go together: 1000 - 300 = 700 gold and a counter of
        // 1, or 1000 and 0. The level stays 2 in both, because the clock has not moved and the
        // upgrade is not yet due.
        EXPECT_EQ(gold(), started ? 700 : 1000);
        EXPECT_EQ(counter(), started ? 1 : 0);
        EXPECT_EQ(save().getAppData(5, 3), 2.0f);
    }
    // The loop would also pass if the start had never been saved, so the last save is checked for
    // it.
    launchOn(files.back());
    EXPECT_EQ(save().getUpgradeState(3), 1) << "the last save holds the start";
}

TEST_F(UpgradeKillTest, EverySaveOfAFinishNowHoldsTheLevelOnlyWithItsRubies) {
    save().setAppData(1, 3, 6);
    save().setAppData(0, 1, 40);
    running(5, 50 * kMinuteMs);  // three blocks: 15 rubies
    ASSERT_TRUE(manager->saveSaveData());
    UpgradeScene* screen = openAt({"fire tier 2", 1, 1, 5, 1, 3});
    ASSERT_NE(screen, nullptr);
    record();
    tap(screen->skillTab.quickBtn);
    stopRecording();
    ASSERT_FALSE(files.empty());
    for (size_t n = 0; n < files.size(); ++n) {
        SCOPED_TRACE(n);
        launchOn(files[n]);
        const bool finished = save().getAppData(1, 3) == 7.0f;
        // Three blocks at 5 rubies make 15, so 40 becomes 25 only where the level is 7. In a save
        // without the finish the end is still 50 minutes off, and the launch check cannot raise
        // the level by itself.
        EXPECT_EQ(rubies(), finished ? 25 : 40);
        EXPECT_EQ(save().getUpgradeState(5), finished ? 0 : 1);
        // Rules out a third outcome, such as a level of 8 from a finish that was applied twice.
        EXPECT_TRUE(finished || save().getAppData(1, 3) == 6.0f);
    }
    launchOn(files.back());
    EXPECT_EQ(save().getAppData(1, 3), 7.0f);
}

TEST_F(UpgradeKillTest, EverySaveOfATimerCompletionHoldsTheUpgradeAppliedAtMostOnce) {
    save().setAppData(5, 16, 3);
    running(4, 150);
    ASSERT_TRUE(manager->saveSaveData());
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    record();
    // The upgrade has 150 ms left. Moving the clock by 200 makes it due, and the short run lets
    // the timer apply it while the hook is recording.
    advanceClock(200);
    run(0.15f);
    stopRecording();
    ASSERT_EQ(save().getAppData(5, 16), 4.0f);
    ASSERT_FALSE(files.empty());
    for (size_t n = 0; n < files.size(); ++n) {
        SCOPED_TRACE(n);
        // Killed there: the next launch applies what is due once, and the screen adds nothing.
        launchOn(files[n]);
        run(0.3f);
        // Each save must end at level 4. If it was taken before the level was raised, the launch
        // raises it from 3; if it was taken afterwards, nothing is due. A save that held level 4
        // with the slot still running would come out as 5.
        EXPECT_EQ(save().getAppData(5, 16), 4.0f);
        EXPECT_EQ(save().getUpgradeState(4), 0);
    }
}

}  // namespace
