// The battle's guided tutorials: when one starts, its overlay, the dim cover's hole test and the
// skip.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/tower.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/touch.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace play_scene_test {
namespace {

class TutorialTest : public PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        manager->setTutorEnd(3, false, false);
        manager->setTutorEnd(4, false, false);
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        loadSheets();
    }
    // The battle's sheets; the director's end lets them go with the battle.
    static void loadSheets() {
        for (const char* sheet : {"common.plist", "game.plist", "map.plist", "tower_0.plist", "tower_1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    void TearDown() override {
        PlaySceneTest::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // The running battle goes before the next case enters one.
    static void leaveBattle() {
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }

    static bool saidDone(int n) {
        return engine::SettingsStore::getInstance()->getBoolForKey(("TTRLCND" + std::to_string(n)).c_str(), false);
    }
    bool savedDone(int n) const { return manager->saveData->getAppData(SaveData::kTutorial, n) == 1.0f; }
    static bool sentSync() {
        const std::vector<std::string> names = sentCommandNames();
        return std::find(names.begin(), names.end(), "changejavadata") != names.end();
    }
    static engine::Node* hole(PlayScene* screen, const char* name) {
        return screen->tutorStencil ? screen->tutorStencil->getChildByName(name) : nullptr;
    }

    // The second stage (nine tower bases, then one hero base) in play with its tutorial at step
    // 0; hero 5 on the equipped slot `heroSlot` (-1: on none), the stone cleared 0.5 s after its
    // order once the first wave is called, lives enough for any wave.
    PlayScene* enterSecondTutorial(int heroSlot = -1) {
        manager->setTutorEnd(3, true, false);
        manager->setTutorEnd(4, false, false);  // a case before may have ended it
        for (int slot = 0; slot < 4; ++slot) manager->saveData->setAppData(SaveData::kHeroEquipped, slot, -1.0f);
        if (heroSlot >= 0) manager->saveData->setAppData(SaveData::kHeroEquipped, heroSlot, 5.0f);
        loadSheets();
        PlayScene* screen = enterBattle(0, 1);
        run(0.3f);
        screen->stageSolver->stageData->setLife(1000.0f);
        screen->stageSolver->heroStoneRemoveTime = 0.5f;
        return screen;
    }
    static CCTouchSprite* heroBaseButton(PlayScene* screen) {
        for (CCTouchSprite* button : screen->towerBaseSprites)
            if (baseOf(button)->kind == TowerBackGroundInfo::kHeroBase) return button;
        return nullptr;
    }
    static TowerBackGroundInfo* baseOf(CCTouchSprite* button) {
        return static_cast<TowerBackGroundInfo*>(button->getUserData());
    }
    // The player's taps, through the handlers the board, the ring, the towers and the HUD use.
    static void tapBase(PlayScene* screen, CCTouchSprite* button) {
        screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_BEGAN, 0, true);
        screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    // A ring button selected by a first tap and bought by a second.
    static void buyOnRing(PlayScene* screen, int button) {
        TowerConstructPop* ring = screen->towerConstructPop;
        for (int tap = 0; tap < 2; ++tap)
            ring->OnClick_towerConstruct(ring->offerButtons[button], nullptr, CLICK_EVENT_ENDED, button, true);
    }
    static void tapTower(Tower* tower) {
        tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_BEGAN, 0, true);
        tower->OnClick_tower(tower->image, nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    // The wave call: a first tap arms it, a second calls.
    static void callWave(PlayScene* screen) {
        for (int tap = 0; tap < 2; ++tap)
            screen->OnClick_stage_wavestart(screen->waveStartButtons.front(), nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    static float gold(PlayScene* screen) { return screen->stageSolver->stageData->getResource(); }
    float costOf(const char* kind) const { return manager->gameRawData->getTowerData(kind)->getConstCost(); }
    // A ring button's centre on the screen.
    static engine::Vec2 onScreen(engine::Node* node) {
        return node->getParent()->convertToWorldSpace(node->getPosition());
    }
};

TEST_F(TutorialTest, StartsByStageAndWhatIsDone) {
    struct Case {
        const char* what;
        int mode, stage;
        bool firstDone, secondDone, clearedEasy;
        int runs;  // -1 none, else the tutorial that starts
        bool marksFirst, marksSecond;
    };
    const Case cases[] = {
        {"first stage, fresh", 0, 0, false, false, false, 0, false, false},
        {"second stage before the first tutorial", 0, 1, false, false, false, -1, false, false},
        {"second stage after the first tutorial", 0, 1, true, false, false, 1, false, false},
        {"first stage after the first tutorial", 0, 0, true, false, false, -1, false, false},
        {"both done", 0, 1, true, true, false, -1, false, false},
        {"a later stage", 0, 2, false, false, false, -1, false, false},
        {"endless mode", 1, 0, false, false, false, -1, false, false},
        {"first stage cleared on easy", 0, 0, false, false, true, -1, true, false},
        {"second stage cleared on easy", 0, 1, true, false, true, -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager->setTutorEnd(3, c.firstDone, false);
        manager->setTutorEnd(4, c.secondDone, false);
        manager->saveData->setSingleStageCleared(c.mode, 0, c.stage, c.clearedEasy ? 1 : 0);
        clearSent();
        PlayScene* screen = enterBattle(c.mode, c.stage);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(!screen->tutorOff, c.runs >= 0);
        EXPECT_EQ(screen->tutorRunning, c.runs >= 0);
        EXPECT_EQ(screen->tutorLayer->isVisible(), c.runs >= 0);
        EXPECT_EQ(screen->mapView->isEnabled(), c.runs < 0);
        if (c.runs >= 0) {
            EXPECT_EQ(screen->tutorMode, c.runs);
            EXPECT_EQ(screen->tutorStep, 0);
        }
        EXPECT_EQ(saidDone(3), c.firstDone || c.marksFirst);
        EXPECT_EQ(savedDone(3), c.firstDone || c.marksFirst);
        EXPECT_EQ(saidDone(4), c.secondDone || c.marksSecond);
        EXPECT_EQ(savedDone(4), c.secondDone || c.marksSecond);
        EXPECT_EQ(sentSync(), c.marksFirst || c.marksSecond);
        manager->saveData->setSingleStageCleared(c.mode, 0, c.stage, 0);
        leaveBattle();
    }
}

TEST_F(TutorialTest, OverlayIsAnInvertedCoverWithGrownHoles) {
    PlayScene* screen = enterBattle(0, 0);
    ASSERT_NE(screen->tutorClip, nullptr);
    EXPECT_TRUE(screen->tutorClip->isInverted());
    EXPECT_FLOAT_EQ(screen->tutorClip->getAlphaThreshold(), 0.5f);
    EXPECT_NE(screen->tutorClip->getChildByName("blackback"), nullptr);
    for (const char* name : {"skip", "touch", "info", "hand"})
        EXPECT_NE(screen->tutorTopLayer->getChildByName(name), nullptr) << name;
    // Tutorial 0's holes only.
    for (const char* name : {"pause", "towerconstback", "towerselback", "wavestart", "speed2x", "fireball",
                             "skilltarget"})
        EXPECT_NE(hole(screen, name), nullptr) << name;
    for (const char* name : {"heroblockback", "heroconstback", "toweruparcher"})
        EXPECT_EQ(hole(screen, name), nullptr) << name;

    struct Growth {
        const char* name;
        float pixels;
    };
    for (const Growth& g : {Growth{"pause", 15.0f}, Growth{"towerselback", 15.0f}, Growth{"wavestart", 25.0f}}) {
        engine::Node* shape = hole(screen, g.name);
        ASSERT_NE(shape, nullptr);
        const engine::Size size = shape->getContentSize();
        ASSERT_GT(size.width, 0.0f) << g.name;
        EXPECT_FLOAT_EQ(size.width * shape->getScaleX(), size.width + g.pixels) << g.name;
        EXPECT_FLOAT_EQ(size.height * shape->getScaleY(), size.height + g.pixels) << g.name;
    }
}

TEST_F(TutorialTest, SecondTutorialHasItsOwnHoles) {
    manager->setTutorEnd(3, true, false);
    PlayScene* screen = enterBattle(0, 1);
    ASSERT_EQ(screen->tutorMode, 1);
    for (const char* name : {"heroblockback", "heroconstback", "toweruparcher", "pause"})
        EXPECT_NE(hole(screen, name), nullptr) << name;
    for (const char* name : {"speed2x", "fireball", "skilltarget"}) EXPECT_EQ(hole(screen, name), nullptr) << name;
}

TEST_F(TutorialTest, SecondTutorialNotesHeroFiveInAnyEquippedSlot) {
    manager->setTutorEnd(3, true, false);
    struct Case {
        int slot, hero;
        bool equipped;
    };
    for (const Case& c : {Case{0, 5, true}, Case{2, 5, true}, Case{1, 4, false}, Case{3, 5, false}}) {
        for (int slot = 0; slot < 4; ++slot) manager->saveData->setAppData(SaveData::kHeroEquipped, slot, -1);
        manager->saveData->setAppData(SaveData::kHeroEquipped, c.slot, static_cast<float>(c.hero));
        PlayScene* screen = enterBattle(0, 1);
        EXPECT_EQ(screen->tutorHeroEquipped, c.equipped) << "slot " << c.slot << " hero " << c.hero;
        leaveBattle();
    }
}

// The dim cover lets a touch through only inside a visible hole, tested in the shape's own
// anchor-relative rectangle.
TEST_F(TutorialTest, CoverPassesTouchesOnlyThroughVisibleHoles) {
    PlayScene* screen = enterBattle(0, 0);
    ASSERT_NE(screen->tutorStencil, nullptr);
    for (engine::Node* shape : screen->tutorStencil->getChildren()) shape->setVisible(false);
    engine::Node* probe = hole(screen, "towerselback");
    ASSERT_NE(probe, nullptr);
    probe->setVisible(true);
    probe->setScale(1.0f);
    probe->setContentSize(engine::Size(100.0f, 60.0f));
    probe->setPosition(engine::Vec2(400.0f, 300.0f));

    auto cover = [&](engine::Vec2 at, tagCLICK_EVENT_ID id = CLICK_EVENT_BEGAN, bool inside = true) {
        engine::Touch finger;
        finger.setTouchInfo(1, engine::Vec2(at.x, 720.0f - at.y), at);
        return screen->onClick_TutorBlackBack(nullptr, &finger, id, 0, inside);
    };
    struct Case {
        const char* what;
        engine::Vec2 anchor;
        engine::Vec2 at;
        bool swallowed;
    };
    const Case cases[] = {
        {"centre", {0.5f, 0.5f}, {400.0f, 300.0f}, false},
        {"on the right edge", {0.5f, 0.5f}, {450.0f, 300.0f}, false},
        {"on the bottom edge", {0.5f, 0.5f}, {400.0f, 270.0f}, false},
        {"just past the edge", {0.5f, 0.5f}, {450.5f, 300.0f}, true},
        {"far away", {0.5f, 0.5f}, {900.0f, 600.0f}, true},
        // Anchored at its lower left, the shape spans (400-500, 300-360).
        {"off-centre anchor, inside", {0.0f, 0.0f}, {490.0f, 350.0f}, false},
        {"off-centre anchor, left of the position", {0.0f, 0.0f}, {390.0f, 310.0f}, true},
    };
    for (const Case& c : cases) {
        probe->setAnchorPoint(c.anchor);
        EXPECT_EQ(cover(c.at), c.swallowed) << c.what;
    }

    probe->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    probe->setVisible(false);
    EXPECT_TRUE(cover({400.0f, 300.0f})) << "a hidden hole";
    EXPECT_TRUE(cover({400.0f, 300.0f}, CLICK_EVENT_MOVED));
    EXPECT_TRUE(cover({400.0f, 300.0f}, CLICK_EVENT_ENDED));
    EXPECT_FALSE(cover({400.0f, 300.0f}, CLICK_EVENT_BEGAN, false)) << "outside the cover";
}

TEST_F(TutorialTest, PauseHoleIsOpenAtAGuidedStep) {
    PlayScene* screen = enterBattle(0, 0);
    engine::Node* pause = hole(screen, "pause");
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(pause->isVisible());
    EXPECT_TRUE(screen->tutorHoleAt(engine::Vec2(1230.0f, 660.0f)));
    pause->setVisible(false);
    EXPECT_FALSE(screen->tutorHoleAt(engine::Vec2(1230.0f, 660.0f)));
}

TEST_F(TutorialTest, SkipEndsTheTutorialAndMarksItDone) {
    struct Case {
        int stage;
        int doneNumber;
    };
    for (const Case& c : {Case{0, 3}, Case{1, 4}}) {
        SCOPED_TRACE(c.stage);
        manager->setTutorEnd(3, c.stage == 1, false);
        manager->setTutorEnd(4, false, false);
        PlayScene* screen = enterBattle(0, c.stage);
        ASSERT_FALSE(screen->tutorOff);
        clearSent();
        auto skip = [&](tagCLICK_EVENT_ID id) {
            return screen->onClick_tutorSkip(nullptr, nullptr, id, 0, true);
        };
        EXPECT_TRUE(skip(CLICK_EVENT_BEGAN));
        EXPECT_FALSE(screen->tutorOff) << "only the release skips";
        EXPECT_TRUE(skip(CLICK_EVENT_ENDED));
        EXPECT_TRUE(screen->tutorOff);
        EXPECT_FALSE(screen->tutorRunning);
        EXPECT_FALSE(screen->tutorLayer->isVisible());
        EXPECT_TRUE(screen->mapView->isEnabled());
        EXPECT_TRUE(saidDone(c.doneNumber));
        EXPECT_TRUE(savedDone(c.doneNumber));
        EXPECT_TRUE(sentSync());
        // Nothing advances a skipped tutorial.
        const int step = screen->tutorStep;
        screen->checkTutorMode();
        EXPECT_EQ(screen->tutorStep, step);
        leaveBattle();
    }
}

TEST_F(TutorialTest, ResumeActsOnlyAtTheWaitsStep) {
    PlayScene* screen = enterBattle(0, 0);
    // A wait begun at step 9: the overlay down, the player playing freely.
    screen->tutorStep = 9;
    screen->tutorResumeStep = 9;
    screen->tutorRunning = false;
    screen->tutorLayer->setVisible(false);
    screen->tutorStep = 10;  // the step moved on before the wait ended
    screen->checkTutorModeResume();
    EXPECT_FALSE(screen->tutorRunning);
    EXPECT_EQ(screen->tutorStep, 10);

    screen->tutorStep = 9;
    screen->checkTutorModeResume();
    EXPECT_TRUE(screen->tutorRunning);
    EXPECT_TRUE(screen->tutorLayer->isVisible());
    EXPECT_FALSE(screen->mapView->isEnabled());
    EXPECT_EQ(screen->tutorStep, 10);

    screen->onClick_tutorSkip(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
    screen->tutorStep = screen->tutorResumeStep;
    screen->checkTutorModeResume();
    EXPECT_FALSE(screen->tutorRunning) << "a resume after a skip";
    EXPECT_FALSE(screen->tutorLayer->isVisible());
}

// The holes shown, by name.
std::vector<std::string> shownHoles(PlayScene* screen) {
    std::vector<std::string> names;
    for (engine::Node* shape : screen->tutorStencil->getChildren())
        if (shape->isVisible()) names.push_back(shape->getName());
    return names;
}

TEST_F(TutorialTest, FirstTutorialTopsUpToTheExactSumOfTheFourBuildCosts) {
    // A fractional price: a whole-gold top-up would leave the ring refusing the last tower.
    manager->gameRawData->getTowerData("tower_kind_archer")->setConstCost(70.5f);
    float sum = 0.0f;
    for (const char* name : {"tower_kind_archer", "tower_kind_bomb", "tower_kind_magician", "tower_kind_cold"})
        sum += manager->gameRawData->getTowerData(name)->getConstCost();
    PlayScene* screen = enterBattle(0, 0);
    StageData* stage = screen->stageSolver->stageData;
    for (const float gold : {1.0f, sum - 0.25f, sum + 40.0f}) {
        stage->setResource(gold);
        screen->tutorStep = 0;
        screen->setTutorMode0();
        EXPECT_FLOAT_EQ(stage->getResource(), gold < sum ? sum : gold) << gold;
    }
}

TEST_F(TutorialTest, FirstTutorialWalksItsSteps) {
    PlayScene* screen = enterBattle(0, 0);
    run(0.2f);
    using Holes = std::vector<std::string>;
    EXPECT_EQ(shownHoles(screen), (Holes{"pause", "towerconstback"}));
    for (int step = 1; step <= 8; ++step) {
        screen->checkTutorMode();
        ASSERT_EQ(screen->tutorStep, step);
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", step == 8 ? "wavestart" : (step % 2 ? "towerselback"
                                                                                          : "towerconstback")}))
            << step;
    }
    // The 4 s wait: the player plays freely and no trigger advances.
    screen->checkTutorMode();
    EXPECT_EQ(screen->tutorStep, 9);
    EXPECT_FALSE(screen->tutorRunning);
    EXPECT_FALSE(screen->tutorLayer->isVisible());
    EXPECT_TRUE(screen->mapView->isEnabled());
    screen->checkTutorMode();
    EXPECT_EQ(screen->tutorStep, 9);
    run(3.5f);
    EXPECT_EQ(screen->tutorStep, 9);
    run(0.7f);
    EXPECT_EQ(screen->tutorStep, 10);
    EXPECT_TRUE(screen->tutorRunning);
    EXPECT_EQ(shownHoles(screen), (Holes{"speed2x"}));

    // The fireball wait: with a cool-down of 0 the skill counts as ready at the next poll.
    screen->stageSolver->heroSkillData[0].skill_cooltime = 0.0f;
    screen->stageSolver->stageData->setMana(100000.0f);
    screen->checkTutorMode();
    EXPECT_EQ(screen->tutorStep, 11);
    EXPECT_FALSE(screen->tutorRunning);
    run(1.1f);
    EXPECT_EQ(screen->tutorStep, 12);
    EXPECT_TRUE(screen->tutorFireballReady);
    EXPECT_EQ(shownHoles(screen), (Holes{"fireball"}));

    screen->checkTutorMode();
    EXPECT_EQ(screen->tutorStep, screen->stageSolver->enemyList.empty() ? 14 : 13);
    if (screen->tutorStep == 13) screen->checkTutorMode();
    EXPECT_TRUE(screen->tutorOff);
    EXPECT_FALSE(screen->tutorLayer->isVisible());
    EXPECT_TRUE(savedDone(3));
}

TEST_F(TutorialTest, RetryShowsTheFirstStepAgainWithItsTopUp) {
    PlayScene* screen = enterBattle(0, 0);
    for (int step = 0; step < 5; ++step) screen->checkTutorMode();
    ASSERT_EQ(screen->tutorStep, 5);
    screen->resetGame();
    EXPECT_EQ(screen->tutorStep, 0);
    EXPECT_TRUE(screen->tutorRunning);
    EXPECT_EQ(shownHoles(screen), (std::vector<std::string>{"pause", "towerconstback"}));
}

TEST_F(TutorialTest, ScrollMoveBringsTheRectangleOnScreen) {
    PlayScene* screen = enterBattle(0, 0);
    VLZoomScrollView* view = screen->mapView;
    view->setZoom(1.0f);
    struct Case {
        const char* what;
        engine::Vec2 target;
        float dx, dy;  // the view's movement, in map pixels
    };
    const Case cases[] = {
        {"inside", {640.0f, 360.0f}, 0.0f, 0.0f},
        {"touching the left edge", {160.0f, 360.0f}, 0.0f, 0.0f},
        {"past the right edge", {1200.0f, 360.0f}, -80.0f, 0.0f},
        {"past the top edge", {640.0f, 700.0f}, 0.0f, -340.0f},
    };
    for (const Case& c : cases) {
        view->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
        const engine::Vec2 before = view->getInnerContainerPosition();
        screen->scrollMove(c.target, engine::Size(320.0f, 320.0f));
        const engine::Vec2 moved = view->getInnerContainerPosition() - before;
        // The board clamps the movement: only its direction and at most its size are sure.
        EXPECT_LE(std::abs(moved.x), std::abs(c.dx) + 0.01f) << c.what;
        EXPECT_LE(std::abs(moved.y), std::abs(c.dy) + 0.01f) << c.what;
        if (c.dx == 0.0f) {
            EXPECT_FLOAT_EQ(moved.x, 0.0f) << c.what;
        }
        if (c.dy == 0.0f) {
            EXPECT_FLOAT_EQ(moved.y, 0.0f) << c.what;
        }
    }
}

// --- the second stage's tutorial -----------------------------------------------------------------

// The whole script by the player's taps; without hero 5 it ends at the wave call, with it the
// hero steps follow once the stone is gone.
TEST_F(TutorialTest, SecondTutorialWalksItsStepsThroughTheHandlers) {
    using Holes = std::vector<std::string>;
    for (const bool heroOn : {false, true}) {
        SCOPED_TRACE(heroOn ? "hero 5 equipped" : "no hero 5");
        PlayScene* screen = enterSecondTutorial(heroOn ? 0 : -1);
        StageSolver* solver = screen->stageSolver;
        ASSERT_EQ(screen->tutorMode, 1);
        CCTouchSprite* heroBase = heroBaseButton(screen);
        ASSERT_NE(heroBase, nullptr);
        CCTouchSprite* towerBase = screen->towerBaseSprites.front();
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", "heroblockback"}));
        // Off its centre too: the hole has the size of the base's picture.
        const engine::Vec2 offCentre(20.0f, -20.0f);
        EXPECT_TRUE(screen->tutorHoleAt(onScreen(heroBase) + offCentre)) << "a tap on the stone reaches it";
        EXPECT_FALSE(screen->mapView->isEnabled());

        tapBase(screen, towerBase);  // the trigger of step 2
        EXPECT_EQ(screen->tutorStep, 0);
        tapBase(screen, heroBase);
        ASSERT_EQ(screen->tutorStep, 1);
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", "towerselback"}));
        buyOnRing(screen, 0);
        EXPECT_TRUE(baseOf(heroBase)->stoneRemoving) << "the stone removal ordered";
        ASSERT_EQ(screen->tutorStep, 2);
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", "towerconstback"}));

        tapBase(screen, towerBase);
        ASSERT_EQ(screen->tutorStep, 3);
        buyOnRing(screen, 0);
        ASSERT_NE(baseOf(towerBase)->tower, nullptr);
        Tower* archer = baseOf(towerBase)->tower;
        EXPECT_EQ(archer->kind, tower_kind_archer);
        // The 2 s wait keeps the cover up with only the pause hole.
        ASSERT_EQ(screen->tutorStep, 4);
        EXPECT_TRUE(screen->tutorRunning);
        EXPECT_TRUE(screen->tutorLayer->isVisible());
        EXPECT_EQ(shownHoles(screen), (Holes{"pause"}));
        run(1.8f);
        EXPECT_EQ(screen->tutorStep, 4);
        run(0.4f);
        ASSERT_EQ(screen->tutorStep, 5);
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", "toweruparcher"}));
        EXPECT_TRUE(screen->tutorHoleAt(onScreen(archer->image) + offCentre));

        tapTower(archer);
        ASSERT_EQ(screen->tutorStep, 6);
        tapTower(archer);  // the trigger of step 5 again
        EXPECT_EQ(screen->tutorStep, 6);
        buyOnRing(screen, 0);
        ASSERT_NE(baseOf(towerBase)->tower, nullptr);
        EXPECT_EQ(baseOf(towerBase)->tower->kind, tower_kind_bowman);
        ASSERT_EQ(screen->tutorStep, 7);
        EXPECT_EQ(shownHoles(screen), (Holes{"pause", "wavestart"}));

        callWave(screen);
        ASSERT_EQ(screen->tutorStep, 8);
        EXPECT_FALSE(screen->tutorRunning);
        EXPECT_FALSE(screen->tutorLayer->isVisible());
        EXPECT_TRUE(screen->mapView->isEnabled());
        EXPECT_EQ(screen->tutorOff, !heroOn);
        EXPECT_EQ(savedDone(4), !heroOn);
        if (!heroOn) {
            leaveBattle();
            continue;
        }

        // The stone goes 0.5 s into the battle; the next 1 s poll shows the hero steps.
        run(2.2f);
        ASSERT_EQ(screen->tutorStep, 9);
        EXPECT_TRUE(screen->tutorHeroBaseOpen);
        EXPECT_FALSE(screen->isScheduled(&PlayScene::checkTutorMode1_heroTowerOn));
        EXPECT_TRUE(screen->tutorLayer->isVisible());
        EXPECT_FALSE(screen->mapView->isEnabled());
        EXPECT_FALSE(solver->running) << "the battle waits for the hero";
        EXPECT_EQ(shownHoles(screen), (Holes{"heroconstback"}));
        EXPECT_TRUE(screen->tutorHoleAt(onScreen(heroBase) + offCentre));
        tapBase(screen, heroBase);
        ASSERT_EQ(screen->tutorStep, 10);
        EXPECT_EQ(shownHoles(screen), (Holes{"towerselback"}));
        buyOnRing(screen, 0);
        ASSERT_NE(baseOf(heroBase)->tower, nullptr);
        EXPECT_EQ(baseOf(heroBase)->tower->kind, tower_kind_hero_1 + 5);
        EXPECT_EQ(screen->tutorStep, 11);
        EXPECT_TRUE(screen->tutorOff);
        EXPECT_TRUE(solver->running);
        EXPECT_FALSE(screen->tutorLayer->isVisible());
        EXPECT_TRUE(savedDone(4));
        EXPECT_TRUE(saidDone(4));
        leaveBattle();
    }
}

// A step whose target is missing or cannot be used goes on in the same call.
TEST_F(TutorialTest, SecondTutorialJumpsOverMissingTargets) {
    enum class Setup { NoStone, EveryBaseBuilt, NoArcher, StoneLeft, FreedBaseBuilt, SlotUsed, NoWave };
    struct Case {
        const char* what;
        int hero;  // equipped slot of hero 5, -1 none
        Setup setup;
        int step, landsAt;
        std::vector<std::string> holes;  // shown where it lands; empty: the tutorial has ended
    };
    const Case cases[] = {
        {"no stone to clear", -1, Setup::NoStone, 0, 2, {"pause", "towerconstback"}},
        {"every base built", -1, Setup::EveryBaseBuilt, 2, 4, {"pause"}},
        {"no archer", -1, Setup::NoArcher, 5, 7, {"pause", "wavestart"}},
        {"the hero base still blocked", 0, Setup::StoneLeft, 9, 11, {}},
        {"a tower on the freed hero base", 0, Setup::FreedBaseBuilt, 9, 11, {}},
        {"the hero's slot used already", 1, Setup::SlotUsed, 10, 11, {}},
        {"hero 5 on no slot of the battle", -1, Setup::SlotUsed, 10, 11, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayScene* screen = enterSecondTutorial(c.hero);
        StageSolver* solver = screen->stageSolver;
        CCTouchSprite* heroBase = heroBaseButton(screen);
        switch (c.setup) {
            case Setup::NoStone:
                solver->setHeroBlockRemoveCost(0.0f);
                screen->heroTowerCostSet();
                break;
            case Setup::EveryBaseBuilt:
                for (CCTouchSprite* button : screen->towerBaseSprites) solver->addTower(0, 0.0f, 0.0f, baseOf(button));
                break;
            case Setup::FreedBaseBuilt:
                baseOf(heroBase)->stoneRemoved = 1;
                solver->addTower(tower_kind_hero_1 + 5, 0.0f, 0.0f, baseOf(heroBase));
                break;
            case Setup::SlotUsed:
                baseOf(heroBase)->stoneRemoved = 1;
                tapBase(screen, heroBase);  // the ring open on the freed base, as step 9 leaves it
                if (c.hero >= 0) solver->heroBuiltCount[c.hero] = 1;
                break;
            default:
                break;
        }
        screen->tutorStep = c.step;
        screen->setTutorMode1();
        EXPECT_EQ(screen->tutorStep, c.landsAt);
        EXPECT_EQ(screen->tutorOff, c.holes.empty());
        if (c.holes.empty()) {
            EXPECT_TRUE(savedDone(4));
            EXPECT_TRUE(solver->running) << "the end resumes the battle";
        } else {
            EXPECT_EQ(shownHoles(screen), c.holes);
        }
        leaveBattle();
    }
}

// The hero steps point at the first slot that holds hero 5, and the gold covers that hero.
TEST_F(TutorialTest, SecondTutorialBuildsHeroFiveFromTheSlotThatHoldsIt) {
    ASSERT_NE(costOf("tower_kind_hero_1"), costOf("tower_kind_hero_6")) << "the sample costs tell the heroes apart";
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        PlayScene* screen = enterSecondTutorial(slot);
        StageSolver* solver = screen->stageSolver;
        // Another hero on the slots before it, as the upgrade screen allows.
        for (int other = 0; other < slot; ++other) solver->heroSlot[other] = other;
        CCTouchSprite* heroBase = heroBaseButton(screen);
        // The hero-base wait of step 8, its stone gone, the player's gold spent.
        screen->tutorStep = 7;
        screen->checkTutorMode();
        ASSERT_EQ(screen->tutorStep, 8);
        ASSERT_TRUE(screen->isScheduled(&PlayScene::checkTutorMode1_heroTowerOn));
        baseOf(heroBase)->stoneRemoved = 1;
        screen->setHeroTowerBuildBackState();
        solver->stageData->setResource(1.0f);
        screen->checkTutorMode1_heroTowerOn(1.0f);
        ASSERT_EQ(screen->tutorStep, 9);
        EXPECT_FLOAT_EQ(gold(screen), costOf("tower_kind_hero_6"));

        tapBase(screen, heroBase);
        ASSERT_EQ(screen->tutorStep, 10);
        TowerConstructPop* ring = screen->towerConstructPop;
        for (int button = 0; button < 3; ++button)
            EXPECT_EQ(screen->tutorHoleAt(onScreen(ring->offerButtons[button])), button == slot) << button;
        buyOnRing(screen, slot);
        ASSERT_NE(baseOf(heroBase)->tower, nullptr) << "bought at once";
        EXPECT_EQ(baseOf(heroBase)->tower->kind, tower_kind_hero_6);
        EXPECT_TRUE(screen->tutorOff);
        leaveBattle();
    }
}

// The stone's price is kept to the hundredth: the top-up covers it exactly.
TEST_F(TutorialTest, SecondTutorialStoneOfAFractionalPriceBuysAtOnce) {
    PlayScene* screen = enterSecondTutorial();
    StageSolver* solver = screen->stageSolver;
    solver->setHeroBlockRemoveCost(108.5f);
    screen->heroTowerCostSet();
    solver->stageData->setResource(1.0f);
    screen->tutorStep = 0;
    screen->setTutorMode1();
    EXPECT_FLOAT_EQ(gold(screen), 108.5f);
    CCTouchSprite* heroBase = heroBaseButton(screen);
    tapBase(screen, heroBase);
    buyOnRing(screen, 0);
    EXPECT_TRUE(baseOf(heroBase)->stoneRemoving);
    EXPECT_EQ(screen->tutorStep, 2);
    EXPECT_FLOAT_EQ(gold(screen), costOf("tower_kind_archer")) << "the next step's top-up from nothing";
}

TEST_F(TutorialTest, SecondTutorialWithHeroFiveButNoHeroBaseEndsAtTheWaveCall) {
    PlayScene* screen = enterSecondTutorial(0);
    ASSERT_TRUE(screen->tutorHeroEquipped);
    // The stage's hero bases dropped from the buttons the screen knows.
    auto& buttons = screen->towerBaseSprites;
    buttons.erase(std::remove_if(buttons.begin(), buttons.end(),
                                 [](CCTouchSprite* button) {
                                     return baseOf(button)->kind == TowerBackGroundInfo::kHeroBase;
                                 }),
                  buttons.end());
    screen->tutorStep = 7;
    screen->checkTutorMode();
    EXPECT_EQ(screen->tutorStep, 8);
    EXPECT_TRUE(screen->tutorOff);
    EXPECT_TRUE(savedDone(4));
    EXPECT_FALSE(screen->isScheduled(&PlayScene::checkTutorMode1_heroTowerOn));
}

// Skipped during the hero-base wait, the poll runs on until a base frees; its resume shows
// nothing then.
TEST_F(TutorialTest, SecondTutorialSkippedDuringTheHeroBaseWait) {
    PlayScene* screen = enterSecondTutorial(0);
    screen->tutorStep = 7;
    screen->checkTutorMode();
    ASSERT_EQ(screen->tutorStep, 8);
    screen->onClick_tutorSkip(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
    ASSERT_TRUE(screen->tutorOff);
    run(2.1f);
    EXPECT_TRUE(screen->isScheduled(&PlayScene::checkTutorMode1_heroTowerOn));
    baseOf(heroBaseButton(screen))->stoneRemoved = 1;
    run(1.1f);
    EXPECT_FALSE(screen->isScheduled(&PlayScene::checkTutorMode1_heroTowerOn));
    EXPECT_TRUE(screen->tutorHeroBaseOpen);
    EXPECT_EQ(screen->tutorStep, 8);
    EXPECT_FALSE(screen->tutorRunning);
    EXPECT_FALSE(screen->tutorLayer->isVisible());
    EXPECT_TRUE(screen->mapView->isEnabled());
    EXPECT_TRUE(screen->stageSolver->running);
}

// A hero base freed after the battle has ended shows nothing; the tutorial stays due for a retry.
TEST_F(TutorialTest, SecondTutorialWaitEndingAfterTheBattleShowsNothing) {
    struct Case {
        int state;
        bool shows;
    };
    for (const Case& c : {Case{GameData::State_Playing, true}, Case{GameData::State_GivenUp, false},
                          Case{GameData::State_Over, false}, Case{GameData::State_Result, false},
                          Case{GameData::State_Finished, false}}) {
        SCOPED_TRACE(c.state);
        PlayScene* screen = enterSecondTutorial(0);
        screen->tutorStep = 7;
        screen->checkTutorMode();
        ASSERT_EQ(screen->tutorStep, 8);
        baseOf(heroBaseButton(screen))->stoneRemoved = 1;
        game(screen)->state = c.state;
        screen->checkTutorMode1_heroTowerOn(1.0f);
        EXPECT_EQ(screen->tutorStep, c.shows ? 9 : 8);
        EXPECT_EQ(screen->tutorLayer->isVisible(), c.shows);
        EXPECT_FALSE(screen->tutorOff);
        EXPECT_FALSE(savedDone(4));
        game(screen)->state = GameData::State_Playing;
        leaveBattle();
    }
}

// The steps that wait for a tap with the battle paused keep Back's pause pop-up and a closing
// pop-up's resume away.
TEST_F(TutorialTest, BackAndAClosingPopUpAtTheTutorialsSteps) {
    struct Case {
        int kind, step;
        bool holds;          // Back opens no pause pop-up
        bool closingResumes;  // a closing pop-up resumes the battle
    };
    const Case cases[] = {
        {0, 9, false, true},  {0, 10, true, false}, {0, 12, true, false}, {0, 13, true, false},
        {0, 14, false, true}, {1, 8, false, true},  {1, 9, true, true},   {1, 10, true, true},
        {1, 11, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tutorial " << c.kind << " step " << c.step);
        manager->setTutorEnd(3, c.kind == 1, false);
        manager->setTutorEnd(4, false, false);
        PlayScene* screen = enterBattle(0, c.kind);
        run(0.3f);
        ASSERT_EQ(state(screen), GameData::State_Playing);
        screen->tutorRunning = true;
        screen->tutorStep = c.step;
        back(screen);
        EXPECT_EQ(pausePopUpShown(screen), !c.holds);
        if (pausePopUpShown(screen)) screen->setPaues(false);

        screen->stageSolver->pauseGame();
        screen->showPopLayer(1);
        screen->hidePopLayer();
        EXPECT_EQ(screen->stageSolver->running != 0, c.closingResumes);
        leaveBattle();
    }
}

TEST_F(TutorialTest, WaveButtonsHandHintHiddenWhileATutorialRuns) {
    PlayScene* screen = enterSecondTutorial();
    screen->tutorStep = 6;
    screen->checkTutorMode();
    ASSERT_EQ(screen->tutorStep, 7);
    engine::Node* hand = screen->waveStartButtons.front()->getChildByTag(33);
    ASSERT_NE(hand, nullptr);
    run(0.2f);
    EXPECT_FALSE(hand->isVisible());
    screen->onClick_tutorSkip(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
    run(0.2f);
    EXPECT_TRUE(hand->isVisible()) << "the stage's own hint once the tutorial is gone";
}

}  // namespace
}  // namespace play_scene_test
