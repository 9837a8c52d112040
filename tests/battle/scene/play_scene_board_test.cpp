// The battle board: base buttons and their places, the hero-base stones from blocked through
// removing to open, taps on bases, the base pictures under towers, the wave-start buttons with
// their markers, decorations and the background.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "battle/rules/path_map.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/tower.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/image.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::kFrame;

// A screen that counts the board's calls into the panels and the tutorial.
class TapScene : public solver_test::RecordingScene {
public:
    // The screen comes back autoreleased, so a caller that keeps it past the next pool drain must
    // retain it, as tapScene does.
    static TapScene* create() { return engine::createAutoreleased<TapScene>(); }
    // The three overrides count and do not call the base class. A test therefore sees that the
    // board asked for a panel to close or a tutorial step to run, but not its effect.
    void hideSelectedTowertInfo() override { ++towerPanelHides; }
    void hideSelectedEnemyInfo() override { ++enemyPanelHides; }
    void checkTutorMode() override { ++tutorSteps; }
    int towerPanelHides = 0;
    int enemyPanelHides = 0;
    int tutorSteps = 0;
};

// What a hero-base button shows.
enum class Look { Blocked, Removing, Open, Other };

// Two kinds of screen serve the tests. battleWithStones enters a real battle through the director,
// so actions and timers advance with run(). tapScene builds a screen by hand and calls its
// handlers directly. calls() steps the battle solver alone, so after it the records and counters
// have moved while running animations have not.
class BoardTest : public play_scene_test::PlaySceneTest {
protected:
    // content.path() stands first in the search order so that files a test writes there are found,
    // such as the map picture of the background test. The sheets must be loaded before a scene is
    // built, because pictures are looked up by frame name. The closing ASSERT keeps the test body
    // from running when the sheets were not found.
    void SetUp() override {
        PlaySceneTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {content.path(), std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        for (const char* sheet : {"common.plist", "game.plist", "map.plist", "tower_0.plist", "tower_1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        ASSERT_NE(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("game/tower_s_stone00.webp"), nullptr);
    }
    // The frame cache is one object shared by the whole process, so the sheets are taken out again
    // after the base class has cleaned up.
    void TearDown() override {
        PlaySceneTest::TearDown();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // A running battle on the stage (index 2 has three hero bases), the stones at `removeTime`
    // seconds and a price of 50, enough life that no enemy ends it.
    PlayScene* battleWithStones(float removeTime, int stage = 2) {
        PlayScene* screen = enterBattle(0, stage);
        run(0.3f);  // through the start effect into play
        StageSolver* solver = screen->stageSolver;
        // EXPECT is used in the helpers that return a pointer, since the ASSERT macros return
        // without a value and do not compile there.
        EXPECT_TRUE(solver->started);
        solver->stageData->setLife(1000.0f);
        solver->heroStoneRemoveTime = removeTime;
        // The price is set on the solver, and heroTowerCostSet then brings the buttons in line
        // with it. Tests that change the price later repeat both calls in this order before they
        // read the looks.
        solver->setHeroBlockRemoveCost(50.0f);
        screen->heroTowerCostSet();
        return screen;
    }

    // A screen made directly, its stage loaded and the battle started, not on the director.
    TapScene* tapScene(int stage = 2) {
        // The stage index belongs to the class, not to one screen, so it is set before the screen
        // is created and keeps its value for the next one.
        PlayScene::m_stageIdx = stage;
        TapScene* screen = TapScene::create();
        // The extra reference keeps the autoreleased screen alive for the test, and the entry in
        // scenes keeps track of it for the clean-up. Tests that loop over cases call dropScenes at
        // the end of each round.
        screen->retain();
        scenes.push_back(screen);
        EXPECT_TRUE(screen->stageStart());
        screen->stageSolver->startGame();
        return screen;
    }

    // Picks the hero bases by the record each button carries and keeps the board's order. Entry n
    // therefore belongs to hero(screen, n), because hero buttons are created in the order of
    // heroTowerPointList.
    static std::vector<CCTouchSprite*> heroButtons(PlayScene* screen) {
        std::vector<CCTouchSprite*> buttons;
        for (CCTouchSprite* button : screen->towerBaseSprites) {
            if (static_cast<TowerBackGroundInfo*>(button->getUserData())->kind == TowerBackGroundInfo::kHeroBase)
                buttons.push_back(button);
        }
        return buttons;
    }
    // User data is an untyped pointer, so the cast is right only for buttons from
    // towerBaseSprites, whose user data is a base record.
    static TowerBackGroundInfo* baseOf(CCTouchSprite* button) {
        return static_cast<TowerBackGroundInfo*>(button->getUserData());
    }
    // at() throws for an index beyond the list, so a stage with fewer hero bases ends the test
    // with an error and not with a stray read.
    static TowerBackGroundInfo* hero(PlayScene* screen, int n) {
        return screen->stageSolver->stageData->heroTowerPointList.at(static_cast<size_t>(n));
    }

    // Reads the state from four parts of the button: picture, idle animation, stone and removal
    // display. A state counts only when all four agree, so a half-drawn mixture comes out as
    // Other. The children are used without null checks, so the button must be one of a hero base.
    static Look look(CCTouchSprite* button) {
        // The picture is judged by opacity, not by isVisible(), because the two are used for
        // different things: the stone states set the opacity, a tower on the base sets the
        // visibility.
        const bool still = button->getNormalImage() && button->getNormalImage()->getOpacity() == 255;
        const bool animation = button->getChildByTag(PlayScene::kTagHeroBaseAnimation)->isVisible();
        engine::Node* stone = button->getChildByTag(PlayScene::kTagHeroBaseStone);
        // A stone that is still fading counts as not shown, so Blocked needs full opacity.
        // Removing and Open ask for more than that and want the stone node invisible.
        const bool stoneShown = stone->isVisible() && stone->getOpacity() == 255;
        const bool removal = button->getChildByTag(PlayScene::kTagHeroBaseRemoval)->isVisible();
        if (!still && !animation && stoneShown && !removal) return Look::Blocked;
        if (!still && !animation && !stone->isVisible() && removal) return Look::Removing;
        if (still && animation && !stone->isVisible() && !removal) return Look::Open;
        return Look::Other;
    }
    // Gives all hero bases in board order, so one comparison also proves that the neighbours of a
    // changed base stayed as they were.
    static std::vector<Look> looks(PlayScene* screen) {
        std::vector<Look> all;
        for (CCTouchSprite* button : heroButtons(screen)) all.push_back(look(button));
        return all;
    }

    // The gauge shows its progress through the width of its texture rectangle, 72 when full. A
    // node that is no sprite gives -1, which matches no expected width.
    static float gaugeWidth(CCTouchSprite* button) {
        auto* gauge = dynamic_cast<engine::Sprite*>(button->getChildByTag(PlayScene::kTagHeroBaseRemoval)
                                                        ->getChildByTag(PlayScene::kTagHeroBaseGaugeBack)
                                                        ->getChildByTag(PlayScene::kTagHeroBaseGauge));
        return gauge ? gauge->getTextureRect().size.width : -1.0f;
    }

    // Driver calls of one frame each, at the battle's speed.
    static void calls(PlayScene* screen, int n) {
        for (int i = 0; i < n; ++i) screen->stageSolver->stageSolverTimer(kFrame);
    }
    // Stones do not advance before the first wave is called, not even paid ones, so tests of the
    // removal clock need this call first.
    static void callFirstWave(PlayScene* screen) { screen->stageSolver->stageWaveStart(640.0f, 680.0f); }

    // The running battle ends, so that the next case can enter one.
    static void leaveBattle() {
        // Objects the battle left autoreleased stay in the pool after the director has ended, so
        // the pool is drained as well. Screen and button pointers from before must not be used
        // after this call.
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }

    // The effect files played so far.
    static std::vector<std::string> sounds() {
        // The files come in the order of the calls. The log also holds earlier sounds, so a test
        // that compares the whole list clears it first.
        std::vector<std::string> files;
        for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->findCalls("playEffect"))
            files.push_back(call.file);
        return files;
    }

    // These counters are kept by the solver apart from the flags in the base records, so the tests
    // check both and notice when they drift apart.
    static int removing(PlayScene* screen) { return screen->stageSolver->stonesRemoving; }
    static int removed(PlayScene* screen) { return screen->stageSolver->stonesRemoved; }
};

using L = Look;

TEST_F(BoardTest, EveryBaseGetsAButtonOnTheBoardAtItsCell) {
    PlayScene* screen = enterBattle(0, 2);
    const StageData* stage = screen->stageSolver->stageData;
    // Tower bases come first and hero bases follow. This joined order gives the index in
    // towerBaseSprites and the number in the button's name.
    std::vector<TowerBackGroundInfo*> records(stage->towerPointList.begin(), stage->towerPointList.end());
    records.insert(records.end(), stage->heroTowerPointList.begin(), stage->heroTowerPointList.end());
    ASSERT_EQ(screen->towerBaseSprites.size(), records.size());
    // The expected positions below are written with a literal 35, so another cell size has to stop
    // the test here.
    ASSERT_EQ(stage->cellSize, 35);
    for (size_t n = 0; n < records.size(); ++n) {
        SCOPED_TRACE(n);
        CCTouchSprite* button = screen->towerBaseSprites[n];
        const bool hero = records[n]->kind == TowerBackGroundInfo::kHeroBase;
        EXPECT_EQ(baseOf(button), records[n]);
        EXPECT_EQ(button->getName(), "base_" + std::to_string(n));
        EXPECT_EQ(button->getParent(), screen->mapButton);
        // Cell centre (17 of a 35-pixel cell), the image's lower edge 17 pixels below it.
        const float height = hero ? 64.0f : 36.0f;
        EXPECT_EQ(button->getContentSize().height, height);
        // Half the height turns the lower edge into the centre that getPosition returns. For cell
        // (4, 5) a hero base stands at x = 4 * 35 + 17 = 157 and y = 175 + 17 - 17 + 32 = 207, a
        // tower base at y = 193.
        EXPECT_EQ(button->getPosition(),
                  engine::Vec2(records[n]->x * 35.0f + 17.0f, records[n]->y * 35.0f + 17.0f - 17.0f + height / 2.0f));
        std::vector<int> tags;
        for (engine::Node* child : button->getChildren()) {
            // The button's own picture is a child too and is left out, so a tower base must come
            // out with an empty list.
            if (child != button->getNormalImage()) tags.push_back(child->getTag());
        }
        EXPECT_EQ(tags, hero ? std::vector<int>({5065, 5066, 5067, 5068}) : std::vector<int>{});
    }
    // One hero button is enough for the inner nodes, since the loop has already shown that every
    // hero base has the same direct children.
    CCTouchSprite* heroButton = heroButtons(screen).front();
    engine::Node* removal = heroButton->getChildByTag(5067);
    ASSERT_NE(removal->getChildByTag(50672), nullptr);
    ASSERT_NE(removal->getChildByTag(110), nullptr);
    EXPECT_EQ(removal->getChildByTag(110)->getPosition().y, -48.0f);
    ASSERT_NE(removal->getChildByTag(110)->getChildByTag(120), nullptr);
}

TEST_F(BoardTest, AStageLoadedAgainReplacesTheBaseButtons) {
    TapScene* screen = tapScene();
    const size_t buttons = screen->towerBaseSprites.size();
    // The second start has to leave the same number of buttons, each tied to a record of the newly
    // loaded stage and not to one of the first load.
    ASSERT_TRUE(screen->stageStart());
    const StageData* stage = screen->stageSolver->stageData;
    ASSERT_EQ(screen->towerBaseSprites.size(), buttons);
    size_t onBoard = 0;
    // Counting the children of the board finds old buttons that left the list but were never taken
    // off the screen.
    for (engine::Node* child : screen->mapButton->getChildren()) onBoard += dynamic_cast<CCTouchSprite*>(child) ? 1 : 0;
    EXPECT_EQ(onBoard, buttons);
    for (size_t n = 0; n < buttons; ++n) {
        const size_t towers = stage->towerPointList.size();
        // The buttons run through both lists, so the index is shifted for hero bases: n equal to
        // the number of towers is hero base 0.
        TowerBackGroundInfo* record = n < towers ? stage->towerPointList[n] : stage->heroTowerPointList[n - towers];
        EXPECT_EQ(baseOf(screen->towerBaseSprites[n]), record);
        EXPECT_EQ(screen->towerBaseSprites[n]->getName(), "base_" + std::to_string(n));
    }
    // The stones of the new records are drawn and step as before.
    screen->stageSolver->setHeroBlockRemoveCost(50.0f);
    screen->heroTowerCostSet();
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Blocked, L::Blocked, L::Blocked}));
}

