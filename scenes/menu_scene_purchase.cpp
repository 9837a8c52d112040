#include "scenes/menu_scene.h"

void MenuScene::purchaseBuyTimer(float dt) { (void)dt; }
