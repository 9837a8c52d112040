#pragma once
// What the bosses with timed abilities (kinds 42-44) share: the ability clock, the cast and the
// tower stop around the boss.

#include <functional>

class BossData;
class Enemy;

// Advances the ability clock by dt; true, with one period taken off, when the ability is due.
// An ability whose period is not positive is never due.
bool bossAbilityDue(float& timer, float dt, float period);

// Casts an ability: the boss enters state 2 and, with a skill animation of at least one frame,
// plays it once at 0.1 s per frame (divided by the speed factor) and runs the ability at its
// end; without one the ability runs at once.
void castBossAbility(Enemy* boss, const std::function<void()>& ability);

// One timed ability of a boss: its clock, its period, the cast of a living boss and the ability
// itself, which a dead boss runs at once.
struct BossAbility {
    float& timer;
    float period;
    std::function<void()> cast;
    std::function<void()> run;
};

// The two ability clocks that follow a boss's enemy skill in a step: the first ability (heal or
// shield), then the tower stop. Neither runs while the boss exits, is in a portal or casts, and a
// cast begun by the first puts the tower stop off to a later step.
void stepBossAbilities(Enemy* boss, float dt, const BossAbility& first, const BossAbility& towerStop);

// Every basic tower (hero towers are immune) in the record's stop range around the boss is
// stopped for one stop period or until tapped the record's number of times.
void stopTowersAround(Enemy* boss, const BossData& record);
