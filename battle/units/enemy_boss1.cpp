#include "battle/units/enemy_boss1.h"

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "gamedata/game_raw_data.h"

void Enemy_Boss1::initData(int side) {
    Enemy::initData(side);
    AppManager* app = AppManager::sharedAppManager();
    bossData = app && app->gameRawData ? app->gameRawData->getBossData(kind) : nullptr;
    restTimer = 0.0f;
}

void Enemy_Boss1::die(bool killed) {
    if (solver) solver->bossKilled = 1;
    Enemy::die(killed);
}

void Enemy_Boss1::onTimer(float dt) {
    Enemy::onTimer(dt);
    checkTired(dt);
}

void Enemy_Boss1::checkTired(float dt) {
    if (exiting || inPortal || casting) return;
    restTimer += dt;
    if (restTimer < kRestPeriod) return;
    restTimer -= kRestPeriod;
    // There is no rest animation: the state changes for one step and the boss walks on.
    if (alive) runAni(3, 0.0f, 0.0f);
}
