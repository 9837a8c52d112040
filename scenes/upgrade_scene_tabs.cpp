// The tower and skill tabs: their rows, tier buttons, detail panels and the upgrade rules.

#include "scenes/upgrade_scene.h"

void UpgradeScene::createTowerUp() {}
void UpgradeScene::createSkillUp() {}
void UpgradeScene::refreshTowerUI() {}
void UpgradeScene::refreshSkillUI() {}
