// The entry pop-up chain: each call shows the first pending item only.

#include "scenes/menu_scene.h"

void MenuScene::checkPopUpProcess() {}