TEST_F(BoardTest, AStoneCostOfZeroLeavesEveryHeroBaseOpenAndNoRemovalRuns) {
    PlayScene* screen = battleWithStones(10.0f);
    screen->stageSolver->setHeroBlockRemoveCost(0.0f);
    screen->heroTowerCostSet();
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Open, L::Open, L::Open}));
    callFirstWave(screen);
    // A removal of 10 s takes 600 calls at normal speed, so 700 calls would have finished a stone
    // that had been started by mistake.
    calls(screen, 700);
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Open, L::Open, L::Open}));
    EXPECT_EQ(removing(screen), 0);
    EXPECT_EQ(removed(screen), 0);
}

TEST_F(BoardTest, StonesClearOneAfterAnotherInBattleTimeFromTheFirstWaveCall) {
    // 10 s of battle time: 600 fixed steps, reached in 600 frames at normal speed and 400 fast.
    const struct {
        // Index 0 is normal speed and 1 is fast, which covers the same 600 steps in 400 frames, a
        // factor of 1.5.
        int speed;
        int stillRemoving;  // frames after the first removal started
        // Calls since the wave after which the first stone must be gone. Both bounds leave a small
        // margin around the exact end, 590 and 610 around 600 and 393 and 407 around 400, so
        // rounding of the step time cannot tip the result.
        int open;
    } cases[] = {{0, 590, 610}, {1, 393, 407}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        PlayScene* screen = battleWithStones(10.0f);
        manager->gameSpeed = c.speed;  // the HUD copies the setting into the battle at every refresh
        screen->stageSolver->speedIndex = c.speed;
        EXPECT_EQ(looks(screen), (std::vector<Look>{L::Blocked, L::Blocked, L::Blocked}));
        // Two seconds of calls without a wave must change nothing, which shows that the removal
        // clock starts with the wave call and not with the battle.
        calls(screen, 120);
        EXPECT_EQ(looks(screen), (std::vector<Look>{L::Blocked, L::Blocked, L::Blocked})) << "before the wave call";
        callFirstWave(screen);
        calls(screen, 1);
        EXPECT_EQ(looks(screen), (std::vector<Look>{L::Removing, L::Blocked, L::Blocked}));
        EXPECT_EQ(removing(screen), 1);
        // One call was already made to start the removal, hence the minus one: 590 or 393 calls in
        // all.
        calls(screen, c.stillRemoving - 1);
        EXPECT_EQ(looks(screen), (std::vector<Look>{L::Removing, L::Blocked, L::Blocked}));
        // The gauge grows with the elapsed time. After 590 of 600 steps it is 72 * 590 / 600 =
        // 70.8 wide, and 393 fast frames come to 589.5 steps, so the same value serves both
        // speeds.
        EXPECT_NEAR(gaugeWidth(heroButtons(screen)[0]), 72.0f * 590.0f / 600.0f, 1.5f);
        calls(screen, c.open - c.stillRemoving);
        // The first stone is gone; the second started at the step after.
        EXPECT_TRUE(hero(screen, 0)->stoneRemoved);
        // The free removals run one at a time, so the third base has to wait for the second. The
        // records are read here and not the looks, because the unlock animation needs director
        // time that calls() does not give.
        EXPECT_TRUE(hero(screen, 1)->stoneRemoving);
        EXPECT_FALSE(hero(screen, 2)->stoneRemoving);
        EXPECT_EQ(removing(screen), 1);
        EXPECT_EQ(removed(screen), 1);
        leaveBattle();
    }
}

