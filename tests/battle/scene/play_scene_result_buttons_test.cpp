// The battle screen's result pop-ups and their buttons: what each pop-up shows, the continue's
// price, gold and bookkeeping, the short-of-rubies answer and the full-screen ad's delay.

#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "scenes/shop_scene.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::javaCalls;
using play_scene_test::kFrame;
using play_scene_test::sentAchievements;
using play_scene_test::sentAnalytics;

// Fixture for battles brought straight to the result pop-up. A test writes its own prices,
// balances and solver results, calls showEffectLayer through enterResult or directly, and then
// calls a button's handler by hand. The continue tables live in a singleton that outlasts a test,
// so they are copied in SetUp and written back in TearDown.
class ResultButtonsTest : public play_scene_test::PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        // The paths come before the sheets below, which are named without a folder and have to be
        // found through them.
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        for (const char* sheet : {"result.plist", "game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // The pop-ups' texts: a fixture run before may have dropped the strings.
        manager->stringLoad();
        // Drops the platform calls made while the fixture came up, so that a test counts only its
        // own.
        android::JavaHandlers::instance().clearCalls();
        VarList* vars = VarList::getInstance();
        for (int level = 0; level < 3; ++level) {
            for (int n = 0; n <= 9; ++n) {
                // Values are pushed level by level with ten entries each, so entry n of a level
                // lands at level * 10 + n; level 2, entry 9 is the last, at 29. TearDown reads
                // them back by the same formula, so both loops must keep the same bounds.
                savedCosts.push_back(vars->getContinueCost(level, n));
                savedGold.push_back(vars->getContinueAddRes(level, n));
            }
        }
    }
    void TearDown() override {
        VarList* vars = VarList::getInstance();
        for (int level = 0; level < 3; ++level) {
            for (int n = 0; n <= 9; ++n) {
                // Restored for all three levels whichever entries a test changed, so a test may
                // overwrite prices and gold freely without undoing it itself.
                vars->setContinueCost(level, n, savedCosts[level * 10 + n]);
                vars->setContinueAddRes(level, n, savedGold[level * 10 + n]);
            }
        }
        PlaySceneTest::TearDown();
        // The frames go only after the base TearDown, once the fixture has finished with its
        // battle.
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        manager->cleanupCache();
    }

    // A battle ended at the result pop-up (state 13) of the given kind.
    PlayScene* enterResult(int mode, int level, int stage, int kind) {
        // The level is a static of PlayScene, not an argument of enterBattle, so it is set before
        // the battle is built. It also keeps its value afterwards, which is why tests that enter a
        // battle directly set it too.
        PlayScene::m_levelIdx = level;
        PlayScene* screen = enterBattle(mode, stage);
        run(0.5f);
        // The battle is stopped first and only then marked finished, so it is no longer in play
        // when the pop-up comes. The state is written by hand because showEffectLayer shows the
        // pop-up without moving the state itself. Kind 1 is the clear pop-up, kind 2 the loss
        // pop-up, which in mode 1 is the endless one.
        screen->stopGame();
        game(screen)->state = GameData::State_Finished;
        screen->showEffectLayer(kind, 0);
        return screen;
    }

    static void release(PlayScene* screen, CCTouchSprite* button, bool (PlayScene::*handler)(
                            engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
        (screen->*handler)(button, nullptr, CLICK_EVENT_BEGAN, 0, true);
        (screen->*handler)(button, nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    static void tapContinue(PlayScene* screen) {
        // The handler is called directly, so a tap is answered even when the button is hidden; the
        // endless case of the paid continue test makes the button visible itself.
        release(screen, screen->resultContinueButton, &PlayScene::OnClick_playerresult_continue);
    }

    // A missing label gives a text no label is expected to show, so the comparison fails with a
    // readable message instead of crashing on a null pointer.
    static std::string text(const engine::Label* label) { return label ? label->getString() : "<none>"; }
    // A null node counts as hidden, so one check covers both a node that was never built and one
    // that is switched off.
    static bool shown(const engine::Node* node) { return node && node->isVisible(); }

    std::vector<int> savedCosts;
    std::vector<int> savedGold;
};

// Shows each kind of result once and checks the whole pop-up against a table row: the panel, the
// star slots, the buttons and the texts. Balances, prices and the best score are written first,
// since every battle in the loop reads the same ones.
TEST_F(ResultButtonsTest, EachPopUpShowsItsPanelTextsAndButtons) {
    manager->saveData->setAppData(0, 1, 321.0f);
    manager->saveData->setAppData(0, 2, 4567.0f);
    // The arguments are mode, level, stage and score: the best endless wave, 40, for the mode,
    // level and stage that the two endless rows play.
    manager->saveData->setSingleStageScore(1, 0, 2, 40);
    // Only level 1 gets known values, because both rows that offer a continue are played on level
    // 1.
    VarList::getInstance()->setContinueAddRes(1, 0, 150);
    VarList::getInstance()->setContinueCost(1, 0, 12);
    // Three slots show except in mode 0 above level 0, where a single star is at stake and its
    // tile is the level: 1 for normal, 2 for hard. The retry button moves with its neighbours: 556
    // beside next, 640 between menu and continue, 797 in the place of the continue when endless
    // offers none.
    const struct {
        const char* name;
        int mode, level, kind, stars;
        bool record;
        bool slots[3];
        int firstStarTile;
        bool menu, next, cont;
        float retryX;
    } cases[] = {
        {"easy clear, 2 stars", 0, 0, 1, 2, false, {true, true, true}, 0, false, true, false, 556},
        {"normal clear", 0, 1, 1, 1, false, {true, false, false}, 1, false, true, false, 556},
        {"hard clear", 0, 2, 1, 1, false, {true, false, false}, 2, false, true, false, 556},
        {"hard challenge clear, 3 stars", 2, 2, 1, 3, false, {true, true, true}, 0, false, true, false, 556},
        {"clear without stars", 2, 0, 1, 0, false, {true, true, true}, 0, false, true, false, 556},
        {"stage loss", 0, 1, 2, 0, false, {}, 0, true, false, true, 640},
        {"challenge loss", 2, 1, 2, 0, false, {}, 0, true, false, true, 640},
        {"endless, no record", 1, 0, 2, 0, false, {}, 0, true, false, false, 797},
        {"endless, a record", 1, 0, 2, 0, true, {}, 0, true, false, false, 797},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScene::m_levelIdx = c.level;
        PlayScene* screen = enterBattle(c.mode, 2);
        run(0.5f);
        StageSolver* solver = screen->stageSolver;
        // The results are written into the solver by hand, as the battle has only run for half a
        // second. They must be in place before showEffectLayer, which fills the pop-up from them.
        solver->resultStars = c.stars;
        solver->resultValue1 = 7;
        solver->resultValue2 = 890;
        // The new-record mark follows this flag and not the numbers: both endless rows score 41
        // against a best of 40, yet only the row with the flag expects the mark.
        solver->resultFlag = c.record ? 1 : 0;
        solver->score = 41;
        screen->showEffectLayer(c.kind, 0);

        EXPECT_TRUE(shown(screen->resultLayer));
        EXPECT_TRUE(shown(screen->currencyLayer));
        EXPECT_EQ(text(screen->rubyLabel), "321");
        EXPECT_EQ(text(screen->goldBalanceLabel), "4567");
        const bool clear = c.kind == 1;
        EXPECT_EQ(shown(screen->clearPanel), clear);
        EXPECT_EQ(shown(screen->resultShines[0]) && shown(screen->resultShines[1]), clear);
        EXPECT_EQ(shown(screen->continuePanel), !clear && c.mode != 1);
        EXPECT_EQ(shown(screen->endlessPanel), !clear && c.mode == 1);
        EXPECT_EQ(shown(screen->resultMenuButton), c.menu);
        EXPECT_EQ(shown(screen->resultNextButton), c.next);
        EXPECT_EQ(shown(screen->resultContinueButton), c.cont);
        // An assertion rather than an expectation, because the next line reads the button's
        // position through the pointer.
        ASSERT_TRUE(shown(screen->resultRetryButton));
        EXPECT_EQ(screen->resultRetryButton->getPosition(), engine::Vec2(c.retryX, 135));
        if (clear) {
            for (int n = 0; n < 3; ++n) EXPECT_EQ(shown(screen->starSlots[n]), c.slots[n]) << n;
            // The tile is checked even in the row without stars: the star node exists and has its
            // tile chosen, it is merely hidden.
            EXPECT_EQ(screen->firstStar->getTileIndex(), c.firstStarTile);
            EXPECT_EQ(shown(screen->firstStar), c.stars >= 1);
            EXPECT_EQ(shown(screen->secondStar), c.stars >= 2);
            EXPECT_EQ(shown(screen->thirdStar), c.stars >= 3);
            EXPECT_EQ(text(screen->rubyRewardLabel), "7");
            EXPECT_EQ(text(screen->goldRewardLabel), "890");
        } else if (c.mode == 1) {
            EXPECT_EQ(text(screen->endlessWaveLabel), "41");
            EXPECT_EQ(text(screen->endlessBestLabel), "40");
            EXPECT_EQ(shown(screen->newRecordMark), c.record);
        } else {
            // The life is shown as a whole number, so the expected text cuts the fraction off in
            // the same way.
            EXPECT_EQ(text(screen->continueLifeLabel),
                      "+" + std::to_string(static_cast<int>(solver->stageData->getInitLife())));
            EXPECT_EQ(text(screen->continueGoldLabel), "+150");
            EXPECT_EQ(text(screen->continueCostLabel), "12");
        }
        // Two more frames let the shown pop-up run before it is torn down. Ending the director
        // empties the frame cache, so the sheets are loaded again for the next row's battle;
        // without them its result nodes would have no frames.
        run(2 * kFrame);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        for (const char* sheet : {"result.plist", "game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

TEST_F(ResultButtonsTest, EarnedStarsPopInOneAfterAnother) {
    PlayScene::m_levelIdx = 0;
    PlayScene* screen = enterBattle(0, 2);
    run(0.5f);
    // All three stars are earned, so each of the three delays can be observed.
    screen->stageSolver->resultStars = 3;
    screen->showEffectLayer(1, 0);
    engine::Node* stars[3] = {screen->firstStar, screen->secondStar, screen->thirdStar};
    // Opacity of each star at a time after the pop-up came: each appears at 0.1, 0.3, 0.5 s.
    const struct {
        // The times lie between the appearances, away from the exact moments, so a frame more or
        // less does not matter. The last one, 0.75 s, also leaves the third star time to finish
        // its pop.
        float at;
        bool seen[3];
    } checks[] = {{0.05f, {false, false, false}},
                  {0.25f, {true, false, false}},
                  {0.45f, {true, true, false}},
                  {0.75f, {true, true, true}}};
    float now = 0.0f;
    for (const auto& check : checks) {
        // Runs only the difference to the time already passed: 0.05, then 0.2, 0.2 and 0.3 s.
        run(check.at - now);
        now = check.at;
        SCOPED_TRACE(check.at);
        for (int n = 0; n < 3; ++n) {
            // A star waiting for its turn is visible with opacity 0, so visibility alone would not
            // tell whether it has come.
            EXPECT_EQ(stars[n]->getOpacity(), check.seen[n] ? 255 : 0) << n;
            EXPECT_TRUE(stars[n]->isVisible());
        }
    }
    // The pop ends at its own size.
    for (engine::Node* star : stars) EXPECT_FLOAT_EQ(star->getScale(), 1.0f);
}

// Each continue costs, shows and grants the values of its own index in the level's table; the
// tenth value holds from the tenth continue on.
TEST_F(ResultButtonsTest, EachContinuePaysAndGrantsTheValuesOfItsOwnIndex) {
    // Every entry gets its own value, costs 10, 15 up to 55 and gold 100, 110 up to 190, so
    // reading a neighbouring entry would show at once.
    VarList* vars = VarList::getInstance();
    for (int n = 0; n <= 9; ++n) {
        vars->setContinueCost(1, n, 10 + 5 * n);
        vars->setContinueAddRes(1, n, 100 + 10 * n);
    }
    // Enough for all twelve continues: the ten table prices add up to 325 and two more at 55 make
    // 435, so the balance never gets near the short-of-rubies answer.
    manager->saveData->setAppData(0, 1, 10000.0f);
    PlayScene* screen = enterResult(0, 1, 2, 2);
    StageSolver* solver = screen->stageSolver;
    float rubies = 10000.0f;
    for (int continueNumber = 1; continueNumber <= 12; ++continueNumber) {
        SCOPED_TRACE(continueNumber);
        // The first continue uses entry 0. The tenth uses entry 9, and so do the eleventh and
        // twelfth, which would otherwise read past the table: number 12 gives min(11, 9) = 9, cost
        // 55 and gold 190.
        const int index = std::min(continueNumber - 1, 9);
        const int cost = 10 + 5 * index;
        const int gold = 100 + 10 * index;
        // Read before the tap: the pop-up has to announce what the coming continue will cost and
        // grant.
        EXPECT_EQ(text(screen->continueCostLabel), std::to_string(cost));
        EXPECT_EQ(text(screen->continueGoldLabel), "+" + std::to_string(gold));
        // The gold is compared as a difference around the tap, because the battle runs for a while
        // in each round and its total is not fixed.
        const float goldBefore = solver->stageData->getResource();
        tapContinue(screen);
        EXPECT_EQ(solver->continueCount, continueNumber);
        EXPECT_FLOAT_EQ(solver->stageData->getResource() - goldBefore, static_cast<float>(gold));
        rubies -= static_cast<float>(cost);
        EXPECT_EQ(manager->saveData->getAppData(0, 1), rubies);
        // The battle starts again: the buttons go and the state machine runs from the start.
        EXPECT_FALSE(shown(screen->resultContinueButton));
        EXPECT_EQ(state(screen), GameData::State_New);
        run(0.5f);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        // The resumed battle is ended again by hand. Showing the pop-up anew is what refreshes the
        // labels for the next round's price and gold.
        solver->stopGame();
        game(screen)->state = GameData::State_Finished;
        screen->showEffectLayer(2, 0);
    }
}

TEST_F(ResultButtonsTest, AContinueShortOfRubiesChangesNothingAndItsOkOpensTheShop) {
    // One ruby short, 30 against 31, the closest balance that must still be refused.
    VarList::getInstance()->setContinueCost(0, 0, 31);
    manager->saveData->setAppData(0, 1, 30.0f);
    // Saved beforehand, so that the reload further down has a file with the 30 rubies to read.
    ASSERT_TRUE(manager->saveSaveData());
    PlayScene* screen = enterResult(0, 0, 2, 2);
    const float gold = screen->stageSolver->stageData->getResource();
    android::JavaHandlers::instance().clearCalls();
    tapContinue(screen);

    EXPECT_EQ(manager->saveData->getAppData(0, 1), 30.0f);
    EXPECT_EQ(manager->saveData->getAppData(9, 15), 0.0f);
    EXPECT_EQ(screen->stageSolver->continueCount, 0);
    EXPECT_EQ(screen->stageSolver->stageData->getResource(), gold);
    EXPECT_EQ(state(screen), GameData::State_Finished);
    // The buttons stay, so the player can still leave or try again after the refusal.
    EXPECT_TRUE(shown(screen->resultContinueButton));
    EXPECT_TRUE(shown(screen->resultMenuButton));
    EXPECT_TRUE(sentAnalytics("spend_virtual_currency").empty());
    // A fresh object takes the place of the one in memory, so the value checked next can only come
    // from the file.
    manager->saveData = std::make_unique<SaveData>();
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 30.0f);

    // The pop-up: modal on the screen, without a close button, its Ok at the panel's foot.
    const auto& stack = screen->getLayerStack();
    // Checked before back() is called, which has no defined result on an empty stack.
    ASSERT_FALSE(stack.empty());
    auto* pop = dynamic_cast<CCPopLayer*>(stack.back().layer);
    ASSERT_NE(pop, nullptr);
    // The pop-up is modal because the screen's own touch listener is switched off while it is up.
    EXPECT_FALSE(screen->getTouchListener()->isEnabled());
    EXPECT_FALSE(shown(pop->getCloseButton()));
    ASSERT_NE(pop->getMessageLabel(), nullptr);
    EXPECT_EQ(pop->getMessageLabel()->getString(), "Not enough rubies.\nGet more in the shop?");
    EXPECT_EQ(pop->getPanel()->getPosition(), engine::Vec2(640, 360));
    auto* ok = dynamic_cast<CCTouchSprite*>(pop->getPanel()->getChildByName("noruby_ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getPosition(), engine::Vec2(pop->getPopSize().width / 2, 89));

    // Ok closes the pop-up, its answer opens the shop on the ruby tab, and nothing is paid. The
    // pop-up is held here: once closed, the screen lets it go.
    pop->retain();
    pop->onClickOk(ok, nullptr, CLICK_EVENT_BEGAN, 0, true);
    pop->onClickOk(ok, nullptr, CLICK_EVENT_ENDED, 0, true);
    // The closing and the answer are given a few frames to run before they are checked.
    run(0.1f);
    EXPECT_TRUE(pop->isClosed());
    pop->release();
    EXPECT_TRUE(screen->shopOpen);
    ASSERT_NE(screen->shopLayer, nullptr);
    // Index 0 is the ruby tab.
    EXPECT_EQ(screen->shopLayer->getTapIndex(), 0);
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 30.0f);
    EXPECT_EQ(screen->stageSolver->continueCount, 0);
}

TEST_F(ResultButtonsTest, APaidContinueIsSavedCountedAndReportedByMode) {
    // Modes 0 and 2 name the stage in the report, counted from one, so stage 3 becomes
    // continue_game_4. The endless mode sends the plain name and leaves the continue statistic
    // alone, so it cannot reach the achievement either.
    const struct {
        int mode, stage;
        float statistic;
        const char* item;
        bool achievement;
    } cases[] = {
        {0, 3, 100, "continue_game_4", true},
        {2, 7, 100, "continue_game_8", true},
        {1, 3, 99, "continue_game", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        VarList::getInstance()->setContinueCost(0, 0, 25);
        manager->saveData->setAppData(0, 1, 60.0f);
        // One short of the continue achievement's mark.
        manager->saveData->setAppData(9, 15, 99.0f);
        PlayScene* screen = enterResult(c.mode, 0, c.stage, 2);
        if (c.mode == 1) {
            // The endless pop-up offers no continue; the button's answer still holds.
            screen->resultContinueButton->setVisible(true);
        }
        android::JavaHandlers::instance().clearCalls();
        tapContinue(screen);
        EXPECT_EQ(manager->saveData->getAppData(9, 15), c.statistic);
        const auto sent = sentAchievements();
        EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                                [](const auto& a) { return a.first == "achievement_12_100continue"; }),
                  c.achievement ? 1 : 0);
        // A continue leads back into the battle and asks for no full-screen ad, unlike the leaving
        // buttons.
        EXPECT_EQ(javaCalls("showFullAd"), 0);
        const std::vector<Json::Value> bodies = sentAnalytics("spend_virtual_currency");
        // The size is asserted before the first body is opened; it also shows that one tap is
        // reported once.
        ASSERT_EQ(bodies.size(), 1u);
        const Json::Value& params = bodies[0]["params"];
        ASSERT_EQ(params.size(), 3u);
        EXPECT_EQ(params[0]["key"].asString(), "item_name");
        EXPECT_EQ(params[0]["value"].asString(), c.item);
        EXPECT_EQ(params[1]["value"].asString(), "ruby");
        EXPECT_EQ(params[2]["key"].asString(), "value");
        EXPECT_EQ(params[2]["value"].asInt(), 25);
        // What the save file holds after the continue.
        manager->saveData = std::make_unique<SaveData>();
        ASSERT_TRUE(manager->loadSaveData());
        // 60 rubies less the price of 25, read back from the file, which shows that the continue
        // saves by itself.
        EXPECT_EQ(manager->saveData->getAppData(0, 1), 35.0f);
        EXPECT_EQ(manager->saveData->getAppData(9, 15), c.statistic);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        for (const char* sheet : {"result.plist", "game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

// Menu, next and retry wait 0.5 s for a due full-screen ad and act at once without one.
TEST_F(ResultButtonsTest, TheLeavingButtonsWaitForADueFullScreenAd) {
    enum class Button { Menu, Next, Retry };
    const struct {
        const char* name;
        Button button;
        int mode;
        bool adDue;
    } cases[] = {
        {"menu", Button::Menu, 0, false},  {"menu, ad due", Button::Menu, 0, true},
        {"next", Button::Next, 0, false},  {"next, ad due", Button::Next, 0, true},
        {"next in the challenges", Button::Next, 2, false},
        {"retry", Button::Retry, 0, false}, {"retry, ad due", Button::Retry, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values together decide whether an ad is due: with one ad point at hand, the review
        // flag makes the difference. The rows without an ad keep the point, so the flag alone is
        // what holds the ad back there.
        manager->setReviewClicked(c.adDue);
        manager->setFullAdPoint(1);
        // The menu button belongs to the loss pop-up, while next and retry are tested on the clear
        // pop-up.
        PlayScene* screen = enterResult(c.mode, 0, 2, c.button == Button::Menu ? 2 : 1);
        if (c.button == Button::Menu) screen->resultMenuButton->setVisible(true);
        android::JavaHandlers::instance().clearCalls();
        switch (c.button) {
            case Button::Menu:
                release(screen, screen->resultMenuButton, &PlayScene::OnClick_playerresult_menu);
                break;
            case Button::Next:
                release(screen, screen->resultNextButton, &PlayScene::OnClick_playerresult_next);
                break;
            case Button::Retry:
                release(screen, screen->resultRetryButton, &PlayScene::OnClick_playerresult_retry);
                break;
        }
        // The ad is asked for and its point spent at the tap itself; only the leaving waits.
        EXPECT_EQ(javaCalls("showFullAd"), c.adDue ? 1 : 0);
        EXPECT_EQ(manager->getFullAdPoint(), c.adDue ? 0 : 1);
        // All buttons go at once, also while the ad delay is still running, so no second choice
        // can be made during the wait.
        EXPECT_FALSE(shown(screen->resultMenuButton));
        EXPECT_FALSE(shown(screen->resultRetryButton));
        EXPECT_FALSE(shown(screen->resultNextButton));
        // A retry sets the battle up again; a way out switches the touches off and asks the
        // loading overlay for its screen.
        auto acted = [&] {
            if (c.button == Button::Retry) return state(screen) != GameData::State_Finished;
            return !screen->getTouchListener()->isEnabled();
        };
        // Zero means the button acted within the tap itself, and -1 that it has not acted yet. If
        // nothing happens within a second the -1 stays and fails both branches below.
        float actedAt = acted() ? 0.0f : -1.0f;
        int loadingAsked = manager->loadingLayer->getLoadingId();
        for (float t = kFrame; actedAt < 0.0f && t < 1.0f; t += kFrame) {
            run(kFrame);
            if (acted()) {
                actedAt = t;
                // The loading id is taken in the very frame the screen acts, before later frames
                // can change it.
                loadingAsked = manager->loadingLayer->getLoadingId();
            }
        }
        if (c.adDue) {
            // The wait is measured in whole frames, so the window opens one frame before half a
            // second and closes two frames after it.
            EXPECT_GE(actedAt, 0.5f - kFrame);
            EXPECT_LT(actedAt, 0.5f + 2 * kFrame);
        } else {
            EXPECT_EQ(actedAt, 0.0f);
        }
        if (c.button != Button::Retry) {
            // Leaving a challenge, mode 2, leads to the stage screen, while leaving a mode 0
            // battle leads to the menu. A retry asks for neither and is left out.
            EXPECT_EQ(loadingAsked, c.mode == 2 ? LoadingLayer::kStageScreen : LoadingLayer::kMenuScreen);
        }
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        for (const char* sheet : {"result.plist", "game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
}

TEST_F(ResultButtonsTest, TheResultButtonsCarryTheirNames) {
    // No result is needed here, since the buttons and their names are set up together with the
    // battle screen.
    PlayScene* screen = enterBattle(0, 2);
    EXPECT_EQ(screen->resultMenuButton->getName(), "result_menu");
    EXPECT_EQ(screen->resultNextButton->getName(), "result_next");
    EXPECT_EQ(screen->resultRetryButton->getName(), "result_retry");
    EXPECT_EQ(screen->resultContinueButton->getName(), "result_continue");
}

}  // namespace
