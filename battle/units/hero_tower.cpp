#include "battle/units/hero_tower.h"

void HeroTower::onTimer(float dt) {
    // Built and not frozen: there is nothing to reload for.
    if (built && !stopped) return;
    Tower::onTimer(dt);
}
