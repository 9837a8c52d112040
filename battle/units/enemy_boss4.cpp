/*
 * Adds a timed shield and a timed tower stop to the enemy skill. checkSkill() passes both to
 * stepBossAbilities(), a cast goes through castBossAbility() with its effect as callback, and the
 * effect ends the cast before acting. Both need the boss record that initData() looks up.
 */
#include "battle/units/enemy_boss4.h"

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/boss_abilities.h"
#include "gamedata/boss_data.h"
#include "gamedata/game_raw_data.h"

void Enemy_Boss4::initData(int side) {
    Enemy::initData(side);
    AppManager* app = AppManager::sharedAppManager();
    bossData = app && app->gameRawData ? app->gameRawData->getBossData(kind) : nullptr;
}

void Enemy_Boss4::die(bool killed) {
    if (solver) solver->bossKilled = 1;
    Enemy::die(killed);
}

void Enemy_Boss4::checkSkill(float dt) {
    Enemy::checkSkill(dt);
    if (!bossData) return;
    stepBossAbilities(this, dt,
                      {shieldTimer, bossData->enemy_shield_trigger_time, [this] { runAni_shield(); },
                       [this] { runSkill_shield(); }},
                      {towerStopTimer, bossData->enemy_towerstop_trigger_time, [this] { runAni_stoptower(); },
                       [this] { runSkill_stoptower(); }});
}

void Enemy_Boss4::runAni_shield() {
    castBossAbility(this, [this] { runSkill_shield(); });
}

void Enemy_Boss4::runSkill_shield() {
    // Cleared before the records are looked up: if one is missing the shield is skipped, but the
    // boss walks on, since onMove() waits for both flags.
    oneShotRunning = false;
    casting = false;
    AppManager* app = AppManager::sharedAppManager();
    const GameRawData* raw = app ? app->gameRawData : nullptr;
    EnemySkillData* strengthen = raw ? raw->getEnemySkillData("enemy_skill_strengthen") : nullptr;
    // The shield is the ordinary strengthen record, applied through effectSkill() with this boss's
    // own time and value rates.
    if (strengthen && bossData)
        effectSkill(strengthen, bossData->enemy_shield_addtimerate, bossData->enemy_shield_addvalurate);
}

void Enemy_Boss4::runAni_stoptower() {
    castBossAbility(this, [this] { runSkill_stoptower(); });
}

void Enemy_Boss4::runSkill_stoptower() {
    oneShotRunning = false;
    casting = false;
    if (bossData) stopTowersAround(this, *bossData);
}
