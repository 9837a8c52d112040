#include "host/battle_start.h"

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/scene/play_scene.h"
#include "gamedata/game_raw_data.h"
#include "kit/vl_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"

namespace host {

namespace {

constexpr int kChallengeMode = 2;

// The screen the overlay covers: the running scene's first layer of the app's kind.
VlLayer* runningScreen() {
    engine::Director* director = engine::Director::getInstance();
    if (director->hasEnded()) return nullptr;
    engine::Scene* scene = director->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<VlLayer*>(child)) return layer;
    return nullptr;
}

}  // namespace

std::string battleRequestError(const BattleRequest& request) {
    if (request.mode < 0 || request.mode > 2) return "the mode is 0 (stage), 1 (endless) or 2 (challenge)";
    const int stages = request.mode == 1 ? 5 : 25;
    if (request.stage < 0 || request.stage >= stages)
        return "the stage is 0-" + std::to_string(stages - 1) + " in mode " + std::to_string(request.mode);
    if (request.level < 0 || request.level > 2) return "the level is 0 (easy), 1 (normal) or 2 (hard)";
    if (request.mode != kChallengeMode && (request.mission != 0 || request.removedBases != 0))
        return "a mission and removed bases are for the challenge mode only";
    if (request.mission < 0 || request.mission > 4) return "the mission is 0-4";
    if (request.removedBases < 0) return "the removed bases are not negative";
    return "";
}

bool startBattle(const BattleRequest& request, std::string& error) {
    error = battleRequestError(request);
    if (!error.empty()) return false;
    VlLayer* screen = runningScreen();
    // Only a running app has a screen up; asking for the manager earlier would make one.
    AppManager* manager = screen ? AppManager::sharedAppManager() : nullptr;
    if (!manager || !manager->saveData || !manager->loadingLayer || !manager->gameSetup) {
        error = "no screen of the app is running";
        return false;
    }

    PlayScene::m_stageIdx = request.stage;
    PlayScene::m_levelIdx = request.level;
    PlayScene::m_gamemode = request.mode;
    if (request.mode == kChallengeMode) {
        PlayScene::challenge_mission_index = request.mission;
        PlayScene::challenge_mission_removeTowerBackCnt = request.removedBases;
    }
    manager->stopBackgroundTrack();
    AppManager::checkVipTime();
    if (AppManager::checkUpgradeTime()) manager->setUpgradeEndOn(true);
    manager->gameSetup[0] = 1;  // a single-player game
    manager->unLoadResource(1);
    // The splash screen builds the game data later in the launch; a battle cannot go without it.
    if (!manager->gameRawData) manager->gameRawData = new GameRawData();
    manager->loadingLayer->loadScene(screen, LoadingLayer::kBattleScreen);
    return true;
}

}  // namespace host
