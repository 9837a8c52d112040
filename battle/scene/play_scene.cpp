/*
 * Runs the battle screen: it builds the scene, steps the battle through its states and handles
 * pause, shop, touches, the Back key and the ways out. State changes are posted, not called: code
 * sets game->state and game->changed, checkGameStateChangeTimer sees the flag on its next tick,
 * and checkGameSt takes the step. Steps that need time wait for changeGameSt to finish them. The
 * battle itself runs in stageSolver, which onBattleTimer drives and the touch handlers feed.
 * Leaving goes through stopGame before another screen is asked for.
 */
#include "battle/scene/play_scene.h"

#include <cstdio>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/game_definitions.h"
#include "app/loading_layer.h"
#include "gamedata/player_data_info.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_paths.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/android/log.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/action_manager.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "platform/engine/transition.h"
#include "scenes/event_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/stage_scene.h"

// The mode, stage and mission must be chosen before scene() is called, because scene() starts the
// battle on them at once. Being static, they are shared by successive screens and keep their
// values from one battle to the next.
int PlayScene::m_gamemode = 0;
int PlayScene::m_stageIdx = 0;
int PlayScene::m_levelIdx = 0;
int PlayScene::challenge_mission_index = 0;
int PlayScene::challenge_mission_removeTowerBackCnt = 0;
bool PlayScene::stage_hard_unlimited_on = false;

using play_scene::appManager;
using play_scene::isBattleMode;

namespace {
// How long a won or given-up battle stays on screen before its result.
constexpr float kResultDelaySeconds = 0.5f;
}  // namespace

// The battle is set up before the layer joins the scene and before the manager knows it as a
// listener, so a manager callback cannot reach a half-prepared battle.
engine::Scene* PlayScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    PlayScene* layer = PlayScene::create();
    if (layer) {
        layer->startBattle();
        scene->addChild(layer);
        AppManager* manager = AppManager::sharedAppManager();
        if (manager) {
            manager->addVlPlayGameListener(layer);
            manager->inBattle = true;
        }
    }
    return scene;
}

PlayScene::PlayScene() = default;

PlayScene::~PlayScene() {
    unschedule(&PlayScene::checkGameStateChangeTimer);
    unschedule(&PlayScene::onBattleTimer);
    unschedule(&PlayScene::changeGameSt);
    unschedule(&PlayScene::hideEffectLayer);
    unschedule(&PlayScene::OnClick_playerresult_next_fullad_timer);
    unschedule(&PlayScene::setOppRetryCheckTimer);
    unschedule(&PlayScene::checkTutorMode0_fireballOn);
    unschedule(&PlayScene::checkTutorMode1_heroTowerOn);
    if (AppManager* manager = appManager()) {
        manager->messageHold = false;
        // A screen that never ran its exit transition (never entered, or dropped with the
        // director) must not stay where the manager calls it.
        manager->removeVlPlayGameListener(this);
        // The pointers are cleared only if they still name this screen. The next screen may have
        // registered itself before this one is destroyed, and an unconditional reset would drop
        // that registration.
        if (manager->rewardListener == this) manager->rewardListener = nullptr;
        if (manager->getMainLayer() == this) manager->setMainLayer(nullptr);
    }
    // The screen holds its own reference to these objects. The pause pop-up needs it most:
    // removeLayer takes it off the stack on every resume, yet it has to survive until the next
    // pause.
    engine::safeRelease(pauseLayer);
    engine::safeRelease(shopLayer);
    if (stageSolver) stageSolver->release();
    if (towerConstructPop) towerConstructPop->release();
}

