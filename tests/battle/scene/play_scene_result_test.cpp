// The battle screen's result side: the result nodes built hidden, the rewarded-video button, the
// achievement check, the in-battle effects, the steps of the first states, the invitation flag,
// Back with the shop overlay open and the story scene after a cleared stage.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/transition.h"
#include "platform/skeleton/skeleton_animation.h"
#include "scenes/event_scene.h"
#include "scenes/shop_scene.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::clearSent;
using play_scene_test::javaCalls;
using play_scene_test::kFrame;
using play_scene_test::sentAchievements;

// Fixture for the result side of the battle screen, with the sprite sheets loaded and the
// manager's invitation flags cleared. Tests find nodes by the picture they show through
// childShowing and go through several battles in a row by calling endScene between them.
class PlaySceneResultTest : public play_scene_test::PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        loadSheets();
        // The manager outlives a battle, and a leftover invitation would hold back the full-screen
        // ad in a later test.
        manager->invited = manager->loginInvited = false;
        android::JavaHandlers::instance().clearCalls();
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        manager->cleanupCache();
        // A test may leave the flag set after sending an invitation message, so it is cleared on
        // the way out as well.
        manager->invited = false;
    }

    // The director's end empties the frame cache: a test with several screens loads them again.
    static void loadSheets() {
        for (const char* sheet : {"result.plist", "game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // The child of `parent` that shows the frame: a sprite of that frame or a button whose
    // normal image is one.
    static engine::Node* childShowing(engine::Node* parent, const std::string& frame) {
        if (!parent) return nullptr;
        // A node describes itself by a text that begins with its frame, and only that beginning is
        // compared, so anything after the frame name is ignored. The file ending is part of the
        // name, which keeps star01.webp apart from star010.webp.
        const std::string wanted = "frame=" + frame;
        for (engine::Node* child : parent->getChildren()) {
            engine::Node* image = child;
            // For a button the picture is looked up on its normal image, but the button itself is
            // returned, so the result can be compared with the screen's member.
            if (auto* button = dynamic_cast<CCTouchSprite*>(child)) image = button->getNormalImage();
            // Only direct children are searched and the first match wins; a test that cares about
            // duplicates has to count them itself.
            if (image && image->describe().rfind(wanted, 0) == 0) return child;
        }
        return nullptr;
    }

    void endScene() {
        // The director drops the scene first, then the pool is drained so that objects waiting for
        // release really go, and only then are the sheets loaded again. Tests about a screen that
        // is gone depend on this order.
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        loadSheets();
    }
};

TEST_F(PlaySceneResultTest, ResultNodesAreBuiltOnlyInTheBattleModes) {
    // Modes 0 to 2 are the battle modes; 3 and -1 are the values just outside on either side.
    for (int mode : {0, 1, 2, 3, -1}) {
        SCOPED_TRACE(mode);
        PlayScene* screen = enterBattle(mode);
        const bool battleMode = mode >= 0 && mode <= 2;
        EXPECT_EQ(screen->resultPanel != nullptr, battleMode);
        EXPECT_EQ(screen->resultRetryButton != nullptr, battleMode);
        // The panel layer itself exists in every mode and merely stays empty, so code may reach
        // for it without a check. The panel and the buttons are null outside the battle modes.
        EXPECT_EQ(screen->resultPanelLayer->getChildren().empty(), !battleMode);
        // The rewarded-video button stands in every mode.
        EXPECT_NE(screen->rewardVideoButton, nullptr);
        endScene();
    }
}

TEST_F(PlaySceneResultTest, TheResultNodesStandWhereTheTableSaysAndAllStartHidden) {
    // A best score for exactly the mode, level and stage entered below; it comes back as the
    // endless panel's 37.
    manager->saveData->setSingleStageScore(0, 0, 0, 37);
    PlayScene* screen = enterBattle(0, 0);
    ASSERT_NE(screen->resultPanel, nullptr);
    // Built again with results at hand, the labels show them.
    screen->stageSolver->resultValue1 = 12;
    screen->stageSolver->resultValue2 = 345;
    screen->stageSolver->score = 17;
    // The labels take their values when they are built, so the nodes are built a second time after
    // the results are set. The old ones are removed first, or childShowing would find them ahead
    // of the new ones.
    screen->resultPanelLayer->removeAllChildrenWithCleanup(true);
    screen->buildResultNodes();
    // The layer survives the rebuild, but everything in it is new. The table below therefore reads
    // the screen's members only now, after buildResultNodes has set them again.
    engine::Node* panels = screen->resultPanelLayer;
    // Each row is looked up by its picture under its parent and then compared with the member,
    // which proves both that the picture is there and that the member points to that node.
    const struct Row {
        engine::Node* parent;
        const char* frame;
        float x, y;
        engine::Node* member;  // null for the decorations without one
    } rows[] = {
        {panels, "result/shine00.webp", 640, 443, screen->resultShines[0]},
        {panels, "result/shine01.webp", 640, 443, screen->resultShines[1]},
        {panels, "result/popup.webp", 640, 345, screen->resultPanel},
        {screen->clearPanel, "result/star00.webp", 640, 569, screen->starSlots[0]},
        {screen->clearPanel, "result/star01.webp", 516, 549, screen->starSlots[1]},
        {screen->clearPanel, "result/star02.webp", 767, 549, screen->starSlots[2]},
        {screen->clearPanel, "result/victory.webp", 640, 400, nullptr},
        {screen->clearPanel, "common/icon_ruby.webp", 567, 339, nullptr},
        {screen->clearPanel, "common/icon_coin.webp", 567, 271, nullptr},
        {screen->continuePanel, "result/continue.webp", 640, 541, nullptr},
        {screen->continuePanel, "result/icon_heart.webp", 570, 367, nullptr},
        {screen->continuePanel, "result/icon_hammer.webp", 570, 313, nullptr},
        {screen->continuePanel, "result/icon_mana.webp", 570, 259, nullptr},
        {screen->continuePanel, "result/max.webp", 686, 259, nullptr},
        {screen->endlessPanel, "result/endless.webp", 640, 541, nullptr},
        {screen->endlessPanel, "result/new.webp", 506, 372, screen->newRecordMark},
        {screen->endlessPanel, "result/now.webp", 600, 336, nullptr},
        {screen->endlessPanel, "result/bestwave.webp", 600, 274, nullptr},
        {panels, "result/button_menu.webp", 487, 135, screen->resultMenuButton},
        {panels, "result/button_next.webp", 726, 135, screen->resultNextButton},
        {panels, "result/button_continue.webp", 797, 135, screen->resultContinueButton},
        {panels, "result/button_replay.webp", 556, 135, screen->resultRetryButton},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame);
        engine::Node* node = childShowing(row.parent, row.frame);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition(), engine::Vec2(row.x, row.y));
        if (row.member) {
            EXPECT_EQ(node, row.member);
        }
    }
    // The three panels are plain layers on the panel layer, in the order clear, continue, endless.
    for (engine::Node* panel : {screen->clearPanel, screen->continuePanel, screen->endlessPanel})
        EXPECT_EQ(panel->getParent(), panels);

    // The stars sit at the centres of their slots; the first shows its plain frame of three.
    const struct {
        engine::Node* star;
        engine::Node* slot;
        const char* frame;
    } stars[] = {{screen->firstStar, screen->starSlots[0], "result/star10.webp"},
                 {screen->secondStar, screen->starSlots[1], "result/star11.webp"},
                 {screen->thirdStar, screen->starSlots[2], "result/star12.webp"}};
    for (const auto& s : stars) {
        SCOPED_TRACE(s.frame);
        ASSERT_NE(s.star, nullptr);
        // A star is a child of its slot, so it is hidden together with the slot and its position
        // counts from the slot's own corner.
        EXPECT_EQ(s.star->getParent(), s.slot);
        EXPECT_EQ(s.star, childShowing(s.slot, s.frame));
        const engine::Size slot = s.slot->getContentSize();
        EXPECT_EQ(s.star->getPosition(), engine::Vec2(slot.width / 2, slot.height / 2));
    }
    EXPECT_EQ(screen->firstStar->getFrameCount(), 3);
    // Tile 0 is the plain star; the other two tiles belong to the normal and hard levels.
    EXPECT_EQ(screen->firstStar->getTileIndex(), 0);

    // The continue cost shows the ruby, at the foot of the continue button.
    ASSERT_NE(screen->continueCost, nullptr);
    EXPECT_EQ(screen->continueCost->getParent(), screen->resultContinueButton);
    EXPECT_EQ(screen->continueCost->getFrameCount(), 2);
    // The second of two tiles is the ruby, so a cost built with the default first tile would show
    // the wrong picture.
    EXPECT_EQ(screen->continueCost->getTileIndex(), 1);
    EXPECT_EQ(screen->continueCost->getPosition(),
              engine::Vec2(screen->resultContinueButton->getContentSize().width / 2, 5));

    // The labels with their first values.
    const struct {
        // The expected texts for life, gold and cost are taken from the stage data and the tables
        // rather than written out, so a change in balance does not break the test. The results and
        // scores are the numbers set at the top.
        engine::Label* label;
        engine::Node* parent;
        const char* font;
        std::string text;
        float x, y;
    } labels[] = {
        {screen->rubyRewardLabel, screen->clearPanel, "fonts/num8.fnt", "12", 702, 339},
        {screen->goldRewardLabel, screen->clearPanel, "fonts/num8.fnt", "345", 702, 271},
        {screen->continueLifeLabel, screen->continuePanel, "fonts/num8.fnt",
         "+" + std::to_string(static_cast<int>(screen->stageSolver->stageData->getInitLife())), 686, 367},
        {screen->continueGoldLabel, screen->continuePanel, "fonts/num8.fnt",
         "+" + std::to_string(VarList::getInstance()->getContinueAddRes(0, 0)), 686, 313},
        {screen->endlessWaveLabel, screen->endlessPanel, "fonts/num8.fnt", "17", 736, 336},
        {screen->endlessBestLabel, screen->endlessPanel, "fonts/num8.fnt", "37", 736, 274},
        {screen->continueCostLabel, screen->continueCost, "fonts/num6.fnt",
         std::to_string(VarList::getInstance()->getContinueCost(0, 0)), 104, 25},
    };
    for (const auto& l : labels) {
        SCOPED_TRACE(l.text);
        ASSERT_NE(l.label, nullptr);
        EXPECT_EQ(l.label->getParent(), l.parent);
        EXPECT_EQ(l.label->getBMFontFilePath(), l.font);
        EXPECT_EQ(l.label->getString(), l.text);
        EXPECT_EQ(l.label->getPosition(), engine::Vec2(l.x, l.y));
    }

    // Nothing of it shows during play.
    EXPECT_FALSE(screen->resultLayer->isVisible());
    // The nodes are hidden by their own flags as well as through the result layer. Showing that
    // layer alone therefore brings up none of them, and showEffectLayer has to turn on the ones it
    // wants.
    const std::vector<engine::Node*> hidden = {
        panels, screen->resultShines[0], screen->resultShines[1], screen->clearPanel,
        screen->continuePanel, screen->endlessPanel, screen->newRecordMark, screen->resultMenuButton,
        screen->resultNextButton, screen->resultContinueButton, screen->resultRetryButton};
    for (engine::Node* node : hidden) EXPECT_FALSE(node->isVisible());
}

