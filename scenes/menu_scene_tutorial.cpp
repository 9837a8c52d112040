// The menu's first-play tutorial: a dimmed screen with holes over the first stage (or the
// upgrade button) and the exit button, a blinking hint and a bobbing hand.

#include "scenes/menu_scene.h"

#include "app/app_manager.h"
#include "app/save_data.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"

namespace {

constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// A hole of the tutorial's cut-out: the picture, 15 pixels wider and higher.
engine::Node* addHole(engine::Node* stencil, const char* frame, engine::Vec2 position, const char* name) {
    engine::Node* hole = engine::Sprite::createWithSpriteFrameName(frame);
    if (!hole) return nullptr;
    hole->setPosition(position);
    hole->setScaleX(getScaleXAdd(hole, 15.0f));
    hole->setScaleY(getScaleYAdd(hole, 15.0f));
    hole->setName(name);
    stencil->addChild(hole, -1);
    return hole;
}

// A frame that does not load is replaced by an empty node, so the caller gets a usable node and
// can place and animate it unchecked. addHole differs: it returns null, and its result has to be
// tested before use.
engine::Node* addHint(engine::Node* parent, const char* frame, const char* name) {
    engine::Node* hint = engine::Sprite::createWithSpriteFrameName(frame);
    if (!hint) hint = engine::Node::create();
    hint->setName(name);
    parent->addChild(hint, 2);
    return hint;
}

// One round takes 0.01 + 0.1 + 0.01 + 0.38 = 0.5 s, with the node lit for about the first fifth of
// it.
void blinkForever(engine::Node* node) {
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.01f, 255), engine::DelayTime::create(0.1f),
                                 engine::FadeTo::create(0.01f, 0), engine::DelayTime::create(0.38f))));
}

// The second move undoes the first, so the node is back at its start every 0.5 s and does not
// drift however long it runs.
void bobForever(engine::Node* node, engine::Vec2 by) {
    node->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.25f, by), engine::MoveBy::create(0.25f, -by))));
}

}  // namespace

void MenuScene::buildTutorial() {
    hudLayer->addChild(tutorLayer);
    tutorLayer->setVisible(false);
    tutorOn = false;
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    const bool firstDone = manager->getTutorEnd(0);
    // With both steps done the layer stays attached but hidden, and the map view is left as it
    // was.
    if (firstDone && manager->getTutorEnd(1)) return;

    tutorLayer->setVisible(true);
    tutorOn = true;
    // The hole over the first stage is placed once, from where the map lies now, so the map must
    // not move while the tutorial is up.
    if (worldMapView) worldMapView->setEnabled(false);
    tutorClip = engine::ClippingNode::create();
    // Inverted, the clip draws the dim everywhere except where the stencil has pixels. The
    // threshold counts only pixels more than half opaque, so a hole follows its picture's outline.
    tutorClip->setInverted(true);
    tutorClip->setAlphaThreshold(0.5f);
    tutorClipHolder->addChild(tutorClip);
    CCTouchSprite* dim = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                                  &MenuScene::onClick_TutorBlackBack);
    if (dim) {
        dim->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        dim->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
        dim->setColor(engine::Color3B(0, 0, 0));
        dim->setOpacity(196);
        dim->setName("blackback");
        tutorClip->addChild(dim, 1);
    }
    engine::Node* touchHint = addHint(tutorHandHolder, "common/touch.webp", "touch");
    engine::Node* info = addHint(tutorHandHolder, "common/hand1.webp", "info");
    engine::Node* hand = addHint(tutorHandHolder, "common/hand0.webp", "hand");
    tutorStencil = engine::Node::create();
    tutorClip->setStencil(tutorStencil);
    // Stage positions are in the map's coordinates, while the holes and hints are placed in screen
    // coordinates.
    const engine::Vec2 firstStage = worldMap ? worldMap->convertToWorldSpace(stageNodePosition(0)) : stageNodePosition(0);
    engine::Node* stageHole = addHole(tutorStencil, "menu/stage00.webp", firstStage, "stage1");
    addHole(tutorStencil, "menu/exit.webp", engine::Vec2(1213.0f, 668.0f), "exit");
    engine::Node* upgradeHole = addHole(tutorStencil, "menu/upgrade.webp", engine::Vec2(602.0f, 59.0f), "upgrade");

    if (!firstDone) {
        if (manager->saveData->getSingleStageCleared(0, 0, 0) == 1) {
            // A save that cleared the first stage elsewhere needs no guide to it.
            manager->setTutorEnd(0, true, true);
            // The layer was shown and the map disabled above, so both are taken back before this
            // early return; otherwise the map would stay disabled.
            tutorLayer->setVisible(false);
            tutorOn = false;
            if (worldMapView) worldMapView->setEnabled(true);
            return;
        }
        touchHint->setPosition(engine::Vec2(firstStage.x, firstStage.y + 65.0f));
        info->setPosition(firstStage);
        hand->setPosition(engine::Vec2(firstStage.x, firstStage.y - 96.0f));
        blinkForever(info);
        bobForever(hand, engine::Vec2(0.0f, -25.0f));
        // A hidden hole neither cuts the dim nor lets touches through in onClick_TutorBlackBack,
        // so only this step's button and the exit stay reachable.
        if (upgradeHole) upgradeHole->setVisible(false);
        return;
    }
    touchHint->setPosition(engine::Vec2(602.0f, 189.0f));
    info->setPosition(engine::Vec2(602.0f, 59.0f));
    info->setRotation(135.0f);
    // The hand sits 74 left of and 70 above the button's centre, and its bob of (-25, 25) runs
    // roughly along that same diagonal.
    hand->setPosition(engine::Vec2(528.0f, 129.0f));
    hand->setRotation(135.0f);
    blinkForever(info);
    bobForever(hand, engine::Vec2(-25.0f, 25.0f));
    if (stageHole) stageHole->setVisible(false);
}

bool MenuScene::onClick_TutorBlackBack(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                       bool inside) {
    (void)sender;
    (void)id;
    (void)tag;
    if (!handlerGate(inside)) return false;
    if (touch && tutorStencil && tutorStencil->isVisible()) {
        for (engine::Node* hole : tutorStencil->getChildren()) {
            if (!hole->isVisible()) continue;
            // Node space undoes the hole's scale, so the plain content size already covers the
            // added margin. With a picture 100 wide scaled to 115, a touch 57 right of the centre
            // becomes 50 + 57 / 1.15 = 99.6 and still counts as inside.
            const engine::Vec2 local = hole->convertToNodeSpace(touch->getLocation());
            const engine::Size size = hole->getContentSize();
            // Through the hole to the button beneath.
            if (local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height) return false;
        }
    }
    return true;
}