// Returns whether the stage and its waves could be loaded. The order matters: initGame resets the
// solver and the game data first, then stageStart fills them, and only then is the UI refreshed
// from the result. The tutorial flags are put to rest before startTutorialIfDue, which runs for a
// loaded stage only.
bool PlayScene::startBattle() {
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
    AppManager* manager = appManager();
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (stageSolver && manager) {
        // The opponent exists only for the two-player messaging; in the battle modes it is the
        // computer.
        if (game && game->myPlayer) game->myPlayer->setUserInfo(manager->myInfo);
        if (game && game->oppPlayer) {
            game->oppPlayer->setUserInfo(manager->oppInfo);
            if (isBattleMode(m_gamemode)) {
                game->oppPlayer->texts[1] = "Computer";
                game->oppPlayer->texts[4] = "com";
            }
        }
    }
    // Removing the timer before adding it keeps a single state timer however often the battle is
    // started.
    unschedule(&PlayScene::checkGameStateChangeTimer);
    schedule(&PlayScene::checkGameStateChangeTimer, 1.0f / 60.0f);
    if (game) game->invited = false;
    initGame();
    hideEffectLayer();
    if (isBattleMode(m_gamemode)) {
        // The mode is the index, so mode 2 reports PLAY_CHALLENGE. A further battle mode would
        // need its name added here in the same order.
        static const char* const kTrackerNames[] = {"PLAY_STAGE", "PLAY_ARCADE", "PLAY_CHALLENGE"};
        ::sendTrackerScreenInfo(kTrackerNames[m_gamemode]);
    }
    const bool loaded = stageStart();
    if (towerConstructPop) towerConstructPop->hideTowerConst();
    refreshUI();
    refreshEnemyPediaInfo();
    tutorRunning = false;
    tutorOff = true;
    if (loaded) startTutorialIfDue();
    return loaded;
}

void PlayScene::initGame() {
    if (!stageSolver) return;
    stageSolver->initGame();
    GameData* game = stageSolver->gameData;
    if (!game) return;
    game->resetGameData();
    game->giveUp = false;
    game->oppRetry = false;
    AppManager* manager = appManager();
    // Only the lowest bit of the setup value counts, and the two players get opposite ids. A value
    // of 3 gives side 1: the opponent's id is 1 and the player's is 1 ^ 1 = 0. Without a manager
    // or a setup the side is 0, so the player's id is 1.
    const int setupSide = (manager && manager->gameSetup) ? (manager->gameSetup[0] & 1) : 0;
    if (game->myPlayer) game->myPlayer->id = setupSide ^ 1;
    if (game->oppPlayer) game->oppPlayer->id = setupSide;
    game->turn = 0;
    // Posts the state left by resetGameData, so the state timer's next tick starts the sequence.
    game->changed = true;
}

void PlayScene::checkGameStateChangeTimer(float dt) {
    (void)dt;
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || !game->changed) return;
    // Cleared before the step runs, because checkGameSt may set it again to ask for another step.
    // Clearing it afterwards would lose that request and the battle would stand still.
    game->changed = false;
    checkGameSt();
}

// Takes one step per posted change. From State_New, the first tick moves to Ready and posts again,
// and the second moves to StartEffect and shows the opening effect. That case posts nothing, so
// the state holds there until changeGameSt turns it into Playing.
void PlayScene::checkGameSt() {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game) return;
    switch (game->state) {
        case GameData::State_New:
            hideEffectLayer();
            game->state = GameData::State_Ready;
            game->changed = true;
            break;
        case GameData::State_OppData:
            game->state = GameData::State_Ready;
            game->changed = true;
            hideEffectLayer();
            break;
        case GameData::State_Ready:
            game->state = GameData::State_StartEffect;
            if (isBattleMode(m_gamemode)) showEffectLayer(0, 0);
            break;
        // Both wait the same half second, then part in changeGameSt. A given-up battle goes
        // through AfterGiveUp to Finished without endBattle, while a finished one goes through
        // Result, where endBattle runs.
        case GameData::State_GivenUp:
        case GameData::State_Over:
            // The last frames of the battle stay on screen for a moment before the result.
            scheduleOnce(&PlayScene::changeGameSt, kResultDelaySeconds);
            break;
        case GameData::State_Lost:
            // The failed effect's end moves on to the rating.
            showEffectLayer(0, 3);
            break;
        case GameData::State_AfterGiveUp:
            game->state = GameData::State_Finished;
            break;
        case GameData::State_Result:
            // Left first, so that the end of the battle runs once whatever it calls.
            game->state = GameData::State_Finished;
            endBattle();
            break;
        default:
            // 4-7 wait for their timers or for the player; 13 and above hold the result.
            break;
    }
}

