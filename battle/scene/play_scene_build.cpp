// The battle screen's construction: the layer tree, the map view and the HUD nodes.

#include "battle/scene/play_scene.h"

#include <cmath>
#include <cstdio>

#include "app/app_manager.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "app/save_data.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/node.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/sprite.h"

using play_scene::appManager;
using play_scene::addSprite;
using play_scene::centreOf;
using play_scene::pulseForever;
using play_scene::isBattleMode;

namespace {

// The fixed HUD positions below, such as 1230 by 670 for the pause button, are measured on this
// 1280 by 720 screen.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
// Out of 255, so a dim back hides about 77 percent of what lies under it.
constexpr uint8_t kDimOpacity = 196;

engine::Node* addChildLayer(engine::Node* parent) {
    // Children are added without a z-order, so the order of these calls is the drawing order. The
    // parent must exist.
    engine::Node* layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

// A transparent full-screen colour layer (the tutorial's layers).
engine::Node* addColourLayer(engine::Node* parent) {
    engine::Node* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kScreenWidth, kScreenHeight);
    // Falls back to a plain node, so the tutorial still has a layer to hang its children on.
    if (!layer) layer = engine::Node::create();
    parent->addChild(layer);
    return layer;
}

// A HUD button with a pressed image made from its normal one.
CCTouchSprite* makeButton(const char* frame, PlayScene* target,
                          bool (PlayScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
    // Can return null when the button cannot be created; the pressed image is made just for a
    // button that exists.
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, target, handler);
    if (button) button->setSelectedImageAutoCreate();
    return button;
}

// A bitmap-font label; a plain label when the font is missing, so the counters still exist.
engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text, engine::Vec2 position) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label) {
        label = engine::Label::create();
        label->setString(text);
    }
    label->setPosition(position);
    // A null parent is allowed: the label is then returned unattached, and the caller has to add
    // it.
    if (parent) parent->addChild(label);
    return label;
}

// A radial gauge over a sprite; null when the image is missing.
engine::ProgressTimer* makeRadialGauge(engine::Sprite* image) {
    // Accepts null so that callers can pass the result of a sprite creation straight in and test
    // just the gauge.
    if (!image) return nullptr;
    engine::ProgressTimer* gauge = engine::ProgressTimer::create(image);
    if (gauge) gauge->setType(engine::ProgressTimer::Type::RADIAL);
    return gauge;
}

// A wave reward mark: the picture with its "+n" text at its right edge, hidden. The battle rules
// set the text, move and fade it; without the picture the text stands in a plain holder.
engine::Node* makeRewardMark(const char* frame) {
    engine::Node* mark = engine::Sprite::createWithSpriteFrameName(frame);
    if (!mark) mark = engine::Node::create();
    const engine::Size size = mark->getContentSize();
    // A plain holder has size 0, so without the picture the text begins at the holder's origin.
    engine::Label* text = addLabel(mark, "fonts/num3.fnt", "", engine::Vec2(size.width, size.height / 2.0f));
    // Anchored at its left edge, so a longer number grows to the right and does not run over the
    // picture.
    text->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    mark->setVisible(false);
    return mark;
}

}  // namespace

// The order of the steps matters: the tree needs the stage, the HUD needs the layers, and the
// later nodes hang on both. It fails only when the base layer does.
bool PlayScene::init() {
    // 1. The base layer, the listeners, the battle rules and a new battle.
    if (!VlLayer::init(engine::Color4B(255, 255, 255, 255))) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
    shopOpen = false;
    // Created before any node, because the builders below read map size, life, gold, wave counts
    // and skill prices through it.
    stageSolver = new StageSolver(this);
    initGame();

    // 2. The layer tree; later children are drawn above earlier ones.
    buildLayerTree();

    // 3. The HUD, in drawing order.
    buildHud();

    // 4. The ring pop-up, closed.
    towerConstructPop = new TowerConstructPop(this);
    towerConstructPop->hideTowerConst();

    // 5. The low-life warning, the result nodes, the rewarded-video button, the skill range.
    lowLifeWarning = addSprite(hudLayer, "game/warningx2.webp", engine::Vec2(640.0f, 360.0f));
    if (lowLifeWarning) {
        const engine::Size size = lowLifeWarning->getContentSize();
        // Stretches the picture over the whole screen, each axis on its own: 640 by 360 would be
        // scaled by 2 both ways. The test keeps an empty sprite from causing a division by zero.
        if (size.width > 0.0f && size.height > 0.0f) {
            lowLifeWarning->setScaleX(kScreenWidth / size.width);
            lowLifeWarning->setScaleY(kScreenHeight / size.height);
        }
        lowLifeWarning->setVisible(false);
    }
    if (isBattleMode(m_gamemode)) buildResultNodes();
    buildRewardVideoButton();
    skillRange = addSprite(effectLayer, "game/skillrange.webp", engine::Vec2(0.0f, 0.0f));
    if (skillRange) skillRange->setVisible(false);

    // 6. The pause pop-up, shown by setPaues.
    pauseLayer = PauseLayer::create();
    // The layer is given no parent here, so without this reference the engine would release it at
    // the end of the frame.
    engine::safeRetain(pauseLayer);
    if (pauseLayer) pauseLayer->setPlayScene(this);

    // 7. Nothing shown over the board yet.
    hideEffectLayer();

    // 8-9. The tracker name is sent when the battle starts; the monster book, built hidden.
    createMonPediaPop();
    hideMonPediaPop();
    return true;
}

