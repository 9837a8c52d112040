// The menu's rewards: the in-scene panels (attendance, gift box), the coupon field and the
// server's door-gift and coupon answers.

#include "scenes/menu_scene.h"

void MenuScene::showPop(int which) { (void)which; }

void MenuScene::showCouponInput() {}
void MenuScene::receivedGift() {}
void MenuScene::receivedCoupon() {}

void MenuScene::editBoxEditingDidBegin(engine::ui::EditBox* box) { (void)box; }
void MenuScene::editBoxEditingDidEnd(engine::ui::EditBox* box) { (void)box; }
void MenuScene::editBoxTextChanged(engine::ui::EditBox* box, const std::string& text) {
    (void)box;
    (void)text;
}
void MenuScene::editBoxReturn(engine::ui::EditBox* box) { (void)box; }

bool MenuScene::onClick_Event(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) { return false; }
