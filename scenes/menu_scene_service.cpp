// The menu's game-service panel (sign-in, sign-out, achievements, leaderboards) and the menu's
// side of the game-service listener. Requests go to the Java side as {"cmd": name}; its
// synchronous reply is not read, the answers come back as listener calls.

#include <algorithm>
#include <cctype>
#include <string>

#include <json/value.h>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "kit/cc_pop_layer.h"
#include "kit/json_text.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "scenes/menu_scene.h"

namespace {

constexpr float kPanelMoveSeconds = 0.25f;
constexpr float kPanelSettleSeconds = 0.01f;
// The sign-in and sign-out screens of the service lie over the menu for a while.
constexpr float kServiceTouchBlockSeconds = 3.0f;
constexpr float kMessageOkY = 89.0f;
const engine::Vec2 kMessagePanelPosition(640.0f, 210.0f);

AppManager* appManager() { return AppManager::sharedAppManager(); }

void playSound(const char* name) {
    if (AppManager* manager = appManager()) manager->playSoundEffect(name);
}

bool signedIn() {
    const AppManager* manager = appManager();
    return manager && manager->loggedIn;
}

void sendCommand(const char* name) {
    Json::Value request(Json::objectValue);
    request["cmd"] = name;
    vlPlayGameMessage(request);
}

std::string text(const char* key) {
    AppManager* manager = appManager();
    return manager ? manager->getstringDataStr(key) : std::string();
}

std::string withLineBreaks(std::string message) {
    std::replace(message.begin(), message.end(), '|', '\n');
    return message;
}

std::string lowerCase(std::string value) {
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value;
}

// The received text as a JSON object; false for anything else.
bool parseObject(const std::string& received, Json::Value& out) {
    return parseJsonText(received, out) && out.isObject();
}

// Which panel buttons a handler answers under: every one wants touches on, a touch inside, the
// panel still and the option panel closed; some also want the panel open or no pop-up shown.
enum class Needs { Nothing, NoPopUp, OpenPanel };

bool serviceGate(const MenuScene& menu, Needs needs, bool inside) {
    const bool touchesOn = menu.getTouchListener() && menu.getTouchListener()->isEnabled();
    if (!touchesOn || !inside || menu.serviceMoving || menu.optionShown) return false;
    if (needs != Needs::Nothing && menu.popUpShown) return false;
    return needs != Needs::OpenPanel || menu.serviceShown;
}

// The menu's touches off until changeTouchEnable, 3 s later.
void blockTouchesForService(MenuScene& menu) {
    if (menu.getTouchListener()) menu.getTouchListener()->setEnabled(false);
    menu.unschedule(&MenuScene::changeTouchEnable);
    menu.schedule(&MenuScene::changeTouchEnable, kServiceTouchBlockSeconds);
}

void trackSidebar(const char* detail) { sendTrackerInfo("MENU", "SIDEBAR", "SELECT", detail, 1); }
void trackMainMenu(const char* detail) { sendTrackerInfo("MENU", "MAINMENU", "SELECT", detail, 1); }

}  // namespace

// --- the panel ----------------------------------------------------------------------------------

void MenuScene::showGplus() {
    touchStart = touchMove = touchEnd = engine::Vec2();
    serviceMoving = true;
    if (panelDimBack) panelDimBack->setVisible(true);
    servicePanel->stopAllActions();
    servicePanel->setOpacity(255);
    servicePanel->setVisible(true);
    servicePanel->runAction(engine::Sequence::create(engine::ScaleTo::create(kPanelMoveSeconds, 1.0f),
                                                     engine::DelayTime::create(kPanelSettleSeconds),
                                                     engine::CallFunc::create(this, &MenuScene::showGplusEnd),
                                                     nullptr));
}

void MenuScene::showGplusEnd() {
    serviceShown = true;
    serviceMoving = false;
}

void MenuScene::hideGplus() {
    serviceMoving = true;
    servicePanel->stopAllActions();
    servicePanel->setOpacity(255);
    servicePanel->setVisible(true);
    servicePanel->runAction(engine::Sequence::create(engine::ScaleTo::create(kPanelMoveSeconds, 0.0f),
                                                     engine::DelayTime::create(kPanelSettleSeconds),
                                                     engine::CallFunc::create(this, &MenuScene::hideGplusEnd),
                                                     nullptr));
}

// The panel closed: hidden with the dim back, its flags down.
void MenuScene::hideGplusEnd() {
    if (panelDimBack) panelDimBack->setVisible(false);
    if (servicePanel) {
        servicePanel->setOpacity(0);
        servicePanel->setVisible(false);
    }
    serviceShown = false;
    serviceMoving = false;
}

void MenuScene::checkGoogleLogin() {
    const bool in = signedIn();
    if (signInBtn) signInBtn->setVisible(!in);
    if (signOutBtn) signOutBtn->setVisible(in);
    if (leaderboardBtn) leaderboardBtn->setEnabled(in);
    if (achievementBtn) achievementBtn->setEnabled(in);
    if (!isUpLayerExistAndModal() && getTouchListener()) getTouchListener()->setEnabled(true);
    refresh_ui();
}

// --- sign-in and invitations ----------------------------------------------------------------------

