// The hero-tower tab: the nine hero towers, the three equipped slots, unlocking and equipping.

#include "scenes/upgrade_scene.h"

void UpgradeScene::createSpecialUp() {}
void UpgradeScene::refreshSpecialUI() {}
void UpgradeScene::refreshSpecialUpInfoAttatch(int) {}
