// The pause pop-up over a paused battle: its panel, the sound switch and its music, continue and
// Back, and the two confirmations with their answers, all through taps and the Back key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/battle/scene/hud_fixture.h"

namespace play_scene_test {
namespace {

// These cases drive the pause pop-up over a running battle and read the results back from the
// screen, the sound settings, the audio call log and the logged Java calls. enterPause brings up
// the battle and the pop-up, taps and pressBack act on it through the view, and answer finds the
// buttons of an open confirmation. Cases that enter more than one battle call leave at the end of
// each round, because the view and sheet frames have to be put back before the next. The sound
// settings and the string table live in the shared manager, so SetUp and TearDown both reset them.
class PauseLayerTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The base fixture loads only the game and common sheets; the pause buttons also need the
        // option sheet.
        loadSheets();
        // The table is dropped and its pointer cleared first, so stringLoad fills a fresh one
        // under the search paths the base fixture has just set.
        delete manager->stringMap;
        manager->stringMap = nullptr;
        manager->stringLoad();
        ASSERT_TRUE(manager->soundLoad());
        manager->setSoundOn(true);
        manager->setMusicOn(true);
    }
    void TearDown() override {
        HudTest::TearDown();
        delete manager->stringMap;
        // Cleared after the delete so that the next SetUp, which deletes the pointer again, does
        // not free it twice.
        manager->stringMap = nullptr;
        // A case may finish with sound off, as the panel test does after its second round; the
        // next one must not inherit that.
        manager->setSoundOn(true);
        manager->setMusicOn(true);
    }

    // A battle in play, paused as its pause button pauses it.
    PlayScene* enterPause(int mode = 0, int stage = 0) {
        // Null means the battle could not be entered. This helper returns a value and so cannot
        // use ASSERT; callers check for null themselves before touching the screen.
        PlayScene* screen = enterPlay(mode, stage);
        if (!screen) return nullptr;
        screen->setPaues(true);
        EXPECT_EQ(state(screen), GameData::State_Paused);
        EXPECT_TRUE(pausePopUpShown(screen));
        return screen;
    }

    // Sends both halves of the key press through the view, so whichever layer currently holds the
    // keys answers, not one picked by the test.
    void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }

    static void clearAudio() { audio::AudioEngine::getInstance()->clearCallLog(); }
    // Counts the calls logged since the last clearAudio, so clear just before the action under
    // test. The cast to int lets the count be compared with plain literals.
    static int audioCalls(const std::string& operation, const std::string& file = {}) {
        return static_cast<int>(audio::AudioEngine::getInstance()->findCalls(operation, file).size());
    }
    static int clicks() { return audioCalls("playEffect", "mfx/btn_click.wav"); }

    // The button of the open confirmation with that name.
    static CCTouchSprite* answer(PauseLayer* pause, const char* name) {
        // Looked up anew on each call, as a confirmation comes and goes. The result is null when
        // none is open or no touch button has that name, and tap would dereference it, so assert
        // on it before tapping.
        CCPopLayer* pop = pause->confirmation();
        if (!pop || !pop->getPanel()) return nullptr;
        return dynamic_cast<CCTouchSprite*>(pop->getPanel()->getChildByName(name));
    }

    static void loadSheets() {
        for (const char* sheet : {"game.plist", "common.plist", "option.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    // The battle ends, so that the next case can enter one; the director's end takes the view
    // that taps go through and the sheets' frames.
    static void leave() {
        // The order matters: end the director, drain the pool so that released objects really go,
        // then set a new view and reload the frames. Screen and pause pointers taken before this
        // call must not be used after it.
        engine::Director* director = engine::Director::getInstance();
        director->end();
        engine::ReleasePool::instance().drain();
        director->setOpenGLView(engine::GLView::create("test"));
        loadSheets();
    }
};

TEST_F(PauseLayerTest, ThePanelCarriesSixNamedButtonsWithTheSoundSettingShown) {
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn ? "sound on" : "sound off");
        // Set before the battle is entered, so the pop-up finds the setting already in place when
        // it opens.
        manager->setSoundOn(soundOn);
        PlayScene* screen = enterPause();
        ASSERT_NE(screen, nullptr);
        PauseLayer* pause = screen->pauseLayer;
        EXPECT_EQ(pause->getOpacity(), 196);
        EXPECT_EQ(pause->panel->getPosition(), engine::Vec2(640.0f, 360.0f));
        EXPECT_EQ(frameOf(pause->panel), frame("common/popup.webp"));
        const engine::Size size = pause->panel->getContentSize();
        // Positions are relative to the panel. The close button is measured from the top right
        // corner, 15 in on both axes; the others sit at fixed points. The two sound buttons share
        // one name and one place, so only their visibility tells them apart.
        const struct {
            CCTouchSprite* button;
            const char* frame;
            const char* name;
            engine::Vec2 position;
        } buttons[] = {
            {pause->closeButton, "common/close.webp", "pause_close", {size.width - 15.0f, size.height - 15.0f}},
            {pause->soundOnButton, "option/button_sound_on.webp", "pause_sound", {204.0f, 520.0f}},
            {pause->soundOffButton, "option/button_sound_off.webp", "pause_sound", {204.0f, 520.0f}},
            {pause->menuButton, "option/button_menu.webp", "pause_menu", {204.0f, 410.0f}},
            {pause->restartButton, "option/button_new.webp", "pause_restart", {204.0f, 300.0f}},
            {pause->continueButton, "option/button_continue.webp", "pause_continue", {204.0f, 80.0f}},
        };
        for (const auto& b : buttons) {
            // Traced by frame, not by name, since two rows are both called pause_sound.
            SCOPED_TRACE(b.frame);
            ASSERT_NE(b.button, nullptr);
            EXPECT_EQ(b.button->getParent(), pause->panel);
            EXPECT_EQ(frameOf(b.button), frame(b.frame));
            EXPECT_EQ(b.button->getName(), b.name);
            EXPECT_EQ(b.button->getPosition(), b.position);
            EXPECT_NE(b.button->getSelectedImage(), nullptr);
        }
        EXPECT_EQ(pause->soundOnButton->isVisible(), soundOn);
        EXPECT_EQ(pause->soundOffButton->isVisible(), !soundOn);
        leave();
    }
}

