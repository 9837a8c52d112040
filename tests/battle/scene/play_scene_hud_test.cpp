// The HUD in play: the counters after kills, sales and goals, the two-tap wave call, the wave
// markers and the enemy warning on the screen edge, the mana bar, life lost, the speed, pause and
// skill buttons, skills cast on the map and the tutorial's steps at these taps.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/wave_data.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "tests/battle/scene/hud_fixture.h"

namespace {

using play_scene_test::HudTest;
using play_scene_test::kFrame;

// Exercises the HUD by tapping its buttons, by calling the refresh methods with made-up wave data,
// and by writing amounts behind the HUD's back. Its helpers replace the board's wave buttons and
// markers with known ones and pin the map view to a known corner and zoom, so that positions can
// be worked out by hand. Many checks follow an action without running a frame, which means that
// the action itself must have refreshed the label. The skill and tutorial tests further down build
// on this class and its helpers.
class PlaySceneHudTest : public HudTest {
protected:
    // A missing label yields a readable "(none)" in the failure message instead of a crash on a
    // null pointer.
    static std::string text(const engine::Label* label) { return label ? label->getString() : "(none)"; }
    // Cuts the fraction off instead of rounding, as the labels are expected to: 312.7 gives "312".
    static std::string number(float value) { return std::to_string(static_cast<int>(value)); }

    // Wave-start buttons and edge markers as the board builds them, the n-th at its map point
    // (none: no route).
    // In place of the board's own buttons for the stage's spawn points.
    void addWaveButtons(PlayScene* s, const std::vector<std::optional<engine::Vec2>>& points) {
        // The nodes are detached from their parents before the vectors are cleared, since the
        // vectors are the way to reach them. The three vectors run in parallel: index n is one
        // spawn point in all of them, and PointWave::Pos selects it, so they are emptied and
        // refilled together.
        for (engine::Node* button : s->waveStartButtons) button->removeFromParent();
        for (engine::Node* marker : s->waveEdgeMarkers) marker->removeFromParent();
        s->waveStartButtons.clear();
        s->waveEdgeMarkers.clear();
        s->waveStartPositions.clear();
        for (const std::optional<engine::Vec2>& point : points) {
            // The map button gets the same callback as the board's own, so a tap on it takes part
            // in the two-tap call.
            CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(
                "game/wavegageback.webp", nullptr, nullptr, s, &PlayScene::OnClick_stage_wavestart);
            engine::Sprite* pulse = engine::Sprite::createWithSpriteFrameName("game/wavegageback.webp");
            // The child tags matter as much as the children. The pulse is found under 1005, and
            // beneath it the gauge under 5 and the icon under 88; the hand sits on the button
            // itself under 33.
            button->addChild(pulse, 0, 1005);
            engine::ProgressTimer* gauge =
                engine::ProgressTimer::create(engine::Sprite::createWithSpriteFrameName("game/skill_time.webp"));
            pulse->addChild(gauge, 0, 5);
            pulse->addChild(CCTiledSprite::createWithSpriteFrameName("game/waveicon.webp", "game/check.webp", nullptr),
                            0, 88);
            pulse->addChild(engine::Sprite::createWithSpriteFrameName("game/wave.webp"), 0, 10);
            button->addChild(engine::Sprite::createWithSpriteFrameName("game/check.webp"), 0, 33);  // the hand
            // Buttons and markers start hidden, so one that is visible later was shown by
            // refresh_waveInfo.
            button->setVisible(false);
            if (point) button->setPosition(*point);
            s->textLayer->addChild(button);
            s->waveStartButtons.push_back(button);
            // An empty point is stored as well. Leaving it out would shift the later entries
            // against their buttons.
            s->waveStartPositions.push_back(point);
            engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("game/wavegageback.webp");
            // The arrow is a child under tag 10 because it alone is turned; the marker's
            // background keeps its upright position.
            marker->addChild(engine::Sprite::createWithSpriteFrameName("game/wave.webp"), 0, 10);  // 36 x 60
            marker->setVisible(false);
            s->hudBackLayer->addChild(marker);
            s->waveEdgeMarkers.push_back(marker);
        }
    }
    // Builds the pointer list that refresh_waveInfo takes. The pointers lead into the caller's
    // vector, which must stay alive and must not be resized while the list is in use.
    static std::list<PointWave*> pointsAt(std::vector<PointWave>& storage) {
        std::list<PointWave*> points;
        for (PointWave& point : storage) points.push_back(&point);
        return points;
    }
    // The map view scrolled to show the map from `corner` at zoom z.
    static void viewAt(PlayScene* s, engine::Vec2 inner, float zoom) {
        // The container is made far larger than the screen so that the wanted position is a legal
        // scroll offset. Size and zoom come before the position, because they set how far the view
        // can scroll.
        s->mapView->setInnerContainerSize(engine::Size(4000, 4000));
        s->mapView->setOriginSize(engine::Size(4000, 4000));
        s->mapView->setZoom(zoom);
        s->mapView->setInnerContainerPosition(inner);
        // Confirms that the view took the position unchanged; a clamped offset would make the edge
        // positions computed from it wrong. A failure here only leaves this helper, and the
        // calling test runs on.
        ASSERT_EQ(s->mapView->getInnerContainerPosition(), inner);
    }
    // Two taps on the HUD's wave button call the first wave.
    void callWave(PlayScene* s) {
        // The first tap arms the call and the second one makes it.
        tap(s->waveButton);
        tap(s->waveButton);
    }
};

// ---- counters ---------------------------------------------------------------------------------

TEST_F(PlaySceneHudTest, TheCountersShowNewAmountsAtOnceAfterKillsSalesTowerTapsAndGoals) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    run(0.1f);  // the battle's first steps offer the wave call
    ASSERT_TRUE(s->waveButton->isVisible());
    callWave(s);
    ASSERT_TRUE(s->stageSolver->waveStarted);
    StageSolver* solver = s->stageSolver;
    StageData* stage = solver->stageData;
    // Waits at most 600 frames, ten seconds of engine time, for two enemies: one is killed and
    // another must remain to reach the goal.
    for (int frame = 0; frame < 600 && solver->enemyList.size() < 2; ++frame) run(kFrame);
    ASSERT_GE(solver->enemyList.size(), 2u);

    // A kill pays its reward into the gold label.
    const float before = stage->getResource();
    Enemy* killed = solver->enemyList.front();
    // The damage is far beyond what an enemy of the small fixture can take, so one hit kills. The
    // next line makes sure of it before the reward is looked at.
    killed->setDamage(1e9f, 1.0f);
    ASSERT_FALSE(killed->alive);
    EXPECT_GT(stage->getResource(), before);
    // No frame has run since the kill, so the label can be right only if the kill refreshed it at
    // once.
    EXPECT_EQ(text(s->goldLabel), number(stage->getResource()));

