// The Back key and the pause button against what holds the battle: play, the pause pop-up (with
// a confirmation open on it or not), a pop-up of the pop layer, the end of the battle and its
// result, each with the shop open over it or not, and the app going to the background and coming
// back in between.

#include <gtest/gtest.h>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_pop_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/sprite_frame_cache.h"
#include "scenes/shop_scene.h"
#include "tests/battle/scene/hud_fixture.h"

namespace {

using play_scene_test::kFrame;

class PlaySceneBackTest : public play_scene_test::HudTest {
protected:
    // The Back key as the phone sends it: down, then up, through the view.
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }
    // The app leaving and coming back, as the app delegate hands it on: no frame runs between.
    void background() {
        engine::Director::getInstance()->pause();
        if (VlLayer* main = manager->getMainLayer()) main->onPause();
    }
    void foreground() {
        engine::Director::getInstance()->resume();
        if (VlLayer* main = manager->getMainLayer()) main->onResume();
    }

    static bool shopOnStack(PlayScene* screen) {
        for (const _LayerData& entry : screen->getLayerStack())
            if (entry.layer == screen->shopLayer) return screen->shopLayer != nullptr;
        return false;
    }
    // The battle's rules take their steps: the wave clock, running since the first wave call,
    // moves (or starts the next wave over).
    bool battleRuns(PlayScene* screen) {
        const float clock = screen->stageSolver->waveClock;
        run(0.1f);
        return screen->stageSolver->waveClock != clock;
    }
};