TEST_F(PlaySceneResultTest, TheShinesTurnAndTheButtonsPulseByMode) {
    // In the endless mode the retry button has its own picture and pulses; in the other two it
    // stands still.
    const struct {
        int mode;
        const char* retryFrame;
        bool retryPulses;
    } cases[] = {{0, "result/button_replay.webp", false},
                 {1, "result/button_replay2.webp", true},
                 {2, "result/button_replay.webp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        PlayScene* screen = enterBattle(c.mode);
        EXPECT_EQ(screen->resultRetryButton, childShowing(screen->resultPanelLayer, c.retryFrame));
        // A running action counts even on a hidden node: the pulses are started when the nodes are
        // built and not when the pop-up comes.
        EXPECT_EQ(screen->resultRetryButton->getNumberOfRunningActions(), c.retryPulses ? 1u : 0u);
        EXPECT_EQ(screen->resultNextButton->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(screen->resultContinueButton->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(screen->resultMenuButton->getNumberOfRunningActions(), 0u);
        // The shines turn in opposite directions, a full turn in 5.5 s.
        const float before0 = screen->resultShines[0]->getRotation();
        const float before1 = screen->resultShines[1]->getRotation();
        run(1.1f);
        const float turned0 = screen->resultShines[0]->getRotation() - before0;
        const float turned1 = screen->resultShines[1]->getRotation() - before1;
        // 1.1 s is a fifth of the 5.5 s turn, so 360 / 5 = 72 degrees. The two degrees of
        // tolerance allow for the run ending on a whole frame.
        EXPECT_NEAR(turned0, 72.0f, 2.0f);
        EXPECT_NEAR(turned1, -72.0f, 2.0f);
        // The pulse grows to 1.05 and back within 0.71 s.
        float largest = 1.0f;
        for (int frame = 0; frame < 45; ++frame) {
            run(kFrame);
            // The peak can fall between two frames, so the scale is read after each frame and the
            // largest value kept. The small tolerance covers a peak that is missed by a fraction
            // of a frame.
            largest = std::max(largest, screen->resultNextButton->getScale());
        }
        EXPECT_NEAR(largest, 1.05f, 0.005f);
        endScene();
    }
}

TEST_F(PlaySceneResultTest, TheContinueLabelsReadTheValuesOfTheContinueCountCappedAtTheTenth) {
    VarList* vars = VarList::getInstance();
    // This fixture does not save the tables, so the test keeps the four entries it overwrites and
    // puts them back at its end. The checks in the loop are expectations, which let the test run
    // on to that point even when one fails.
    const int oldGold[2] = {vars->getContinueAddRes(0, 3), vars->getContinueAddRes(0, 9)};
    const int oldCost[2] = {vars->getContinueCost(0, 3), vars->getContinueCost(0, 9)};
    vars->setContinueAddRes(0, 3, 300);
    vars->setContinueCost(0, 3, 30);
    vars->setContinueAddRes(0, 9, 900);
    vars->setContinueCost(0, 9, 90);
    // The count is the number of continues already made and so the index of the next one: 3 reads
    // entry 3, 9 reads the last entry, and 12 is capped to that same last entry.
    const struct {
        int continues;
        std::string gold, cost;
    } cases[] = {{3, "+300", "30"}, {9, "+900", "90"}, {12, "+900", "90"}};
    PlayScene* screen = enterBattle(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.continues);
        screen->stageSolver->continueCount = c.continues;
        screen->resultPanelLayer->removeAllChildrenWithCleanup(true);
        // Built again for each row, because the labels pick up the continue count only while being
        // built.
        screen->buildResultNodes();
        EXPECT_EQ(screen->continueGoldLabel->getString(), c.gold);
        EXPECT_EQ(screen->continueCostLabel->getString(), c.cost);
    }
    vars->setContinueAddRes(0, 3, oldGold[0]);
    vars->setContinueAddRes(0, 9, oldGold[1]);
    vars->setContinueCost(0, 3, oldCost[0]);
    vars->setContinueCost(0, 9, oldCost[1]);
}

TEST_F(PlaySceneResultTest, TheRewardedVideoButtonWaitsForAVideoAndPaysSixRubies) {
    PlayScene* screen = enterBattle(0);
    CCTouchSprite* button = screen->rewardVideoButton;
    ASSERT_NE(button, nullptr);
    // The button hangs on the result layer itself and not on the panel layer, which is how it can
    // exist in modes without result nodes.
    EXPECT_EQ(button->getParent(), screen->resultLayer);
    EXPECT_EQ(button->getPosition(), engine::Vec2(190, 98));
    ASSERT_NE(button->getNormalImage(), nullptr);
    // This picture is a file of its own and not a frame of a loaded sheet, hence the different
    // description.
    EXPECT_EQ(button->getNormalImage()->describe(), "file=ext/ad_reward_result.webp");
    EXPECT_NE(button->getSelectedImage(), nullptr);
    EXPECT_NE(button->getDisabledImage(), nullptr);
    auto* animation = dynamic_cast<skeleton::SkeletonAnimation*>(screen->rewardVideoAnimation);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getParent(), button);
    EXPECT_EQ(animation->getPosition(), engine::Vec2(166, 71));
    EXPECT_EQ(animation->getCurrentAnimationName(), "animation");
    run(2.5f);  // a loop: still playing after more than one pass
    EXPECT_EQ(animation->getCurrentAnimationName(), "animation");

    // Visible but disabled until the platform reports a video; the state follows each report,
    // which reaches the screen as the manager's reward listener.
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(animation->isVisible());
    // A report of true enables the button and shows the animation, and false undoes both; the two
    // always change together here.
    manager->onChangeState(true);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(animation->isVisible());
    manager->onChangeState(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(animation->isVisible());

    // A tap starts the video and disables the button until the next report.
    manager->onChangeState(true);
    android::JavaHandlers::instance().clearCalls();
    // Only the end of the touch is sent, which is enough for this handler to start the video.
    screen->onClick_RewardPop(button, nullptr, CLICK_EVENT_ENDED, 0, true);
    EXPECT_GT(javaCalls("showVideoAd"), 0);
    EXPECT_FALSE(button->isEnabled());

    // The reward is six rubies whatever the platform reports, saved at once.
    manager->saveData->setAppData(0, 1, 10.0f);
    // Reported as 100 but paid as six: 10 + 6 = 16. A payout taken from the reported amount would
    // give 110.
    manager->onReward(100);
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 16.0f);
    // Replaced by a fresh object, so that the 16 checked next comes from the file.
    manager->saveData = std::make_unique<SaveData>();
    ASSERT_TRUE(manager->loadSaveData());
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 16.0f);

    // The video the tap asked for pays once, however often the platform reports it.
    manager->deliverVideoReward(6);
    manager->deliverVideoReward(6);
    EXPECT_EQ(manager->saveData->getAppData(0, 1), 22.0f);
}