TEST_F(BoardTest, PayingForTheSecondStoneWhileTheFirstRemovesOpensItAtTheNextStep) {
    PlayScene* screen = battleWithStones(10.0f);
    callFirstWave(screen);
    calls(screen, 60);
    EXPECT_EQ(removing(screen), 1);
    const float firstElapsed = hero(screen, 0)->stoneElapsed;
    EXPECT_GT(firstElapsed, 0.9f);
    // The last argument marks a paid removal, which opens at the next step whatever time is set.
    // With false the stone runs through the normal removal time.
    screen->setHeroTowerBuildLockRemoving(hero(screen, 1), true);
    // A payment is not held back by the removal already running, so two stones can be under way at
    // once, unlike the free removals.
    EXPECT_EQ(removing(screen), 2);
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Removing, L::Removing, L::Blocked}));
    calls(screen, 1);
    EXPECT_EQ(removing(screen), 1);
    EXPECT_EQ(removed(screen), 1);
    EXPECT_TRUE(hero(screen, 1)->stoneRemoved);
    EXPECT_TRUE(hero(screen, 0)->stoneRemoving);
    // The same step that opens the paid stone moves the first one on by exactly one frame, so
    // paying neither restarts nor speeds up the other removal.
    EXPECT_NEAR(hero(screen, 0)->stoneElapsed, firstElapsed + 1.0f / 60.0f, 1e-4f);
}