TEST_F(PlaySceneBackTest, BackAndThePauseButtonAgainstWhatHoldsTheBattle) {
    enum Held { Playing, Paused, Confirming, PopUp, Won, Finished };
    enum Input { Back, PauseButton };
    const struct {
        const char* name;
        Held held;
        bool shop, away;
        Input input;
        // Expected.
        int state;
        bool pausePopUp, popUp, shopAfter, runs, leaves;
        bool confirmation = false;
    } cases[] = {
        {"play: Back pauses", Playing, false, false, Back, GameData::State_Paused, true, false, false, false, false},
        {"play: the button pauses", Playing, false, false, PauseButton, GameData::State_Paused, true, false, false,
         false, false},
        {"play, away and back: the pause holds, Back continues", Playing, false, true, Back, GameData::State_Playing,
         false, false, false, true, false},
        {"play, away and back: the button stays under the pause pop-up", Playing, false, true, PauseButton,
         GameData::State_Paused, true, false, false, false, false},
        {"shop over play: Back closes the shop and play goes on", Playing, true, false, Back, GameData::State_Playing,
         false, false, false, true, false},
        {"shop over play: the button is under the shop", Playing, true, false, PauseButton, GameData::State_Playing,
         false, false, true, false, false},
        {"shop over play, away and back: Back closes the shop", Playing, true, true, Back, GameData::State_Playing,
         false, false, false, true, false},
        {"shop over play, away and back: the button is under the shop", Playing, true, true, PauseButton,
         GameData::State_Playing, false, false, true, false, false},
        {"pause: Back continues", Paused, false, false, Back, GameData::State_Playing, false, false, false, true,
         false},
        {"pause: the button is under the pause pop-up", Paused, false, false, PauseButton, GameData::State_Paused,
         true, false, false, false, false},
        {"pause, away and back: Back continues", Paused, false, true, Back, GameData::State_Playing, false, false,
         false, true, false},
        {"pause, away and back: the button is under the pause pop-up", Paused, false, true, PauseButton,
         GameData::State_Paused, true, false, false, false, false},
        // Back on a confirmation answers No; the pause pop-up, its keys off under it, stays.
        {"a confirmation on the pause: Back answers No and the pause holds", Confirming, false, false, Back,
         GameData::State_Paused, true, false, false, false, false},
        {"a confirmation on the pause, away and back: Back answers No", Confirming, false, true, Back,
         GameData::State_Paused, true, false, false, false, false},
        {"a confirmation on the pause: the button is under it", Confirming, false, false, PauseButton,
         GameData::State_Paused, true, false, false, false, false, true},
        {"pop-up: Back closes it and play goes on", PopUp, false, false, Back, GameData::State_Playing, false, false,
         false, true, false},
        {"pop-up: the button is under it", PopUp, false, false, PauseButton, GameData::State_Paused, false, true,
         false, false, false},
        {"pop-up, away and back: no pause pop-up over it, Back closes it", PopUp, false, true, Back,
         GameData::State_Playing, false, false, false, true, false},
        {"pop-up, away and back: the button is under it", PopUp, false, true, PauseButton, GameData::State_Paused,
         false, true, false, false, false},
        // No tap reaches the shop's opener through the pause pop-up or a pop-up; the rows hold
        // whatever opens the shop over them: the pause outlasts the shop.
        {"shop over the pause: Back closes the shop, the pause holds", Paused, true, false, Back,
         GameData::State_Paused, true, false, false, false, false},
        {"shop over the pause, away and back: Back closes the shop", Paused, true, true, Back,
         GameData::State_Paused, true, false, false, false, false},
        {"shop over a pop-up: Back closes the shop, the pop-up still holds the battle", PopUp, true, false, Back,
         GameData::State_Paused, false, true, false, false, false},
        {"shop over a pop-up, away and back: Back closes the shop", PopUp, true, true, Back, GameData::State_Paused,
         false, true, false, false, false},
        {"won: Back waits for the result", Won, false, false, Back, GameData::State_Over, false, false, false, false,
         false},
        {"won: the button does nothing", Won, false, false, PauseButton, GameData::State_Over, false, false, false,
         false, false},
        {"won, away and back: no pause", Won, false, true, Back, GameData::State_Over, false, false, false, false,
         false},
        {"shop over the win: Back closes the shop, the result comes", Won, true, false, Back, GameData::State_Over,
         false, false, false, false, false},
        {"result: Back leaves for the menu", Finished, false, false, Back, GameData::State_Finished, false, false,
         false, false, true},
        {"result: the button does nothing", Finished, false, false, PauseButton, GameData::State_Finished, false,
         false, false, false, false},
        {"result, away and back: Back leaves for the menu", Finished, false, true, Back, GameData::State_Finished,
         false, false, false, false, true},
        {"shop over the result: Back closes only the shop", Finished, true, false, Back, GameData::State_Finished,
         false, false, false, false, false},
        {"shop over the result: the button is under the shop", Finished, true, false, PauseButton,
         GameData::State_Finished, false, false, true, false, false},
        {"shop over the result, away and back: Back closes only the shop", Finished, true, true, Back,
         GameData::State_Finished, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row on a fresh director: the last row's end took the view and the sheets.
        engine::Director::getInstance()->setOpenGLView(engine::GLView::create("test"));
        for (const char* sheet : {"game.plist", "common.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        manager->setReviewPlayCnt(0);  // no review prompt over the result
        PlayScene* screen = enterPlay(0, 2);
        ASSERT_NE(screen, nullptr);
        screen->stageSolver->stageWaveStart(0.0f, 0.0f);  // the first wave called: the wave clock runs
        ASSERT_TRUE(battleRuns(screen));
        switch (c.held) {
            case Paused:
            case Confirming:
                tap(screen->pauseButton);
                if (c.held == Confirming) {
                    screen->pauseLayer->OnClick_Menu(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, true);
                    screen->pauseLayer->OnClick_Menu(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
                    ASSERT_NE(screen->pauseLayer->confirmation(), nullptr);
                }
                break;
            case PopUp:
                screen->showPopLayer(1);
                break;
            case Won:
                screen->stageSolver->endGame(true);
                break;
            case Finished:
                screen->stageSolver->endGame(true);
                run(1.0f);
                break;
            default:
                break;
        }
        // The short-of-rubies answer opens the shop over whatever holds the battle.
        if (c.shop) screen->noRubyEnd();
        run(kFrame);
        if (c.away) {
            background();
            foreground();
        }
        if (c.input == Back) {
            pressBack();
        } else {
            tap(screen->pauseButton);
        }
        run(0.1f);  // the shop closes a moment after its Back

        EXPECT_EQ(state(screen), c.state);
        EXPECT_EQ(pausePopUpShown(screen), c.pausePopUp);
        EXPECT_EQ(screen->popLayer->isVisible(), c.popUp);
        EXPECT_EQ(shopOnStack(screen), c.shopAfter);
        EXPECT_EQ(screen->shopOpen, c.shopAfter);
        EXPECT_EQ(screen->pauseLayer->confirmation() != nullptr, c.confirmation);
        EXPECT_EQ(battleRuns(screen), c.runs);
        EXPECT_EQ(manager->loadingLayer->getParent() == screen &&
                      manager->loadingLayer->getLoadingId() == LoadingLayer::kMenuScreen,
                  c.leaves);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

}  // namespace