TEST_F(PlaySceneResultTest, EachAchievementIsSentOnceItsCounterPassesItsMark) {
    using Setup = std::function<void(SaveData&)>;
    // The counter index and its value are captured by copy, because the returned setup runs later,
    // when the arguments of this helper are gone.
    auto stat = [](int k, float value) { return [=](SaveData& save) { save.setAppData(9, k, value); }; };
    // Whole stages at three stars, the rest on one more stage, across the three levels.
    auto stageStars = [](int total) {
        return [=](SaveData& save) {
            // Stages are numbered through with 25 to a level, so n / 25 is the level and n % 25
            // the stage. For 25 stars, stages 0 to 7 get three each and stage 8 gets the one left.
            // For 125, the last two stars go to n = 41, which is level 1, stage 16.
            for (int n = 0; total - 3 * n > 0; ++n)
                save.setSingleStageStarPoint(0, n / 25, n % 25, std::min(3, total - 3 * n));
        };
    };
    using Sent = std::vector<std::pair<std::string, int>>;
    // n is the row of the achievement table to check, with -1 for all of them. An empty list means
    // that nothing may be sent. The number sent is the counter's value and not the mark, and the
    // order of the entries counts too.
    const struct {
        const char* name;
        int n;
        Setup setup;
        Sent sent;
    } cases[] = {
        {"wave calls at the mark", 0, stat(8, 99), {}},
        {"wave calls past the mark", 0, stat(8, 100), {{"achievement_1_waveskip", 100}}},
        {"gold past the first mark", 1, [](SaveData& s) { s.setAppData(0, 2, 500000); },
         {{"achievement_2_manygold", 500000}}},
        {"gold below the second mark", 2, [](SaveData& s) { s.setAppData(0, 2, 999999); }, {}},
        {"gold past the second mark", 2, [](SaveData& s) { s.setAppData(0, 2, 1000000); },
         {{"achievement_3_manymanygold", 1000000}}},
        {"24 stars", 3, stageStars(24), {}},
        {"25 stars", 3, stageStars(25), {{"achievement_4_25star", 25}}},
        // Any of the three star rows checks all three.
        {"75 stars by the last row", 5, stageStars(75), {{"achievement_4_25star", 75}, {"achievement_5_75star", 75}}},
        {"125 stars by the middle row", 4, stageStars(125),
         {{"achievement_4_25star", 125}, {"achievement_5_75star", 125}, {"achievement_6_125star", 125}}},
        {"towers built, counted as whole numbers",
         6,
         [](SaveData& s) {
             // Each counter is cut to a whole number before the sum: 4 * 60 + 59 = 299, just below
             // 300. Adding the fractions first would give 301 and send the achievement.
             for (int k : {1, 2, 3, 4}) s.setAppData(9, k, 60.5f);
             s.setAppData(9, 6, 59.0f);
             s.setAppData(9, 5, 100.0f);  // sales are not builds
         },
         {}},
        {"towers built past the mark",
         6,
         [](SaveData& s) {
             // Five counters of 60 make exactly 300, so reaching the mark is enough. Counter 5
             // lies between them and is left out because it counts sales.
             for (int k : {1, 2, 3, 4, 6}) s.setAppData(9, k, 60.0f);
         },
         {{"achievement_7_300buildtower", 300}}},
        {"towers sold",
         7,
         [](SaveData& s) {
             // Two counters feed this row, 75 + 75 = 150, and either one alone would stay below
             // the mark.
             s.setAppData(9, 5, 75.0f);
             s.setAppData(9, 7, 75.0f);
         },
         {{"achievement_8_150selltower", 150}}},
        {"skills cast",
         8,
         [](SaveData& s) {
             // Three times 167 is 501: the sum itself is sent and not the mark of 500.
             for (int k : {10, 11, 12}) s.setAppData(9, k, 167.0f);
         },
         {{"achievement_9_500skill", 501}}},
        {"upgrades", 9, stat(13, 100), {{"achievement_10_100upgrade", 100}}},
        {"mana refills", 10, stat(14, 200), {{"achievement_11_200manarefill", 200}}},
        {"continues", 11, stat(15, 100), {{"achievement_12_100continue", 100}}},
        {"stages on the quest below the mark", 12, [](SaveData& s) { s.setQuestIndex(0, 0, 23); }, {}},
        {"stages on the quest, reported as cleared", 12, [](SaveData& s) { s.setQuestIndex(0, 0, 24); },
         {{"achievement_13_25stage", 25}}},
        // A row checks only its own counter.
        {"another row's counter", 9, stat(8, 100), {}},
        {"past the last row", 13, stat(8, 100), {}},
        {"every row",
         -1,
         [](SaveData& s) {
             // Only three rows have something to report here. The others look at the counters of a
             // fresh save and stay silent, so the list also shows that checking all rows sends
             // nothing extra.
             s.setAppData(9, 8, 100);
             s.setAppData(9, 15, 100);
             // The quest index counts from zero and is sent one higher, so 25 is reported as 26.
             s.setQuestIndex(0, 0, 25);
         },
         {{"achievement_1_waveskip", 100}, {"achievement_12_100continue", 100}, {"achievement_13_25stage", 26}}},
    };
    PlayScene* screen = enterBattle(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from a fresh save, otherwise the counters of the rows before would send
        // their achievements again.
        manager->initSaveData();
        // The save is fetched from the manager only after the reset, so the setup writes into the
        // one that the screen will read.
        c.setup(*manager->saveData);
        clearSent();
        screen->sendSingleAchievement(c.n);
        EXPECT_EQ(sentAchievements(), c.sent);
        // Nothing is remembered: a second check sends the same again.
        clearSent();
        // The check keeps no record of what it has sent, so a caller that must not repeat an
        // achievement has to choose when to call it.
        screen->sendSingleAchievement(c.n);
        EXPECT_EQ(sentAchievements(), c.sent);
    }
}

