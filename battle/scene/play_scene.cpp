#include "battle/scene/play_scene.h"

#include "app/app_manager.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_paths.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/tower_construct_pop.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/android/log.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/scene.h"

int PlayScene::m_gamemode = 0;
int PlayScene::m_stageIdx = 0;
int PlayScene::m_levelIdx = 0;
int PlayScene::challenge_mission_index = 0;
int PlayScene::challenge_mission_removeTowerBackCnt = 0;
bool PlayScene::stage_hard_unlimited_on = false;

namespace {

// A node holding one text child: the floating bonus labels.
engine::Node* makeBonusLabel() {
    engine::Node* holder = engine::Node::create();
    engine::Label* text = engine::Label::create();
    holder->addChild(text);
    holder->setVisible(false);
    return holder;
}

}  // namespace

engine::Scene* PlayScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    PlayScene* layer = PlayScene::create();
    if (layer) {
        scene->addChild(layer);
        AppManager* manager = AppManager::sharedAppManager();
        if (manager) {
            manager->addVlPlayGameListener(layer);
            manager->inBattle = true;
        }
    }
    return scene;
}

PlayScene::PlayScene() = default;

PlayScene::~PlayScene() {
    if (stageSolver) stageSolver->release();
    if (towerConstructPop) towerConstructPop->release();
}

bool PlayScene::init() {
    if (!VlLayer::init()) return false;
    mapView = VLZoomScrollView::create();
    if (mapView) addChild(mapView);
    mapContainer = engine::Node::create();
    if (mapView && mapView->getInnerContainer()) {
        mapView->getInnerContainer()->addChild(mapContainer);
    } else {
        addChild(mapContainer);
    }
    groundLayer = engine::Node::create();
    routeLayer = engine::Node::create();
    unitLayer = engine::Node::create();
    bulletLayer = engine::Node::create();
    mapContainer->addChild(groundLayer, 1);
    mapContainer->addChild(routeLayer, 2);
    mapContainer->addChild(unitLayer, 3);
    mapContainer->addChild(bulletLayer, 4);
    topLayer = engine::Node::create();
    addChild(topLayer, 10);
    waveButton = engine::Node::create();
    waveButton->setVisible(false);  // until the wave clock offers a call
    earlyBonusLabel = makeBonusLabel();
    waveGoldLabel = makeBonusLabel();
    manaDisplay = engine::Node::create();
    goldDisplay = engine::Node::create();
    topLayer->addChild(waveButton);
    mapContainer->addChild(earlyBonusLabel, 5);
    topLayer->addChild(waveGoldLabel);
    topLayer->addChild(manaDisplay);
    topLayer->addChild(goldDisplay);

    towerConstructPop = new TowerConstructPop(this);
    stageSolver = new StageSolver(this);
    stageSolver->initGame();
    return true;
}

bool PlayScene::stageStart() {
    StageSolver* solver = stageSolver;
    if (!solver) return false;
    const int entry = stageEntryIndex(m_stageIdx, m_gamemode);
    const int removeCount =
        stageRemoveTowerCount(m_gamemode, challenge_mission_index, challenge_mission_removeTowerBackCnt);
    if (!loadStageData(*solver->stageData, entry, removeCount, this)) {
        android::logFormat(android::LogPriority::Error, "main", "stage %d (mode %d) cannot be loaded", m_stageIdx,
                           m_gamemode);
        return false;
    }
    setObjs(entry, this);
    setupPathGrid(solver->grid, *solver->stageData);
    solver->clearGoalPathDat();
    solver->clearWaveList();
    if (!solver->loadWaveData()) {
        android::logFormat(android::LogPriority::Error, "main", "stage %d (mode %d) has no readable waves", m_stageIdx,
                           m_gamemode);
        return false;
    }
    solver->setEnemyRoute();
    solver->showEnemyRoute();
    schedule(&PlayScene::onBattleTimer, 0.02f);
    return true;
}

void PlayScene::onBattleTimer(float dt) {
    if (stageSolver) stageSolver->stageSolverTimer(dt);
}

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

void PlayScene::checkTutorMode() {}
void PlayScene::checkHeroTowerBuildBackState(float dt) { (void)dt; }
void PlayScene::checkHeroTowerBuildBackStateAutoRemove(float dt) { (void)dt; }

void PlayScene::setHeroTowerBuildBackState() {
    if (!stageSolver) return;
    stageSolver->stonesRemoving = 0;
    stageSolver->stonesRemoved = 0;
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

void PlayScene::refreshEnemyPediaInfo() {}
void PlayScene::lifeReduce(int life) { (void)life; }

void PlayScene::checkStageEvent() {
    StageSolver* solver = stageSolver;
    if (!solver || !solver->ended) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager) manager->playSoundEffect(solver->won ? "RESULT_WIN" : "RESULT_LOSE");
    GameData* game = solver->gameData;
    if (game) {
        const bool win = solver->won != 0;
        game->state = (win || m_gamemode != 0) ? GameData::State_Over : GameData::State_Lost;
        game->win = win;
        game->changed = true;
    }
    refreshUI();
}

void PlayScene::sendSingleAchievement(int id) { (void)id; }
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
void PlayScene::showSelectedTargetInfo(Enemy* enemy) { (void)enemy; }
void PlayScene::showSelectedTargetInfo(Tower* tower) { (void)tower; }
void PlayScene::changeSelectedTargetInfo(Enemy* enemy) { (void)enemy; }
void PlayScene::hideSelectedEnemyInfo() {}
void PlayScene::hideSelectedTowertInfo() {}
void PlayScene::showEffectLayer(int kind, int sub) {
    (void)kind;
    (void)sub;
}