    // A goal takes a life.
    const float life = stage->getLife();
    Enemy* through = solver->enemyList.back();
    // The goal is reported directly instead of waiting for the enemy to walk its route; it costs
    // exactly one life.
    solver->onGoalEnemy(through);
    EXPECT_EQ(stage->getLife(), life - 1);
    EXPECT_EQ(text(s->lifeLabel), number(stage->getLife()));

    // A tower built, then sold: the refund shows when the tower goes.
    ASSERT_FALSE(stage->towerPointList.empty());
    TowerBackGroundInfo* base = stage->towerPointList.front();
    solver->addTower(0, 300, 300, base);
    ASSERT_NE(base->tower, nullptr);
    Tower* tower = base->tower;
    // The extra 35 goes into the record without telling the HUD, so the label is out of date
    // before the sale. It can match afterwards only if removeTower rewrote it, whatever the refund
    // is.
    stage->setResource(stage->getResource() + 35);
    solver->removeTower(tower);
    EXPECT_EQ(text(s->goldLabel), number(stage->getResource()));

    // A tap on a tower that switches auto-play off shows the gold at once too.
    solver->addTower(0, 300, 300, base);
    ASSERT_NE(base->tower, nullptr);
    // The tower's tap handler is to refresh the gold as it ends auto-play, so auto-play has to be
    // on first. The 12 added next again makes the label out of date.
    solver->setAuto(true);
    stage->setResource(stage->getResource() + 12);
    EXPECT_TRUE(base->tower->OnClick_tower(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, true));
    EXPECT_EQ(text(s->goldLabel), number(stage->getResource()));
}

TEST_F(PlaySceneHudTest, TheWaveCounterShowsTheTotalExceptInTheEndlessMode) {
    struct Case {
        int mode;
        int counter, total, loops;
        std::string shown;
    };
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    // Modes 0 and 2 print counter and total. In mode 1 the finished loops are added and the total
    // is left out: 20 + 3 gives "23".
    for (const Case& c : {Case{0, 3, 10, 0, "3/10"}, Case{2, 3, 10, 0, "3/10"}, Case{1, 3, 10, 20, "23"}}) {
        SCOPED_TRACE(c.mode);
        // The mode is a static member, so it can be switched under a running screen; refreshUI
        // reads it anew each time.
        PlayScene::m_gamemode = c.mode;
        s->stageSolver->waveCounter = c.counter;
        s->stageSolver->waveTotal = c.total;
        s->stageSolver->endlessLoopCount = c.loops;
        s->refreshUI();
        EXPECT_EQ(text(s->waveLabel), c.shown);
    }
    // The static outlives this screen, so the ordinary mode is put back for whatever runs next.
    PlayScene::m_gamemode = 0;
}

// ---- the two-tap wave call --------------------------------------------------------------------

TEST_F(PlaySceneHudTest, AWaveIsCalledByTwoTapsOnWaveButtonsAndAMapTouchBetweenCancels) {
    writeImage("bg/map1.webp", 1280, 720);  // the board's background under the whole view
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    run(0.1f);  // the battle's first steps offer the wave call
    StageSolver* solver = s->stageSolver;
    ASSERT_TRUE(s->waveButton->isVisible());

    tap(s->waveButton);
    EXPECT_TRUE(s->waveCallArmed);
    EXPECT_FALSE(solver->waveStarted);
    // The tap itself only sets waveCallArmed; the icon is changed by a refresh during the
    // following frames.
    run(0.05f);
    EXPECT_EQ(s->waveIcon->getTileIndex(), 1);  // the check

    // A touch on the map in between: the next tap arms again.
    touch(0, engine::Vec2(640, 400));
    touch(2, engine::Vec2(640, 400));
    EXPECT_FALSE(s->waveCallArmed);
    // After the cancelled call this tap counts as a first one: it arms and starts nothing. The tap
    // after it makes the call.
    tap(s->waveButton);
    EXPECT_FALSE(solver->waveStarted);
    run(kFrame);
    tap(s->waveButton);
    EXPECT_TRUE(solver->waveStarted);
    // Making the call also uses up the armed flag, so the next offer needs two taps again.
    EXPECT_FALSE(s->waveCallArmed);
}

TEST_F(PlaySceneHudTest, TheTwoTapsMayFallOnDifferentWaveButtons) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    // One button at a known place replaces those built for the stage's spawn points, which makes
    // index 0 the first spawn point's button.
    addWaveButtons(s, {engine::Vec2(400, 400)});
    run(0.1f);
    CCTouchSprite* onMap = s->waveStartButtons[0];
    ASSERT_TRUE(onMap->isVisible());
    tap(onMap);
    EXPECT_TRUE(s->waveCallArmed);
    EXPECT_FALSE(s->stageSolver->waveStarted);
    // The armed flag belongs to the screen and not to a button, so arming on the map and
    // confirming on the HUD count as one pair.
    tap(s->waveButton);
    EXPECT_TRUE(s->stageSolver->waveStarted);
}

TEST_F(PlaySceneHudTest, TheWaveButtonGoesWithTheOfferAndForgetsAnArmedCall) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    addWaveButtons(s, {engine::Vec2(100, 100), engine::Vec2(200, 200)});
    s->waveCallArmed = true;
    std::vector<PointWave> storage(1);
    // Pos 1 picks the second button, which leaves button 0 as the one that must stay hidden.
    storage[0].Pos = 1;
    // The first argument is a fraction: 0.4 sets the gauges of the HUD button and the map button
    // to 40 percent. Since the call is armed, both icons show tile 1.
    s->refresh_waveInfo(0.4f, pointsAt(storage));
    EXPECT_TRUE(s->waveButton->isVisible());
    EXPECT_FLOAT_EQ(s->waveGauge->getPercentage(), 40.0f);
    EXPECT_EQ(s->waveIcon->getTileIndex(), 1);
    EXPECT_FALSE(s->waveStartButtons[0]->isVisible());
    CCTouchSprite* shown = s->waveStartButtons[1];
    EXPECT_TRUE(shown->isVisible());
    engine::Node* pulse = shown->getChildByTag(1005);
    EXPECT_FLOAT_EQ(dynamic_cast<engine::ProgressTimer*>(pulse->getChildByTag(5))->getPercentage(), 40.0f);
    EXPECT_EQ(dynamic_cast<CCTiledSprite*>(pulse->getChildByTag(88))->getTileIndex(), 1);
    EXPECT_TRUE(shown->getChildByTag(33)->isVisible());  // the first stage's hand

    // A fraction of 0 means the offer is over even though the list still names a point. The
    // buttons hide, and the armed call is dropped so that one tap on a later offer cannot start a
    // wave.
    s->refresh_waveInfo(0.0f, pointsAt(storage));
    EXPECT_FALSE(s->waveButton->isVisible());
    EXPECT_FALSE(s->waveCallArmed);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(PlaySceneHudTest, AWavePointWithoutAButtonIsSkipped) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    addWaveButtons(s, {engine::Vec2(100, 100), std::nullopt});
    // The unusable entries come first on purpose: 5 and -1 have to be skipped without ending the
    // loop, or the two valid points after them would never show.
    std::vector<PointWave> storage(4);
    storage[0].Pos = 5;   // no such button
    storage[1].Pos = -1;  // nor this
    storage[2].Pos = 1;   // a button without a route
    storage[3].Pos = 0;
    s->refresh_waveInfo(0.5f, pointsAt(storage));
    EXPECT_TRUE(s->waveStartButtons[0]->isVisible());
    // A missing route does not hide the button, only its edge marker, which would have no point to
    // aim at.
    EXPECT_TRUE(s->waveStartButtons[1]->isVisible());
    EXPECT_FALSE(s->waveEdgeMarkers[1]->isVisible());  // nowhere to point
    // The hand shows on the first button handled only.
    EXPECT_TRUE(s->waveStartButtons[1]->getChildByTag(33)->isVisible());
    // Pos 1 stands before Pos 0 in the list, so button 1 gets the hand. List order decides, not
    // button index, and the two skipped entries do not use it up.
    EXPECT_FALSE(s->waveStartButtons[0]->getChildByTag(33)->isVisible());
}

