// The battle screen's construction: the layer tree, the map view and the HUD nodes.

#include "battle/scene/play_scene.h"

#include "app/app_manager.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

using play_scene::appManager;
using play_scene::isBattleMode;

namespace {

// A node holding one text child: the floating bonus labels.
engine::Node* makeBonusLabel() {
    engine::Node* holder = engine::Node::create();
    engine::Label* text = engine::Label::create();
    holder->addChild(text);
    holder->setVisible(false);
    return holder;
}

engine::Node* addChildLayer(engine::Node* parent) {
    engine::Node* layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

}  // namespace

bool PlayScene::init() {
    if (!VlLayer::init()) return false;

    // The layer tree; later children are drawn above earlier ones.
    uiLayer = addChildLayer(this);
    mapRootLayer = addChildLayer(uiLayer);
    mapView = VLZoomScrollView::create();
    if (mapView) mapRootLayer->addChild(mapView);
    mapContainer = engine::Node::create();
    if (mapView && mapView->getInnerContainer()) {
        mapView->getInnerContainer()->addChild(mapContainer);
    } else {
        mapRootLayer->addChild(mapContainer);
    }
    mapImageLayer = addChildLayer(mapContainer);
    skillLayer = addChildLayer(mapContainer);
    bulletLayer = addChildLayer(mapContainer);
    groundLayer = addChildLayer(mapContainer);
    unitLayer = addChildLayer(mapContainer);
    upperDecoLayer = addChildLayer(mapContainer);
    effectLayer = addChildLayer(mapContainer);
    ringLayer = addChildLayer(mapContainer);
    textLayer = addChildLayer(mapContainer);
    routeLayer = groundLayer;  // route arrows lie on the ground with the lower decorations

    hudBackLayer = addChildLayer(uiLayer);
    hudLayer = addChildLayer(uiLayer);
    effectScreenLayer = addChildLayer(uiLayer);
    resultLayer = addChildLayer(uiLayer);
    resultPanelLayer = addChildLayer(resultLayer);
    infoLayer = addChildLayer(uiLayer);
    topLayer = infoLayer;  // kill-reward icons fly to the counters
    currencyLayer = addChildLayer(uiLayer);
    tutorLayer = addChildLayer(uiLayer);
    tutorStencilLayer = addChildLayer(tutorLayer);
    tutorTopLayer = addChildLayer(tutorLayer);
    popLayer = addChildLayer(uiLayer);
    monPediaLayer = addChildLayer(popLayer);
    towerOpenLayer = addChildLayer(popLayer);
    currencyLayer->setVisible(false);
    popLayer->setVisible(false);
    tutorLayer->setVisible(false);

    mapButton = CCTouchSprite::createWithSpriteFrameName("common/bg_back.webp", nullptr, nullptr, nullptr, nullptr);
    if (mapButton) mapImageLayer->addChild(mapButton);

    waveButton = engine::Node::create();
    waveButton->setVisible(false);  // until the wave clock offers a call
    earlyBonusLabel = makeBonusLabel();
    waveGoldLabel = makeBonusLabel();
    manaDisplay = engine::Node::create();
    goldDisplay = engine::Node::create();
    infoLayer->addChild(waveButton);
    textLayer->addChild(earlyBonusLabel);
    infoLayer->addChild(waveGoldLabel);
    infoLayer->addChild(manaDisplay);
    infoLayer->addChild(goldDisplay);

    manaGauge = engine::Node::create();
    hudLayer->addChild(manaGauge);
    buildManaButtons();
    buildNewEnemyButton();
    buildInfoPanels();

    towerConstructPop = new TowerConstructPop(this);
    stageSolver = new StageSolver(this);
    stageSolver->initGame();
    buildResultNodes();
    buildRewardVideoButton();
    pauseLayer = PauseLayer::create();
    engine::safeRetain(pauseLayer);
    if (pauseLayer) pauseLayer->setPlayScene(this);
    createMonPediaPop();
    return true;
}
