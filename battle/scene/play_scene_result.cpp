// The start and end effects, the result nodes, the rewarded-video button and the achievements.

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

void PlayScene::sendSingleAchievement(int id) { (void)id; }

void PlayScene::showEffectLayer(int kind, int sub) {
    hideEffectLayer();
    // The start effect shows nothing: play begins 0.1 s later. The failed effect and the result
    // pop-ups come with the end of a battle.
    if (kind == 0 && sub == 0 && effectScreenLayer) {
        effectScreenLayer->setVisible(true);
        if (isBattleMode(m_gamemode)) {
            hideEffectLayer();
            scheduleOnce(&PlayScene::changeGameSt, 0.1f);
        }
    }
}

void PlayScene::buildResultNodes() {}
void PlayScene::buildRewardVideoButton() {}
