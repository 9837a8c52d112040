// The board: tower-base buttons, hero-base stones, decorations, the background and the
// wave-start buttons with their edge markers.

#include "battle/scene/play_scene.h"

#include "app/app_manager.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

using play_scene::appManager;
using play_scene::isBattleMode;

void PlayScene::checkHeroTowerBuildBackState(float dt) { (void)dt; }

void PlayScene::checkHeroTowerBuildBackStateAutoRemove(float dt) { (void)dt; }

void PlayScene::setHeroTowerBuildBackState() {
    if (!stageSolver) return;
    stageSolver->stonesRemoving = 0;
    stageSolver->stonesRemoved = 0;
}

void PlayScene::load_backImg(int background) { (void)background; }

void PlayScene::addTowerSprite(int ignored, int x, int y, TowerBackGroundInfo* base) {
    (void)ignored;
    (void)x;
    (void)y;
    (void)base;
}

void PlayScene::addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime, float x,
                             float y, bool over) {
    (void)name;
    (void)start;
    (void)count;
    (void)secframe;
    (void)delaytime;
    (void)x;
    (void)y;
    (void)over;
}

void PlayScene::checkTowerSpriteConstructed() {}

void PlayScene::heroTowerCostSet() { setHeroTowerBuildBackState(); }

void PlayScene::waveStartPointSet() {}

void PlayScene::setHeroTowerBuildLockRemoving(TowerBackGroundInfo* base, bool paid) {
    (void)base;
    (void)paid;
}

void PlayScene::changeHeroTowerBuildBackSpeed() {}

bool PlayScene::OnClick_stage_towerpoint(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                         bool inside) {
    (void)sender;
    (void)touch;
    (void)id;
    (void)tag;
    (void)inside;
    return false;
}
