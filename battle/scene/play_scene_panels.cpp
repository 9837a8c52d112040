// The HUD's pop-ups (mana refill, monster book, tower-open) and the selected-target panels.

#include "battle/scene/play_scene.h"

#include <cstdio>
#include <vector>

#include "app/app_manager.h"
#include "app/game_definitions.h"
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

namespace {

// Heights of the shown entries, top first where two are shown, by their count.
constexpr float kTowerOpenHeights[4][4] = {
    {323.0f}, {400.0f, 240.0f}, {239.0f, 325.0f, 406.0f}, {195.0f, 280.0f, 365.0f, 450.0f}};
constexpr int kTowerOpenMaxShown = 4;
constexpr int kBasicTowerKinds = 20;

}  // namespace

void PlayScene::showPopLayer(int which) {
    if (!popLayer) return;
    popLayer->setVisible(true);
    if (monPediaLayer) monPediaLayer->setVisible(false);
    if (towerOpenLayer) towerOpenLayer->setVisible(false);
    if (which == 0 && monPediaLayer) {
        monPediaLayer->setVisible(true);
    } else if (which == 1 && towerOpenLayer) {
        towerOpenLayer->setVisible(true);
    } else {
        popLayer->setVisible(false);
        return;
    }
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (AppManager* manager = appManager()) manager->messageHold = true;
    if (stageSolver) stageSolver->pauseGame();
    // A second pop-up over the first keeps the state saved by the first.
    if (game && game->state != GameData::State_Paused) {
        game->savedState = game->state;
        game->state = GameData::State_Paused;
        popPaused = true;
    }
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}

void PlayScene::hidePopLayer() {
    if (popLayer) popLayer->setVisible(false);
    // Only the pause this pop-up made is undone: a battle paused by the pause pop-up stays so.
    if (!popPaused) return;
    popPaused = false;
    const bool tutorHolds = tutorRunning && tutorMode == 0 && (tutorStep == 10 || tutorStep == 12 || tutorStep == 13);
    if (stageSolver && !tutorHolds) stageSolver->resumeGame();
    GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (game && game->state == GameData::State_Paused) game->state = game->savedState;
    if (AppManager* manager = appManager()) manager->messageHold = false;
}

void PlayScene::checkTowerOpenPop() {
    if (!stageSolver || stageSolver->firstOpenBits == 0) return;
    createTowerOpenPop();
    showTowerOpenPop();
}

void PlayScene::createTowerOpenPop() {
    if (!towerOpenLayer || !stageSolver) return;
    engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    if (panel) {
        panel->setPosition(engine::Vec2(640.0f, 360.0f));
        towerOpenLayer->addChild(panel);
        const float panelWidth = panel->getContentSize().width;
        if (engine::Sprite* box = engine::Sprite::createWithSpriteFrameName("common/contentsbox2.webp")) {
            box->setPosition(engine::Vec2(panelWidth / 2.0f, 351.0f));
            panel->addChild(box);
        }
        if (engine::Sprite* subtitle = engine::Sprite::createWithSpriteFrameName("common/subtitle.webp")) {
            subtitle->setPosition(engine::Vec2(204.0f, 540.0f));
            panel->addChild(subtitle);
            if (engine::Sprite* unlock = engine::Sprite::createWithSpriteFrameName("common/unlock.webp")) {
                unlock->setPosition(engine::Vec2(65.0f, 37.0f));
                subtitle->addChild(unlock);
            }
            if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("game/opentower.webp")) {
                title->setPosition(engine::Vec2(173.0f, 37.0f));
                subtitle->addChild(title);
            }
        }
        if (CCTouchSprite* close = CCTouchSprite::createWithSpriteFrameName("common/close.webp", nullptr, nullptr, this,
                                                                            &PlayScene::onClick_TowerOpenPopClose)) {
            close->setPosition(engine::Vec2(392.0f, 570.0f));
            panel->addChild(close);
        }
        if (CCTouchSprite* ok = CCTouchSprite::createWithSpriteFrameName("common/button_ok.webp", nullptr, nullptr, this,
                                                                         &PlayScene::onClick_TowerOpenPopOk)) {
            ok->setPosition(engine::Vec2(204.0f, 78.0f));
            panel->addChild(ok);
        }
    }

    std::vector<int> kinds;
    for (int kind = 0; kind < kBasicTowerKinds && static_cast<int>(kinds.size()) < kTowerOpenMaxShown; ++kind) {
        if (stageSolver->firstOpenBits & (1u << kind)) kinds.push_back(kind);
    }
    AppManager* manager = appManager();
    const int shown = static_cast<int>(kinds.size());
    for (int n = 0; n < shown; ++n) {
        const int kind = kinds[static_cast<size_t>(n)];
        const float y = kTowerOpenHeights[shown - 1][n];
        if (engine::Sprite* picture = engine::Sprite::createWithSpriteFrameName(g_towerImages[kind])) {
            picture->setScale(0.75f);
            picture->setPosition(engine::Vec2(110.0f, y));
            towerOpenLayer->addChild(picture, 0, 2020 + n);
        }
        char key[32];
        std::snprintf(key, sizeof key, "tower_basic_name_%d", kind);
        const std::string name = manager ? manager->getstringDataStr(key) : std::string();
        if (engine::Label* label = engine::Label::createWithSystemFont(name, "", 22.0f)) {
            label->setColor(engine::Color3B(0, 0, 0));
            label->setPosition(engine::Vec2(250.0f, y));
            towerOpenLayer->addChild(label, 0, 3020 + n);
        }
    }
}

void PlayScene::hideTowerOpenPop() {
    hidePopLayer();
    if (towerOpenLayer) towerOpenLayer->removeAllChildrenWithCleanup(true);
}

bool PlayScene::onClick_TowerOpenPopClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (!getTouchListener() || !getTouchListener()->isEnabled()) return false;
    if (id == CLICK_EVENT_ENDED && inside) {
        if (AppManager* manager = appManager()) manager->playSoundEffect("BTN_CLICK");
        hideTowerOpenPop();
    }
    return true;
}

bool PlayScene::onClick_TowerOpenPopOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    return onClick_TowerOpenPopClose(sender, touch, id, tag, inside);
}

void PlayScene::refreshEnemyPediaInfo() {}

void PlayScene::showSelectedTargetInfo(Enemy* enemy) { (void)enemy; }

void PlayScene::showSelectedTargetInfo(Tower* tower) { (void)tower; }

void PlayScene::changeSelectedTargetInfo(Enemy* enemy) { (void)enemy; }

void PlayScene::hideSelectedEnemyInfo() {}

void PlayScene::hideSelectedTowertInfo() {}

void PlayScene::buildManaButtons() {}
void PlayScene::buildNewEnemyButton() {}
void PlayScene::buildInfoPanels() {}
void PlayScene::createMonPediaPop() {}
void PlayScene::hideManaRefillPop() {}
void PlayScene::changeManaRefillCondition() {}
void PlayScene::hideMonPediaPop() {
    hidePopLayer();
    refreshEnemyPediaInfo();
}