TEST_F(BoardTest, PayingForARemovingStoneCountsItOnceAndOpensItAtTheNextStep) {
    PlayScene* screen = battleWithStones(10.0f);
    callFirstWave(screen);
    calls(screen, 30);
    ASSERT_EQ(removing(screen), 1);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    // Paying twice for a stone that is already being removed must not raise the counter, or it
    // would stay above zero after the stone is gone.
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    EXPECT_EQ(removing(screen), 1);
    calls(screen, 1);
    EXPECT_TRUE(hero(screen, 0)->stoneRemoved);
    EXPECT_EQ(removed(screen), 1);
    // A cleared stone takes no payment.
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    EXPECT_FALSE(hero(screen, 0)->stoneRemoving);
}

TEST_F(BoardTest, AStonePaidBeforeTheFirstWaveCallOpensAtTheFirstStepAfterIt) {
    PlayScene* screen = battleWithStones(10.0f);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 1), true);
    // A stone paid for early counts and is drawn as removing at once, but it stays that way
    // through the 120 calls because its clock waits for the wave.
    EXPECT_EQ(removing(screen), 1);
    calls(screen, 120);
    EXPECT_FALSE(hero(screen, 1)->stoneRemoved);
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Blocked, L::Removing, L::Blocked}));
    callFirstWave(screen);
    calls(screen, 1);
    EXPECT_TRUE(hero(screen, 1)->stoneRemoved);
    // The free removal waits for the one running to end, so the first base starts now.
    calls(screen, 1);
    EXPECT_TRUE(hero(screen, 0)->stoneRemoving);
}

TEST_F(BoardTest, AFinishedStonePlaysTheUnlockAndThenDrawsTheBaseOpen) {
    PlayScene* screen = battleWithStones(10.0f);
    CCTouchSprite* button = heroButtons(screen)[0];
    engine::Node* effects = button->getChildByTag(PlayScene::kTagHeroBaseEffects);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    callFirstWave(screen);
    run(0.03f);  // one battle timer call
    ASSERT_TRUE(hero(screen, 0)->stoneRemoved);
    // Two effects start together, the change animation and, as the second child, the flash that
    // stays hidden for its first 0.4 s.
    ASSERT_EQ(effects->getChildren().size(), 2u);
    engine::Node* flash = effects->getChildren()[1];
    EXPECT_FALSE(flash->isVisible());
    // The base picture stays transparent until the change animation has ended, so the button is
    // neither Removing nor Open in between.
    EXPECT_EQ(button->getNormalImage()->getOpacity(), 0);
    // The times add up from the unlock. At about 0.5 s the flash shows, at 0.8 s the change (0.7
    // s) is over and one effect is left, and at 1.2 s the flash (0.4 + 0.7 = 1.1 s) has gone too.
    run(0.5f);
    EXPECT_TRUE(flash->isVisible());
    run(0.3f);  // the change animation (0.7 s) has ended
    EXPECT_EQ(look(button), L::Open);
    EXPECT_EQ(effects->getChildren().size(), 1u);
    run(0.4f);  // and the flash (0.4 s wait, 0.7 s)
    EXPECT_TRUE(effects->getChildren().empty());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(BoardTest, ATowerBuiltDuringTheUnlockKeepsTheBasePictureHidden) {
    PlayScene* screen = battleWithStones(10.0f);
    CCTouchSprite* button = heroButtons(screen)[0];
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    callFirstWave(screen);
    run(0.2f);
    ASSERT_TRUE(hero(screen, 0)->stoneRemoved);
    // The tower is placed about 0.2 s into the 0.7 s change animation, so the end of the animation
    // falls on a base that is already built.
    screen->stageSolver->addTower(0, 0.0f, 0.0f, hero(screen, 0));
    run(0.8f);
    // The animation still raises the opacity to 255, but the picture stays invisible because of
    // the tower. If the end of the unlock also set the visibility, the base would show through
    // under the tower.
    EXPECT_EQ(button->getNormalImage()->getOpacity(), 255);
    EXPECT_FALSE(button->getNormalImage()->isVisible());
    EXPECT_FALSE(button->getChildByTag(PlayScene::kTagHeroBaseAnimation)->isVisible());
}

TEST_F(BoardTest, TheRingOpenOnABaseClosesWhenItsStoneFinishes) {
    PlayScene* screen = battleWithStones(10.0f);
    TowerConstructPop* pop = screen->towerConstructPop;
    callFirstWave(screen);
    calls(screen, 1);
    // Open on another base: it stays open.
    pop->showTowerConst(hero(screen, 1), 2, false);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    calls(screen, 1);
    ASSERT_TRUE(hero(screen, 0)->stoneRemoved);
    EXPECT_TRUE(pop->shown);
    // Open on the base whose stone finishes: it closes.
    calls(screen, 1);
    ASSERT_TRUE(hero(screen, 1)->stoneRemoving);
    pop->showTowerConst(hero(screen, 1), 2, false);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 1), true);
    calls(screen, 1);
    EXPECT_TRUE(hero(screen, 1)->stoneRemoved);
    EXPECT_FALSE(pop->shown);
}

TEST_F(BoardTest, ARemovalTimeOfZeroFillsTheGaugeAndOpensTheStoneAtTheNextStep) {
    // Zero and a negative time both have to count as finished at once. A plain division of elapsed
    // time by removal time would give 0 / 0 at the start, which is no number, so the gauge is
    // checked for that first.
    for (float removeTime : {0.0f, -3.0f}) {
        SCOPED_TRACE(removeTime);
        PlayScene* screen = battleWithStones(removeTime);
        screen->setHeroTowerBuildLockRemoving(hero(screen, 0), false);
        const float width = gaugeWidth(heroButtons(screen)[0]);
        EXPECT_FALSE(std::isnan(width));
        EXPECT_EQ(width, 72.0f);
        callFirstWave(screen);
        calls(screen, 1);
        EXPECT_TRUE(hero(screen, 0)->stoneRemoved);
        // The free removals each open one step after they start.
        calls(screen, 4);
        EXPECT_EQ(removed(screen), 3);
        leaveBattle();
    }
}

