#include "battle/units/enemy.h"

#include "app/app_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

Enemy::Enemy() = default;

Enemy::~Enemy() {
    if (solver && solver->selectedEnemy == this) {
        solver->selectedEnemy = nullptr;
        solver->refreshEnemyMainTargetInfo();
    }
    if (sprite) {
        sprite->removeFromParent();
        sprite->release();
    }
}

void Enemy::init(int kind_, int side, StageSolver* solver_, SquadData* squad, _SquareGrid* grid_, PathMap* flowFields_,
                 engine::Node* layer_) {
    solver = solver_;
    grid = grid_;
    flowFields = flowFields_;
    layer = layer_;
    kind = kind_;
    if (squad) goals.insert(goals.end(), squad->goals.begin(), squad->goals.end());
    const GameRawData* raw = AppManager::sharedAppManager() ? AppManager::sharedAppManager()->gameRawData : nullptr;
    enemyData = raw ? raw->getEnemyData(enemyKindName(kind)) : nullptr;
    initSprite();
    initSpriteHP();
    initData(side);
    retain();
    autorelease();
}

void Enemy::start(float x, float y, int goalIndex_) {
    goalIndex = goalIndex_;
    const int cellSize = solver && solver->stageData ? solver->stageData->cellSize : 0;
    if (cellSize > 0) cell = engine::Vec2(x / static_cast<float>(cellSize), y / static_cast<float>(cellSize));
    if (sprite) sprite->setPosition(engine::Vec2(x, y));
    if (solver) ++solver->spawnFormation.placedCount;
}

void Enemy::initData(int side) {
    // The eight grid steps clockwise from (0, 1), begun at the start side.
    static const engine::Vec2 kSteps[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    for (int i = 0; i < 8; ++i) neighbourOrder[static_cast<size_t>(i)] = kSteps[(((side % 8) + 8) % 8 + i) % 8];
    goalIndex = 0;
    state = 3;
    alive = true;
    exiting = false;
    reachedGoal = false;
    hitPoints = enemyData ? static_cast<float>(enemyData->enemy_hp) * (1.0f + (solver ? solver->hprate : 0.0f)) : 0.0f;
    roadBlockMask = 0;
}

void Enemy::runAni(Enemy_State state_, float dist, float dt) {
    (void)dist;
    (void)dt;
    state = state_;
    if (state == 1) dieEnd();
}

void Enemy::die(bool killed) {
    if (solver && solver->selectedEnemy == this) {
        solver->selectedEnemy = nullptr;
        solver->refreshEnemyMainTargetInfo();
    }
    alive = false;
    if (reachedGoal || !killed) {
        skipDeathSkill = true;
        dieEnd();
        return;
    }
    if (solver) solver->checkGameInfoStageData(0, 1, false);
    runAni(1, 0, 0);
}

void Enemy::dieEnd() {
    if (solver) solver->removeDyingEnemy(this);
    if (sprite) sprite->removeFromParent();
    // Off every list of the battle now; the last reference may go after the battle is gone.
    solver = nullptr;
    release();
}

engine::Vec2 Enemy::getCollideCheckCenter() const {
    if (!sprite) return collideRect.origin + engine::Vec2(collideRect.size.width / 2, collideRect.size.height / 2);
    const engine::Size& size = sprite->getContentSize();
    return sprite->getPosition() - engine::Vec2(size.width / 2, size.height / 2) + collideRect.origin +
           engine::Vec2(collideRect.size.width / 2, collideRect.size.height / 2);
}

engine::Vec2 Enemy::getBasePointCenter() {
    if (sprite) {
        const engine::Size& size = sprite->getContentSize();
        basePoint = sprite->getPosition() - (engine::Vec2(size.width / 2, size.height / 2) - footOffset);
    }
    return basePoint;
}