TEST_F(PlaySceneResultTest, TheFirstStatesStepAsTheirTableSays) {
    // Only OppData moves on, to Ready, and within a single frame. The other states have to stay
    // where they are until something else changes them.
    const struct {
        int state;
        int after;
    } cases[] = {
        {1, 1}, {GameData::State_OppData, GameData::State_Ready}, {GameData::State_Playing, GameData::State_Playing},
        {GameData::State_Paused, GameData::State_Paused}, {7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        PlayScene* screen = enterBattle(0);
        run(0.2f);
        // The battle has to have reached play on its own first, so that its opening steps cannot
        // interfere with the state set by hand.
        ASSERT_EQ(state(screen), GameData::State_Playing);
        game(screen)->state = c.state;
        // The flag is set along with the state, so that the next frame meets it as a state just
        // entered.
        game(screen)->changed = true;
        run(kFrame);
        EXPECT_EQ(state(screen), c.after);
        EXPECT_FALSE(screen->effectScreenLayer->isVisible());
        endScene();
    }
}

TEST_F(PlaySceneResultTest, TheFailedEffectShowsForTwoAndAHalfSecondsThenTheResultIsRated) {
    PlayScene* screen = enterBattle(0);
    run(0.2f);
    // The battle is stopped and marked as lost by hand, which is the state the effect leaves when
    // its time is up.
    screen->stopGame();
    game(screen)->state = GameData::State_Lost;
    // Shown twice: the second replaces the first's pictures.
    screen->showEffectLayer(0, 3);
    screen->showEffectLayer(0, 3);
    engine::Node* layer = screen->effectScreenLayer;
    EXPECT_TRUE(layer->isVisible());
    const struct {
        const char* frame;
        float x, y;
    } pictures[] = {{"game/failed_line00.webp", 432, 577},
                    {"game/failed_line01.webp", 888, 577},
                    {"game/failed.webp", 640, 374}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.frame);
        engine::Node* node = childShowing(layer, p.frame);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getPosition(), engine::Vec2(p.x, p.y));
        int copies = 0;
        // childShowing stops at the first match, so the copies are counted here. Two would mean
        // that the second call had added its pictures to the first's.
        for (engine::Node* child : layer->getChildren())
            if (child->describe() == std::string("frame=") + p.frame) ++copies;
        EXPECT_EQ(copies, 1);
    }
    // Just short of the 2.5 s; together with the 0.15 s below it comes to 2.55 s, just past it.
    // Both sides of the limit are checked this way.
    run(2.4f);
    EXPECT_EQ(state(screen), GameData::State_Lost);
    EXPECT_TRUE(layer->isVisible());
    run(0.15f);
    // State 12 rates the battle at the next check and leaves for 13.
    EXPECT_EQ(state(screen), GameData::State_Finished);
    EXPECT_FALSE(layer->isVisible());
    // The pictures are removed and not only hidden, so the next effect starts with an empty layer.
    EXPECT_EQ(childShowing(layer, "game/failed.webp"), nullptr);
}