TEST_F(BoardTest, ASpeedChangeRetimesTheBuildAnimations) {
    PlayScene* screen = battleWithStones(10.0f);
    callFirstWave(screen);
    calls(screen, 1);
    engine::Node* removal = heroButtons(screen)[0]->getChildByTag(PlayScene::kTagHeroBaseRemoval);
    // Compares with the frame of that name in the cache, and gives false when the node is no
    // sprite.
    auto frameShown = [](engine::Node* node, const char* name) {
        auto* sprite = dynamic_cast<engine::Sprite*>(node);
        return sprite && sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
    };
    // Frame 1 of the build animation shows from 0.1 s at normal speed, from 0.067 s fast.
    for (int speed : {1, 0}) {
        SCOPED_TRACE(speed);
        manager->gameSpeed = speed;
        screen->stageSolver->speedIndex = speed;
        // The build node is looked up again after each change because the call replaces it, and a
        // pointer from the round before may be gone.
        screen->changeHeroTowerBuildBackSpeed();
        engine::Node* build = removal->getChildByTag(PlayScene::kTagHeroBaseBuild);
        ASSERT_NE(build, nullptr);
        EXPECT_EQ(removal->getChildren().size(), 2u);  // replaced, not added
        // Five frames are about 0.083 s, between 0.067 s and 0.1 s, so the second picture has come
        // up at fast speed but not yet at normal speed.
        run(5 * kFrame);
        EXPECT_EQ(frameShown(build, "game/tower_s_stone_build01.webp"), speed == 1);
    }
}

TEST_F(BoardTest, ARetryDrawsEveryStoneBlockedAgain) {
    PlayScene* screen = battleWithStones(10.0f);
    screen->setHeroTowerBuildLockRemoving(hero(screen, 0), true);
    callFirstWave(screen);
    run(1.5f);
    // At the reset the three bases are in different states: the first is cleared, the second is in
    // its free removal and the third has just been paid for. All of them have to return to
    // Blocked, and both counters to zero.
    screen->setHeroTowerBuildLockRemoving(hero(screen, 2), true);
    screen->stageSolver->resetStageData();
    EXPECT_EQ(looks(screen), (std::vector<Look>{L::Blocked, L::Blocked, L::Blocked}));
    EXPECT_EQ(removing(screen), 0);
    EXPECT_EQ(removed(screen), 0);
    for (CCTouchSprite* button : heroButtons(screen))
        EXPECT_TRUE(button->getChildByTag(PlayScene::kTagHeroBaseEffects)->getChildren().empty());
}

// --- taps -----------------------------------------------------------------------------------------

TEST_F(BoardTest, ReleaseOnAFreeBaseOpensTheRingInTheModeOfTheBase) {
    enum class Base { Tower, HeroBlocked, HeroRemoving, HeroCleared, HeroFree };
    const struct {
        const char* name;
        Base base;
        // The ring opens in mode 2 while a stone is on the base and in mode 0 where a tower can be
        // built.
        int mode;
    } cases[] = {
        {"tower base", Base::Tower, 0},          {"hero base, blocked", Base::HeroBlocked, 2},
        {"hero base, removing", Base::HeroRemoving, 2}, {"hero base, cleared", Base::HeroCleared, 0},
        {"hero base, no stone cost", Base::HeroFree, 0},
    };
    // The sounds are loaded before the cases run, since every case expects the touch sound in the
    // call log.
    ASSERT_TRUE(manager->soundLoad());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TapScene* screen = tapScene();
        screen->stageSolver->setHeroBlockRemoveCost(50.0f);
        screen->heroTowerCostSet();
        TowerBackGroundInfo* base = c.base == Base::Tower ? screen->stageSolver->stageData->towerPointList.at(0)
                                                           : hero(screen, 0);
        if (c.base == Base::HeroRemoving) screen->setHeroTowerBuildLockRemoving(base, false);
        // The flag is written directly, because the tap handler has to follow the record and no
        // removal needs to run for that.
        if (c.base == Base::HeroCleared) base->stoneRemoved = 1;
        // The price of this one base is zero while the solver's price stays at 50, so the mode
        // must come from the base itself.
        if (c.base == Base::HeroFree) base->setBlockCost(0.0f);
        CCTouchSprite* button = screen->baseButtonOf(base);
        audio::AudioEngine::getInstance()->clearCallLog();
        // The tower panel may have been hidden before the tap, so its count is taken here and
        // compared as a difference.
        const int towerPanelHides = screen->towerPanelHides;
        // A press and a move are accepted but open nothing. The ring appears with the release, so
        // a finger that slides off the base can still give up the tap.
        EXPECT_TRUE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_BEGAN, 0, true));
        EXPECT_FALSE(screen->towerConstructPop->shown);
        EXPECT_TRUE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_MOVED, 0, true));
        EXPECT_TRUE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_ENDED, 0, true));
        EXPECT_TRUE(screen->towerConstructPop->shown);
        EXPECT_EQ(screen->towerConstructPop->base, base);
        EXPECT_EQ(screen->towerConstructPop->mode, c.mode);
        EXPECT_EQ(sounds(), std::vector<std::string>{"mfx/tower_base_touch_mainmenu_stage_select.wav"});
        EXPECT_GT(screen->towerPanelHides, towerPanelHides);
        EXPECT_EQ(screen->enemyPanelHides, 1);
        dropScenes();
    }
}

