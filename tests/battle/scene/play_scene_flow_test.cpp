// The battle screen's course: from the overlay's scene to play, pause and resume, Back, the
// app leaving and returning, retry and continue, the music and the ways out.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/label.h"
#include "platform/engine/scene.h"
#include "scenes/stage_scene.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::kFrame;

// Drives the battle screen through whole engine frames and direct calls to its handlers, then
// checks the game state, the pause pop-up, the manager's fields and the loading overlay. A test
// usually enters through enterBattle, runs 0.2 s to reach State_Playing, and then writes the state
// it wants straight into GameData, so that a case need not be played out. Tests that loop over
// cases end the director and drain the release pool after each one, because the next enterBattle
// runs a new scene on the same director. The manager outlives these screens, so its ad counter and
// review flag are set again wherever a case depends on them.
class PlaySceneFlowTest : public play_scene_test::PlaySceneTest {};

TEST_F(PlaySceneFlowTest, TheOverlaysSceneBringsTheBattleToPlayThroughItsFirstStates) {
    // The last argument keeps enterBattle from stepping its usual first frame; with it the state
    // machine could already have left State_New before the checks below.
    PlayScene* screen = enterBattle(0, 0, false);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(manager->inBattle);
    ASSERT_NE(manager->getVlPlayGameListener(), nullptr);
    const auto* listeners = manager->getVlPlayGameListener();
    EXPECT_NE(std::find(listeners->begin(), listeners->end(), screen), listeners->end());
    EXPECT_EQ(state(screen), GameData::State_New);
    EXPECT_TRUE(screen->isScheduled(&PlayScene::onBattleTimer));

    // Only changes are recorded, once per frame, starting with the state before the first frame.
    // The 30 frames cover half a second, and a state that came and went inside one frame would not
    // appear in the list.
    std::vector<int> seen{state(screen)};
    for (int frame = 0; frame < 30; ++frame) {
        run(kFrame);
        if (seen.back() != state(screen)) seen.push_back(state(screen));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 3, 4, 5}));
    EXPECT_TRUE(game(screen)->started);
    EXPECT_TRUE(screen->stageSolver->running);
    EXPECT_FALSE(screen->effectScreenLayer->isVisible());  // the start effect shows nothing
}

TEST_F(PlaySceneFlowTest, TheStartEffectLastsATenthOfASecond) {
    PlayScene* screen = enterBattle();
    // The wait is bounded at five frames, so a state machine that never reaches the effect fails
    // at the assertion instead of hanging the test.
    for (int frame = 0; frame < 5 && state(screen) != GameData::State_StartEffect; ++frame) run(kFrame);
    ASSERT_EQ(state(screen), GameData::State_StartEffect);
    // run() steps whole frames until the time is covered: 0.08 s takes 5 frames, about 0.083 s,
    // still short of 0.1 s. The 0.04 s below takes 3 more, which makes about 0.133 s and passes
    // the end of the effect.
    run(0.08f);
    EXPECT_EQ(state(screen), GameData::State_StartEffect);
    run(0.04f);
    EXPECT_EQ(state(screen), GameData::State_Playing);
}