TEST_F(PlaySceneResultTest, InBattleEffectsOtherThanTheStartAndTheFailureOnlyHide) {
    // Two unused variants of the in-battle kind, then a kind above and one below the known ones.
    for (const auto& [kind, sub] : {std::pair{0, 2}, std::pair{0, 1}, std::pair{3, 0}, std::pair{-1, 0}}) {
        SCOPED_TRACE(testing::Message() << kind << ", " << sub);
        PlayScene* screen = enterBattle(0);
        run(0.2f);
        // Both layers are switched on first, otherwise finding them hidden afterwards would prove
        // nothing.
        screen->effectScreenLayer->setVisible(true);
        screen->resultLayer->setVisible(true);
        screen->showEffectLayer(kind, sub);
        EXPECT_FALSE(screen->effectScreenLayer->isVisible());
        EXPECT_FALSE(screen->resultLayer->isVisible());
        // Some time passes to show that the call has not left a delayed step behind that would
        // still change the state.
        run(0.3f);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        endScene();
    }
}

TEST_F(PlaySceneResultTest, AnInvitationDuringTheBattleKeepsTheFullScreenAdAtTheExit) {
    PlayScene* screen = enterBattle(0);
    // The game service's invitation reaches the screen through the message channel.
    manager->VlPlayGameMessageEnd(R"({"cmd": "googleinviteed"})");
    EXPECT_TRUE(game(screen)->invited);

    // The screen's own flag alone holds the ad back.
    manager->invited = false;
    // With the review flag set and one ad point at hand an ad would be due. The point still being
    // 1 at the end shows that none was taken.
    manager->setReviewClicked(true);
    manager->setFullAdPoint(1);
    // Replacing the scene takes the battle through its regular exit, where the ad would be asked
    // for.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    run(2 * kFrame);
    EXPECT_EQ(manager->getFullAdPoint(), 1);
}