TEST_F(BoardTest, ABuiltBaseAndATapOutsideOrUnderAModalLayerTakeNoTouch) {
    TapScene* screen = tapScene();
    TowerBackGroundInfo* base = screen->stageSolver->stageData->towerPointList.at(0);
    CCTouchSprite* button = screen->baseButtonOf(base);
    // Auto-play serves as a detector here. A touch down on a free base switches it off, so finding
    // it still on at the end shows that each refused touch really stopped before doing anything.
    screen->stageSolver->setAuto(true);
    EXPECT_FALSE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_ENDED, 0, false));

    // The screen's switched-off touch listener stands for an open modal layer. A base button must
    // refuse the press then, although the handler is called directly.
    screen->getTouchListener()->setEnabled(false);
    EXPECT_FALSE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_BEGAN, 0, true));
    screen->getTouchListener()->setEnabled(true);

    // The same button is used again now that its base is built, so the tower alone accounts for
    // the refusal of all three events.
    screen->stageSolver->addTower(0, 0.0f, 0.0f, base);
    ASSERT_TRUE(base->built);
    const int towerPanelHides = screen->towerPanelHides;
    for (tagCLICK_EVENT_ID id : {CLICK_EVENT_BEGAN, CLICK_EVENT_MOVED, CLICK_EVENT_ENDED})
        EXPECT_FALSE(screen->OnClick_stage_towerpoint(button, nullptr, id, 0, true));
    EXPECT_FALSE(screen->towerConstructPop->shown);
    EXPECT_TRUE(screen->stageSolver->autoOn) << "no touch of any kind reached the built base";
    EXPECT_EQ(screen->towerPanelHides, towerPanelHides);
}

TEST_F(BoardTest, TouchDownOnAFreeBaseSwitchesAutoPlayOff) {
    TapScene* screen = tapScene();
    CCTouchSprite* button = screen->towerBaseSprites.at(0);
    screen->stageSolver->setAuto(true);
    // The count is taken after setAuto so that a refresh caused by switching auto-play on does not
    // mix with the one expected from the tap.
    const int refreshes = screen->notices.uiRefreshes;
    EXPECT_TRUE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_BEGAN, 0, true));
    EXPECT_FALSE(screen->stageSolver->autoOn);
    EXPECT_EQ(screen->notices.uiRefreshes, refreshes + 1);
    // Lifted outside: no ring, auto-play stays off.
    EXPECT_FALSE(screen->OnClick_stage_towerpoint(button, nullptr, CLICK_EVENT_ENDED, 0, false));
    EXPECT_FALSE(screen->towerConstructPop->shown);
    EXPECT_FALSE(screen->stageSolver->autoOn);
}

TEST_F(BoardTest, ATapAdvancesTheTutorialOnlyAtItsBaseSteps) {
    enum class Base { Tower, HeroBlocked, HeroCleared };
    const struct {
        bool running;
        int kind;
        int step;
        Base base;
        // The step counts together with the kind and the state of the base. Kind 1 at step 9, for
        // example, advances on a cleared hero base but not on a blocked one, and without a running
        // tutorial nothing advances.
        bool advanced;
    } cases[] = {
        {true, 0, 0, Base::Tower, true},        {true, 0, 6, Base::Tower, true},
        {true, 0, 1, Base::Tower, false},       {true, 1, 2, Base::Tower, true},
        {true, 1, 0, Base::HeroBlocked, true},  {true, 1, 9, Base::HeroBlocked, false},
        {true, 1, 9, Base::HeroCleared, true},  {true, 0, 0, Base::HeroBlocked, false},
        {false, 0, 0, Base::Tower, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << " kind " << c.kind << " step " << c.step);
        TapScene* screen = tapScene();
        screen->stageSolver->setHeroBlockRemoveCost(50.0f);
        screen->heroTowerCostSet();
        TowerBackGroundInfo* base =
            c.base == Base::Tower ? screen->stageSolver->stageData->towerPointList.at(0) : hero(screen, 0);
        if (c.base == Base::HeroCleared) base->stoneRemoved = 1;
        // The tutorial state is written after the stage start, so the case's own values are the
        // ones the tap sees.
        screen->tutorRunning = c.running;
        screen->tutorMode = c.kind;
        screen->tutorStep = c.step;
        // A release without a press before it is enough, since the tutorial step hangs on the
        // release.
        screen->OnClick_stage_towerpoint(screen->baseButtonOf(base), nullptr, CLICK_EVENT_ENDED, 0, true);
        EXPECT_EQ(screen->tutorSteps, c.advanced ? 1 : 0);
        dropScenes();
    }
}

// --- base pictures under towers -----------------------------------------------------------------------

TEST_F(BoardTest, ABasePictureShowsOnlyWhileNoTowerStandsAndTheTowerIsNamedAfterItsBase) {
    PlayScene* screen = battleWithStones(10.0f);
    StageSolver* solver = screen->stageSolver;
    solver->stageData->setResource(100000.0f);
    TowerBackGroundInfo* towerBase = solver->stageData->towerPointList.at(1);
    TowerBackGroundInfo* heroBase = hero(screen, 0);
    heroBase->stoneRemoved = 1;
    // The flag was set by hand, so the picture is brought up to date here. Without it the hero
    // base would still be drawn with its stone when the tower is placed.
    screen->setHeroTowerBuildBackState();
    CCTouchSprite* towerButton = screen->baseButtonOf(towerBase);
    CCTouchSprite* heroButton = screen->baseButtonOf(heroBase);
    // The stage has three hero bases and they come last, so the first of them has the index size -
    // 3. With 10 buttons its tower would be tower_7.
    const std::string heroName = "tower_" + std::to_string(screen->towerBaseSprites.size() - 3);
    engine::Node* heroAnimation = heroButton->getChildByTag(PlayScene::kTagHeroBaseAnimation);

    solver->addTower(0, 0.0f, 0.0f, towerBase);
    solver->addTower(0, 0.0f, 0.0f, heroBase);
    Tower* first = towerBase->tower;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->image, nullptr);
    EXPECT_FALSE(towerButton->getNormalImage()->isVisible());
    EXPECT_FALSE(heroButton->getNormalImage()->isVisible());
    EXPECT_FALSE(heroAnimation->isVisible());
    // The neighbouring base is checked so that hiding one picture does not hide them all.
    EXPECT_TRUE(screen->towerBaseSprites.at(0)->getNormalImage()->isVisible());
    EXPECT_EQ(first->image->getName(), "tower_1");
    EXPECT_EQ(heroBase->tower->image->getName(), heroName);

    // An upgrade: the old tower goes, a new one stands on the same base.
    solver->removeTower(first);
    EXPECT_TRUE(towerButton->getNormalImage()->isVisible());
    // The name is cleared with the removal, so a search for tower_1 cannot find the old picture
    // beside the new one. The test still reads the old tower after removing it, so removeTower
    // must not free the tower or its image at once.
    EXPECT_EQ(first->image->getName(), "");
    solver->addTower(1, 0.0f, 0.0f, towerBase);
    EXPECT_FALSE(towerButton->getNormalImage()->isVisible());
    EXPECT_EQ(towerBase->tower->image->getName(), "tower_1");
    EXPECT_EQ(first->image->getName(), "");

    solver->removeTower(heroBase->tower);
    EXPECT_TRUE(heroButton->getNormalImage()->isVisible());
    EXPECT_TRUE(heroAnimation->isVisible());
}