// The delayed half of the state steps. It cancels its own pending call first, so a direct call and
// a scheduled one do not both advance the battle. In a state not listed here it only hides the
// effect layers, which makes a late call harmless to the state.
void PlayScene::changeGameSt(float dt) {
    (void)dt;
    unschedule(&PlayScene::changeGameSt);
    hideEffectLayer();
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game) return;
    switch (game->state) {
        case GameData::State_StartEffect:
            refreshUI();
            // Playing is set here and not posted through `changed`: checkGameSt has no step for
            // it. From this point onTouchesBegan and onTouchesMoved let touches through to the
            // solver.
            game->state = GameData::State_Playing;
            game->gameStart(m_gamemode);
            stageSolver->startGame();
            break;
        case GameData::State_GivenUp:
            game->state = GameData::State_AfterGiveUp;
            game->changed = true;
            break;
        case GameData::State_Over:
        case GameData::State_Lost:
            game->state = GameData::State_Result;
            game->changed = true;
            break;
        default:
            break;
    }
}

void PlayScene::hideEffectLayer(float dt) {
    (void)dt;
    // This serves both as a timer callback and as a plain call. Dropping the pending timer keeps
    // an earlier request from hiding an effect that is shown later.
    unschedule(&PlayScene::hideEffectLayer);
    if (effectScreenLayer) effectScreenLayer->setVisible(false);
    if (resultLayer) resultLayer->setVisible(false);
    if (currencyLayer) currencyLayer->setVisible(false);
}

// Pauses or resumes the whole battle; the two halves undo each other. Nothing happens up to
// StartEffect, when asked to pause a paused battle, or when asked to resume a running one. The
// first of those repeats matters: a second pause would overwrite savedState with State_Paused, and
// resuming could then never get back to play.
void PlayScene::setPaues(bool pause) {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || game->state <= GameData::State_StartEffect) return;
    AppManager* manager = appManager();
    if (game->state == GameData::State_Paused) {
        if (pause) return;
        if (pauseLayer) removeLayer(pauseLayer);
        childAllResumeActionScheduler(this);
        getScheduler()->resumeTarget(this);
        getActionManager()->resumeTarget(this);
        stageSolver->resumeGame();
        // The saved state comes back without setting `changed`, so the step that led into it is
        // not taken a second time.
        game->state = game->savedState;
        if (manager) manager->messageHold = false;
        if (mapView) mapView->initTouchesZoom();
        return;
    }
    if (!pause) return;
    if (manager) manager->messageHold = true;
    childAllPauseActionScheduler(this);
    // This also halts the screen's own timers, including the state timer and onBattleTimer. A
    // change posted just before the pause keeps its flag and is handled after the resume.
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    stageSolver->pauseGame();
    game->savedState = game->state;
    game->state = GameData::State_Paused;
    // Added only after the children were paused. The pop-up becomes a child of this screen, so
    // adding it earlier would freeze its own actions and timers along with the battle.
    if (pauseLayer) addLayer(pauseLayer, true, 0);
    // The modal layer switched this screen's keys off; Back must still reach it.
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

// Pauses a battle that is still undecided. Once it is over, lost or showing its result there is
// nothing left to hold; the earliest states pass this switch but are turned down by setPaues.
void PlayScene::onPause() {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || !isBattleMode(m_gamemode)) return;
    // The open shop already holds the battle; a pause pop-up over it would let the player
    // continue the battle behind the shop.
    if (shopOnLayerStack()) return;
    switch (game->state) {
        case GameData::State_Over:
        case GameData::State_Lost:
        case GameData::State_Result:
        case GameData::State_Finished:
            return;
        default:
            setPaues(true);
    }
}