TEST_F(PauseLayerTest, SoundSwitchesEffectsAndMusicTogetherAndRestartsTheBattlesTrack) {
    // Modes 0 and 2 agree with one track per five stages: stage 7 gives 7 / 5 = 1, the second
    // track, 002.ogg, which mode 1 already plays at stage 1. Stage 25 in mode 0 and stage 5 in
    // mode 1 both land one past the fifth track and expect no music.
    const struct {
        int mode;
        int stage;
        const char* track;  // empty: no music
    } cases[] = {
        {0, 0, "005.ogg"}, {0, 7, "002.ogg"}, {2, 14, "001.ogg"}, {0, 19, "004.ogg"}, {2, 24, "003.ogg"},
        {1, 0, "005.ogg"}, {1, 1, "002.ogg"}, {1, 2, "001.ogg"},  {1, 3, "004.ogg"},  {1, 4, "003.ogg"},
        {1, 5, ""},        {0, 25, ""},
    };
    // One paused battle serves all the rows, because the mode and stage are static fields that
    // each row overwrites.
    PlayScene* screen = enterPause();
    ASSERT_NE(screen, nullptr);
    PauseLayer* pause = screen->pauseLayer;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " stage " << c.stage);
        // The switch reads the battle being played.
        PlayScene::m_gamemode = c.mode;
        PlayScene::m_stageIdx = c.stage;

        clearAudio();
        // The button shows the present setting, so tapping the "on" button turns sound off.
        tap(pause->soundOnButton);
        EXPECT_FALSE(manager->getSoundOn());
        EXPECT_FALSE(manager->getMusicOn());
        EXPECT_FALSE(pause->soundOnButton->isVisible());
        EXPECT_TRUE(pause->soundOffButton->isVisible());
        EXPECT_EQ(audioCalls("stopBackgroundMusic"), 1);
        // Switching off is silent and switching on clicks once: the click follows the setting as
        // it stands after the tap.
        EXPECT_EQ(clicks(), 0);

        clearAudio();
        tap(pause->soundOffButton);
        EXPECT_TRUE(manager->getSoundOn());
        EXPECT_TRUE(manager->getMusicOn());
        EXPECT_TRUE(pause->soundOnButton->isVisible());
        EXPECT_FALSE(pause->soundOffButton->isVisible());
        EXPECT_EQ(clicks(), 1);
        const std::vector<audio::CallRecord> played = audio::AudioEngine::getInstance()->findCalls("playBackgroundMusic");
        if (*c.track) {
            // Fatal, because the next line indexes the first record.
            ASSERT_EQ(played.size(), 1u);
            EXPECT_EQ(played[0].file, std::string("mfx/") + c.track);
        } else {
            EXPECT_TRUE(played.empty());
        }
        // The battle stays paused throughout.
        EXPECT_EQ(state(screen), GameData::State_Paused);
    }
}

