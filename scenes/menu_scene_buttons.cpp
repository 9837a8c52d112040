#include "scenes/menu_scene.h"

// Filled in with the menu's buttons; until then every button refuses its touch.
#define MENU_BUTTON(name) \
    bool MenuScene::name(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) { return false; }
MENU_BUTTON(onClick_rubyback)
MENU_BUTTON(onClick_goldback)
MENU_BUTTON(onClick_Back)
MENU_BUTTON(onClick_Option)
MENU_BUTTON(onClick_More)
MENU_BUTTON(onClick_Gplus)
MENU_BUTTON(onClick_GoShare)
MENU_BUTTON(onClick_GoFaceUrl)
MENU_BUTTON(onClick_GoYoutube)
MENU_BUTTON(onClick_RewardPop)
MENU_BUTTON(onClick_Attendance)
MENU_BUTTON(onClick_MonsterPedia)
MENU_BUTTON(onClick_Challenge)
MENU_BUTTON(onClick_Upgrade)
MENU_BUTTON(onClick_OptionExit)
MENU_BUTTON(onClick_Sound)
MENU_BUTTON(onClick_GoZendesk)
MENU_BUTTON(onClick_OptionGoFaceUrl)
MENU_BUTTON(onClick_Coupon)
MENU_BUTTON(onClick_uuid)
MENU_BUTTON(onClick_MoreQuit)
#undef MENU_BUTTON

void MenuScene::showOption() {}
void MenuScene::hideOption() {}
void MenuScene::showQuitPop() {}
void MenuScene::OnClick_Quit_End() {}
void MenuScene::OnClick_Quit_Cancel() {}
void MenuScene::buildOptionPanel(engine::Node* parent) { (void)parent; }