// Splits the screen into the map, whose layers hang on mapContainer and move with it, and the
// fixed layers above, from the HUD to the pop-ups. Moving a line here changes what covers what.
void PlayScene::buildLayerTree() {
    uiLayer = addChildLayer(this);
    mapRootLayer = addChildLayer(uiLayer);
    // Must run before the next lines, as it creates the mapContainer they are attached to.
    buildMapView();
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
    // Placed after the layers because it adds the button to mapImageLayer, the lowest of them, so
    // the picture stays beneath the units and effects.
    buildMapButton();

    hudBackLayer = addChildLayer(uiLayer);
    hudLayer = addChildLayer(uiLayer);
    effectScreenLayer = addChildLayer(uiLayer);
    // Added right after its layer, so that whatever joins the layer later is drawn above the
    // dimming.
    addDimBack(effectScreenLayer, &PlayScene::onClick_BlackBack);
    resultLayer = addChildLayer(uiLayer);
    addDimBack(resultLayer, &PlayScene::onClick_BlackBack);
    resultPanelLayer = addChildLayer(resultLayer);
    infoLayer = addChildLayer(uiLayer);
    topLayer = infoLayer;  // kill-reward icons fly to the counters
    currencyLayer = addChildLayer(uiLayer);
    tutorLayer = addColourLayer(uiLayer);
    // This layer and the next are children of tutorLayer, so hiding that one at the end hides all
    // three.
    tutorStencilLayer = addColourLayer(tutorLayer);
    tutorTopLayer = addColourLayer(tutorLayer);
    popLayer = addChildLayer(uiLayer);
    addDimBack(popLayer, &PlayScene::onClick_PopBlackBack);  // first, below both pop-ups
    monPediaLayer = addChildLayer(popLayer);
    towerOpenLayer = addChildLayer(popLayer);
    currencyLayer->setVisible(false);
    popLayer->setVisible(false);
    tutorLayer->setVisible(false);
}

void PlayScene::buildMapView() {
    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    // Without a stage the map is taken to be exactly one screen in size.
    const engine::Size mapSize = stage ? engine::Size(static_cast<float>(stage->mapWidth),
                                                      static_cast<float>(stage->mapHeight))
                                       : engine::Size(kScreenWidth, kScreenHeight);
    mapView = VLZoomScrollView::create();
    if (mapView) {
        mapView->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        mapView->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        mapView->setPosition(engine::Vec2(0.0f, 0.0f));
        // Container and origin size begin equal. load_backImg later sets them apart if the
        // picture's size differs from the stage's.
        mapView->setInnerContainerSize(mapSize);
        mapView->setOriginSize(mapSize);
        mapView->setDirection(engine::ui::ScrollView::Direction::BOTH);
        mapView->setScrollBarWidth(10.0f);
        mapView->setScrollBarPositionFromCorner(engine::Vec2(5.0f, 5.0f));
        mapView->setScrollBarColor(engine::Color3B(255, 255, 255));
        mapView->setScrollBarAutoHideEnabled(false);
        mapView->setScrollBarEnabled(false);
        mapView->setInertiaScrollEnabled(false);
        mapView->setBounceEnabled(false);
        // Touches are passed on, so a tap on the map is not used up by the scroll view.
        mapView->setSwallowTouches(false);
        mapView->setZoomOn(true);
        mapView->setZoomSensitivity(0.005f);
        // The zoom runs from the original size up to one and a half times; the map cannot be made
        // smaller than it is.
        mapView->setMinZoom(1.0f);
        mapView->setMaxZoom(1.5f);
        mapView->setInnerContainerPosition(engine::Vec2(0.0f, 0.0f));
        mapRootLayer->addChild(mapView);
    }
    // Created in either case, since the map layers need a parent. Without a scroll view it hangs
    // on mapRootLayer, where the board shows but does not scroll.
    mapContainer = engine::Node::create();
    if (mapView && mapView->getInnerContainer()) {
        mapView->getInnerContainer()->addChild(mapContainer);
    } else {
        mapRootLayer->addChild(mapContainer);
    }
}

