// The battle screen's side of the pause pop-up's answers.

#include "app/bridge/platform_bridge.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"

void PlayScene::gameRetry() {
    ::hideMidAd();
    // A state step due from before the pause would land in the new battle.
    unschedule(&PlayScene::changeGameSt);
    hideEffectLayer();
    setPaues(false);
    stopGame();
    resetGame();
    if (GameData* game = stageSolver ? stageSolver->gameData : nullptr) game->win = false;
}
