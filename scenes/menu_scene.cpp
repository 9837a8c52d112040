// The menu's frame: its scene, construction and timers, entry and exit, Back, the layer's own
// touch points, the counters and the rewarded video.

#include "scenes/menu_scene.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/save_info_data.h"
#include "kit/calendar_time.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "scenes/shop_scene.h"

namespace {

AppManager* appManager() { return AppManager::sharedAppManager(); }

// The attendance calendar's length: every 28th day starts it over.
constexpr int kAttendanceDays = 28;

// The gift box's cool-down flag, and the tag of the gift button's idle pulse.
constexpr int kGiftBoxMain = SaveData::kGiftBox;
constexpr int kGiftCoolDownSub = 1;
constexpr int kGiftPulseTag = 7878;

}  // namespace

engine::Scene* MenuScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    MenuScene* menu = create();
    // If the menu could not be made, the scene goes back empty and nothing is registered with the
    // manager.
    if (!scene || !menu) return scene;
    scene->addChild(menu);
    if (AppManager* manager = appManager()) {
        // Registered as soon as the menu is built, before it runs. That is why both the exit
        // transition and the destructor take it off again: a menu that never ran sees only the
        // destructor.
        manager->addVlPlayGameListener(menu);
        manager->menuShowing = true;
    }
    return scene;
}

MenuScene::MenuScene() {
    if (AppManager* manager = appManager()) month = manager->getTime().month;
    // Starts with the object rather than with its entry; onTimer() does nothing as long as there
    // is no gift button.
    schedule(&MenuScene::onTimer, 0.1f);
}

MenuScene::~MenuScene() {
    ::hideMidAd();
    unschedule(&MenuScene::purchaseBuyTimer);
    unschedule(&MenuScene::changeTouchEnable);
    unschedule(&MenuScene::onTimer);
    // A menu made but never run (or torn down with its scene) leaves nothing pointing at it.
    if (AppManager* manager = appManager()) {
        manager->removeVlPlayGameListener(this);
        // Cleared only when it still names this menu, since another object may have taken the
        // place in the meantime and must keep it.
        if (manager->rewardListener == this) manager->rewardListener = nullptr;
        if (manager->getMainLayer() == this) manager->setMainLayer(nullptr);
    }
    engine::safeRelease(shop);
}

// The common test for button handlers: true only for a touch inside the button while touches are
// on and no service panel, pop-up, option panel or panel movement is in the way.
bool MenuScene::handlerGate(bool inside) const {
    const bool touchesOn = getTouchListener() && getTouchListener()->isEnabled();
    return touchesOn && !serviceShown && !popUpShown && !serviceMoving && !optionShown && inside;
}

// --- entry and exit ------------------------------------------------------------------------------

void MenuScene::onEnter() {
    VlLayer::onEnter();
    // Keeps Back ignored until the entry transition has finished and sets the flag again.
    enteredFully = false;
    optionUpdateCancel();
    ::hideMidAd();
    AppManager* manager = appManager();
    if (manager && AppManager::checkUpgradeTime()) manager->setUpgradeEndOn(true);
    attendanceDue = false;
    // Rescheduled, never doubled: the shop's purchases hand their payments to this poll too.
    unschedule(&MenuScene::purchaseBuyTimer);
    schedule(&MenuScene::purchaseBuyTimer, 0.1f);
    if (!manager) return;
    // Before the calendar moves on, so that a claim the save holds finds its own day.
    settleAttendanceClaim();
    // menuEntered is tested first, so checkLogIn() is not even asked on later entries of the same
    // run.
    if (!manager->menuEntered && manager->checkLogIn()) {
        // The first menu entry of the run on a new day moves the attendance calendar on.
        SaveInfoData* info = manager->saveInfo.get();
        int counter = static_cast<int>(info->getAppData(1, 0));
        if (counter < 0) counter = 0;  // a damaged counter starts the calendar over
        attendanceDue = true;
        info->setAppData(1, 0, static_cast<float>(counter + 1));
        // The stored counter runs one ahead of the day being marked. A counter of 0 stores 1 and
        // marks day 0; 27 marks day 27, the last; 28 gives day 0 again and starts a new round.
        const int day = counter % kAttendanceDays;
        if (day == 0) {
            // The wipe of both rows has to come before today's mark below, or day 0 would lose its
            // mark at once.
            for (int d = 0; d < kAttendanceDays; ++d) {
                info->setAppData(2, d, 0.0f);
                info->setAppData(3, d, 0.0f);
            }
        }
        info->setAppData(2, day, 1.0f);
        // A single save covers the counter, the wipe and the mark, so they reach the save
        // together.
        AppManager::saveSaveDataInfo();
    }
    manager->menuEntered = true;
    checkPopUpProcess();
    AppManager::checkVipTime();
    if (vipTitle) vipTitle->setVisible(manager->saveData->getVipEndTime() > 0);
}

void MenuScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    enteredFully = true;
    AppManager* manager = appManager();
    if (manager) manager->playBackgroundTrack("006.ogg");
    checkGoogleLogin();
    if (!manager) return;
    manager->menuEntered = true;
    // From here until the exit transition starts, this menu is the one told about rewards.
    manager->rewardListener = this;
    payKeptVideoRewards();
    ::getRewardVideoState();
    manager->setMainLayer(this);
}

void MenuScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    enteredFully = false;
    AppManager* manager = appManager();
    if (!manager) return;
    manager->removeVlPlayGameListener(this);
    manager->menuShowing = false;
    // The same rule as in the destructor: a main layer set by someone else stays.
    if (manager->getMainLayer() == this) manager->setMainLayer(nullptr);
    // A late door or coupon answer must not call a menu that is going away.
    manager->setVLDoorEndCallback(nullptr, nullptr);
    manager->setVLCouponEndCallback(nullptr, nullptr);
    if (manager->rewardListener == this) manager->rewardListener = nullptr;
}

void MenuScene::onExit() { VlLayer::onExit(); }

void MenuScene::update(float dt) { VlLayer::update(dt); }

void MenuScene::onResume() {
    VlLayer::onResume();
    checkPopUpProcess();
    refresh_ui();
}

void MenuScene::onPause() { VlLayer::onPause(); }

// --- keys and the layer's touches ------------------------------------------------------------------

void MenuScene::onKeyPressed(engine::KeyCode keyCode, engine::Event* event) { VlLayer::onKeyPressed(keyCode, event); }

// Back deals with one thing per press. The chain stops at the first match: a fully entered shop,
// the service panel, the options, an open pop-up, and the quit question when none of them applies.
// While the quit question is up, a panel is moving or a transition is running, keys are ignored
// altogether.
void MenuScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    const bool keysOn = getKeyboardListener() && getKeyboardListener()->isEnabled();
    if (!keysOn || !enteredFully || serviceMoving || quitShown) return;
    if (keyCode == engine::KeyCode::KEY_BACK) {
        if (shopCreated && shop && shop->isEnteredFully()) {
            shop->onKeyReleased(keyCode, event);
        } else if (serviceShown) {
            hideGplus();
        } else if (optionShown) {
            hideOption();
        } else if (popRoot && popRoot->isVisible()) {
            // The gift box closes only through its own buttons.
            if (!giftPanel || !giftPanel->isVisible()) popRoot->setVisible(false);
        } else {
            showQuitPop();
        }
    }
    VlLayer::onKeyReleased(keyCode, event);
}

void MenuScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)event;
    if (touches.empty() || !getTouchListener() || !getTouchListener()->isEnabled()) return;
    // Only the first touch is followed, in the layer's own coordinates. All three points start out
    // equal, so a tap without movement leaves no distance between them.
    const engine::Vec2 point = convertToNodeSpace(touches.front()->getLocation());
    touchStart = point;
    touchMove = point;
    touchEnd = point;
}

void MenuScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)event;
    if (touches.empty() || !getTouchListener() || !getTouchListener()->isEnabled()) return;
    touchMove = convertToNodeSpace(touches.front()->getLocation());
}

void MenuScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)event;
    if (touches.empty() || !getTouchListener() || !getTouchListener()->isEnabled()) return;
    touchEnd = convertToNodeSpace(touches.front()->getLocation());
}

// A cancelled touch leaves the recorded points as they were; touchEnd then still holds the point
// where the touch began.
void MenuScene::onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)touches;
    (void)event;
}

// --- counters, timers and the game service's state ---------------------------------------------------