void PlayScene::buildMapButton() {
    mapButton = CCTouchSprite::createWithSpriteFrameName("common/bg_back.webp", nullptr, nullptr, this,
                                                         &PlayScene::OnClick_stage_back);
    if (!mapButton) return;
    StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    char file[32];
    // Without a stage, map 1 is tried. If the file does not load, the button keeps the common
    // frame it was created with.
    std::snprintf(file, sizeof file, "bg/map%d.webp", stage ? stage->mapNumber : 1);
    if (engine::Sprite* background = engine::Sprite::create(file)) mapButton->setNormalImage(background);
    mapImageLayer->addChild(mapButton);
    if (!stage) return;
    const engine::Size size = mapButton->getContentSize();
    // Without any picture the stage keeps its own map size.
    if (size.width > 0.0f && size.height > 0.0f) {
        // Writes the size of the picture back into the stage, so the grid below is worked out from
        // what is really drawn.
        stage->mapWidth = static_cast<int>(size.width);
        stage->mapHeight = static_cast<int>(size.height);
    }
    mapButton->setPosition(
        engine::Vec2(static_cast<float>(stage->mapWidth) / 2.0f, static_cast<float>(stage->mapHeight) / 2.0f));
    if (stage->cellSize > 0) {
        // Rounds up so that a cut-off cell at the edge still counts: 1300 pixels with cells of 80
        // give 17 columns, and 720 give exactly 9 rows. The test above prevents a division by
        // zero.
        stage->gridWidth = (stage->mapWidth + stage->cellSize - 1) / stage->cellSize;
        stage->gridHeight = (stage->mapHeight + stage->cellSize - 1) / stage->cellSize;
    }
}

void PlayScene::addDimBack(engine::Node* layer,
                           bool (PlayScene::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
    // Made as a button rather than a plain sprite, so that taps beside a pop-up reach the given
    // handler. It has no frame, so its size has to be set by hand.
    CCTouchSprite* dim = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, handler);
    if (!dim) return;
    dim->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
    dim->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
    dim->setColor(engine::Color3B(0, 0, 0));
    dim->setOpacity(kDimOpacity);
    layer->addChild(dim);
}

void PlayScene::buildHud() {
    pauseButton = makeButton("game/pause.webp", this, &PlayScene::OnClick_Pause);
    pauseButton->setPosition(engine::Vec2(1230.0f, 670.0f));
    pauseButton->setName("pause");
    hudLayer->addChild(pauseButton);

    // Has to run before buildWaveButton, which hangs its button on the panel created here.
    buildInfoPanel();
    buildCurrencies();
    buildWaveButton();

    // Both marks start hidden and lie on infoLayer, above the buttons of hudLayer.
    waveGoldLabel = makeRewardMark("game/wavecoin.webp");
    earlyBonusLabel = makeRewardMark("game/wavehammer.webp");
    infoLayer->addChild(waveGoldLabel);
    infoLayer->addChild(earlyBonusLabel);

    buildNewEnemyButton();

    // Both buttons of a pair stand on the same spot and call the same handler; index 0 has the
    // first speed picture and index 1 the second. The next loop does the same for the game speed.
    for (int i = 0; i < 2; ++i) {
        static const char* const kFrames[2] = {"game/speed1.webp", "game/speed2.webp"};
        autoButtons[i] = makeButton(kFrames[i], this, &PlayScene::OnClick_stage_auto);
        autoButtons[i]->setPosition(engine::Vec2(1035.0f, 670.0f));
        hudLayer->addChild(autoButtons[i]);
    }
    for (int i = 0; i < 2; ++i) {
        static const char* const kFrames[2] = {"game/speed1.webp", "game/speed2.webp"};
        speedButtons[i] = makeButton(kFrames[i], this, &PlayScene::OnClick_stage_gamespeed);
        speedButtons[i]->setPosition(engine::Vec2(1135.0f, 670.0f));
        speedButtons[i]->setName("speed");
        hudLayer->addChild(speedButtons[i]);
    }

    vipTitle = addSprite(hudLayer, "common/vip_title.webp", engine::Vec2(460.0f, 680.0f));
    if (vipTitle) {
        vipTitle->setTag(777);
        AppManager* manager = appManager();
        // Without a manager or save data the title stays hidden, as it does for an end time of 0.
        vipTitle->setVisible(manager && manager->saveData && manager->saveData->getVipEndTime() > 0);
    }

    buildManaGauge();
    buildManaButtons();
    buildSkillButtons();
    buildEnemyWarning();
    buildInfoPanels();
}