void PlayScene::onResume() {
    refreshUI();
    // The app's return to the foreground calls this too: the battle resumes only once the shop
    // has closed.
    if (shopOpen && !shopOnLayerStack()) {
        // Clearing the flag makes the resume happen once per shop visit; later calls only refresh
        // the UI.
        shopOpen = false;
        // A pause the shop opened over (the pause pop-up, a pop-up of the pop layer) outlasts it.
        const GameData* game = stageSolver ? stageSolver->gameData : nullptr;
        if (stageSolver && !(game && game->state == GameData::State_Paused)) stageSolver->resumeGame();
    }
}

// Searches the stack itself instead of reading shopOpen, because that flag stays set after the
// shop has closed, until onResume runs.
bool PlayScene::shopOnLayerStack() const {
    if (!shopLayer) return false;
    for (const _LayerData& entry : getLayerStack())
        if (entry.layer == shopLayer) return true;
    return false;
}

// Restarts the battle on the stage already set up: unlike startBattle, it does not go through
// stageStart. Open pop-ups are closed, the map is centred again and the posted change sends the
// battle through its opening states.
void PlayScene::resetGame() {
    if (!stageSolver) return;
    stageSolver->resetGame();
    GameData* game = stageSolver->gameData;
    if (game) {
        game->resetGameData();
        game->myRetry = game->oppRetry = false;
        game->giveUp = false;
        game->turn = 0;
        if (isBattleMode(m_gamemode)) {
            game->changed = true;
            resetBoard();
        }
    }
    if (towerConstructPop) towerConstructPop->hideTowerConst();
    hideManaRefillPop();
    if (mapView) mapView->jumpToPercentBothDirection(engine::Vec2(50.0f, 50.0f));
    changeManaRefillCondition();
    refreshUITick();
    tutorStep = 0;
    if (!tutorOff) {
        // An unfinished tutorial starts over with the battle.
        tutorRunning = true;
        if (tutorMode == 0)
            setTutorMode0();
        else
            setTutorMode1();
    }
}

void PlayScene::resetBoard() {
    if (skillLayer) skillLayer->removeAllChildrenWithCleanup(true);
}

// A lighter relative of resetGame for playing on. It posts the opening states again, but leaves
// myRetry, the map position, the tutorial step and open pop-ups as they are.
void PlayScene::continueGame() {
    if (!stageSolver) return;
    stageSolver->continueGame();
    GameData* game = stageSolver->gameData;
    if (game) {
        game->resetGameData();
        game->giveUp = false;
        game->oppRetry = false;
        game->turn = 0;
        if (isBattleMode(m_gamemode)) {
            game->changed = true;
            resetBoard();
        }
    }
    refreshUITick();
}

// Modes 0 and 2 have 25 stages, five to a track: stage 12 gives 12 / 5 = 2, so "001.ogg", and
// stage 24 gives index 4, "003.ogg". Mode 1 has one track per stage, so its stage 3 plays
// "004.ogg". The result is never null, which lets onEnterTransitionDidFinish read its first
// character unchecked.
const char* PlayScene::stageMusic(int mode, int stage) {
    static const char* const kTracks[] = {"005.ogg", "002.ogg", "001.ogg", "004.ogg", "003.ogg"};
    if (mode == 0 || mode == 2) {
        if (stage < 0 || stage > 24) return "";
        return kTracks[stage / 5];
    }
    if (mode == 1 && stage >= 0 && stage <= 4) return kTracks[stage];
    return "";
}

void PlayScene::stopGame() {
    if (stageSolver) stageSolver->stopGame();
    // Nothing of the stopped battle stays open; the new-enemy button follows the queue the stop
    // emptied.
    if (towerConstructPop) towerConstructPop->hideTowerConst();
    hideManaRefillPop();
    refreshEnemyPediaInfo();
}