// ---- the screen edge --------------------------------------------------------------------------

struct EdgeCase {
    std::string where;
    engine::Vec2 point;  // map coordinates
    // Expected screen positions of the arrow's centre for the two sorts of arrow. Both choose the
    // same edge, but their windows along it differ: on the bottom edge a marker may go as far as x
    // 850 and the warning only as far as 800.
    engine::Vec2 marker;
    engine::Vec2 warning;
};

// The view shows the map from (1000, 1000) at zoom 1.25: V = (1000, 1000) to (2024, 1576). The
// arrows are 36 x 60.
TEST_F(PlaySceneHudTest, MarkersAndTheWarningSitOnTheScreenEdgeTowardTheirPoint) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    // The offset divided by the zoom gives the corner: 1250 / 1.25 = 1000. The 1280 x 720 screen
    // then covers 1024 x 576 map units, which leads to the bounds given above.
    viewAt(s, engine::Vec2(-1250, -1250), 1.25f);
    // For "above", x is (1400 - 1000) * 1.25 = 500, and y is 720 less half the arrow's height,
    // 690. On the right edge x is 1280 less half its width, 1262. For "right", y would be (1100 -
    // 1000) * 1.25 = 125, which is raised to 160 for a marker and to 220 for the warning. In the
    // corners a and b are the distances past the nearer sides: (2500, 1600) lies a = 476 and b =
    // 24 outside, so the top edge wins and x is held at 1000.
    const std::vector<EdgeCase> cases = {
        // Along an edge: the offset times the zoom, held in the edge's window.
        {"above", {1400, 1700}, {500, 690}, {500, 690}},
        {"above, near the left", {1010, 1700}, {420, 690}, {420, 690}},
        {"below", {1600, 900}, {750, 30}, {750, 30}},
        {"below, far right", {1990, 900}, {850, 30}, {800, 30}},
        {"right", {2100, 1100}, {1262, 160}, {1262, 220}},
        {"right, higher", {2100, 1300}, {1262, 375}, {1262, 375}},
        {"left", {900, 1300}, {18, 375}, {18, 375}},
        {"left, high", {900, 1550}, {18, 510}, {18, 590}},
        // Corners: which edge by the offsets, then the window's end.
        {"above right, a > b", {2500, 1600}, {1000, 690}, {1000, 690}},
        {"above right, a <= b", {2100, 2200}, {1262, 540}, {1262, 540}},
        {"above left, -a > b", {100, 1600}, {420, 690}, {420, 690}},
        {"above left, -a <= b", {900, 1700}, {18, 510}, {18, 590}},
        {"below right, -b >= a", {2030, -100}, {1262, 160}, {1262, 220}},
        {"below right, -b < a", {2900, 900}, {850, 30}, {800, 30}},
        {"below left, a >= b", {900, 800}, {18, 140}, {18, 220}},
        {"below left, a < b", {800, 950}, {590, 30}, {590, 30}},
    };
    const engine::Size arrow(36, 60);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.where);
        // Each point is placed twice, and only the window set changes; the point, the view and the
        // arrow size stay the same.
        const auto marker = s->placeOnEdge(c.point, arrow, PlayScene::EdgeWindows::WaveMarker);
        EXPECT_NEAR(marker.position.x, c.marker.x, 0.01);
        EXPECT_NEAR(marker.position.y, c.marker.y, 0.01);
        const auto warning = s->placeOnEdge(c.point, arrow, PlayScene::EdgeWindows::EnemyWarning);
        EXPECT_NEAR(warning.position.x, c.warning.x, 0.01);
        EXPECT_NEAR(warning.position.y, c.warning.y, 0.01);
        // The arrow turns toward the point's place on the screen (clockwise degrees).
        const engine::Vec2 onScreen(c.point.x * 1.25f - 1250, c.point.y * 1.25f - 1250);
        // atan2 measures anticlockwise with y pointing up while the engine turns clockwise, hence
        // the minus on the vertical difference. The angle starts from the arrow's place after
        // clamping, not from the centre of the screen.
        const float expected =
            std::atan2(-(onScreen.y - marker.position.y), onScreen.x - marker.position.x) * 180.0f / 3.14159f;
        EXPECT_NEAR(marker.rotation, expected, 0.01);
    }
    // A point straight above the marker's place: the arrow points up (-90 degrees, clockwise).
    EXPECT_NEAR(s->placeOnEdge({1400, 1700}, arrow, PlayScene::EdgeWindows::WaveMarker).rotation, -90.0f, 0.01);
}

TEST_F(PlaySceneHudTest, AButtonOnTheVisibleEdgeGetsNoMarkerOneOutsideGetsItsArrowTurned) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    viewAt(s, engine::Vec2(-1250, -1250), 1.25f);
    // One point exactly on the right bound x = 2024, one above the view and one well inside. The
    // bound counts as visible, so only the middle button needs a marker.
    addWaveButtons(s, {engine::Vec2(2024, 1200), engine::Vec2(1400, 1700), engine::Vec2(1500, 1300)});
    std::vector<PointWave> storage(3);
    for (int n = 0; n < 3; ++n) storage[static_cast<size_t>(n)].Pos = n;
    s->refresh_waveInfo(1.0f, pointsAt(storage));
    EXPECT_FALSE(s->waveEdgeMarkers[0]->isVisible());  // on V's right edge: visible
    EXPECT_FALSE(s->waveEdgeMarkers[2]->isVisible());  // inside
    engine::Node* marker = s->waveEdgeMarkers[1];
    ASSERT_TRUE(marker->isVisible());
    // The same point as the "above" case of the edge table, so refresh_waveInfo must place its
    // marker just as placeOnEdge does.
    EXPECT_EQ(marker->getPosition(), engine::Vec2(500, 690));
    EXPECT_NEAR(marker->getChildByTag(10)->getRotation(), -90.0f, 0.01);
}