void MenuScene::refresh_ui() {
    AppManager* manager = appManager();
    if (!manager) return;
    const SaveData* save = manager->saveData.get();
    // The save keeps its numbers as floats. The cast drops the fraction, since std::to_string on a
    // float would print 120 as "120.000000".
    if (rubyLabel) rubyLabel->setString(std::to_string(static_cast<int>(save->getAppData(0, 1))));
    if (goldLabel) goldLabel->setString(std::to_string(static_cast<int>(save->getAppData(0, 2))));
    if (vipTitle) vipTitle->setVisible(save->getVipEndTime() > 0);
}

// Runs ten times a second and keeps the gift button in step with the save: state 1 means cooling
// down, with a countdown and no pulse, and state 0 means ready, with a pulse and no countdown. Any
// other stored value leaves the button as it is.
void MenuScene::onTimer(float dt) {
    (void)dt;
    AppManager* manager = appManager();
    if (!manager || !giftBtn) return;
    SaveData& save = *manager->saveData;
    const int state = static_cast<int>(save.getAppData(kGiftBoxMain, kGiftCoolDownSub));
    if (state != 0 && state != 1) return;
    if (state == 1) {
        const int64_t now = manager->nowMs();
        const int64_t elapsed = now - save.getItemZeroTime();
        if (elapsed >= 0 && elapsed < AppManager::kItemZeroDelayMs) {
            giftBtn->stopActionByTag(kGiftPulseTag);
            const int64_t left = AppManager::kItemZeroDelayMs - elapsed;
            const int minutes = static_cast<int>(left / 60'000);
            // Whole minutes are taken off first and the rest is cut to full seconds: 125,400 ms
            // left gives 2 minutes, then 5,400 ms gives 5 seconds, shown as "2:05".
            const int seconds = static_cast<int>((left - int64_t{minutes} * 60'000) / 1'000);
            if (giftTimeLabel) {
                char text[32];
                std::snprintf(text, sizeof text, "%d:%02d", minutes, seconds);
                giftTimeLabel->setString(text);
                giftTimeLabel->setVisible(true);
            }
            return;
        }
        // Run out, or started in the future (the clock was set back): the gift is ready again.
        save.setItemZeroTime(now);
        // With the state back at 0, the next tick skips this block, so the save and the sync
        // happen once per cool-down and not on every tick.
        save.setAppData(kGiftBoxMain, kGiftCoolDownSub, 0.0f);
        manager->saveSaveData();
        AppManager::syncSavedGameData();
    }
    if (giftTimeLabel) giftTimeLabel->setVisible(false);
    // The tag shows whether a pulse is already running; without this test each tick would stack
    // another endless action on the button.
    if (!giftBtn->getActionByTag(kGiftPulseTag)) {
        // One beat takes 0.5 s: 0.2 s up to 1.1, 0.1 s held, 0.2 s back to normal size.
        engine::Action* pulse = engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::DelayTime::create(0.1f),
                                     engine::ScaleTo::create(0.2f, 1.0f)));
        pulse->setTag(kGiftPulseTag);
        giftBtn->runAction(pulse);
    }
}

void MenuScene::changeTouchEnable(float dt) {
    (void)dt;
    // Works as a one-shot delay: the first call takes itself off the schedule, then turns touches
    // on again.
    unschedule(&MenuScene::changeTouchEnable);
    if (getTouchListener()) getTouchListener()->setEnabled(true);
}

// Stops the node's actions and detaches it. The parent's reference goes with that, so a caller
// without a reference of its own must not use the node afterwards.
void MenuScene::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

// --- rewarded video -------------------------------------------------------------------------------

void MenuScene::onClickReward() {
    if (AppManager* manager = appManager()) manager->requestRewardVideo();
    // Switched off straight after the request, so a second press cannot ask for another video
    // until onChangeState() reports one available.
    onChangeState(false);
}

void MenuScene::onChangeState(bool available) {
    if (rewardVideoBtn) rewardVideoBtn->setEnabled(available);
}

void MenuScene::onReward(int amount) {
    (void)amount;  // every video pays the same
    AppManager* manager = appManager();
    if (!manager) return;
    SaveData* save = manager->saveData.get();
    // The same entry that refresh_ui() shows as rubies. The new balance is saved and synced before
    // the label is redrawn from it.
    save->setAppData(0, 1, save->getAppData(0, 1) + static_cast<float>(kVideoRewardRubies));
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    refresh_ui();
}