void PlayScene::goToMenu(bool unused) {
    (void)unused;
    AppManager* manager = appManager();
    if (!manager) return;
    // Events are numbered one above the stage index, so clearing stage index 4 asks for event 5.
    // If checkEventShow declines, the normal way to the menu below is taken.
    if (storyAfterClear) manager->eventIndex = m_stageIdx + 1;
    if (storyAfterClear && manager->checkEventShow(manager->eventIndex)) {
        engine::Scene* story = EventScene::scene();
        if (story) engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, story));
        return;
    }
    if (manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
}

void PlayScene::goToChallengeStage() {
    // Set before the load is requested, so the choice is in place when the stage screen is built.
    StageScene::stageIdx = 0;
    StageScene::gamemode = 2;
    AppManager* manager = appManager();
    if (manager && manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kStageScreen);
}

// The common way out. The solver is stopped and touches are switched off first, so no tap reaches
// the battle while the next screen loads. Mode 2 returns to the stage screen, the others to the
// menu.
void PlayScene::leaveAfterResult() {
    stopGame();
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    if (m_gamemode == 2)
        goToChallengeStage();
    else
        goToMenu(false);
}

void PlayScene::OnClick_playerresult_next_fullad_timer(float dt) {
    (void)dt;
    unschedule(&PlayScene::OnClick_playerresult_next_fullad_timer);
    leaveAfterResult();
}

// Back on a finished battle ends here. Unlike leaveAfterResult, it goes to the menu in mode 2 as
// well, and it does not look at the ad points.
void PlayScene::OnClick_Stage_End() {
    ::hideMidAd();
    if (!isBattleMode(m_gamemode)) return;
    stopGame();
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    goToMenu(false);
}

void PlayScene::OnClick_Menu_End() {
    ::hideMidAd();
    AppManager* manager = appManager();
    if (manager && manager->getReviewClicked() && manager->getFullAdPoint() >= 1) {
        // The ad covers the screen first; the way out follows once it is up.
        manager->setFullAdPoint(0);
        ::showFullAd();
        scheduleOnce(&PlayScene::OnClick_playerresult_next_fullad_timer, 0.5f);
        return;
    }
    leaveAfterResult();
}

void PlayScene::OnClick_Pause_GoMenu() {
    AppManager* manager = appManager();
    // Leaving from the pause counts towards the full-screen ad like a finished battle does. The
    // point is not spent here; onExitTransitionDidStart checks for it as the screen leaves.
    if (manager && manager->getReviewClicked()) manager->setFullAdPoint(manager->getFullAdPoint() + 1);
    ::hideMidAd();
    leaveAfterResult();
}

void PlayScene::OnClick_Quit_End() {
    // The solver is taken out of its pause before stopGame, so the stop does not act on a paused
    // one.
    if (stageSolver) stageSolver->resumeGame();
    ::hideMidAd();
    stopGame();
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    goToMenu(false);
}

void PlayScene::onEnter() {
    VlLayer::onEnter();
    // Stays false until the transition has finished; onKeyReleased ignores keys until then, so
    // Back cannot act on a screen that is still fading in.
    enteredFully = false;
}

void PlayScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    enteredFully = true;
    ::hideMidAd();
    AppManager* manager = appManager();
    if (!manager) return;
    const char* track = stageMusic(m_gamemode, m_stageIdx);
    if (*track) manager->playBackgroundTrack(track);
    // Registered before the state is requested, so an answer that came during the call would
    // already find its listener.
    manager->rewardListener = this;
    ::getRewardVideoState();
    manager->setMainLayer(this);
}

