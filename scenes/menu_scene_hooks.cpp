// What the menu calls of its game-service panel, which comes with its own work. Until then the
// panel stays closed and its buttons refuse their touches.

#include "scenes/menu_scene.h"

#include <json/value.h>

#include "app/bridge/platform_bridge.h"
#include "platform/engine/sprite.h"

// --- game-service panel and listener -------------------------------------------------------------

void MenuScene::showGplus() {}

void MenuScene::hideGplus() { hideGplusEnd(); }

// The panel closed: hidden, its flags down.
void MenuScene::hideGplusEnd() {
    serviceShown = false;
    serviceMoving = false;
    if (servicePanel) servicePanel->setVisible(false);
}

void MenuScene::optionUpdateCancel() {}

// The sign-in's own screens lie over the menu for a while: its touches wait 3 s.
void MenuScene::OnClick_GooLogin_End() {
    ::hideMidAd();
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    unschedule(&MenuScene::changeTouchEnable);
    schedule(&MenuScene::changeTouchEnable, 3.0f);
    Json::Value request(Json::objectValue);
    request["cmd"] = "googlelogin";
    vlPlayGameMessage(request);
}

void MenuScene::onLoginSuccess() {}
void MenuScene::onLoginFail() {}
void MenuScene::onLogoutSuccess() {}
void MenuScene::onLogoutFail() {}
void MenuScene::onLoginInvited() {}
void MenuScene::onInvited() {}
void MenuScene::onError(const std::string& text) { (void)text; }
void MenuScene::onMessage(const std::string& text) { (void)text; }
void MenuScene::onSetData(const std::string& text) { (void)text; }

// The shared dim back swallows the touches behind the panels.
bool MenuScene::onClick_GplusBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    return onClick_PopBlackBack(sender, touch, id, tag, inside);
}

#define MENU_REFUSING_BUTTON(name) \
    bool MenuScene::name(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) { return false; }
MENU_REFUSING_BUTTON(onClick_GplusClose)
MENU_REFUSING_BUTTON(onClick_GameAchiv)
MENU_REFUSING_BUTTON(onClick_GameLeader)
MENU_REFUSING_BUTTON(onClick_GooLogin)
MENU_REFUSING_BUTTON(onClick_GooLogout)
#undef MENU_REFUSING_BUTTON
