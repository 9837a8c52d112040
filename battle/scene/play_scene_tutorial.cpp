// The battle screen's guided tutorials of the first two stages: when one starts, its overlay
// (a dim cover with holes over the control to use next, a skip button and the pointers), the
// hole test, the skip, and the one way forward that the handlers call.

#include "battle/scene/play_scene.h"

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"

using play_scene::answerBeforeRelease;
using play_scene::appManager;
using play_scene::playClick;
using play_scene::touchesOn;

namespace {

constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr uint8_t kDimOpacity = 196;
constexpr float kHoleGrowth = 15.0f;      // a hole is this much wider and higher than its image
constexpr float kWaveHoleGrowth = 25.0f;  // the wave-start buttons' pulse needs more room
constexpr int kTutorialDoneFirst = 3;     // the done numbers of tutorials 0 and 1
constexpr int kTutorialDoneSecond = 4;
constexpr int kTutorHeroIndex = 5;  // the hero that tutorial 1's last steps build
constexpr int kEquippedSlots = 3;

// The frame's sprite, or an empty one when the sheets lack it, so that the overlay's structure
// does not depend on the content.
engine::Sprite* makeSprite(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

void addNamed(engine::Node* parent, engine::Node* node, const char* name, int z) {
    if (!parent || !node) return;
    node->setName(name);
    parent->addChild(node, z);
}

}  // namespace

void PlayScene::startTutorialIfDue() {
    if (tutorLayer) tutorLayer->setVisible(false);
    tutorRunning = false;
    tutorOff = true;
    AppManager* manager = appManager();
    if (m_gamemode != 0 || !manager || !manager->saveData) return;
    int kind = 0;
    if (!manager->getTutorEnd(kTutorialDoneFirst)) {
        if (m_stageIdx != 0) return;
        kind = 0;
    } else if (!manager->getTutorEnd(kTutorialDoneSecond)) {
        if (m_stageIdx != 1) return;
        kind = 1;
    } else {
        return;
    }
    // A player who has cleared the stage already needs no guide through it.
    if (manager->saveData->getSingleStageCleared(m_gamemode, 0, m_stageIdx) == 1) {
        manager->setTutorEnd(kind == 0 ? kTutorialDoneFirst : kTutorialDoneSecond, true, true);
        return;
    }
    if (kind == 1) {
        tutorHeroEquipped = false;
        for (int slot = 0; slot < kEquippedSlots; ++slot)
            if (static_cast<int>(manager->saveData->getAppData(SaveData::kHeroEquipped, slot)) == kTutorHeroIndex)
                tutorHeroEquipped = true;
    }
    if (mapView) mapView->setEnabled(false);
    if (tutorLayer) tutorLayer->setVisible(true);
    tutorRunning = true;
    tutorOff = false;
    tutorMode = kind;
    buildTutorOverlay();
    tutorStep = 0;
    if (tutorMode == 0)
        setTutorMode0();
    else
        setTutorMode1();
}

void PlayScene::buildTutorOverlay() {
    if (!tutorStencilLayer || !tutorTopLayer || tutorClip) return;
    tutorStencil = engine::Node::create();
    tutorClip = engine::ClippingNode::create(tutorStencil);
    if (!tutorClip) return;
    tutorClip->setInverted(true);
    tutorClip->setAlphaThreshold(0.5f);
    tutorStencilLayer->addChild(tutorClip);

    CCTouchSprite* cover =
        CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, &PlayScene::onClick_TutorBlackBack);
    if (cover) {
        cover->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        cover->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
        cover->setColor(engine::Color3B(0, 0, 0));
        cover->setOpacity(kDimOpacity);
        addNamed(tutorClip, cover, "blackback", 1);
    }

    CCTouchSprite* skip =
        CCTouchSprite::createWithSpriteFrameName("common/skip.webp", nullptr, nullptr, this, &PlayScene::onClick_tutorSkip);
    if (skip) {
        skip->setSelectedImageAutoCreate();
        skip->setPosition(engine::Vec2(1200.0f, 580.0f));
        addNamed(tutorTopLayer, skip, "skip", 2);
    }
    addNamed(tutorTopLayer, makeSprite("common/touch.webp"), "touch", 2);
    addNamed(tutorTopLayer, makeSprite("common/hand1.webp"), "info", 2);
    addNamed(tutorTopLayer, makeSprite("common/hand0.webp"), "hand", 2);