void PlayScene::onExitTransitionDidStart() {
    enteredFully = false;
    AppManager* manager = appManager();
    if (manager) {
        manager->removeVlPlayGameListener(this);
        manager->inBattle = false;
        if (manager->getMainLayer() == this) manager->setMainLayer(nullptr);
        manager->stopBackgroundTrack();
    }
    ::hideMidAd();
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    // An invitation, noted on the battle or on the manager, keeps the ad from covering the way
    // out. The points are then left untouched and still count later.
    const bool invited = (game && game->invited) || (manager && (manager->invited || manager->loginInvited));
    if (manager && !invited && manager->getReviewClicked() && manager->getFullAdPoint() >= 1) {
        manager->setFullAdPoint(0);
        ::showFullAd();
    }
    VlLayer::onExitTransitionDidStart();
    if (manager && manager->rewardListener == this) manager->rewardListener = nullptr;
}

void PlayScene::onExit() {
    VlLayer::onExit();
    if (AppManager* manager = appManager()) manager->unLoadResource(2);
}

// Back goes to the topmost thing that can take it: the open shop, then a visible pop-up, then the
// pause pop-up, and last the battle itself, which it pauses or, when finished, leaves. The key is
// then handed to the base class, except where an early return stops it.
void PlayScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !enteredFully) return;
    if (keyCode == engine::KeyCode::KEY_BACK && shopCreated && shopLayer && shopLayer->isEnteredFully()) {
        // The open shop takes Back as its own; nothing else here acts on it.
        shopLayer->onKeyReleased(keyCode, event);
    } else if (keyCode == engine::KeyCode::KEY_BACK) {
        GameData* game = stageSolver ? stageSolver->gameData : nullptr;
        const int state = game ? game->state : GameData::State_New;
        // A shown pop-up closes first: it paused the battle itself, so state 6 alone does not
        // mean the pause pop-up is up.
        if (popLayer && popLayer->isVisible()) {
            hidePopLayer();
            if (monPediaLayer && monPediaLayer->isVisible()) refreshEnemyPediaInfo();
        } else if (state == GameData::State_Paused) {
            if (pauseLayer && pauseLayer->getParent() == this) {
                // A confirmation open on the pause pop-up has switched that pop-up's keys off.
                // Back must then not resume the battle underneath it, so the key stops here.
                if (!pauseLayer->getKeyboardListener() || !pauseLayer->getKeyboardListener()->isEnabled()) return;
                if (isBattleMode(m_gamemode)) setPaues(false);
            }
        } else if (isBattleMode(m_gamemode)) {
            if (state == GameData::State_Finished) {
                OnClick_Stage_End();
            } else if (state == GameData::State_Playing) {
                // The tutorial's steps that wait for a tap must not be covered by the pause pop-up.
                const bool holds = tutorRunning && ((tutorMode == 0 && (tutorStep == 10 || tutorStep == 12 ||
                                                                         tutorStep == 13)) ||
                                                    (tutorMode == 1 && (tutorStep == 9 || tutorStep == 10)));
                if (!holds) setPaues(true);
            }
        }
    }
    VlLayer::onKeyReleased(keyCode, event);
}

namespace {

// Accepts exactly one touch and converts it from view coordinates, through GL coordinates, into
// this screen's own space. With two or more fingers it returns false, so such gestures never reach
// the solver. `point` is written only when the result is true.
bool singleTouchPoint(PlayScene* screen, const std::vector<engine::Touch*>& touches, engine::Vec2* point) {
    if (!screen->getTouchListener() || !screen->getTouchListener()->isEnabled()) return false;
    if (touches.size() != 1 || !touches[0]) return false;
    const engine::Vec2 gl = engine::Director::getInstance()->convertToGL(touches[0]->getLocationInView());
    *point = screen->convertToNodeSpace(gl);
    return true;
}

}  // namespace

void PlayScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    engine::Vec2 point;
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || game->state != GameData::State_Playing || !singleTouchPoint(this, touches, &point)) return;
    stageSolver->MouseDown(touches[0], event, point);
}

void PlayScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    engine::Vec2 point;
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (!game || game->state != GameData::State_Playing || !singleTouchPoint(this, touches, &point)) return;
    stageSolver->MouseMove(touches[0], event, point);
}