void PlayScene::buildInfoPanel() {
    engine::Node* panel = engine::Sprite::createWithSpriteFrameName("game/info.webp");
    // A plain node takes the panel's place when the frame is missing, so the labels and the wave
    // button still have a parent.
    if (!panel) panel = engine::Node::create();
    panel->setPosition(engine::Vec2(185.0f, 677.0f));
    infoLayer->addChild(panel);
    infoPanel = panel;
    addSprite(panel, "game/buildhammer.webp", engine::Vec2(121.0f, 40.0f));

    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    char text[32];
    // The cast drops the fraction: a life of 19.9 shows as 19. Without a stage the text is 0.
    std::snprintf(text, sizeof text, "%d", stage ? static_cast<int>(stage->getLife()) : 0);
    lifeLabel = addLabel(panel, "fonts/num6.fnt", text, engine::Vec2(78.0f, 38.0f));
    // The gold label pulses with its holder when a kill reward arrives.
    goldDisplay = engine::Node::create();
    goldDisplay->setPosition(engine::Vec2(170.0f, 38.0f));
    panel->addChild(goldDisplay);
    std::snprintf(text, sizeof text, "%d", stage ? static_cast<int>(stage->getResource()) : 0);
    goldLabel = addLabel(goldDisplay, "fonts/num6.fnt", text, engine::Vec2(0.0f, 0.0f));
    std::snprintf(text, sizeof text, "%d/%d", stageSolver ? stageSolver->waveCounter : 0,
                  stageSolver ? stageSolver->waveTotal : 0);
    waveLabel = addLabel(panel, "fonts/num6.fnt", text, engine::Vec2(306.0f, 38.0f));
}

void PlayScene::buildCurrencies() {
    AppManager* manager = appManager();
    // One row per currency. The last field is the address of the member that receives the label,
    // so one loop can fill both.
    struct Balance {
        const char* frame;
        float x;
        int sub;
        engine::Label** label;
    };
    const Balance balances[2] = {{"game/myruby.webp", 95.0f, 1, &rubyLabel},
                                 {"game/mycoin.webp", 270.0f, 2, &goldBalanceLabel}};
    for (const Balance& balance : balances) {
        engine::Node* holder = engine::Sprite::createWithSpriteFrameName(balance.frame);
        if (!holder) holder = engine::Node::create();
        holder->setPosition(engine::Vec2(balance.x, 610.0f));
        currencyLayer->addChild(holder);
        char text[32];
        // A missing manager or save shows 0. The row's sub value selects which saved number is
        // read.
        const float saved = manager && manager->saveData ? manager->saveData->getAppData(0, balance.sub) : 0.0f;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(saved));
        engine::Label* label = addLabel(holder, "fonts/twfont.fnt", text, engine::Vec2(147.0f, 25.0f));
        label->setScale(0.75f);
        // Anchored at its right edge, so a longer number grows to the left and its last digit
        // stays in place.
        label->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        *balance.label = label;
    }
}

void PlayScene::buildWaveButton() {
    CCTouchSprite* button = makeButton("game/wavegageback.webp", this, &PlayScene::OnClick_stage_wavestart);
    button->setPosition(engine::Vec2(237.0f, 37.0f));
    button->setName("wave");
    button->setVisible(false);  // until the wave clock offers a call
    // Attached to the info panel, so its position counts from the panel's lower left corner and
    // not from the screen's.
    infoPanel->addChild(button);
    pulseForever(button);
    waveButton = button;
    const engine::Vec2 centre = centreOf(button);
    waveGauge = makeRadialGauge(engine::Sprite::create("game/wavegage.webp"));
    // Gauge and icon are optional: without its picture the member stays null, and the button works
    // without it.
    if (waveGauge) {
        waveGauge->setPosition(centre);
        button->addChild(waveGauge, 0, 5);
    }
    waveIcon = CCTiledSprite::createWithSpriteFrameName("game/waveicon.webp", "game/check.webp", nullptr);
    if (waveIcon) {
        waveIcon->setPosition(engine::Vec2(centre.x, centre.y + 3.0f));
        button->addChild(waveIcon);
    }
}

