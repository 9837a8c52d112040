#include "host/two_player_start.h"

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/scene/play_scene.h"
#include "kit/vl_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/scene.h"

namespace host {

namespace {

// The screen the battle is loaded over: the first of the running scene's app layers.
VlLayer* runningScreen() {
    engine::Director* director = engine::Director::getInstance();
    if (director->hasEnded() || !director->getRunningScene()) return nullptr;
    for (engine::Node* child : director->getRunningScene()->getChildren())
        if (auto* layer = dynamic_cast<VlLayer*>(child)) return layer;
    return nullptr;
}

}  // namespace

bool startTwoPlayerBattle(int stage, int level, std::string& why) {
    if (stage < 0 || stage > 24 || level < 0 || level > 2) {
        why = "the stage is 0-24 and the level 0-2";
        return false;
    }
    VlLayer* screen = runningScreen();
    // The game never goes from one battle straight into another: the leaving battle's exit
    // would clear the in-battle flag the new one has just set.
    if (dynamic_cast<PlayScene*>(screen)) {
        why = "a battle is running: leave it first";
        return false;
    }
    // Asking for the manager before the app has made it would make one.
    AppManager* manager = screen ? AppManager::sharedAppManager() : nullptr;
    if (!manager || !manager->loadingLayer || !manager->gameSetup) {
        why = "no screen of the app is running";
        return false;
    }
    PlayScene::m_gamemode = 0;
    PlayScene::m_stageIdx = stage;
    PlayScene::m_levelIdx = level;
    PlayScene::challenge_mission_index = 0;
    PlayScene::challenge_mission_removeTowerBackCnt = 0;
    manager->stopBackgroundTrack();
    if (screen->getTouchListener()) screen->getTouchListener()->setEnabled(false);
    manager->gameSetup[0] = 0;  // any value but 1: a two-player battle
    manager->unLoadResource(1);
    manager->loadingLayer->loadScene(screen, LoadingLayer::kBattleScreen);
    return true;
}

}  // namespace host