TEST_F(PlaySceneResultTest, AScreenDroppedWithoutItsExitTransitionIsNoLongerCalled) {
    // Covers a screen that never reached the stage and one that was running. Both have to sign off
    // from the manager, since neither goes through an exit transition.
    for (bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "entered, then the director ended" : "never entered");
        PlayScene* screen = enterBattle(0, 0, entered);
        ASSERT_NE(screen, nullptr);
        // Only the addresses are compared once the screen is gone.
        const VlPlayGameListener* goneListener = screen;
        const RewardListener* goneRewardListener = screen;
        const VlLayer* goneLayer = screen;
        endScene();  // the director drops the scene: only its exit runs
        const auto* listeners = manager->getVlPlayGameListener();
        ASSERT_NE(listeners, nullptr);
        // Three registrations are checked one by one: the message listeners, the reward listener
        // and the main layer. Each is a plain pointer in the manager that would otherwise point to
        // freed memory.
        EXPECT_EQ(std::find(listeners->begin(), listeners->end(), goneListener), listeners->end());
        EXPECT_NE(manager->rewardListener, goneRewardListener);
        EXPECT_NE(manager->getMainLayer(), goneLayer);
        // A message now reaches no freed screen.
        manager->VlPlayGameMessageEnd(R"({"cmd": "googleinviteed"})");
        manager->onChangeState(true);
    }
}