TEST_F(PlaySceneHudTest, TheEnemyWarningFollowsItsNotice) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    viewAt(s, engine::Vec2(-1250, -1250), 1.25f);
    s->refresh_enemyWarnInfo(true, 2100, 1100);
    EXPECT_TRUE(s->enemyWarning->isVisible());
    // The warning's own window applies: y is held at 220, where a wave marker for this point would
    // sit at 160.
    EXPECT_EQ(s->enemyWarning->getPosition(), engine::Vec2(1262, 220));
    const engine::Vec2 onScreen(2100 * 1.25f - 1250, 1100 * 1.25f - 1250);
    // The point lies at (1375, 125) on the screen and the warning at (1262, 220). That is
    // atan2(95, 113), about 40 degrees clockwise, so the arrow points down and to the right.
    EXPECT_NEAR(s->enemyWarningArrow->getRotation(),
                std::atan2(-(onScreen.y - 220), onScreen.x - 1262) * 180.0f / 3.14159f, 0.01);
    // The coordinates of an ended notice have no meaning; the flag alone hides the warning.
    s->refresh_enemyWarnInfo(false, 0, 0);
    EXPECT_FALSE(s->enemyWarning->isVisible());
}

// ---- mana, life and the floating gold -----------------------------------------------------

// The HUD keeps what it read while the save and the battle's record stand unwritten; any
// writer, a save swapped whole included, shows at the next refresh.
TEST_F(PlaySceneHudTest, AmountsWrittenByAnyoneShowAtTheNextRefresh) {
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    StageData* stage = s->stageSolver->stageData;
    // Joins seven labels into one string so that a single comparison covers them all: ruby and
    // gold, the same two in the refill pop-up, then life, battle gold and mana.
    const auto balances = [s] {
        return text(s->rubyLabel) + " " + text(s->goldBalanceLabel) + " " + text(s->manaRefillRubyLabel) + " " +
               text(s->manaRefillGoldLabel) + " " + text(s->lifeLabel) + " " + text(s->goldLabel) + " " +
               text(s->manaLabel);
    };
    // In the save, entries (0, 1) and (0, 2) are the ruby and gold balances, and (1, 1) is the
    // maximum that stands after the slash in the mana label.
    manager->saveData->setAppData(0, 1, 12);
    manager->saveData->setAppData(0, 2, 345);
    manager->saveData->setAppData(1, 1, 100);
    stage->setLife(20);
    stage->setResource(300);
    stage->setMana(40);
    // Both refreshes run because the labels are divided between them: the mana label follows the
    // tick, for example, and the wave label follows refreshUI.
    s->refreshUITick();
    s->refreshUI();
    EXPECT_EQ(balances(), "12 345 12 345 20 300 40/100");

    // Written behind the HUD's back, as a payment granted or a cast would.
    manager->saveData->setAppData(0, 1, 13);
    // Only two amounts change, so the string also shows that the labels for the untouched ones
    // keep their values.
    stage->setMana(41);
    s->refreshUITick();
    s->refreshUI();
    EXPECT_EQ(balances(), "13 345 13 345 20 300 41/100");

    // Another save record in place of the first, as a cloud copy taken over.
    auto other = std::make_unique<SaveData>();
    other->setAppData(0, 1, 7);
    other->setAppData(0, 2, 8);
    other->setAppData(1, 1, 90);
    // The assignment destroys the first record. A HUD that kept a pointer to it, or only watched
    // that one object for changes, would miss the new balances.
    manager->saveData = std::move(other);
    stage->setLife(19);
    s->refreshUITick();
    s->refreshUI();
    // Battle gold 300 and mana 41 live in the stage's record and survive the swap, while the
    // maximum comes from the new save: "41/90".
    EXPECT_EQ(balances(), "7 8 7 8 19 300 41/90");
}

TEST_F(PlaySceneHudTest, TheManaBarFollowsTheSavedMaximumAndIsEmptyAtAMaximumOfZero) {
    struct Case {
        float maximum, mana, width;
        bool pulsing;
        std::string label;
    };
    PlayScene* s = enterBattle();
    ASSERT_NE(s, nullptr);
    CCTouchSprite* manaButton = s->manaButton;
    engine::Node* plus = s->manaPlusMark;
    ASSERT_NE(manaButton, nullptr);
    ASSERT_NE(plus, nullptr);
    // The width is 256 times mana over maximum, so 50 of 100 gives 128. With a maximum of 0 the
    // width must be 0 and nothing may be divided, even when mana is left over, as in "20/0".
    for (const Case& c : {Case{100, 50, 128, true, "50/100"}, Case{100, 100, 256, false, "100/100"},
                          Case{0, 0, 0, false, "0/0"}, Case{0, 20, 0, false, "20/0"}}) {
        SCOPED_TRACE(c.label);
        manager->saveData->setAppData(1, 1, c.maximum);
        s->stageSolver->stageData->setMana(c.mana);
        s->refreshUITick();
        EXPECT_FLOAT_EQ(s->manaGaugeFill->getTextureRect().size.width, c.width);
        EXPECT_FLOAT_EQ(s->manaGaugeFill->getTextureRect().size.height, 22);
        EXPECT_EQ(text(s->manaLabel), c.label);
        // The pulse and the plus mark show only while mana is below the maximum. The full case
        // follows the pulsing one, so it also checks that a running pulse is stopped.
        EXPECT_EQ(manaButton->getActionByTag(3030) != nullptr, c.pulsing);
        EXPECT_EQ(plus->isVisible(), c.pulsing);
    }
}

