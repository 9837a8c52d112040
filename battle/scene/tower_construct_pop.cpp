#include "battle/scene/tower_construct_pop.h"

#include <algorithm>

#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/units/tower.h"
#include "gamedata/tower_data.h"

TowerConstructPop::TowerConstructPop(PlayScene* scene_) : scene(scene_) {}

TowerConstructPop::~TowerConstructPop() = default;

StageSolver* TowerConstructPop::solver() const { return scene ? scene->stageSolver : nullptr; }

void TowerConstructPop::showTowerConst(TowerBackGroundInfo* base_, int mode_, bool scroll) {
    (void)scroll;
    base = base_;
    mode = mode_;
    shown = true;
    StageSolver* rules = solver();
    if (!base || !rules || !rules->stageData) {
        setTowerConstInfo();
        hideTowerConst();
        return;
    }
    const int size = rules->stageData->cellSize;
    const int half = size / 2;
    centre = engine::Vec2(static_cast<float>(half) + base->x * static_cast<float>(size),
                          static_cast<float>(half) + base->y * static_cast<float>(size));
    buildPos = engine::Vec2(centre.x, centre.y + kBuildOffsetY);
    setTowerConstInfo();

    const bool towerBase = base->kind == TowerBackGroundInfo::kTowerBase;
    const bool heroBase = base->kind == TowerBackGroundInfo::kHeroBase;
    const bool fits = ((towerBase || heroBase) && mode == 0) || ((towerBase || heroBase) && mode == 1 && base->tower) ||
                      (heroBase && mode == 2);
    if (!fits) hideTowerConst();
}

void TowerConstructPop::setTowerConstInfo() {
    std::fill(std::begin(offerKinds), std::end(offerKinds), -1);
    std::fill(std::begin(offerEnabled), std::end(offerEnabled), false);
    StageSolver* rules = solver();
    if (!base || !rules || base->kind != TowerBackGroundInfo::kTowerBase) return;
    if (mode == 0) {
        for (int line = 0; line < StageSolver::kLineCount && line < kButtonCount; ++line) {
            offerKinds[line] = rules->lineFirstKind[line];
            offerEnabled[line] = rules->lineTierCap[line] >= 1;
        }
        return;
    }
    if (mode != 1 || !base->tower || !base->tower->data) return;
    const TowerData* data = base->tower->data;
    const int line = data->t_kind;
    // A hero on a tower base has no line and no cap to upgrade under.
    const int cap = (line >= 0 && line < StageSolver::kLineCount) ? rules->lineTierCap[line] : 0;
    int slot = 0;
    for (int next : {data->upgradeKind1, data->upgradeKind2}) {
        if (next < 0) continue;
        offerKinds[slot] = next;
        offerEnabled[slot] = cap > next % 5;
        ++slot;
    }
}

void TowerConstructPop::hideTowerConst() {
    shown = false;
    base = nullptr;
    if (StageSolver* rules = solver()) {
        rules->selectedTower = nullptr;
        rules->refreshTowerTargetInfo();
    }
}

void TowerConstructPop::changeTowerConstState() {}
