#include "scenes/menu_scene.h"

// The panels and rewards that the menu's buttons open but that are built with their own screens
// later: for now each shows nothing.

void MenuScene::showGplus() {}
void MenuScene::onClickReward() {}
void MenuScene::showPop(int kind) { (void)kind; }
void MenuScene::showCouponInput() {}
void MenuScene::receivedGift() {}

bool MenuScene::onClick_Gdpr(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) { return false; }

// The shared dim back only swallows the touches behind an open panel.
bool MenuScene::onClick_GplusBlackBack(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool inside) {
    return getTouchListener() && getTouchListener()->isEnabled() && inside;
}