void MenuScene::showGoogleLoginPopup() {
    OnClick_GooLogin_End();
    signInPending = true;
}

void MenuScene::OnClick_GooLogin_End() {
    ::hideMidAd();
    blockTouchesForService(*this);
    sendCommand("googlelogin");
}

bool MenuScene::checkGoogleInvite() {
    AppManager* manager = appManager();
    if (!manager) return false;
    if (manager->loginInvited) {
        manager->loginInvited = false;
        sendCommand("gcminviteedok");
        return true;
    }
    if (manager->invited) {
        manager->invited = false;
        sendCommand("googleinviteedok");
        return true;
    }
    return false;
}

void MenuScene::optionUpdateCancel() {
    checkGoogleInvite();
    if (AppManager* manager = appManager()) manager->loginInvited = false;
}

// --- the panel's buttons --------------------------------------------------------------------------

// While the panel is open it swallows every touch behind it. The option panel shares this dim
// back, and behind it the touches are swallowed as well.
bool MenuScene::onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    if (optionShown) return onClick_PopBlackBack(sender, touch, id, tag, inside);
    return serviceGate(*this, Needs::OpenPanel, inside);
}

bool MenuScene::onClick_GplusClose(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!serviceGate(*this, Needs::OpenPanel, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    if (serviceShown) hideGplus();
    return true;
}

bool MenuScene::onClick_GooLogin(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!serviceGate(*this, Needs::Nothing, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    trackMainMenu("GPLOGIN");
    OnClick_GooLogin_End();
    return true;
}

bool MenuScene::onClick_GooLogout(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!serviceGate(*this, Needs::OpenPanel, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    trackMainMenu("GPLOGOUT");
    blockTouchesForService(*this);
    sendCommand("googlelogout");
    return true;
}

bool MenuScene::onClick_GameAchiv(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!serviceGate(*this, Needs::Nothing, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    trackSidebar("SIDE_ACHIEVEMENTS");
    if (signedIn()) {
        sendCommand("googleachivement");
    } else {
        pendingServiceCmd = kPendingAchievements;
        showGoogleLoginPopup();
    }
    return true;
}

bool MenuScene::onClick_GameLeader(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!serviceGate(*this, Needs::NoPopUp, inside)) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    playSound("BTN_CLICK");
    trackSidebar("SIDE_LEADERBOARDS");
    if (signedIn()) {
        sendCommand("googleleaderboard");
    } else {
        pendingServiceCmd = kPendingLeaderboards;
        showGoogleLoginPopup();
    }
    return true;
}

// --- the service's answers ------------------------------------------------------------------------

// The page the player asked for before signing in opens once the sign-in succeeds.
void MenuScene::onLoginSuccess() {
    checkGoogleLogin();
    if (!signInPending) return;
    if (signedIn()) {
        if (pendingServiceCmd == kPendingLeaderboards) sendCommand("googleleaderboard");
        else if (pendingServiceCmd == kPendingAchievements) sendCommand("googleachivement");
    }
    pendingServiceCmd = kPendingNone;
    signInPending = false;
}

void MenuScene::onLoginFail() {
    checkGoogleLogin();
    if (!signInPending) return;
    pendingServiceCmd = kPendingNone;
    signInPending = false;
}

void MenuScene::onLogoutSuccess() { checkGoogleLogin(); }
void MenuScene::onLogoutFail() { checkGoogleLogin(); }
void MenuScene::onLoginInvited() { checkGoogleInvite(); }
void MenuScene::onInvited() { checkGoogleInvite(); }

void MenuScene::onError(const std::string& received) {
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    // An empty first line, then the error in square brackets. The received text is only ever
    // the message's contents.
    showServiceMessage(withLineBreaks("|[" + received + "]"));
}

// The menu takes no peer command; it only reads them safely.
void MenuScene::onMessage(const std::string& received) {
    const AppManager* manager = appManager();
    if (!manager || !manager->menuShowing) return;
    Json::Value message;
    if (!parseObject(received, message)) return;
    if (!message["cmd"].isString()) return;
}

void MenuScene::onSetData(const std::string& received) {
    const AppManager* manager = appManager();
    if (!manager || !manager->menuShowing) return;
    Json::Value message;
    if (!parseObject(received, message)) return;
    const Json::Value& command = message["setdatacom"];
    if (!command.isNull() && !command.isString()) return;
    const std::string name = lowerCase(command.isString() ? command.asString() : std::string());
    if (name == "disconroom") showServiceMessage(withLineBreaks(text("roomdisconnected")));
    else if (name == "oppout") showServiceMessage(withLineBreaks(text("oppout")));
}

// A modal message without close button whose Ok only closes it.
void MenuScene::showServiceMessage(const std::string& message) {
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    pop->setName("service_message");
    pop->hide_Back_Btn();
    pop->setMessage(message.c_str());
    if (CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", pop->getPopSize().width / 2.0f, kMessageOkY,
                                               nullptr, nullptr))
        ok->setName("service_message_ok");
    if (engine::Node* panel = pop->getPanel()) {
        panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        panel->setPosition(kMessagePanelPosition);
    }
    addLayer(pop, true, 0);
    playSound("POP_WARN");
}
