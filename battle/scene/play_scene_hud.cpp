// The HUD's refresh, its buttons and the short feedback effects.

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

void PlayScene::refreshUI() {}

void PlayScene::refreshUITick() {}

void PlayScene::removeObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->removeFromParentAndCleanup(true);
}

void PlayScene::hideObject(engine::Node* node) {
    if (!node) return;
    node->stopAllActions();
    node->setVisible(false);
}

void PlayScene::refresh_waveInfo(float progress, std::list<PointWave*> points) {
    (void)points;
    // The wave call is offered while the gauge of the next wave fills.
    if (waveButton) waveButton->setVisible(progress > 0.0f);
}

void PlayScene::refresh_enemyWarnInfo(bool on, float x, float y) {
    (void)on;
    (void)x;
    (void)y;
}

void PlayScene::lifeReduce(int life) { (void)life; }

void PlayScene::resourceReduce(engine::Vec2 position, int amount) {
    (void)position;
    (void)amount;
}

void PlayScene::resourceAdd(engine::Vec2 position, int amount) {
    (void)position;
    (void)amount;
}

bool PlayScene::OnClick_stage_wavestart(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                        bool inside) {
    (void)sender;
    (void)touch;
    (void)id;
    (void)tag;
    (void)inside;
    return false;
}
