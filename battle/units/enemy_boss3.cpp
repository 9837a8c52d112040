/*
 * Adds two timed abilities to the enemy skill. checkSkill() gives stepBossAbilities() each
 * ability's clock, period, cast and effect; the cast methods go through castBossAbility() with the
 * effect as callback, and the effect methods end the cast before they act. Both abilities need the
 * boss record that initData() looks up.
 */
#include "battle/units/enemy_boss3.h"

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/boss_abilities.h"
#include "gamedata/boss_data.h"
#include "gamedata/game_raw_data.h"

void Enemy_Boss3::initData(int side) {
    Enemy::initData(side);
    AppManager* app = AppManager::sharedAppManager();
    bossData = app && app->gameRawData ? app->gameRawData->getBossData(kind) : nullptr;
}

void Enemy_Boss3::die(bool killed) {
    if (solver) solver->bossKilled = 1;
    Enemy::die(killed);
}

void Enemy_Boss3::checkSkill(float dt) {
    Enemy::checkSkill(dt);
    if (!bossData) return;
    stepBossAbilities(this, dt,
                      {healTimer, bossData->enemy_heal_trigger_time, [this] { runAni_heal(); }, [this] { runSkill_heal(); }},
                      {towerStopTimer, bossData->enemy_towerstop_trigger_time, [this] { runAni_stoptower(); },
                       [this] { runSkill_stoptower(); }});
}

void Enemy_Boss3::runAni_heal() {
    castBossAbility(this, [this] { runSkill_heal(); });
}

void Enemy_Boss3::runSkill_heal() {
    // onMove() stands still while either flag is set, so both are cleared first, even without a
    // record.
    oneShotRunning = false;
    casting = false;
    if (bossData) setHeal(bossData->enemy_heal_value);
}

void Enemy_Boss3::runAni_stoptower() {
    castBossAbility(this, [this] { runSkill_stoptower(); });
}

void Enemy_Boss3::runSkill_stoptower() {
    oneShotRunning = false;
    casting = false;
    if (bossData) stopTowersAround(this, *bossData);
}