// --- wave-start buttons -------------------------------------------------------------------------------

// The arrow's turn for a first route step (dx, dy) in cells.
float arrowTurn(float dx, float dy) {
    // The turn is counted from an arrow that needs none for a step to the left, so a step to the
    // right is half a turn. The horizontal part is asked first, and dy of 0 would fall into the
    // last case, so the caller makes sure that exactly one of the two is set.
    if (dx > 0) return 180.0f;
    if (dx < 0) return 0.0f;
    return dy > 0 ? 90.0f : -90.0f;
}

TEST_F(BoardTest, EachSpawnPointGetsAWaveStartButtonOnItsRoutesFirstCell) {
    // The flow fields of the open roads exist when the stage start builds the buttons.
    PlayScene* screen = enterBattle(0, 0);
    const StageData* stage = screen->stageSolver->stageData;
    ASSERT_GE(stage->wavePointList.size(), 1u);
    // Buttons, edge markers and positions are parallel lists with one entry for each spawn point,
    // so the same n is used in all of them.
    ASSERT_EQ(screen->waveStartButtons.size(), stage->wavePointList.size());
    ASSERT_EQ(screen->waveEdgeMarkers.size(), stage->wavePointList.size());
    ASSERT_EQ(screen->waveStartPositions.size(), stage->wavePointList.size());
    const float c = static_cast<float>(stage->cellSize);
    for (size_t n = 0; n < stage->wavePointList.size(); ++n) {
        SCOPED_TRACE(n);
        CCTouchSprite* button = screen->waveStartButtons[n];
        const engine::Vec2 spawn = *stage->wavePointList[n];
        EXPECT_EQ(button->getName(), "wave_" + std::to_string(n));
        EXPECT_EQ(button->getParent(), screen->textLayer);
        EXPECT_EQ(button->getTarget(), screen);
        ASSERT_TRUE(screen->waveStartPositions[n].has_value());
        const engine::Vec2 at = *screen->waveStartPositions[n];
        EXPECT_EQ(button->getPosition(), at);
        // A neighbouring cell's centre.
        const float dx = std::round((at.x - 17.0f) / c - spawn.x);
        const float dy = std::round((at.y - 17.0f) / c - spawn.y);
        // A sum of one allows the four direct neighbours and rules out a diagonal cell and the
        // spawn cell itself.
        EXPECT_EQ(std::abs(dx) + std::abs(dy), 1.0f);
        // The rounding above would hide a button that stands off the cell's centre, so the exact
        // pixel position is compared as well.
        EXPECT_EQ(at, engine::Vec2((spawn.x + dx) * c + 17.0f, (spawn.y + dy) * c + 17.0f));
        engine::Node* pulse = button->getChildByTag(1005);
        ASSERT_NE(pulse, nullptr);
        EXPECT_NE(pulse->getChildByTag(5), nullptr);
        EXPECT_NE(pulse->getChildByTag(88), nullptr);
        // The remainder folds full turns away, so 270 degrees and -90 degrees count as the same
        // direction.
        EXPECT_NEAR(std::remainder(pulse->getChildByTag(10)->getRotation() - arrowTurn(dx, dy), 360.0f), 0.0f, 0.01f);
        EXPECT_NE(button->getChildByTag(33), nullptr) << "the hand of the first stages";
        engine::Node* marker = screen->waveEdgeMarkers[n];
        EXPECT_EQ(marker->getParent(), screen->hudBackLayer);
        EXPECT_EQ(marker->getPosition(), at);
        // The marker is placed together with its button but stays hidden at the start.
        EXPECT_FALSE(marker->isVisible());
        EXPECT_NE(marker->getChildByTag(10), nullptr);
    }
}

TEST_F(BoardTest, AButtonWithoutARouteStaysAtTheOriginWithoutAPosition) {
    PlayScene* screen = enterBattle(1, 0);
    const size_t spawns = screen->stageSolver->stageData->wavePointList.size();
    const size_t textChildren = screen->textLayer->getChildren().size();
    // The routes are cleared first and the buttons rebuilt after it, so the build finds spawn
    // points without any route.
    screen->stageSolver->clearGoalPathDat();
    screen->waveStartPointSet();
    // Rebuilt in place of the old ones.
    EXPECT_EQ(screen->textLayer->getChildren().size(), textChildren);
    ASSERT_EQ(screen->waveStartButtons.size(), spawns);
    for (size_t n = 0; n < spawns; ++n) {
        CCTouchSprite* button = screen->waveStartButtons[n];
        // The missing position is kept as an empty value, because the origin where the button is
        // left could also be read as a real place.
        EXPECT_EQ(screen->waveStartPositions[n], std::nullopt);
        EXPECT_EQ(button->getPosition(), engine::Vec2(0.0f, 0.0f));
        EXPECT_EQ(button->getChildByTag(1005)->getChildByTag(10)->getRotation(), 0.0f);
        EXPECT_EQ(button->getChildByTag(33), nullptr) << "no hand outside the stage mode";
        EXPECT_EQ(screen->waveEdgeMarkers[n]->getPosition(), engine::Vec2(0.0f, 0.0f));
    }
}