TEST_F(PlaySceneFlowTest, PauseAndResumeActOnlyInTheirStates) {
    // One row is one call of setPaues in one state. Pausing is ignored in the three states before
    // play and accepted in State_Playing, 7 and State_Finished; resuming a battle that is not
    // paused changes nothing.
    const struct {
        int state;
        bool pause;
        int stateAfter;
        bool popUpShown;
    } cases[] = {
        {GameData::State_New, true, GameData::State_New, false},
        {GameData::State_Ready, true, GameData::State_Ready, false},
        {GameData::State_StartEffect, true, GameData::State_StartEffect, false},
        {GameData::State_Playing, true, GameData::State_Paused, true},
        {GameData::State_Playing, false, GameData::State_Playing, false},
        {7, true, GameData::State_Paused, true},
        {GameData::State_Finished, true, GameData::State_Paused, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << (c.pause ? " pause" : " resume"));
        PlayScene* screen = enterBattle();
        run(0.2f);
        // The state is overwritten once the battle is in play, so the only thing that differs
        // between the rows is what setPaues sees.
        game(screen)->state = c.state;
        screen->setPaues(c.pause);
        EXPECT_EQ(state(screen), c.stateAfter);
        EXPECT_EQ(pausePopUpShown(screen), c.popUpShown);
        // messageHold has to go together with the pop-up: a refused pause must not leave the
        // manager holding messages.
        EXPECT_EQ(manager->messageHold, c.popUpShown);
        // The running scene goes first and the autoreleased objects after it, as in TearDown, so
        // that the next row starts on a fresh scene.
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, APausedBattleStandsStillAndResumesWhereItWas) {
    PlayScene* screen = enterBattle();
    run(0.2f);
    screen->setPaues(true);
    // If the second call saved the state again, savedState would become State_Paused and the
    // resume below could not return to State_Playing.
    screen->setPaues(true);  // a second pause keeps the first saved state
    EXPECT_EQ(game(screen)->savedState, GameData::State_Playing);
    EXPECT_FALSE(screen->stageSolver->running);
    // The screen's timers stand: the fixed steps do not advance.
    const float clock = screen->stageSolver->waveClock;
    // Both clocks are read after the pause and compared exactly, not within a tolerance: a paused
    // solver must not add even one partial step while the director keeps running its frames.
    const float accumulator = screen->stageSolver->accumulator;
    run(0.5f);
    EXPECT_EQ(screen->stageSolver->accumulator, accumulator);
    EXPECT_EQ(screen->stageSolver->waveClock, clock);
    // The modal pause pop-up switched the screen's keys off; they are back on for Back.
    EXPECT_TRUE(screen->getKeyboardListener()->isEnabled());

    // One resume undoes both pauses; the calls are not counted.
    screen->setPaues(false);
    EXPECT_EQ(state(screen), GameData::State_Playing);
    EXPECT_TRUE(screen->stageSolver->running);
    EXPECT_FALSE(pausePopUpShown(screen));
    EXPECT_FALSE(manager->messageHold);
    // The timer is looked up in the scheduler with the screen as its target, which shows that the
    // resume kept or restored the battle's own timer and not just the running flag.
    EXPECT_TRUE(screen->getScheduler()->isScheduled(&PlayScene::onBattleTimer, screen));
}

TEST_F(PlaySceneFlowTest, BackIsRoutedByWhatIsShown) {
    // What is on the screen when Back arrives. The last two differ only in the tutorial step, 12
    // against 11, which decides whether Back is swallowed or pauses as usual.
    enum Setup { Entering, Playing, Paused, PopUp, PopUpOverPause, Finished, TutorialHold, TutorialFree };
    const struct {
        Setup setup;
        int mode;
        int stateAfter;
        bool pausePopUp;
        bool popUp;
        int loading;  // the loading overlay's screen, -1 none
    } cases[] = {
        {Entering, 0, GameData::State_Playing, false, false, -1},
        {Playing, 0, GameData::State_Paused, true, false, -1},
        {Paused, 0, GameData::State_Playing, false, false, -1},
        // A pop-up closes first and its pause ends with it.
        {PopUp, 0, GameData::State_Playing, false, false, -1},
        // Over the pause pop-up the battle stays paused when the pop-up closes.
        {PopUpOverPause, 0, GameData::State_Paused, true, false, -1},
        {Finished, 0, GameData::State_Finished, false, false, LoadingLayer::kMenuScreen},
        // Back in state 13 leads to the menu also after a challenge battle.
        {Finished, 2, GameData::State_Finished, false, false, LoadingLayer::kMenuScreen},
        {TutorialHold, 0, GameData::State_Playing, false, false, -1},
        {TutorialFree, 0, GameData::State_Paused, true, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "setup " << c.setup << " mode " << c.mode);
        PlayScene* screen = enterBattle(c.mode);
        run(0.2f);
        ASSERT_EQ(state(screen), GameData::State_Playing);
        switch (c.setup) {
            case Entering:
                // Calling onEnter by hand puts a battle already in play back into its entry
                // transition. Back is ignored there: the state stays State_Playing and no pop-up
                // opens.
                screen->onEnter();  // the entry transition runs again
                break;
            case Paused:
                screen->setPaues(true);
                break;
            case PopUp:
                // Nothing pauses the battle explicitly here. The expected State_Playing after Back
                // therefore also covers the resume when this pop-up closes.
                screen->showPopLayer(1);
                break;
            case PopUpOverPause:
                // The pause comes before the pop-up, so Back meets two layers and must remove only
                // the upper one.
                screen->setPaues(true);
                screen->showPopLayer(0);
                break;
            case Finished:
                game(screen)->state = GameData::State_Finished;
                break;
            case TutorialHold:
            case TutorialFree:
                screen->tutorRunning = true;
                screen->tutorMode = 0;
                // In tutorial kind 0, step 12 holds Back, while at step 11 the battle still
                // pauses.
                screen->tutorStep = c.setup == TutorialHold ? 12 : 11;
                break;
            default:
                break;
        }
        back(screen);
        EXPECT_EQ(state(screen), c.stateAfter);
        EXPECT_EQ(pausePopUpShown(screen), c.pausePopUp);
        EXPECT_EQ(screen->popLayer->isVisible(), c.popUp);
        // When a screen change is expected, the overlay's id tells which one. Otherwise it is
        // enough that the overlay has not been added to this screen.
        if (c.loading >= 0) {
            EXPECT_EQ(manager->loadingLayer->getLoadingId(), c.loading);
        } else {
            EXPECT_NE(manager->loadingLayer->getParent(), screen);
        }
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, TheAppLeavingPausesOnlyAPlayableBattleAndItsReturnKeepsThePause) {
    // Only State_Playing and 7 are paused when the app leaves. The four end states must come
    // through onPause and onResume unchanged, without a pause pop-up over the result.
    const struct {
        int state;
        bool pauses;
    } cases[] = {
        {GameData::State_Playing, true},  {7, true},
        {GameData::State_Over, false},    {GameData::State_Lost, false},
        {GameData::State_Result, false},  {GameData::State_Finished, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        PlayScene* screen = enterBattle();
        run(0.2f);
        game(screen)->state = c.state;
        screen->onPause();
        EXPECT_EQ(pausePopUpShown(screen), c.pauses);
        // The return must not resume by itself: a battle paused by onPause stays in State_Paused
        // with its pop-up up until the player acts.
        screen->onResume();
        EXPECT_EQ(state(screen), c.pauses ? GameData::State_Paused : c.state);
        EXPECT_EQ(pausePopUpShown(screen), c.pauses);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, RetryAndContinueRestartTheStateMachineFromTheStart) {
    for (bool retry : {true, false}) {
        SCOPED_TRACE(retry ? "retry" : "continue");
        PlayScene* screen = enterBattle();
        run(0.2f);
        game(screen)->state = GameData::State_Finished;
        // Three refills bought and a skill's leftovers on the map, the refill pop-up open.
        screen->stageSolver->manaRefillCount = 3;
        // Brings the price label in line with the count of three just written. The continue case
        // expects the resulting "10" to survive, while a retry must put the label back to "500".
        screen->changeManaRefillCondition();
        screen->showManaRefillPop();
        // An empty node stands for whatever a skill left behind; both ways of restarting must
        // clear it from the layer.
        screen->skillLayer->addChild(engine::Node::create());
        if (retry)
            screen->resetGame();
        else
            screen->continueGame();
        // Checked before another frame runs, so the new state and its changed flag must come from
        // the call itself.
        EXPECT_EQ(state(screen), GameData::State_New);
        EXPECT_TRUE(game(screen)->changed);
        EXPECT_TRUE(screen->skillLayer->getChildren().empty());
        // A retry starts the refill prices again and closes the pop-up; a continue keeps both.
        EXPECT_EQ(screen->manaRefillPop->isVisible(), !retry);
        EXPECT_EQ(screen->manaRefillPriceLabel->getString(), retry ? "500" : "10");
        run(0.2f);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        EXPECT_TRUE(screen->stageSolver->running);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, TheWaysOutLeadToTheMenuOrTheChallengeList) {
    enum Button { PauseMenu, ResultMenu, Quit };
    // The pause and result menus return to the challenge list in mode 2 and to the menu in the
    // other modes tried. Quit goes to the menu even in mode 2.
    const struct {
        Button button;
        int mode;
        int loading;
    } cases[] = {
        {PauseMenu, 0, LoadingLayer::kMenuScreen},  {PauseMenu, 1, LoadingLayer::kMenuScreen},
        {PauseMenu, 2, LoadingLayer::kStageScreen}, {ResultMenu, 2, LoadingLayer::kStageScreen},
        {ResultMenu, 1, LoadingLayer::kMenuScreen}, {Quit, 2, LoadingLayer::kMenuScreen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "button " << c.button << " mode " << c.mode);
        // Both statics start at values the challenge exit must not leave behind, 0 and 7. The
        // later check for 2 and 0 then passes only if the exit wrote them.
        StageScene::gamemode = 0;
        StageScene::stageIdx = 7;
        PlayScene* screen = enterBattle(c.mode);
        run(0.2f);
        if (c.button == PauseMenu) screen->OnClick_Pause_GoMenu();
        if (c.button == ResultMenu) screen->OnClick_Menu_End();
        if (c.button == Quit) screen->OnClick_Quit_End();
        EXPECT_EQ(manager->loadingLayer->getLoadingId(), c.loading);
        // Touches are switched off in the same call, so a second tap cannot start another way out
        // while the overlay loads.
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        EXPECT_TRUE(screen->stageSolver->ended);
        if (c.loading == LoadingLayer::kStageScreen) {
            EXPECT_EQ(StageScene::gamemode, 2);
            EXPECT_EQ(StageScene::stageIdx, 0);
        }
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, ADueFullScreenAdDelaysTheResultMenuByHalfASecond) {
    PlayScene* screen = enterBattle();
    run(0.2f);
    manager->setReviewClicked(true);
    // A point of 1 together with a clicked review is enough to make the ad due at this exit.
    manager->setFullAdPoint(1);
    ASSERT_TRUE(manager->getReviewClicked());
    ASSERT_EQ(manager->getFullAdPoint(), 1);
    screen->OnClick_Menu_End();
    // The counter is spent at the tap, before the delay, while the screen change is still pending.
    EXPECT_EQ(manager->getFullAdPoint(), 0);
    EXPECT_NE(manager->loadingLayer->getLoadingId(), LoadingLayer::kMenuScreen);
    // After about 0.4 s the menu must not be loading yet; the further 0.15 s brings the total to
    // about 0.55 s, past the half second.
    run(0.4f);
    EXPECT_NE(manager->loadingLayer->getLoadingId(), LoadingLayer::kMenuScreen);
    run(0.15f);
    EXPECT_EQ(manager->loadingLayer->getLoadingId(), LoadingLayer::kMenuScreen);
}

TEST_F(PlaySceneFlowTest, ThePauseMenuCountsTowardsTheAdOnlyAfterTheReviewPrompt) {
    for (bool reviewed : {false, true}) {
        PlayScene* screen = enterBattle();
        manager->setReviewClicked(reviewed);
        // The counter belongs to the manager and would carry over from one pass to the next, so
        // each pass starts it at 0. A single exit then gives 0 or 1.
        manager->setFullAdPoint(0);
        screen->OnClick_Pause_GoMenu();
        EXPECT_EQ(manager->getFullAdPoint(), reviewed ? 1 : 0);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneFlowTest, TheEndOfABattleSetsTheResultStateByModeAndCountsTheAd) {
    // Only mode 0 has a separate state for a loss. Modes 1 and 2 end in State_Over even when lost,
    // so the win flag has to be read to tell the outcome.
    const struct {
        int mode;
        bool win;
        int state;
    } cases[] = {
        {0, true, GameData::State_Over}, {0, false, GameData::State_Lost},
        {1, false, GameData::State_Over}, {2, false, GameData::State_Over},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.win ? " win" : " loss"));
        PlayScene* screen = enterBattle(c.mode);
        run(0.2f);
        manager->setReviewClicked(true);
        manager->setFullAdPoint(2);
        screen->stageSolver->endGame(c.win);
        EXPECT_EQ(state(screen), c.state);
        EXPECT_EQ(game(screen)->win, c.win);
        EXPECT_TRUE(game(screen)->changed);
        // Ending a battle adds one point, here 2 to 3, without spending the counter; that happens
        // on the ways out.
        EXPECT_EQ(manager->getFullAdPoint(), 3);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST(PlaySceneMusic, TheTrackFollowsModeAndStage) {
    // Modes 0 and 2 choose by stage index, and mode 1 has its own choice: index 3 gives "004.ogg"
    // there. An index past the end (25 in mode 0, 5 in mode 1) or an unknown mode (3, -1) gives an
    // empty name instead of a fallback track.
    const struct {
        int mode, stage;
        std::string track;
    } cases[] = {
        {0, 0, "005.ogg"}, {0, 9, "002.ogg"}, {2, 12, "001.ogg"}, {0, 19, "004.ogg"}, {2, 24, "003.ogg"},
        {1, 3, "004.ogg"}, {1, 0, "005.ogg"}, {1, 5, ""},         {0, 25, ""},        {3, 0, ""},
        {-1, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayScene::stageMusic(c.mode, c.stage), c.track) << c.mode << " " << c.stage;
}

TEST_F(PlaySceneFlowTest, EntryAndExitSetAndClearTheManagersBattleFields) {
    PlayScene* screen = enterBattle(1, 3);
    EXPECT_EQ(manager->getMainLayer(), screen);
    // The cast names the RewardListener base explicitly, so the comparison is made with the same
    // base pointer that the manager stores.
    EXPECT_EQ(manager->rewardListener, static_cast<RewardListener*>(screen));
    EXPECT_TRUE(screen->isEnteredFully());

    manager->setReviewClicked(true);
    // Makes an ad due before leaving, so that the counter's return to 0 at the end shows that the
    // exit itself handled it.
    manager->setFullAdPoint(1);
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    // The frames let the director carry out the replacement and run the old screen's exit before
    // the manager is examined.
    run(2 * kFrame);
    EXPECT_FALSE(manager->inBattle);
    EXPECT_EQ(manager->getMainLayer(), nullptr);
    EXPECT_EQ(manager->rewardListener, nullptr);
    const auto* listeners = manager->getVlPlayGameListener();
    if (listeners) {
        // The screen may already have been destroyed, so its pointer is only compared with the
        // list entries and never followed. The manager may also have no list left, hence the test
        // above.
        EXPECT_EQ(std::find(listeners->begin(), listeners->end(), screen), listeners->end());
    }
    EXPECT_EQ(manager->getFullAdPoint(), 0);  // the ad was shown at the exit
}

}  // namespace