TEST_F(PlaySceneHudTest, FiveLivesLeftPulseTheCounterFourAlsoBlinkTheWarningThreeTimes) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    for (const int left : {5, 4}) {
        SCOPED_TRACE(left);
        // Counted anew for each pass, since the heart is recognised only by the panel having one
        // child more.
        const size_t panelChildren = s->infoPanel->getChildren().size();
        // The argument is the number of lives left, not the number lost. The call plays the
        // effects; the stage's life count is not changed by this test.
        s->lifeReduce(left);
        EXPECT_EQ(s->infoPanel->getChildren().size(), panelChildren + 1);  // the heart
        EXPECT_EQ(s->lowLifeWarning->isVisible(), left <= 4);
        // At 0.2 s the label is near its largest; by 1.3 s, after the next run, it must be back at
        // scale 1 and the heart removed.
        run(0.2f);
        EXPECT_GT(s->lifeLabel->getScale(), 1.2f);
        // Three blinks of 0.46 s each: on until 1.38 s, then hidden.
        run(1.1f);
        EXPECT_FLOAT_EQ(s->lifeLabel->getScale(), 1.0f);
        EXPECT_EQ(s->infoPanel->getChildren().size(), panelChildren);  // the heart went
        EXPECT_EQ(s->lowLifeWarning->isVisible(), left <= 4);
        // Takes the clock from 1.3 s to 1.5 s, past the end of the third blink at 1.38 s.
        run(0.2f);
        EXPECT_FALSE(s->lowLifeWarning->isVisible());
    }
}

TEST_F(PlaySceneHudTest, GoldPaidAndEarnedFloatsDownOrUpAndGoes) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    struct Case {
        bool earned;
        std::string shown;
        float dy;
    };
    // The distance does not depend on the amount: 70 paid and 35 earned both travel 35, only in
    // opposite directions.
    for (const Case& c : {Case{false, "-70", -35}, Case{true, "+35", 35}}) {
        SCOPED_TRACE(c.shown);
        const size_t before = s->textLayer->getChildren().size();
        if (c.earned) {
            s->resourceAdd(engine::Vec2(300, 200), 35);
        } else {
            s->resourceReduce(engine::Vec2(300, 200), 70);
        }
        ASSERT_EQ(s->textLayer->getChildren().size(), before + 1);
        // New children without a higher order go to the end, so the last child is the mark just
        // added.
        engine::Node* mark = s->textLayer->getChildren().back();
        ASSERT_EQ(mark->getChildren().size(), 1u);
        const auto* label = dynamic_cast<engine::Label*>(mark->getChildren().front());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.shown);
        EXPECT_EQ(label->getPosition(), engine::Vec2(30, 12));
        run(0.5f);
        // Halfway through its second the mark has covered half the way: 200 - 17.5 for a payment
        // and 200 + 17.5 for an earning. The tolerance allows for a frame more or less.
        EXPECT_NEAR(mark->getPosition().y, 200 + c.dy / 2, 1.5);
        run(0.6f);
        // After 1.1 s the mark has removed itself; otherwise the text layer would grow with each
        // payment.
        EXPECT_EQ(s->textLayer->getChildren().size(), before);
    }
}

// ---- buttons ----------------------------------------------------------------------------------

TEST_F(PlaySceneHudTest, TheSpeedButtonsAlternateAndSaveTheChoice) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->stageSolver->speedIndex, 0);
    EXPECT_TRUE(s->speedButtons[0]->isVisible());
    EXPECT_FALSE(s->speedButtons[1]->isVisible());
    // The visible button stands for the current speed, so button 0 is tapped to go to speed 1 and
    // button 1 to go back.
    for (const int expected : {1, 0}) {
        SCOPED_TRACE(expected);
        tap(s->speedButtons[expected == 1 ? 0 : 1]);
        EXPECT_EQ(s->stageSolver->speedIndex, expected);
        EXPECT_EQ(manager->gameSpeed, expected);
        // The default of -1 is no valid speed, so a choice that was never written cannot pass for
        // a saved 0.
        EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("GMSPDIDX", -1), expected);
        EXPECT_EQ(s->speedButtons[1]->isVisible(), expected == 1);
        EXPECT_EQ(s->speedButtons[0]->isVisible(), expected == 0);
    }
    // A setting that is neither (a damaged settings file) plays at the normal speed.
    manager->gameSpeed = 7;
    // A refresh applies the manager's value to the solver. It must not use 7 as an index into the
    // two speeds, and falls back to 0.
    s->refreshUI();
    EXPECT_EQ(s->stageSolver->speedIndex, 0);
    EXPECT_TRUE(s->speedButtons[0]->isVisible());
}

TEST_F(PlaySceneHudTest, ThePauseButtonAnswersOnlyWhileABattleIsPlayed) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    GameData* data = game(s);
    const int played = data->state;
    // Only the return value of a touch-down is examined here: true means that the button takes the
    // touch. No touch is completed, so nothing pauses during the loop.
    for (int st = 0; st <= 13; ++st) {
        SCOPED_TRACE(st);
        data->state = st;
        EXPECT_EQ(s->OnClick_Pause(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, true), st >= 5 && st <= 7);
    }
    // The loop leaves the state at 13, where the button refuses; the played state is restored so
    // that the real tap can pause.
    data->state = played;
    tap(s->pauseButton);
    EXPECT_EQ(state(s), GameData::State_Paused);
    EXPECT_TRUE(pausePopUpShown(s));
}