void PlayScene::buildManaGauge() {
    engine::Node* gauge = engine::Sprite::createWithSpriteFrameName("game/managage0.webp");
    if (!gauge) gauge = engine::Node::create();
    gauge->setPosition(engine::Vec2(204.0f, 54.0f));
    hudLayer->addChild(gauge);
    manaGauge = gauge;
    // Two members point at the same node, so scaling or hiding through one affects the other as
    // well.
    manaDisplay = gauge;  // the kill rewards pulse the gauge
    manaGaugeFill = addSprite(gauge, "common/managage1.webp", engine::Vec2(70.0f, 30.0f));
    // Anchored at its left edge, so the fill keeps its start when its width changes.
    if (manaGaugeFill) manaGaugeFill->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    AppManager* manager = appManager();
    char text[32];
    // The first number is the stage's mana and the second comes from the save data; each falls
    // back to 0 on its own.
    std::snprintf(text, sizeof text, "%d/%d", stage ? static_cast<int>(stage->getMana()) : 0,
                  manager && manager->saveData ? static_cast<int>(manager->saveData->getAppData(1, 1)) : 0);
    manaLabel = addLabel(gauge, "fonts/num11.fnt", text, engine::Vec2(200.0f, 28.0f));
}

void PlayScene::buildSkillButtons() {
    struct SkillLook {
        const char* normal;
        const char* disabled;
        float x;
    };
    static const SkillLook kLooks[3] = {{"game/skill_fire01.webp", "game/skill_fire00.webp", 948.0f},
                                        {"game/skill_meteo01.webp", "game/skill_meteo00.webp", 1073.0f},
                                        {"game/skill_poison01.webp", "game/skill_poison00.webp", 1203.0f}};
    for (int i = 0; i < 3; ++i) {
        // The three buttons differ in pictures and x position but share one handler. A separate
        // disabled picture is given, while the pressed one is made from the normal one.
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(kLooks[i].normal, nullptr, kLooks[i].disabled,
                                                                         this, &PlayScene::OnClick_Hero_Skill);
        button->setSelectedImageAutoCreate();
        button->setPosition(engine::Vec2(kLooks[i].x, 66.0f));
        // The index goes into the tag and is also the index in the four skill arrays, so these
        // must keep the same order.
        button->setTag(i);
        hudLayer->addChild(button);
        skillButtons[i] = button;

        engine::Sprite* check = addSprite(button, "game/check.webp", engine::Vec2(47.0f, 50.0f));
        // The cross hangs on the check mark, so it appears and disappears with it.
        if (engine::Sprite* close = addSprite(check, "common/close.webp", engine::Vec2(66.0f, 11.0f)))
            close->setScale(0.55f);
        skillCheckMarks[i] = check;
        skillCoolGauges[i] = makeRadialGauge(engine::Sprite::createWithSpriteFrameName("game/skill_time.webp"));
        if (skillCoolGauges[i]) {
            skillCoolGauges[i]->setPosition(engine::Vec2(48.0f, 54.0f));
            button->addChild(skillCoolGauges[i]);
        }
        engine::Sprite* noMana = addSprite(button, "game/text_nomp.webp", engine::Vec2(48.0f, 51.0f));
        if (noMana) {
            // Blinks without end: half a second to fade in and half a second to fade out.
            noMana->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::FadeIn::create(0.5f), engine::FadeOut::create(0.5f))));
        }
        skillNoManaMarks[i] = noMana;
        if (engine::Sprite* price = addSprite(button, "game/pricemana.webp", engine::Vec2(43.0f, 10.0f))) {
            char text[16];
            // The price is read once, while the button is built, and the label is not kept in a
            // member.
            std::snprintf(text, sizeof text, "%d",
                          stageSolver ? static_cast<int>(stageSolver->getSkillRequiredMana(i)) : 0);
            addLabel(price, "fonts/num5.fnt", text, engine::Vec2(50.0f, 16.0f));
        }
    }
    // Called after the loop, when all three buttons and their marks are in place.
    changeSkillLockInfo();
}

void PlayScene::buildEnemyWarning() {
    enemyWarning = addSprite(hudBackLayer, "game/wavegageback.webp", engine::Vec2(0.0f, 0.0f));
    // Without the badge picture there is no warning at all, so the icon and arrow are not made
    // either.
    if (!enemyWarning) return;
    enemyWarning->setVisible(false);
    // Icon and arrow are centred on the badge as its children, so they move and hide with it. Just
    // the arrow is kept in a member of its own.
    const engine::Vec2 centre = centreOf(enemyWarning);
    addSprite(enemyWarning, "game/wavealert01.webp", centre);
    enemyWarningArrow = addSprite(enemyWarning, "game/wave.webp", centre);
}
