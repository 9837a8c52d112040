#include "battle/scene/tower_construct_pop.h"

#include "battle/rules/tower_back_ground_info.h"

TowerConstructPop::TowerConstructPop(PlayScene* scene_) : scene(scene_) {}

TowerConstructPop::~TowerConstructPop() = default;

void TowerConstructPop::showTowerConst(TowerBackGroundInfo* base_, int mode_, bool scroll) {
    (void)scroll;
    base = base_;
    mode = mode_;
    shown = true;
}

void TowerConstructPop::hideTowerConst() { shown = false; }

void TowerConstructPop::changeTowerConstState() {}
