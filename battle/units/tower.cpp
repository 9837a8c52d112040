#include "battle/units/tower.h"

#include "app/app_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/units/enemy.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_basic_skill_data.h"
#include "gamedata/tower_kind.h"

Tower::Tower() = default;

Tower::~Tower() { delete data; }

void Tower::init(int kind_, float x, float y, StageSolver* solver_, _SquareGrid* grid_, TowerBackGroundInfo* base_,
                 engine::Node* layer_) {
    solver = solver_;
    grid = grid_;
    layer = layer_;
    base = base_;
    imagePos = engine::Vec2(x, y);
    if (base && solver && solver->stageData) {
        const int c = solver->stageData->cellSize;
        rangeCenter = engine::Vec2(static_cast<float>(c / 2) + base->x * static_cast<float>(c),
                                   static_cast<float>(c / 2) + base->y * static_cast<float>(c));
    }
    active = true;
    built = false;
    kind = kind_;

    delete data;
    data = new TowerData();
    const GameRawData* raw = AppManager::sharedAppManager() ? AppManager::sharedAppManager()->gameRawData : nullptr;
    if (raw && kind >= 0 && kind < tower_kind_cnt) data->setData(raw->getTowerData(kTowerKindNames[kind]));
    towerClass = data->t_kind;

    heroLevel = 0;
    shotCount = 0;
    skillData = nullptr;
    if (towerClass <= 3) {
        setTowerLvData();
    } else {
        setHeroTowerLvData();
    }
    targetingMode = 4;
    buildElapsed = 0.0f;
    reloadElapsed = 0.0f;

    initSprite();
    initAnimationSprite();
    initData();

    retain();
    autorelease();
}

void Tower::setTowerLvData() { skillFired = false; }

void Tower::setHeroTowerLvData() { skillFired = false; }

void Tower::constructEnd() { built = true; }

bool Tower::isBulletExtraSkill() { return false; }

void Tower::die() {
    active = false;
    release();
}

void Tower::onTimer(float dt) {
    if (!active) return;
    if (!built) {
        buildElapsed += dt;
        if (data && buildElapsed >= data->t_constructTime) {
            buildElapsed = 0.0f;
            constructEnd();
        } else {
            constructing();
        }
    }
}

void Tower::shootStart() { ++shotCount; }

void Tower::setStop(Enemy* caster, float seconds, int taps) {
    if (!stopped) {
        const int casterKind = caster ? caster->kind : -1;
        stopEffect = casterKind == 43 ? 4 : casterKind == 44 ? 5 : 3;
    }
    stopTimeLeft = seconds;
    stopped = true;
    stopTapsLeft = taps;
}

void Tower::setStopEndEnd(engine::Node* node) { (void)node; }

float Tower::getCollideCheckWidth() const {
    if (!data) return 0.0f;
    return data->bullet.b_shootrange + data->bullet.rangeBonus;
}