    struct Hole {
        const char* name;
        const char* frame;
        int tutorial;  // -1 both
        engine::Vec2 position;
        float growth;
    };
    static const Hole kHoles[] = {
        {"pause", "game/pause.webp", -1, {1230.0f, 660.0f}, kHoleGrowth},
        {"towerconstback", "game/tower_sign.webp", -1, {}, kHoleGrowth},
        {"towerselback", "game/towerselback.webp", -1, {}, kHoleGrowth},
        {"wavestart", "game/towerselback.webp", -1, {}, kWaveHoleGrowth},
        {"speed2x", "game/speed2.webp", 0, {1135.0f, 660.0f}, kHoleGrowth},
        {"fireball", "game/skill_fire01.webp", 0, {948.0f, 66.0f}, kHoleGrowth},
        {"skilltarget", "game/towerselback.webp", 0, {}, kHoleGrowth},
        {"heroblockback", "game/tower_s_stone.webp", 1, {}, kHoleGrowth},
        {"heroconstback", "game/tower_s_sign.webp", 1, {}, kHoleGrowth},
        {"toweruparcher", "tower/archer_tower.webp", 1, {}, kHoleGrowth},
    };
    for (const Hole& hole : kHoles) {
        if (hole.tutorial >= 0 && hole.tutorial != tutorMode) continue;
        engine::Sprite* shape = makeSprite(hole.frame);
        shape->setPosition(hole.position);
        shape->setScaleX(getScaleXAdd(shape, hole.growth));
        shape->setScaleY(getScaleYAdd(shape, hole.growth));
        addNamed(tutorStencil, shape, hole.name, 0);
    }
}

void PlayScene::prepareTutorStep() {
    for (const char* name : {"skip", "touch", "info", "hand"})
        if (engine::Node* node = tutorTopLayer ? tutorTopLayer->getChildByName(name) : nullptr) node->setVisible(true);
    if (tutorStencil)
        for (engine::Node* shape : tutorStencil->getChildren()) shape->setVisible(shape->getName() == "pause");
    for (const char* name : {"info", "hand"})
        if (engine::Node* node = tutorTopLayer ? tutorTopLayer->getChildByName(name) : nullptr) node->stopAllActions();
}

void PlayScene::setTutorMode0() {
    if (!tutorRunning || tutorOff || tutorMode != 0) return;
    prepareTutorStep();
}

void PlayScene::setTutorMode1() {
    if (!tutorRunning || tutorOff || tutorMode != 1) return;
    prepareTutorStep();
}

void PlayScene::checkTutorMode() {
    if (!tutorRunning || tutorOff) return;
    ++tutorStep;
    if (tutorMode == 0)
        setTutorMode0();
    else
        setTutorMode1();
}

void PlayScene::checkTutorModeResume() {
    if (tutorOff || tutorStep != tutorResumeStep) return;
    // A wait that ends after the battle did shows nothing; a retry takes the tutorial up again.
    const GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    if (game && game->state >= GameData::State_GivenUp) return;
    if (tutorLayer) tutorLayer->setVisible(true);
    tutorRunning = true;
    if (mapView) mapView->setEnabled(false);
    checkTutorMode();
}

bool PlayScene::tutorHoleAt(engine::Vec2 screenPoint) const {
    if (!tutorClip || !tutorStencil) return false;
    // The stencil has no parent: its shapes are placed in the clipping node's space.
    const engine::Vec2 inClip = tutorClip->convertToNodeSpace(screenPoint);
    for (const engine::Node* shape : tutorStencil->getChildren()) {
        if (!shape->isVisible()) continue;
        const engine::Vec2 p = shape->convertToNodeSpaceAR(inClip);
        const engine::Size& size = shape->getContentSize();
        const engine::Vec2& anchor = shape->getAnchorPoint();
        const float minX = -anchor.x * size.width;
        const float minY = -anchor.y * size.height;
        if (p.x >= minX && p.x <= minX + size.width && p.y >= minY && p.y <= minY + size.height) return true;
    }
    return false;
}

bool PlayScene::onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    (void)sender;
    (void)tag;
    if (!touchesOn(this) || !inside || !touch) return false;
    if (id != CLICK_EVENT_BEGAN && id != CLICK_EVENT_MOVED && id != CLICK_EVENT_ENDED) return false;
    return !tutorHoleAt(touch->getLocation());
}

bool PlayScene::onClick_tutorSkip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const std::optional<bool> early = answerBeforeRelease(this, id, inside)) return *early;
    playClick();
    endTutorial();
    return true;
}

void PlayScene::endTutorial() {
    if (tutorLayer) tutorLayer->setVisible(false);
    tutorRunning = false;
    if (mapView) mapView->setEnabled(true);
    tutorOff = true;
    if (stageSolver) stageSolver->resumeGame();
    if (AppManager* manager = appManager())
        manager->setTutorEnd(tutorMode == 1 ? kTutorialDoneSecond : kTutorialDoneFirst, true, true);
}