TEST_F(PlaySceneHudTest, TheSkillButtonsFollowTheirCoolDownsAndTheMana) {
    PlayScene* s = enterPlay();
    ASSERT_NE(s, nullptr);
    StageSolver* solver = s->stageSolver;
    struct Case {
        std::string what;
        bool full;
        float mana;
        bool enabled, noMana;
    };
    const float cost = solver->getSkillRequiredMana(0);
    ASSERT_GT(cost, 0);
    // With room for four times the cost, the amounts used below, half and twice the cost, both lie
    // under the maximum.
    manager->saveData->setAppData(1, 1, cost * 4);
    const std::vector<Case> cases = {
        {"cooling down", false, cost * 2, false, false},
        {"ready", true, cost * 2, true, false},
        {"ready without the mana", true, cost / 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The timer counts upwards: 0 means just cast, and the full cool-down time means ready.
        solver->skillCoolTimer[0] = c.full ? solver->getSkillFullCoolTime(0) : 0.0f;
        solver->stageData->setMana(c.mana);
        s->refreshUI();
        EXPECT_EQ(s->skillButtons[0]->isEnabled(), c.enabled);
        // The no-mana mark belongs to a cooled-down skill only. While the skill is cooling down it
        // stays off, so the two reasons for a disabled button can be told apart.
        EXPECT_EQ(s->skillNoManaMarks[0]->isVisible(), c.noMana);
    }
    // The ready glow plays once each time the skill becomes ready.
    auto glows = [&] {
        int count = 0;
        // The glow is a temporary child of the button and is recognised by its sprite frame.
        for (engine::Node* child : s->skillButtons[0]->getChildren())
            if (frameOf(child) == frame("game/maan_effect00.webp")) ++count;
        return count;
    };
    run(1.0f);  // the glow of the ready case above has played and gone
    ASSERT_EQ(glows(), 0);
    solver->stageData->setMana(cost * 2);
    // Two refreshes in the same ready state must add a single glow, because it belongs to the
    // change and not to the state.
    for (int refresh = 0; refresh < 2; ++refresh) s->refreshUI();
    EXPECT_EQ(glows(), 1);
    solver->skillCoolTimer[0] = 0.0f;
    // The refresh in between is needed: the HUD notices the loss of readiness only when it
    // refreshes, and without that the second glow would not be due.
    s->refreshUI();
    solver->skillCoolTimer[0] = solver->getSkillFullCoolTime(0);
    s->refreshUI();
    EXPECT_EQ(glows(), 2);
    run(1.0f);
    EXPECT_EQ(glows(), 0);

    // The armed skill's check mark; with none armed, the range hides.
    solver->skillArmed = 1;
    // The check mark follows armedSkill only while skillArmed is set. Once that is cleared the
    // index still says 2, yet the mark and the range must both go.
    solver->armedSkill = 2;
    s->skillRange->setVisible(true);
    s->refreshUI();
    EXPECT_FALSE(s->skillCheckMarks[0]->isVisible());
    EXPECT_TRUE(s->skillCheckMarks[2]->isVisible());
    EXPECT_TRUE(s->skillRange->isVisible());
    solver->skillArmed = 0;
    s->refreshUI();
    EXPECT_FALSE(s->skillCheckMarks[2]->isVisible());
    EXPECT_FALSE(s->skillRange->isVisible());
}

// ---- skills: the buttons arm, the map casts ---------------------------------------------------

class PlaySceneSkillTest : public PlaySceneHudTest {
protected:
    // The image has to exist before enterPlay builds the board, or the map would lack the
    // background that the touches land on. The raised mana maximum comes last, as it is written to
    // the save of the running battle.
    void SetUp() override {
        PlaySceneHudTest::SetUp();
        writeImage("bg/map1.webp", 1280, 720);  // the board's background under the whole view
        s = enterPlay();
        ASSERT_NE(s, nullptr);
        solver = s->stageSolver;
        run(0.1f);  // the wave call is offered
        manager->saveData->setAppData(1, 1, 1000.0f);
    }

    // The skill buttons answer only after the first wave has started, so the tests that arm a
    // skill through them begin here.
    void callFirstWave() {
        callWave(s);
        ASSERT_TRUE(solver->waveStarted);
    }
    // Skill i ready, with mana for it or not.
    void ready(int i, bool withMana = true) {
        solver->skillCoolTimer[i] = solver->getSkillFullCoolTime(i);
        const float cost = solver->getSkillRequiredMana(i);
        // Twice the cost leaves mana over after a cast, so the exact price can be checked; half of
        // it makes mana the only obstacle.
        solver->stageData->setMana(withMana ? cost * 2 : cost / 2);
    }
    // Calls the button's handler directly, without a hit test or the button's enabled state, so
    // the handler's own checks are what is tested.
    bool skillButton(int i, tagCLICK_EVENT_ID id) { return s->OnClick_Hero_Skill(nullptr, nullptr, id, i, true); }
    // A press is both halves of a touch. The first half ends auto-play, and the second one arms or
    // disarms.
    void pressSkill(int i) {
        skillButton(i, CLICK_EVENT_BEGAN);
        skillButton(i, CLICK_EVENT_ENDED);
    }
    // A touch on the map at a map pixel, through the map button's own callback.
    bool onMap(tagCLICK_EVENT_ID id, engine::Vec2 mapPixel) {
        engine::Touch finger;
        const engine::Vec2 gl = s->mapButton->convertToWorldSpace(mapPixel);
        // A touch carries its position from the top of the screen and converts it itself, so the y
        // from convertToWorldSpace is turned over within the 720 high view.
        finger.setTouchInfo(1, engine::Vec2(gl.x, 720.0f - gl.y), gl);
        return s->OnClick_stage_back(nullptr, &finger, id, 0, true);
    }
    // The centre of the first cell that is (or is not) passable for skills.
    engine::Vec2 cellCentre(bool passable) const {
        const StageData* stage = solver->stageData;
        // Searches row by row and takes the first match, so the same map gives the same cell each
        // time. The result is in map pixels: column 2, row 1 gives 2.5 and 1.5 cells.
        for (int row = 0; row < stage->gridHeight; ++row)
            for (int column = 0; column < stage->gridWidth; ++column)
                if (solver->getPassable(engine::Vec2(static_cast<float>(column), static_cast<float>(row))) == passable)
                    return engine::Vec2((column + 0.5f) * stage->cellSize, (row + 0.5f) * stage->cellSize);
        // Records a failure and goes on with the origin, since the function has to return a point.
        ADD_FAILURE() << "no such cell";
        return engine::Vec2();
    }

    PlayScene* s = nullptr;
    StageSolver* solver = nullptr;
};

TEST_F(PlaySceneSkillTest, BeforeTheFirstWaveTheButtonsAnswerNothingAndTheMapDisarms) {
    ready(0);
    EXPECT_FALSE(skillButton(0, CLICK_EVENT_BEGAN));
    EXPECT_FALSE(skillButton(0, CLICK_EVENT_ENDED));
    EXPECT_FALSE(solver->skillArmed);

    solver->skillArmed = 1;  // as a restored battle might leave it
    solver->armedSkill = 0;
    const float mana = solver->stageData->getMana();
    // The touch is on passable ground with a skill armed, so the missing first wave is the only
    // reason to refuse. Instead of casting, the touch clears the armed skill and costs no mana.
    EXPECT_FALSE(onMap(CLICK_EVENT_BEGAN, cellCentre(true)));
    EXPECT_FALSE(solver->skillArmed);
    EXPECT_EQ(solver->stageData->getMana(), mana);
    EXPECT_FALSE(s->skillRange->isVisible());
}

TEST_F(PlaySceneSkillTest, ArmingTwiceDisarmsArmingWithoutManaClearsTheArmedSkill) {
    callFirstWave();
    ready(0);
    pressSkill(0);
    EXPECT_TRUE(solver->skillArmed);
    EXPECT_EQ(solver->armedSkill, 0);
    EXPECT_TRUE(s->skillCheckMarks[0]->isVisible());
    // The same button acts as a switch, so a second press takes the armed skill back without
    // spending anything.
    pressSkill(0);
    EXPECT_FALSE(solver->skillArmed);
    EXPECT_FALSE(s->skillCheckMarks[0]->isVisible());

    // Another skill pressed while one is armed: armed when it can be cast, else nothing is.
    pressSkill(0);
    ready(1);
    pressSkill(1);
    EXPECT_TRUE(solver->skillArmed);
    EXPECT_EQ(solver->armedSkill, 1);
    // Skill 1 is still armed at this point. The failed press on skill 2 clears it, so the player
    // is not left with a skill other than the one last pressed.
    ready(2, false);
    pressSkill(2);
    EXPECT_FALSE(solver->skillArmed);
    for (engine::Node* check : s->skillCheckMarks) EXPECT_FALSE(check->isVisible());

    // Still cooling down.
    solver->skillCoolTimer[0] = 0.0f;
    // Mana is plentiful again, which leaves the cool-down as the only reason why the press arms
    // nothing.
    solver->stageData->setMana(solver->getSkillRequiredMana(0) * 2);
    pressSkill(0);
    EXPECT_FALSE(solver->skillArmed);
}

TEST_F(PlaySceneSkillTest, ATouchOnASkillButtonSwitchesAutoPlayOff) {
    callFirstWave();
    solver->setAuto(true);
    // The return value is true because the button takes the touch, even though this half only
    // hands control back to the player.
    EXPECT_TRUE(skillButton(0, CLICK_EVENT_BEGAN));
    EXPECT_FALSE(solver->autoOn);
    EXPECT_FALSE(solver->skillArmed);  // the press alone arms nothing
}

TEST_F(PlaySceneSkillTest, ACastShowsTheRangeOnTheFingerThenPaysManaAndStartsTheCoolDown) {
    callFirstWave();
    ready(1);
    pressSkill(1);
    const float mana = solver->stageData->getMana();
    const engine::Vec2 at = cellCentre(true);
    ASSERT_TRUE(onMap(CLICK_EVENT_BEGAN, at));
    engine::Sprite* range = s->skillRange;
    EXPECT_TRUE(range->isVisible());
    // The range is placed on whole map pixels, so the finger's position is rounded down before it
    // is compared.
    EXPECT_EQ(range->getPosition(), engine::Vec2(std::floor(at.x), std::floor(at.y)));
    const float reach = solver->getHeroSkillData(1).skill_range;
    // The skill's range sets the full width of the sprite. The height is scaled to the same length
    // and then flattened to 0.65, which draws a circle on the ground as an ellipse.
    EXPECT_FLOAT_EQ(range->getScaleX(), reach / range->getContentSize().width);
    EXPECT_FLOAT_EQ(range->getScaleY(), reach / range->getContentSize().height * 0.65f);

    const engine::Vec2 moved = at + engine::Vec2(20.0f, 10.0f);
    EXPECT_TRUE(onMap(CLICK_EVENT_MOVED, moved));
    EXPECT_EQ(range->getPosition(), engine::Vec2(std::floor(moved.x), std::floor(moved.y)));

    EXPECT_TRUE(onMap(CLICK_EVENT_ENDED, moved));
    // No frame has run since mana was read, so nothing can have come back and the difference is
    // exactly the price. Mana is paid at the release, not at the touch-down.
    EXPECT_FLOAT_EQ(solver->stageData->getMana(), mana - solver->getSkillRequiredMana(1));
    EXPECT_EQ(solver->skillCoolTimer[1], 0.0f);
    EXPECT_FALSE(solver->skillArmed);
    EXPECT_FALSE(range->isVisible());
    EXPECT_FALSE(s->skillButtons[1]->isEnabled());  // cooling down
}

TEST_F(PlaySceneSkillTest, AnImpassableCellDisarmsWithoutCasting) {
    callFirstWave();
    ready(0);
    pressSkill(0);
    const float mana = solver->stageData->getMana();
    // Open ground that no route reaches: with the routes forgotten, all of it.
    solver->clearGoalPathDat();
    // With no goal paths left, the search finds a cell that is not passable. The touch-down is
    // refused and disarms at once, without waiting for a release.
    EXPECT_FALSE(onMap(CLICK_EVENT_BEGAN, cellCentre(false)));
    EXPECT_FALSE(solver->skillArmed);
    EXPECT_FALSE(s->skillRange->isVisible());
    EXPECT_EQ(solver->stageData->getMana(), mana);
    // The timer is still full, so the skill is ready and can be armed again straight away.
    EXPECT_EQ(solver->skillCoolTimer[0], solver->getSkillFullCoolTime(0));
}

TEST_F(PlaySceneSkillTest, AMoveOffThePassableGroundHidesTheRangeAndTheReleaseDisarms) {
    callFirstWave();
    ready(0);
    pressSkill(0);
    ASSERT_TRUE(onMap(CLICK_EVENT_BEGAN, cellCentre(true)));
    solver->skillArmed = 0;  // as if cast by auto-play meanwhile
    // The cell itself is passable; the move is refused because no skill is armed any longer, and
    // the range has to go with it.
    EXPECT_FALSE(onMap(CLICK_EVENT_MOVED, cellCentre(true)));
    EXPECT_FALSE(s->skillRange->isVisible());
    const float mana = solver->stageData->getMana();
    // A release without an armed skill must neither cast nor take mana, although the touch began
    // as a valid cast.
    EXPECT_FALSE(onMap(CLICK_EVENT_ENDED, cellCentre(true)));
    EXPECT_EQ(solver->stageData->getMana(), mana);
}

TEST_F(PlaySceneSkillTest, ATouchOutsideTheGridChangesNothing) {
    callFirstWave();
    ready(0);
    pressSkill(0);
    // Armed so that the loop can show it untouched: a touch inside the grid cancels a wave call,
    // and one outside must not.
    s->waveCallArmed = true;
    const StageData* stage = solver->stageData;
    const float c = static_cast<float>(stage->cellSize);
    // One point just beyond each of the four sides: a pixel below zero, or a pixel past the grid's
    // size in cells times the cell size.
    for (const engine::Vec2 at : {engine::Vec2(-1.0f, 10.0f), engine::Vec2(10.0f, -1.0f),
                                  engine::Vec2(stage->gridWidth * c + 1.0f, 10.0f),
                                  engine::Vec2(10.0f, stage->gridHeight * c + 1.0f)}) {
        SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
        EXPECT_FALSE(onMap(CLICK_EVENT_BEGAN, at));
        EXPECT_TRUE(solver->skillArmed);
        EXPECT_TRUE(s->waveCallArmed);
    }
}

TEST_F(PlaySceneSkillTest, ATouchDownOnTheMapClosesThePopUpsAndTheWaveCall) {
    callFirstWave();
    s->showManaRefillPop();
    s->enemyInfoPanel->setVisible(true);
    // Only the flag is set, without opening the pop-up for a tower place; the touch has to clear
    // it all the same.
    s->towerConstructPop->shown = true;
    s->waveCallArmed = true;
    // No skill is armed, so the handler returns false, yet the closing still takes place. The
    // return value tells about casting only.
    EXPECT_FALSE(onMap(CLICK_EVENT_BEGAN, cellCentre(true)));
    EXPECT_FALSE(s->manaRefillPop->isVisible());
    EXPECT_FALSE(s->enemyInfoPanel->isVisible());
    EXPECT_FALSE(s->towerConstructPop->shown);
    EXPECT_FALSE(s->waveCallArmed);
}

TEST_F(PlaySceneSkillTest, TheTutorialHoldsTheMapUntilItsSkillSteps) {
    callFirstWave();
    struct Case {
        int mode, step;
        bool held;
    };
    // The pairs stand on both sides of the limit: kind 0 lets the map answer from step 13, kind 1
    // from step 11.
    const Case cases[] = {{0, 12, true}, {0, 13, false}, {1, 10, true}, {1, 11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.mode << " step " << c.step);
        ready(0);
        pressSkill(0);
        ASSERT_TRUE(solver->skillArmed);
        // The tutorial is switched on only after the skill has been armed, so its steps affect
        // nothing but the touch on the map.
        s->tutorRunning = true;
        s->tutorMode = c.mode;
        s->tutorStep = c.step;
        EXPECT_EQ(onMap(CLICK_EVENT_BEGAN, cellCentre(true)), !c.held);
        EXPECT_EQ(s->skillRange->isVisible(), !c.held);
        s->tutorRunning = false;
        // One or more cases leave the skill armed and the range showing. Without this reset the
        // next pressSkill would switch the skill off, and the range would look shown in a held
        // case.
        solver->skillArmed = 0;
        s->refreshUI();
    }
}

TEST_F(PlaySceneSkillTest, TheSkillButtonsCarryTheirNames) {
    // The names carry the button's index, counted from 0, which other code can use to find a
    // button by name.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->skillButtons[i]->getName(), "skill_" + std::to_string(i));
}

}  // namespace