// Has no check for Playing, unlike the two handlers above. A touch that began in play and ends
// after the state has changed still delivers its release, so the solver is not left with a press
// that never ends.
void PlayScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    engine::Vec2 point;
    if (!stageSolver || !singleTouchPoint(this, touches, &point)) return;
    stageSolver->MouseUp(touches[0], event, point);
}

void PlayScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)touches;
    (void)event;
}

// Builds the stage in dependent steps: stage data, objects, path grid, then waves and finally the
// routes. When either load fails it logs and returns false before this call schedules
// onBattleTimer, and startBattle then starts no tutorial.
bool PlayScene::stageStart() {
    StageSolver* solver = stageSolver;
    if (!solver) return false;
    // The data entry depends on the mode as well as the stage index. loadStageData and setObjs
    // must get the same entry, or the objects would not belong to the loaded map.
    const int entry = stageEntryIndex(m_stageIdx, m_gamemode);
    const int removeCount =
        stageRemoveTowerCount(m_gamemode, challenge_mission_index, challenge_mission_removeTowerBackCnt);
    if (!loadStageData(*solver->stageData, entry, removeCount, this)) {
        android::logFormat(android::LogPriority::Error, "main", "stage %d (mode %d) cannot be loaded", m_stageIdx,
                           m_gamemode);
        return false;
    }
    setObjs(entry, this);
    setupPathGrid(solver->grid, *solver->stageData);
    // Old path and wave data go before the new waves are read, so nothing of an earlier stage
    // mixes with them.
    solver->clearGoalPathDat();
    solver->clearWaveList();
    if (!solver->loadWaveData()) {
        android::logFormat(android::LogPriority::Error, "main", "stage %d (mode %d) has no readable waves", m_stageIdx,
                           m_gamemode);
        return false;
    }
    heroTowerCostSet();
    waveStartPointSet();
    unschedule(&PlayScene::onBattleTimer);
    // An interval of 0.02 seconds asks for 50 solver steps a second.
    schedule(&PlayScene::onBattleTimer, 0.02f);
    if (towerConstructPop) towerConstructPop->hideTowerConst();
    hideManaRefillPop();
    solver->setEnemyRoute();
    solver->showEnemyRoute();
    return true;
}

void PlayScene::onBattleTimer(float dt) {
    if (!stageSolver) return;
    if (!towerOpenChecked && stageSolver->gameData && stageSolver->gameData->state == GameData::State_Playing) {
        // Set before the call, so the check is made once and later ticks do not repeat it,
        // whatever checkTowerOpenPop opens. It waits for Playing, when the opening effect is done.
        towerOpenChecked = true;
        checkTowerOpenPop();
    }
    stageSolver->stageSolverTimer(dt);
}

void PlayScene::onInvited() {
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    // Read when the screen leaves, where it holds back the full-screen ad; startBattle clears it.
    if (game) game->invited = true;
}

// Turns the solver's end of battle into a posted state; until `ended` is set it does nothing.
void PlayScene::checkStageEvent() {
    StageSolver* solver = stageSolver;
    if (!solver || !solver->ended) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && manager->getReviewClicked()) manager->setFullAdPoint(manager->getFullAdPoint() + 1);
    if (manager) manager->playSoundEffect(solver->won ? "RESULT_WIN" : "RESULT_LOSE");
    GameData* game = solver->gameData;
    if (game && isBattleMode(m_gamemode)) {
        const bool win = solver->won != 0;
        // Only a loss in mode 0 becomes Lost and shows the failed effect. A loss in mode 1 or 2
        // becomes Over, just like a win, and waits the half second instead. `win` keeps the real
        // outcome, and both states lead on to Result.
        game->state = (win || m_gamemode != 0) ? GameData::State_Over : GameData::State_Lost;
        game->win = win;
        game->changed = true;
    }
    refreshUI();
}