// --- decorations and background ---------------------------------------------------------------------

TEST_F(BoardTest, DecorationsShowTheFramesThatExistOnTheirLayer) {
    PlayScene* screen = enterBattle(0, 0);
    const struct {
        const char* name;
        // The text is a plain part of a frame name. The last case holds printf directives, which
        // must not be taken as a format, since no arguments stand behind them.
        std::string text;
        int start;
        // Frames are numbered from start, so start 4 and count 10 ask for 4 to 13. Those that do
        // not exist are skipped, and the decoration is added as long as some are found.
        int count;
        bool over;
        bool added;
    } cases[] = {
        {"animated, ground", "obj_torch", 0, 6, false, true},
        {"animated, upper", "obj_torch", 0, 6, true, true},
        {"animated, frames 4-7 of 4-13", "obj_smoke", 4, 10, false, true},
        {"still frame missing", "obj_torch", 0, 1, false, false},
        {"no frame at all", "obj_none", 0, 4, false, false},
        {"a name that is no pattern", "%s%s%s%n", 0, 4, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both layers are counted before the call, so a decoration that lands on the wrong one
        // fails twice: one layer has too few children, the other too many.
        const size_t ground = screen->groundLayer->getChildren().size();
        const size_t upper = screen->upperDecoLayer->getChildren().size();
        screen->addObjectImg(c.text, c.start, c.count, 0.1f, 2.0f, 300.0f, 200.0f, c.over);
        EXPECT_EQ(screen->groundLayer->getChildren().size(), ground + (c.added && !c.over ? 1 : 0));
        EXPECT_EQ(screen->upperDecoLayer->getChildren().size(), upper + (c.added && c.over ? 1 : 0));
        if (c.added) {
            engine::Node* layer = c.over ? screen->upperDecoLayer : screen->groundLayer;
            EXPECT_EQ(layer->getChildren().back()->getPosition(), engine::Vec2(300.0f, 200.0f));
        }
    }
}

TEST_F(BoardTest, AnAnimatedDecorationPausesBetweenLoopsOnItsFirstFrame) {
    PlayScene* screen = enterBattle(0, 0);
    screen->addObjectImg("obj_smoke", 4, 10, 0.1f, 2.0f, 300.0f, 200.0f, false);
    auto* sprite = dynamic_cast<engine::Sprite*>(screen->groundLayer->getChildren().back());
    ASSERT_NE(sprite, nullptr);
    auto shows = [sprite](int frame) {
        return sprite->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            "map/obj_smoke" + std::to_string(frame) + ".webp"));
    };
    EXPECT_TRUE(shows(4));
    // Four frames of 0.1 s, then 2 s on the first frame, then again.
    const struct {
        // Seconds since the decoration was added, not since the row before; the loop runs the
        // difference. The frames 4 to 7 fill 0 to 0.4 s, the pause lasts to 2.4 s and the second
        // loop reaches frame 5 at 2.5 s. Skipped frames take no time, or the second loop would
        // come later.
        float until;
        int frame;
    } timeline[] = {{0.05f, 4}, {0.15f, 5}, {0.35f, 7}, {1.0f, 4}, {2.35f, 4}, {2.45f, 4}, {2.55f, 5}};
    float now = 0.0f;
    for (const auto& point : timeline) {
        SCOPED_TRACE(point.until);
        run(point.until - now);
        now = point.until;
        EXPECT_TRUE(shows(point.frame));
    }
}

TEST_F(BoardTest, TheBackgroundSetsTheBoardsExtentOrLeavesTheMapSize) {
    PlayScene* screen = enterBattle(0, 0);
    const StageData* stage = screen->stageSolver->stageData;
    // The stage's own size is what the board falls back on when there is no picture.
    const engine::Size mapSize(static_cast<float>(stage->mapWidth), static_cast<float>(stage->mapHeight));
    // No picture file: the stage's map size.
    screen->load_backImg(99);
    EXPECT_EQ(screen->mapView->getOriginSize(), mapSize);
    EXPECT_EQ(screen->mapView->getInnerContainerSize(), mapSize);
    EXPECT_EQ(screen->mapButton->getPosition(), engine::Vec2(mapSize.width / 2, mapSize.height / 2));

    // Four bytes for each pixel, all 255. Both sides are odd so that the halving of the picture
    // size shows its rounding.
    std::vector<uint8_t> pixels(1401u * 801u * 4u, 255);
    engine::Image image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), pixels.size(), 1401, 801));
    const std::vector<uint8_t> png = image.encodePng();
    // The bytes are PNG although the name ends in .webp, so the picture loads only if the format
    // is taken from the content.
    content.write("bg/map7.webp", std::string(png.begin(), png.end()));
    screen->load_backImg(7);
    // The picture changes the area that can be scrolled, while the origin size stays that of the
    // map.
    EXPECT_EQ(screen->mapView->getOriginSize(), mapSize);
    EXPECT_EQ(screen->mapView->getInnerContainerSize(), engine::Size(1401.0f, 801.0f));
    // The centre is cut to whole pixels: 1401 / 2 = 700.5 becomes 700 and 801 / 2 = 400.5 becomes
    // 400.
    EXPECT_EQ(screen->mapButton->getPosition(), engine::Vec2(700.0f, 400.0f));
    ASSERT_NE(screen->mapButton->getNormalImage(), nullptr);
    EXPECT_EQ(screen->mapButton->getNormalImage()->getContentSize(), engine::Size(1401.0f, 801.0f));
}

}  // namespace