TEST_F(PauseLayerTest, ContinueCloseAndBackResumeTheBattle) {
    enum Way { Continue, Close, Back };
    for (Way way : {Continue, Close, Back}) {
        SCOPED_TRACE(testing::Message() << "way " << way);
        PlayScene* screen = enterPause();
        ASSERT_NE(screen, nullptr);
        clearAudio();
        if (way == Continue) tap(screen->pauseLayer->continueButton);
        if (way == Close) tap(screen->pauseLayer->closeButton);
        if (way == Back) pressBack();
        EXPECT_EQ(state(screen), GameData::State_Playing);
        EXPECT_FALSE(pausePopUpShown(screen));
        EXPECT_TRUE(screen->stageSolver->running);
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        // Back touches no button, so it resumes without a click; the two taps click once each.
        EXPECT_EQ(clicks(), way == Back ? 0 : 1);
        leave();
    }
}

TEST_F(PauseLayerTest, AConfirmationHoldsThePausePopUpUntilItsNoOrBack) {
    enum Ask { Menu, Restart };
    enum Answer { No, Back };
    const struct {
        Ask ask;
        Answer answer;
    } cases[] = {{Menu, No}, {Menu, Back}, {Restart, No}, {Restart, Back}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ask " << c.ask << " answer " << c.answer);
        PlayScene* screen = enterPause();
        ASSERT_NE(screen, nullptr);
        PauseLayer* pause = screen->pauseLayer;
        // The log is cleared each round, so the counts below belong to this confirmation alone:
        // the ad shows once on asking and is hidden only by the answer.
        android::JavaHandlers::instance().clearCalls();
        tap(c.ask == Menu ? pause->menuButton : pause->restartButton);
        EXPECT_EQ(javaCalls("showMidAd"), 1);
        EXPECT_EQ(javaCalls("hideMidAd"), 0);
        CCPopLayer* pop = pause->confirmation();
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->getParent(), pause);
        EXPECT_FALSE(pop->getCloseButton()->isVisible());
        EXPECT_EQ(pop->getMessageLabel()->getString(),
                  manager->getstringDataStr(c.ask == Menu ? "gamegiveup" : "gameretry"));
        EXPECT_FALSE(pop->getMessageLabel()->getString().empty());
        EXPECT_EQ(pop->getPanel()->getPosition(), engine::Vec2(1006.0f, 360.0f));
        EXPECT_EQ(pop->getPanel()->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        // Yes sits at three quarters of the width and No at one quarter; a width of 400 would put
        // them at 300 and 100.
        const float width = pop->getPopSize().width;
        ASSERT_NE(answer(pause, "confirm_yes"), nullptr);
        ASSERT_NE(answer(pause, "confirm_no"), nullptr);
        EXPECT_EQ(answer(pause, "confirm_yes")->getPosition(), engine::Vec2(width * 0.75f, 89.0f));
        EXPECT_EQ(answer(pause, "confirm_no")->getPosition(), engine::Vec2(width * 0.25f, 89.0f));
        EXPECT_EQ(frameOf(answer(pause, "confirm_yes")), frame("common/yes.webp"));
        EXPECT_EQ(frameOf(answer(pause, "confirm_no")), frame("common/no.webp"));

        // The pause pop-up's own buttons wait for the answer.
        EXPECT_FALSE(pause->OnClick_Continue(pause->continueButton, nullptr, CLICK_EVENT_BEGAN, 0, true));
        // The handlers are called directly, so this shows that they refuse by themselves, not
        // merely that the confirmation covers the buttons.
        EXPECT_FALSE(pause->OnClick_Menu(pause->menuButton, nullptr, CLICK_EVENT_ENDED, 0, true));
        EXPECT_EQ(state(screen), GameData::State_Paused);

        if (c.answer == No)
            tap(answer(pause, "confirm_no"));
        else
            pressBack();  // the screen leaves this Back to the confirmation
        // Gives the confirmation a moment to close. The pop pointer is not used past here; the
        // checks ask the pause layer again.
        run(0.05f);
        EXPECT_EQ(javaCalls("hideMidAd"), 1);
        EXPECT_EQ(pause->confirmation(), nullptr);
        EXPECT_TRUE(pause->getLayerStack().empty());
        EXPECT_EQ(state(screen), GameData::State_Paused);
        EXPECT_TRUE(pausePopUpShown(screen));
        EXPECT_FALSE(screen->stageSolver->ended);

        // The pause pop-up answers again.
        tap(pause->continueButton);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        leave();
    }
}

