/*
 * Reports the boss as killed at the end of its death, unless a split lives on to do so. No kill is
 * flagged earlier.
 */
#include "battle/units/enemy_boss2.h"

#include "app/app_manager.h"
#include "battle/rules/stage_solver.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"

namespace {

bool holdsSplit(const std::list<Enemy*>& enemies) {
    for (const Enemy* enemy : enemies)
        if (enemy->kind == enemy_kind_boss_2_1) return true;
    return false;
}

}  // namespace

void Enemy_Boss2::initData(int side) {
    Enemy::initData(side);
    AppManager* app = AppManager::sharedAppManager();
    bossData = app && app->gameRawData ? app->gameRawData->getBossData(kind) : nullptr;
}

void Enemy_Boss2::dieEnd() {
    // The base end may fire the death skill (the split) and releases this enemy.
    StageSolver* battle = solver;
    // Enemy::dieEnd() releases this object; the extra reference keeps it valid until the release()
    // below.
    retain();
    Enemy::dieEnd();
    // Checked after the base end, because a split made there must already be in a list to hold the
    // kill back.
    if (battle && !holdsSplit(battle->enemyList) && !holdsSplit(battle->enemyDieList)) battle->bossKilled = 1;
    release();
}