// Adds a way to put the shop over a running battle, with the battle held in the way the Back key's
// handling expects to find it.
class PlaySceneShopTest : public PlaySceneResultTest {
protected:
    // The shop over the battle, as the screen's short-of-rubies answer opens it.
    static ShopScene* openShop(PlayScene* screen) {
        // The shop is built once for each screen and kept. The extra reference holds it alive
        // after it is taken off the screen, so it can be opened again.
        if (!screen->shopCreated) {
            screen->shopLayer = ShopScene::create();
            engine::safeRetain(screen->shopLayer);
            screen->shopCreated = true;
        }
        // The children's actions and the solver are held separately, and both are needed: the
        // first stops the pictures, the second the battle itself. Closing the shop has to let both
        // go again.
        childAllPauseActionScheduler(screen);
        screen->stageSolver->pauseGame();
        screen->shopOpen = true;
        screen->addLayer(screen->shopLayer, true, 0);
        // The keyboard is switched on again after the layer is added, so that Back still reaches
        // the screen, which hands it on to the open shop.
        screen->getKeyboardListener()->setEnabled(true);
        return screen->shopLayer;
    }
};

TEST_F(PlaySceneShopTest, BackWithTheShopOpenClosesTheShopAndResumesTheBattle) {
    PlayScene* screen = enterBattle(0);
    run(0.2f);
    ShopScene* shop = openShop(screen);
    // The shop has to have finished entering before Back is pressed, so this is asserted before
    // the test goes on.
    ASSERT_TRUE(shop->isEnteredFully());
    EXPECT_FALSE(screen->stageSolver->running);
    // The screen's nodes stand still behind the shop.
    const float turned = screen->resultShines[0]->getRotation();
    run(0.2f);
    EXPECT_EQ(screen->resultShines[0]->getRotation(), turned);
    back(screen);
    // The shop takes the key: no pause pop-up, the battle stays held behind the shop.
    EXPECT_EQ(state(screen), GameData::State_Playing);
    EXPECT_FALSE(pausePopUpShown(screen));
    // The shop is not taken away inside the key press but in the frames after it, so right after
    // Back it still hangs on the screen.
    EXPECT_EQ(shop->getParent(), screen);
    run(0.1f);
    EXPECT_EQ(shop->getParent(), nullptr);
    EXPECT_FALSE(screen->shopOpen);
    // The solver runs again without a tap, as the battle was held only for the shop.
    EXPECT_TRUE(screen->stageSolver->running);
    EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    run(0.2f);
    EXPECT_NE(screen->resultShines[0]->getRotation(), turned);

    // Once closed, the kept shop no longer takes Back: it pauses the battle again.
    back(screen);
    // The screen still keeps the closed shop object, so the choice of who gets Back must rest on
    // whether the shop is open and not on whether it exists.
    EXPECT_EQ(state(screen), GameData::State_Paused);
    EXPECT_TRUE(pausePopUpShown(screen));
}

