/*
 * Drives a live UpgradeScene and checks its tower and skill tabs: how they are built, which tier
 * is selected, which action button shows, and what the tick writes into timers, price and gauge.
 * The tests write levels and running upgrades into the save through the fixture, open the screen
 * on a tab, then tap buttons or call handlers and read the widgets back. Save data should be in
 * place before the screen opens, since the expectations describe what it builds from it. Three
 * numberings recur: entries are row x 3 + tier, slots 0 to 4 are towers, and slots 5 to 7 are
 * skills.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/cc_tiled_sprite.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/upgrade_tabs_fixture.h"

namespace {

using upgrade_test::UpgradeTabsTest;

// Exactly one of the two buttons at the tab's upgrade place shows.
void expectOneActionButton(const UpgradeScene::UpgradeTab& tab) {
    // A failed ASSERT here returns from the helper alone and the calling test carries on, so
    // callers that use the buttons afterwards still depend on both pointers being set.
    ASSERT_NE(tab.upgradeBtn, nullptr);
    ASSERT_NE(tab.quickBtn, nullptr);
    // Unequal visibility covers both failures at once: two visible buttons would overlap at the
    // same place, and two hidden ones would leave the tab without an action.
    EXPECT_NE(tab.upgradeBtn->isVisible(), tab.quickBtn->isVisible());
}

TEST_F(UpgradeTabsTest, BothTabsAreBuiltWithEntryZeroSelectedAndTheDetailFilled) {
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    const struct {
        const UpgradeScene::UpgradeTab* tab;
        int rows;
        int selected;
        const char* title;
        const char* firstTierName;
        const char* quickName;
    } cases[] = {
        {&screen->towerTab, 5, screen->towerSelectIndex, "Archer Tower", "k_tower_archer_5", "k_tower_upgrade"},
        {&screen->skillTab, 3, screen->skillSelectIndex, "Fireball", "k_skill_fire_5", "k_skill_upgrade_now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const UpgradeScene::UpgradeTab& tab = *c.tab;
        EXPECT_EQ(tab.rowCount, c.rows);
        EXPECT_EQ(c.selected, 0);
        EXPECT_EQ(text(tab.infoTitle), c.title);
        EXPECT_FALSE(text(tab.infoDescLabel).empty());
        ASSERT_NE(tab.rows[0].tierBtn[0], nullptr);
        EXPECT_EQ(tab.rows[0].tierBtn[0]->getName(), c.firstTierName);
        // The tags are the entries: row x 3 + tier.
        for (int r = 0; r < tab.rowCount; ++r)
            for (int t = 0; t < tab.rows[r].tierCount; ++t)
                EXPECT_EQ(tab.rows[r].tierBtn[t]->getTag(), tab.towers && r == 4 ? 12 : r * 3 + t) << r << t;
        // The check mark sits on entry 0's tier button, moved by (15, 38).
        const engine::Vec2 button = tab.listPanel->convertToNodeSpace(
            tab.rows[0].tierBtn[0]->convertToWorldSpace(engine::Vec2(40.0f, 40.0f)));
        // The button's point (40, 40) goes to world space and back into the list panel's space,
        // because the mark and the button have different parents and their raw positions can't be
        // compared.
        EXPECT_NEAR(tab.selectMark->getPositionX(), button.x + 15.0f, 0.01f);
        EXPECT_NEAR(tab.selectMark->getPositionY(), button.y + 38.0f, 0.01f);
        // The two action buttons share place, tag and handler.
        expectOneActionButton(tab);
        EXPECT_TRUE(tab.upgradeBtn->isVisible());
        // The handler receives the tag and both buttons carry 100, so it can't tell them apart by
        // tag. A changed tag on one of them would split the two paths.
        EXPECT_EQ(tab.upgradeBtn->getPosition(), tab.quickBtn->getPosition());
        EXPECT_EQ(tab.upgradeBtn->getTag(), 100);
        EXPECT_EQ(tab.quickBtn->getTag(), 100);
        EXPECT_EQ(tab.quickBtn->getName(), c.quickName);
    }
    EXPECT_EQ(screen->towerTab.rows[4].tierCover[0], nullptr) << "the hero stone never locks";
    EXPECT_NE(screen->towerTab.infoCostLayer, nullptr);
    EXPECT_EQ(screen->skillTab.infoCostLayer, nullptr);
    ASSERT_NE(screen->skillTab.infoStatIcon, nullptr);
    // The stat icon has two cells, and on the skill tab both hold the same frame, so switching
    // between them leaves the picture unchanged.
    EXPECT_EQ(screen->skillTab.infoStatIcon->getFrame(0), screen->skillTab.infoStatIcon->getFrame(1));
}

// A tier opens at five levels per tier below it: the second at 5, the third at 10. The cases sit
// on both sides of those borders. A closed tier has a disabled button, and the tap at its place
// brings up the message instead of a selection.
TEST_F(UpgradeTabsTest, ALockedTierPassesTheTapToItsCoverWhichExplainsTheLock) {
    const struct {
        const char* name;
        int tab;
        float level;
        int row, tier;
        bool opens;
    } cases[] = {
        {"archer tier 2 at level 4", 0, 4, 0, 1, false}, {"archer tier 2 at level 5", 0, 5, 0, 1, true},
        {"slow tier 3 at level 9", 0, 9, 3, 2, false},   {"slow tier 3 at level 10", 0, 10, 3, 2, true},
        {"meteo tier 2 at level 0", 1, 0, 1, 1, false},  {"sticky tier 3 at level 12", 1, 12, 2, 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sub-keys 0 to 3 under 5 are the tower levels and 3 to 5 under 1 the skill levels. All of
        // them are rewritten in each pass because the save lives on from case to case.
        for (int sub = 0; sub < 4; ++sub) save().setAppData(5, sub, c.level);
        for (int sub = 3; sub <= 5; ++sub) save().setAppData(1, sub, c.level);
        UpgradeScene* screen = open(c.tab);
        ASSERT_NE(screen, nullptr);
        const UpgradeScene::UpgradeTab& tab = c.tab == 0 ? screen->towerTab : screen->skillTab;
        CCTouchSprite* button = tab.rows[c.row].tierBtn[c.tier];
        EXPECT_EQ(button->isEnabled(), c.opens);
        tap(button);
        const int selected = c.tab == 0 ? screen->towerSelectIndex : screen->skillSelectIndex;
        VlLayer* pop = topPopUp(screen, "upgrade_noupgrade_pop");
        // An open tier gives row x 3 + tier, so the slow tower's third tier is 3 x 3 + 2 = 11. A
        // locked one leaves the selection at 0, where a newly opened screen starts.
        EXPECT_EQ(selected, c.opens ? c.row * 3 + c.tier : 0);
        EXPECT_EQ(pop != nullptr, !c.opens);
        if (!pop) continue;
        engine::Node* ok = findNamed(pop, "upgrade_noupgrade_ok");
        ASSERT_NE(ok, nullptr);
        tap(ok);
        // The message needs a moment to go. Afterwards the stack must be empty and the screen's
        // touch listener on again, otherwise the tabs would stay dead behind a closed message.
        run(0.1f);
        EXPECT_TRUE(screen->getLayerStack().empty()) << "OK closes the message";
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    }
}

TEST_F(UpgradeTabsTest, TheHeroStonesButtonAlwaysReachesTheSelectHandler) {
    // Besides ordinary levels this feeds in 40 and -2, which lie outside the stone's range. The
    // button must stay enabled for those too, since this row has no cover to explain a lock.
    for (float level : {0.0f, 3.0f, 5.0f, 40.0f, -2.0f}) {
        SCOPED_TRACE(level);
        save().setAppData(5, 16, level);
        UpgradeScene* screen = open(0);
        ASSERT_NE(screen, nullptr);
        CCTouchSprite* stone = screen->towerTab.rows[4].tierBtn[0];
        ASSERT_NE(stone, nullptr);
        EXPECT_TRUE(stone->isEnabled());
        tap(stone);
        EXPECT_EQ(screen->towerSelectIndex, 12);
        EXPECT_TRUE(screen->getLayerStack().empty());
    }
}

TEST_F(UpgradeTabsTest, TheUpgradeButtonFollowsTheSelectedSlotsState) {
    // These are tile indices of the cost icon: gold for a startable upgrade, ruby for finishing a
    // running one, and the last for a completed tier, which shows no price.
    constexpr int kGold = 0, kRuby = 1, kMax = 2;
    const struct {
        const char* name;
        int tab, entry, slot;
        int main, sub;
        float level;
        bool running;
        bool quick;  // the finish-now button shows, else the upgrade button
        bool enabled;
        int frame;
    } cases[] = {
        {"archer idle", 0, 0, 0, 5, 0, 3, false, false, true, kGold},
        {"archer idle, tier complete", 0, 0, 0, 5, 0, 5, false, false, false, kMax},
        {"archer running", 0, 0, 0, 5, 0, 3, true, true, true, kRuby},
        {"archer running, tier 1 complete", 0, 0, 0, 5, 0, 7, true, false, false, kMax},
        {"archer running, tier 2 selected", 0, 1, 0, 5, 0, 7, true, true, true, kRuby},
        {"magic at 15, tier 3", 0, 8, 2, 5, 2, 15, false, false, false, kMax},
        {"magic at 15, tier 1", 0, 6, 2, 5, 2, 15, false, false, false, kMax},
        {"hero stone idle", 0, 12, 4, 5, 16, 2, false, false, true, kGold},
        {"hero stone running", 0, 12, 4, 5, 16, 4, true, true, true, kRuby},
        {"hero stone at 5", 0, 12, 4, 5, 16, 5, false, false, false, kMax},
        {"meteo idle", 1, 3, 6, 1, 4, 0, false, false, true, kGold},
        {"meteo running", 1, 3, 6, 1, 4, 0, true, true, true, kRuby},
        {"sticky at 15", 1, 8, 7, 1, 5, 15, false, false, false, kMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new save per case keeps a level or running slot of the previous case from leaking in.
        // The level and the running state must then be written before the screen opens.
        freshSave();
        save().setAppData(c.main, c.sub, c.level);
        if (c.running) running(c.slot, 10 * upgrade_test::kMinuteMs);
        UpgradeScene* screen = open(c.tab);
        ASSERT_NE(screen, nullptr);
        // The selected tier matters as much as the slot. With the archer running at level 7, entry
        // 0 is a completed tier and shows the disabled upgrade button, while entry 1 is the tier
        // in progress and shows the finish-now button.
        if (c.tab == 0) screen->setTowerSelectIndex(c.entry);
        else screen->setSkillSelectIndex(c.entry);
        const UpgradeScene::UpgradeTab& tab = c.tab == 0 ? screen->towerTab : screen->skillTab;
        expectOneActionButton(tab);
        EXPECT_EQ(tab.quickBtn->isVisible(), c.quick);
        EXPECT_EQ(shown(tab.quickTimeLabel), c.quick);
        EXPECT_EQ(tab.upgradeBtn->isEnabled(), c.enabled);
        EXPECT_EQ(tab.upgradeCostIcon->getTileIndex(), c.frame);
        EXPECT_EQ(tab.quickCostIcon->getTileIndex(), c.frame);
        EXPECT_EQ(tab.upgradeCostLabel->isVisible(), c.frame != kMax);
        if (c.frame == kRuby) {
            EXPECT_EQ(text(tab.quickCostLabel), "5") << "10 minutes left: one block";
        }
        if (c.frame == kGold) {
            const int level = static_cast<int>(c.level);
            const GameRawData& data = *manager->gameRawData;
            const char* skills[] = {"skill_kind_fire", "skill_kind_meteo", "skill_kind_sticky"};
            // The price shown is that of the next level, hence level + 1. Skill slots start at 5,
            // so slot 6 reads index 1, the meteo. The archer's table is enough for the towers
            // because no other tower but the stone has a gold case.
            const float cost = c.slot == 4 ? data.heroTowerStoneRemoveLvUpData->getCost(level + 1)
                               : c.tab == 1 ? data.getHeroSkillData(skills[c.slot - 5])->getCost(level + 1)
                                            : data.getTowerLvUpData("tower_archer")->getCost(level + 1);
            EXPECT_EQ(text(tab.upgradeCostLabel), std::to_string(static_cast<int>(cost)));
        }
        // A repeated refresh must not bring back the hidden button of the pair.
        screen->refreshUI();
        expectOneActionButton(tab);
    }
}

TEST_F(UpgradeTabsTest, TheTickShowsTheRunningRowsTimerAndTheSelectedRowsTimePriceAndGauge) {
    // The 240 minutes stored for level 7 are the gauge's full length, 14,400,000 ms. With
    // 7,529,999 ms left, the 192 wide gauge is drawn about 100.4 wide.
    VarList::getInstance()->setTowerHeroSkillUpMinute(0, 7, 240);
    save().setAppData(5, 0, 7);   // archer, tier 2
    save().setAppData(5, 2, 12);  // magic, tier 3
    running(0, 7530000 + 100);    // a tick's worth over the example, which the first tick reads
    running(2, 59500 + 100);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    screen->setTowerSelectIndex(1);
    run(0.1f);
    UpgradeScene::UpgradeTab& tab = screen->towerTab;
    EXPECT_TRUE(shown(tab.rows[0].timer));
    // The height follows the tier being upgraded, not the row. Level 7 is in the second tier, one
    // step of 110 above 174; level 12 in row 2 is in the third, two steps above.
    EXPECT_EQ(tab.rows[0].timer->getPosition(), engine::Vec2(49.0f, 174.0f + 110.0f));
    EXPECT_TRUE(shown(tab.rows[2].timer));
    EXPECT_EQ(tab.rows[2].timer->getPosition(), engine::Vec2(49.0f, 174.0f + 220.0f));
    EXPECT_FALSE(shown(tab.rows[1].timer)) << "an idle row shows no timer";
    EXPECT_FALSE(shown(tab.rows[4].timer));

    EXPECT_TRUE(shown(tab.quickBtn));
    EXPECT_EQ(text(tab.quickTimeLabel), "2h 05m");
    // Price blocks are 20 minutes at 5 rubies each, and a started block counts in full. Some 125
    // minutes hold six whole blocks, so seven are charged: 35. The hidden upgrade button's label
    // gets the same price.
    EXPECT_EQ(text(tab.quickCostLabel), "35");
    EXPECT_EQ(text(tab.upgradeCostLabel), "35");
    // The tolerance of 0.5 equals 37.5 seconds of remaining time on this gauge, so the few ticks
    // that have run don't matter.
    EXPECT_NEAR(tab.quickGauge->getTextureRect().size.width, 192.0f * 7529999.0f / 14400000.0f, 0.5f);

    // The other running row's display is written once it is selected.
    screen->setTowerSelectIndex(8);
    run(0.1f);
    EXPECT_EQ(text(tab.quickTimeLabel), "59s");
    EXPECT_EQ(text(tab.quickCostLabel), "5");
}

TEST_F(UpgradeTabsTest, ARunningUpgradeOfZeroMinutesDrawsAnEmptyGauge) {
    // The duration goes in under 2 and level 3, although the running slot is 5, so the first
    // argument is not a slot number. A length of zero would be the divisor of the gauge's
    // fraction, and the expected width is plain 0.
    VarList::getInstance()->setTowerHeroSkillUpMinute(2, 3, 0);
    save().setAppData(1, 3, 3);
    running(5, 90000);
    UpgradeScene* screen = open(1);
    ASSERT_NE(screen, nullptr);
    run(0.15f);
    EXPECT_TRUE(shown(screen->skillTab.quickBtn));
    EXPECT_EQ(screen->skillTab.quickGauge->getTextureRect().size.width, 0.0f);
    EXPECT_EQ(text(screen->skillTab.quickTimeLabel), "1m 29s");
}

}  // namespace

// --- the first-visit tutorial over the tabs --------------------------------------------------------

TEST_F(UpgradeTabsTest, TheTutorialLeadsThroughItsHolesOverTheTierAndUpgradeButtons) {
    // The tutorial flag has to be cleared before the screen opens, because the screen decides on
    // entry whether the tutorial runs. The gold pays for the two upgrades started below.
    manager->setTutorEnd(1, false, false);
    save().setAppData(0, 2, 100000);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(screen->tutorOn);
    const auto hole = [&](const char* name) { return screen->tutorStencil->getChildByName(name); };
    const auto expectOver = [&](const char* name, const CCTouchSprite* button) {
        SCOPED_TRACE(name);
        ASSERT_NE(hole(name), nullptr);
        // The holes are cut in the stencil by screen position, while the buttons live inside tab
        // layers. If a button moves without its hole, the tap no longer reaches it.
        EXPECT_EQ(hole(name)->getPosition(), centreOnScreen(button));
    };
    expectOver("bomb", screen->towerTab.rows[1].tierBtn[0]);
    expectOver("fireball", screen->skillTab.rows[0].tierBtn[0]);
    ASSERT_EQ(screen->tutorStep, 0);

    // Another tier lies under the dim; the bomb tier is reached through its hole.
    tap(screen->towerTab.rows[2].tierBtn[0]);
    EXPECT_EQ(screen->towerSelectIndex, 0);
    tap(screen->towerTab.rows[1].tierBtn[0]);
    EXPECT_EQ(screen->towerSelectIndex, 3);
    EXPECT_EQ(screen->tutorStep, 1);
    tap(screen->towerTab.upgradeBtn);
    // State 1 means running, and slot 1 is the bomb tower, the row of entry 3. Starting the
    // upgrade also carries the tutorial from step 1 to step 2.
    EXPECT_EQ(save().getUpgradeState(1), 1);
    EXPECT_EQ(screen->tutorStep, 2);
    tap(screen->skillTapOffBtn);
    EXPECT_EQ(screen->tutorStep, 3);
    // The fire tier is selected already: the tap moves the tutorial on all the same.
    tap(screen->skillTab.rows[0].tierBtn[0]);
    EXPECT_EQ(screen->tutorStep, 4);
    tap(screen->skillTab.upgradeBtn);
    EXPECT_EQ(save().getUpgradeState(5), 1);
    EXPECT_EQ(screen->tutorStep, 5);
    // Every skill tier tap counts, a repeated one too.
    screen->onClick_skillSelectBtn(screen->skillTab.rows[1].tierBtn[0], nullptr, CLICK_EVENT_ENDED, 3, true);
    // The handler is called directly because at step 5 the open hole is the one for the hero tab,
    // so a tap on a skill tier would not get through. Two calls with the same entry move the step
    // from 5 to 7.
    screen->onClick_skillSelectBtn(screen->skillTab.rows[1].tierBtn[0], nullptr, CLICK_EVENT_ENDED, 3, true);
    EXPECT_EQ(screen->tutorStep, 7);
}

TEST_F(UpgradeTabsTest, WithoutItsPicturesTheTabsStillBuildRefreshAndRun) {
    // The frames are dropped before the screen is created, so building, ticking and the handlers
    // all have to cope with pictures that can't be found.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    save().setAppData(0, 2, 100000);
    save().setAppData(0, 1, 1000);
    save().setAppData(5, 2, 4);
    running(2, 10 * upgrade_test::kMinuteMs);
    manager->setUpgradeEndShow(0, true);
    UpgradeScene* screen = open(0);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->towerTab.rowCount, 5);
    screen->setTowerSelectIndex(6);
    run(0.25f);
    EXPECT_EQ(text(screen->towerTab.quickTimeLabel), "9m 59s");
    screen->onClick_towerUpgradeBtn(screen->towerTab.quickBtn, nullptr, CLICK_EVENT_ENDED, 100, true);
    // Finishing now applies the level at once, from 4 to 5, without waiting for the ten minutes to
    // run out.
    EXPECT_EQ(save().getAppData(5, 2), 5.0f);
    screen->setTowerSelectIndex(12);
    screen->onClick_towerUpgradeBtn(screen->towerTab.upgradeBtn, nullptr, CLICK_EVENT_ENDED, 100, true);
    EXPECT_EQ(save().getUpgradeState(4), 1);
    screen->setTapIndex(1);
    // Nothing is asserted after this. The switch to the skill tab and more than a second of ticks
    // merely have to get through without the pictures.
    run(1.2f);
}
