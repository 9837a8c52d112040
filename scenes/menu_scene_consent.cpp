// The option panel's consent button and its withdrawal.

#include "scenes/menu_scene.h"

bool MenuScene::onClick_Gdpr(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool) { return false; }