TEST_F(PlaySceneShopTest, BackWithTheShopOpenOverAPopUpLeavesThePopUpToTheShop) {
    PlayScene* screen = enterBattle(0);
    run(0.2f);
    // The pop-up is opened first and the shop on top of it, so Back has two candidates and only
    // the upper one may take it.
    screen->showPopLayer(0);
    ShopScene* shop = openShop(screen);
    back(screen);
    EXPECT_TRUE(screen->popLayer->isVisible());
    run(0.1f);
    EXPECT_EQ(shop->getParent(), nullptr);
    // Checked again after the shop has gone, since its closing must not take the pop-up along.
    EXPECT_TRUE(screen->popLayer->isVisible());
}

// Adds stories to the game data, so that leaving a cleared battle can lead to a story scene
// instead of the menu.
class PlaySceneStoryTest : public PlaySceneResultTest {
protected:
    // A story for the stage after the one played.
    void addStory(int stage) {
        auto* story = new EventData();
        story->stage = stage;
        manager->gameRawData->eventList.push_back(story);
    }
};

TEST_F(PlaySceneStoryTest, ACleardStagesStoryReplacesTheBattleThroughAHalfSecondFade) {
    // A story is shown only when both conditions hold: the stage was cleared in this battle and
    // its story has not been shown before. The two other rows each break one of them and end in
    // the menu.
    const struct {
        const char* name;
        bool storyAfterClear;
        bool storyShownBefore;
        bool story;  // else the menu
    } cases[] = {
        {"story due", true, false, true},
        {"story shown before", true, true, false},
        {"no clear this battle", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stage 2 is played below, so the story belongs to stage 2 + 1 = 3.
        addStory(3);
        manager->setEventEnd(3, c.storyShownBefore);
        PlayScene* screen = enterBattle(0, 2);
        run(0.2f);
        // Set by hand in place of a real clear.
        screen->storyAfterClear = c.storyAfterClear;
        screen->goToMenu(false);
        // The loading overlay is asked for the menu exactly when there is no story; a story goes
        // through the director's fade instead.
        EXPECT_EQ(manager->loadingLayer->getLoadingId() == LoadingLayer::kMenuScreen, !c.story);
        if (c.story) {
            EXPECT_EQ(manager->eventIndex, 3);
            // The director puts the new scene in place in the next frame, so the fade can be found
            // as the running scene only after it.
            run(kFrame);
            auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
            ASSERT_NE(fade, nullptr);
            EXPECT_FLOAT_EQ(fade->getDuration(), 0.5f);
            // Past the fade's 0.5 s the fade itself is gone and the story's scene is the running
            // one, with the story layer as its first child.
            run(0.55f);
            engine::Scene* running = engine::Director::getInstance()->getRunningScene();
            ASSERT_NE(running, nullptr);
            ASSERT_FALSE(running->getChildren().empty());
            EXPECT_NE(dynamic_cast<EventScene*>(running->getChildren().front()), nullptr);
        }
        // The shown-before mark is kept in the manager and would otherwise carry over to later
        // battles.
        manager->setEventEnd(3, false);
        endScene();
    }
}

}  // namespace