TEST_F(PauseLayerTest, YesOnMenuLeavesForTheMenuOrTheChallengeList) {
    // Only mode 2 goes back to the stage screen; modes 0 and 1 both load the menu.
    const struct {
        int mode;
        int loading;
    } cases[] = {{0, LoadingLayer::kMenuScreen}, {1, LoadingLayer::kMenuScreen}, {2, LoadingLayer::kStageScreen}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        PlayScene* screen = enterPause(c.mode);
        ASSERT_NE(screen, nullptr);
        tap(screen->pauseLayer->menuButton);
        ASSERT_NE(answer(screen->pauseLayer, "confirm_yes"), nullptr);
        tap(answer(screen->pauseLayer, "confirm_yes"));
        EXPECT_EQ(manager->loadingLayer->getLoadingId(), c.loading);
        EXPECT_TRUE(screen->stageSolver->ended);
        // With its listener off, the battle takes no further touches while the loading layer is
        // up.
        EXPECT_FALSE(screen->getTouchListener()->isEnabled());
        leave();
    }
}

TEST_F(PauseLayerTest, YesOnRestartStartsTheBattleAgainInEveryMode) {
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // Not enterPause: the battle has to be changed while it still runs, before the pause.
        PlayScene* screen = enterPlay(mode);
        ASSERT_NE(screen, nullptr);
        StageSolver* solver = screen->stageSolver;
        solver->stageWaveStart(640.0f, 680.0f);  // the first wave called
        run(1.0f);
        // Fatal, since the later check that the restart cleared this flag would prove nothing if
        // it had never been set.
        ASSERT_TRUE(solver->waveStarted);
        // A state step pending and the effects up from a battle that was ending.
        game(screen)->win = true;
        // No frame runs between here and the restart, so the half-second step is still pending
        // when Yes is tapped and has to be cancelled, not just outlived.
        screen->scheduleOnce(&PlayScene::changeGameSt, 0.5f);
        screen->effectScreenLayer->setVisible(true);
        screen->setPaues(true);
        ASSERT_EQ(state(screen), GameData::State_Paused);

        tap(screen->pauseLayer->restartButton);
        ASSERT_NE(answer(screen->pauseLayer, "confirm_yes"), nullptr);
        tap(answer(screen->pauseLayer, "confirm_yes"));
        EXPECT_FALSE(pausePopUpShown(screen));
        EXPECT_FALSE(screen->isScheduled(&PlayScene::changeGameSt));
        EXPECT_FALSE(screen->effectScreenLayer->isVisible());
        EXPECT_FALSE(game(screen)->win);
        // Read straight after the tap, before any frame; the 0.3 seconds run below carry the new
        // battle on into play.
        EXPECT_EQ(state(screen), GameData::State_New);
        EXPECT_FALSE(solver->waveStarted);
        EXPECT_EQ(solver->waveCounter, 0);

        run(0.3f);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        EXPECT_TRUE(solver->running);

        // The next pause opens without the answered confirmation, and its buttons act.
        screen->setPaues(true);
        ASSERT_EQ(state(screen), GameData::State_Paused);
        // The restart keeps the same screen, so a confirmation or stack entry left from the first
        // pause would turn up here.
        EXPECT_EQ(screen->pauseLayer->confirmation(), nullptr);
        EXPECT_TRUE(screen->pauseLayer->getLayerStack().empty());
        tap(screen->pauseLayer->continueButton);
        EXPECT_EQ(state(screen), GameData::State_Playing);
        leave();
    }
}

}  // namespace
}  // namespace play_scene_test