// ---- the tutorial's steps at the HUD's taps ---------------------------------------------------

namespace {

// The battle screen with the tutorial's advance counted in place of played.
class TutorialProbeScene : public PlayScene {
public:
    // Only counts. The step and the running flag stay as the test set them, so the number shows
    // how often the screen asked to move on.
    void checkTutorMode() override { ++advances; }
    int advances = 0;
};

// Runs the HUD's handlers against a screen that counts tutorial advances. The inherited s and
// solver point at the probe, so the helpers of the skill tests work on it unchanged.
class PlaySceneTutorialStepTest : public PlaySceneSkillTest {
protected:
    // Calls the HUD test's SetUp and passes over the skill test's, which would enter an ordinary
    // PlayScene. The rest repeats by hand what enterBattle does, with the probe as the screen.
    void SetUp() override {
        PlaySceneHudTest::SetUp();
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = 0;
        // The used overlay is kept until TearDown releases it, as in enterBattle, and a new one
        // takes its place.
        oldOverlays.push_back(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        engine::Scene* scene = engine::Scene::create();
        probe = engine::createAutoreleased<TutorialProbeScene>();
        ASSERT_NE(probe, nullptr);
        // The battle is started before the probe joins the scene, so it is already set up when the
        // scene enters.
        probe->startBattle();
        scene->addChild(probe);
        // This scene is put together without PlayScene::scene(), so the listener entry and the
        // inBattle flag are set here.
        manager->addVlPlayGameListener(probe);
        manager->inBattle = true;
        engine::Director::getInstance()->runWithScene(scene);
        // Gives the opening states up to 120 frames, two seconds, and then fails instead of
        // looping on.
        for (int frame = 0; frame < 120 && state(probe) != GameData::State_Playing; ++frame) run(kFrame);
        ASSERT_EQ(state(probe), GameData::State_Playing);
        s = probe;
        solver = probe->stageSolver;
        manager->saveData->setAppData(1, 1, 1000.0f);
    }
    // The advances one action makes at a tutorial kind and step.
    int advancesAt(int mode, int step, const std::function<void()>& action) {
        // The tutorial runs only during the action, so preparations between two calls are not
        // counted. The result is the difference in the probe's counter, which itself is never
        // reset.
        probe->tutorRunning = true;
        probe->tutorMode = mode;
        probe->tutorStep = step;
        const int before = probe->advances;
        action();
        probe->tutorRunning = false;
        return probe->advances - before;
    }

    TutorialProbeScene* probe = nullptr;
};

TEST_F(PlaySceneTutorialStepTest, TheWaveCallAndTheFastSpeedMoveTheTutorialOnAtTheirSteps) {
    // Setting the flag first makes the single callback count as the confirming tap, so a wave can
    // be called repeatedly without the arming tap.
    auto secondWaveTap = [&] {
        s->waveCallArmed = true;
        s->OnClick_stage_wavestart(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
    };
    EXPECT_EQ(advancesAt(0, 8, secondWaveTap), 1);
    EXPECT_EQ(advancesAt(1, 7, secondWaveTap), 1);
    // Step 7 belongs to kind 1; in kind 0 the same call must move nothing, so kind and step are
    // checked together.
    EXPECT_EQ(advancesAt(0, 7, secondWaveTap), 0);
    // The calls before have used up the armed flag, so this tap is a first one even though the
    // step is right.
    EXPECT_EQ(advancesAt(0, 8, [&] { s->OnClick_stage_wavestart(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true); }), 0)
        << "the first tap only arms the call";

    auto speedTap = [&] { s->OnClick_stage_gamespeed(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true); };
    ASSERT_EQ(solver->speedIndex, 0);
    EXPECT_EQ(advancesAt(0, 10, speedTap), 1);  // to the fast speed
    // The step is still 10, because the probe does not advance it. Only the direction of the
    // change differs, and going back to normal speed does not count.
    EXPECT_EQ(advancesAt(0, 10, speedTap), 0);  // back to normal
}

TEST_F(PlaySceneTutorialStepTest, ArmingAndCastingASkillMoveTheTutorialOnAtTheirSteps) {
    // Set directly, so the skill buttons answer without any tap on a wave button.
    solver->waveStarted = 1;
    ready(0);
    EXPECT_EQ(advancesAt(0, 12, [&] { pressSkill(0); }), 1);
    ASSERT_TRUE(solver->skillArmed);
    const engine::Vec2 at = cellCentre(true);
    // Touch-down and release are counted together: a whole cast moves the tutorial on once, not
    // once for each half.
    EXPECT_EQ(advancesAt(0, 13,
                         [&] {
                             ASSERT_TRUE(onMap(CLICK_EVENT_BEGAN, at));
                             ASSERT_TRUE(onMap(CLICK_EVENT_ENDED, at));
                         }),
              1);
    EXPECT_EQ(solver->skillCoolTimer[0], 0.0f);  // cast
    // A touch that casts nothing moves it on as well.
    EXPECT_EQ(advancesAt(0, 13, [&] { EXPECT_FALSE(onMap(CLICK_EVENT_BEGAN, at)); }), 1);
}

}  // namespace
