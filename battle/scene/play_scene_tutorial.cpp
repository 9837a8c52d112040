// The battle screen's guided tutorials of the first two stages: when one starts, its overlay
// (a dim cover with holes over the control to use next, a skip button and the pointers), the
// hole test, the skip, and the one way forward that the handlers call.

#include "battle/scene/play_scene.h"

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"

using play_scene::answerBeforeRelease;
using play_scene::appManager;
using play_scene::playClick;
using play_scene::touchesOn;

namespace {

// The dim cover takes its size from these two. scrollMove writes the same 1280 by 720 as literals
// of its own, so a change of screen size has to be made in both places.
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr uint8_t kDimOpacity = 196;
constexpr float kHoleGrowth = 15.0f;      // a hole is this much wider and higher than its image
constexpr float kWaveHoleGrowth = 25.0f;  // the wave-start buttons' pulse needs more room
// These numbers are the keys for getTutorEnd and setTutorEnd. They are not the values of
// tutorMode, which is 0 or 1; startTutorialIfDue and endTutorial translate between the two.
constexpr int kTutorialDoneFirst = 3;     // the done numbers of tutorials 0 and 1
constexpr int kTutorialDoneSecond = 4;
constexpr int kTutorHeroIndex = 5;  // the hero that tutorial 1's last steps build
constexpr int kEquippedSlots = 3;
// The square is centred on the target, so scrollMove keeps 160 map units free on each side of it,
// room for the pointers as well as the hole.
constexpr float kPanSize = 320.0f;  // the rectangle around a target that panning brings on screen

// The frame's sprite, or an empty one when the sheets lack it, so that the overlay's structure
// does not depend on the content.
engine::Sprite* makeSprite(const char* frame) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

const TowerBackGroundInfo* baseOf(const engine::Node* button) {
    // The cast is unchecked, so pass only buttons whose user data holds a TowerBackGroundInfo. A
    // null button or unset user data gives null, which callers have to test before reading the
    // base.
    return button ? static_cast<const TowerBackGroundInfo*>(button->getUserData()) : nullptr;
}

bool isHeroBase(const TowerBackGroundInfo* base) { return base && base->kind == TowerBackGroundInfo::kHeroBase; }

// A hero base whose stone is gone: cleared in this battle, or it never had a price.
bool stoneGone(const TowerBackGroundInfo* base) { return base->stoneRemoved || !(base->getBlockCost() > 0.0f); }

// The build cost of a tower kind by its name; 0 when the records lack it.
float buildCost(const char* name) {
    AppManager* manager = appManager();
    const TowerData* record = manager && manager->gameRawData ? manager->gameRawData->getTowerData(name) : nullptr;
    return record ? record->getConstCost() : 0.0f;
}

// A node's centre on the screen.
engine::Vec2 screenCentre(const engine::Node* node) {
    // The middle of the content size is converted, not the node's position, so the result does not
    // depend on the anchor point.
    const engine::Size& size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2.0f, size.height / 2.0f));
}

// The name is the key by which tutorNode and prepareTutorStep find the node again, so it has to
// match the strings used there.
void addNamed(engine::Node* parent, engine::Node* node, const char* name, int z) {
    if (!parent || !node) return;
    node->setName(name);
    parent->addChild(node, z);
}

}  // namespace

// The overlay is hidden and the flags are set to off before any test, so each early return leaves
// the battle without a tutorial, even when the scene is started a second time.
void PlayScene::startTutorialIfDue() {
    if (tutorLayer) tutorLayer->setVisible(false);
    tutorRunning = false;
    tutorOff = true;
    AppManager* manager = appManager();
    if (m_gamemode != 0 || !manager || !manager->saveData) return;
    int kind = 0;
    // Tutorial 1 gets its turn once tutorial 0 is marked done. With number 3 still unset, stage
    // index 1 returns here and shows nothing.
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
        // Marking the tutorial done here also lets the next one come up: without it, a player who
        // cleared stage 0 unguided would never get past the first branch above.
        manager->setTutorEnd(kind == 0 ? kTutorialDoneFirst : kTutorialDoneSecond, true, true);
        return;
    }
    if (kind == 1) {
        // The flag is cleared first because the scene may have been started before with another
        // set of heroes. Step 8 of tutorial 1 reads it to decide whether the hero steps can be
        // shown at all.
        tutorHeroEquipped = false;
        for (int slot = 0; slot < kEquippedSlots; ++slot)
            if (static_cast<int>(manager->saveData->getAppData(SaveData::kHeroEquipped, slot)) == kTutorHeroIndex)
                tutorHeroEquipped = true;
    }
    // The map must not scroll under the player's finger while a hole is shown, since the holes are
    // placed once per step and do not follow the map.
    if (mapView) mapView->setEnabled(false);
    if (tutorLayer) tutorLayer->setVisible(true);
    // These must be set before the calls below: the step functions return at once unless
    // tutorRunning is true and tutorOff false, and buildTutorOverlay picks its holes by tutorMode.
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
    // An existing clipping node ends the call, so a restarted tutorial reuses the nodes and does
    // not stack a second cover over the first.
    if (!tutorStencilLayer || !tutorTopLayer || tutorClip) return;
    tutorStencil = engine::Node::create();
    tutorClip = engine::ClippingNode::create(tutorStencil);
    if (!tutorClip) return;
    // Inverted clipping draws the cover everywhere except where a stencil shape is visible, which
    // is what makes the holes. The alpha threshold leaves the faint pixels of a shape out, so a
    // hole follows the image's outline, whereas tutorHoleAt tests its whole rectangle.
    tutorClip->setInverted(true);
    tutorClip->setAlphaThreshold(0.5f);
    tutorStencilLayer->addChild(tutorClip);

    CCTouchSprite* cover =
        CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, &PlayScene::onClick_TutorBlackBack);
    if (cover) {
        // The cover is made without a frame and so has no size of its own. It has to span the
        // whole screen, because its handler is what decides on touches outside the holes.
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
    // The pointers hang on the top layer, outside the clipping node, so the stencil does not cut
    // them.
    addNamed(tutorTopLayer, makeSprite("common/touch.webp"), "touch", 2);
    addNamed(tutorTopLayer, makeSprite("common/hand1.webp"), "info", 2);
    addNamed(tutorTopLayer, makeSprite("common/hand0.webp"), "hand", 2);

    // A shape's name, image and place. Shapes without a position start at the origin and stay
    // hidden until showTutorHole moves them to their target.
    struct Hole {
        const char* name;
        const char* frame;
        int tutorial;  // -1 both
        engine::Vec2 position;
        float growth;
    };
    // The positions of "speed2x" and "fireball" do double duty: showTutorPausedTarget reads them
    // back from the shapes to place the pointers, so they have to match the real buttons on
    // screen.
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

// Brings the overlay back to a common starting state before each step draws its own part, so that
// a step need not know which one came before it.
void PlayScene::prepareTutorStep() {
    for (const char* name : {"skip", "touch", "info", "hand"})
        if (engine::Node* node = tutorTopLayer ? tutorTopLayer->getChildByName(name) : nullptr) node->setVisible(true);
    // Only the pause hole stays open. Hiding the others closes them to touches too, since
    // tutorHoleAt passes over invisible shapes. Steps that must keep the battle paused close this
    // one as well.
    if (tutorStencil)
        for (engine::Node* shape : tutorStencil->getChildren()) shape->setVisible(shape->getName() == "pause");
    // The flash and the bob repeat forever, so without this each pointTutorAt would add another
    // pair on top of the old ones and the hand would drift from its place.
    for (const char* name : {"info", "hand"})
        if (engine::Node* node = tutorTopLayer ? tutorTopLayer->getChildByName(name) : nullptr) node->stopAllActions();
}

// Searches the top layer first and the stencil second, so a name has to be unique across both.
// Returns null when the overlay was not built or the current tutorial has no such shape.
engine::Node* PlayScene::tutorNode(const char* name) const {
    engine::Node* node = tutorTopLayer ? tutorTopLayer->getChildByName(name) : nullptr;
    if (!node && tutorStencil) node = tutorStencil->getChildByName(name);
    return node;
}

// The screen point is used as the shape's position unchanged, which holds as long as the clipping
// node's space coincides with the screen.
void PlayScene::showTutorHole(const char* name, engine::Vec2 at) {
    engine::Node* shape = tutorNode(name);
    if (!shape) return;
    shape->setPosition(at);
    shape->setVisible(true);
}

void PlayScene::pointTutorAt(TutorPointer pointer, engine::Vec2 at) {
    engine::Node* touch = tutorNode("touch");
    engine::Node* info = tutorNode("info");
    engine::Node* hand = tutorNode("hand");
    if (!touch || !info || !hand) return;
    // These defaults are the Down pointer. For a target at (400, 300) the touch label sits at
    // (400, 365) and the hand at (400, 204), moving down to (400, 179) and back.
    engine::Vec2 touchOffset(0.0f, 65.0f), handOffset(0.0f, -96.0f), bob(0.0f, -25.0f);
    float rotation = 0.0f;
    switch (pointer) {
        case TutorPointer::Down:
            break;
        case TutorPointer::Wave:
            touchOffset = engine::Vec2(22.0f, 70.0f);
            handOffset = engine::Vec2(74.0f, -70.0f);
            bob = engine::Vec2(-25.0f, 25.0f);
            rotation = 315.0f;
            break;
        case TutorPointer::Side:
            // The label goes to the left because there is no room above: the speed button's centre
            // is at y 660, and 65 more would be 725, past the 720 of the screen.
            touchOffset = engine::Vec2(-130.0f, 0.0f);
            break;
        case TutorPointer::Skill:
            // The skill button lies at the bottom edge, at (948, 66). A hand 96 below it would be
            // at y -30, off the screen, so it is turned round and placed to the upper left, at
            // (874, 136).
            touchOffset = engine::Vec2(-130.0f, 0.0f);
            handOffset = engine::Vec2(-74.0f, 70.0f);
            bob = engine::Vec2(-25.0f, 25.0f);
            rotation = 135.0f;
            break;
    }
    touch->setPosition(at + touchOffset);
    info->setPosition(at);
    info->setRotation(rotation);
    hand->setPosition(at + handOffset);
    hand->setRotation(rotation);
    // One flash cycle lasts 0.01 + 0.1 + 0.01 + 0.38 = 0.5 seconds, the same as the hand's 0.25
    // out and 0.25 back. Change both together, or the flash and the hand fall out of step.
    info->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::FadeTo::create(0.01f, 255), engine::DelayTime::create(0.1f), engine::FadeTo::create(0.01f, 0),
        engine::DelayTime::create(0.38f))));
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.25f, bob), engine::MoveBy::create(0.25f, -bob))));
}

void PlayScene::hideTutorPointers() {
    for (const char* name : {"touch", "info", "hand"})
        if (engine::Node* node = tutorNode(name)) node->setVisible(false);
}

// Raises the gold to the price when it is short and never lowers it: with 30 in hand and a price
// of 50 it becomes 50, while 80 stays 80.
void PlayScene::topUpGold(float required) {
    StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stage || !(stage->getResource() < required)) return;
    // The exact price: the ring buys only when the gold covers it to the hundredth.
    stage->setResource(required);
    refreshUI();
}

// The order of towerBaseSprites decides. A base that has been built on is passed over, so asking
// again after each build gives the next one in the list.
CCTouchSprite* PlayScene::firstFreeBaseSprite() const {
    for (CCTouchSprite* button : towerBaseSprites) {
        const TowerBackGroundInfo* base = baseOf(button);
        if (base && !base->built) return button;
    }
    return nullptr;
}

// The offset is added after the conversion to the screen, so it is in screen units and takes no
// account of the map's zoom. Without a ring the centre counts as (0, 0).
engine::Vec2 PlayScene::ringButtonOnScreen(float dx, float dy) const {
    engine::Node* ring = towerConstructPop ? towerConstructPop->ringImage : nullptr;
    const engine::Vec2 centre = ring && ring->getParent() ? ring->getParent()->convertToWorldSpace(ring->getPosition())
                                                          : engine::Vec2(0.0f, 0.0f);
    return centre + engine::Vec2(dx, dy);
}

// Pans by the least amount that brings a rectangle around the target into view. The target is in
// the map's own coordinates. At zoom 2 with the inner container at (-400, -200), the view spans x
// 200 to 840; a 320 square around x 900 ends at 1060, so dx is 840 - 1060 = -220 and the container
// moves by -440.
void PlayScene::scrollMove(engine::Vec2 target, engine::Size size) {
    if (!mapView) return;
    const float zoom = mapView->getZoom();
    // The zoom is a divisor below, so zero must not get through; written this way the test also
    // turns away a NaN.
    if (!(zoom > 0.0f)) return;
    const engine::Vec2 inner = mapView->getInnerContainerPosition();
    const float viewMinX = -inner.x / zoom, viewMinY = -inner.y / zoom;
    const float viewMaxX = viewMinX + 1280.0f / zoom, viewMaxY = viewMinY + 720.0f / zoom;
    const float minX = target.x - size.width / 2.0f, minY = target.y - size.height / 2.0f;
    const float maxX = minX + size.width, maxY = minY + size.height;
    float dx = 0.0f, dy = 0.0f;
    // Each axis corrects one side only, the lower one first. That matters when the view is smaller
    // than the rectangle, which for a height of 320 happens above zoom 2.25: the lower edge then
    // wins if both stick out.
    if (minX < viewMinX)
        dx = viewMinX - minX;
    else if (viewMaxX < maxX)
        dx = viewMaxX - maxX;
    if (minY < viewMinY)
        dy = viewMinY - minY;
    else if (viewMaxY < maxY)
        dy = viewMaxY - maxY;
    if (dx != 0.0f || dy != 0.0f) mapView->moveInnerPosition(engine::Vec2(zoom * dx, zoom * dy));
}

void PlayScene::runTutorDelay(float seconds) {
    // The caller sets tutorResumeStep to the current step beforehand. If the tutorial has moved on
    // or ended by the time the delay runs out, checkTutorModeResume ignores the call.
    runAction(engine::Sequence::create(engine::DelayTime::create(seconds),
                                       engine::CallFunc::create([this] { checkTutorModeResume(); })));
}

// Points at a base or tower button: panned to first, then placed through the board image.
void PlayScene::showTutorBase(const char* hole, engine::Node* button) {
    scrollMove(button->getPosition(), engine::Size(kPanSize, kPanSize));
    // The conversion has to come after the pan, which shifts the button on screen; taken earlier,
    // the hole would open over the button's old place.
    const engine::Vec2 at =
        button->getParent() ? button->getParent()->convertToWorldSpace(button->getPosition()) : button->getPosition();
    showTutorHole(hole, at);
    pointTutorAt(TutorPointer::Down, at);
}

// Draws the step that tutorStep names and does not advance it; checkTutorMode does that. Steps 0
// to 7 alternate between a free base and the ring button for each of four towers, 8 is the wave
// start, 9 a timed wait, 10 the speed button, 11 the wait for the skill, 12 the skill and 13 its
// target. Anything later ends the tutorial.
void PlayScene::setTutorMode0() {
    if (!tutorRunning || tutorOff || tutorMode != 0) return;
    prepareTutorStep();
    static const char* const kRingFamilies[] = {"tower_kind_archer", "tower_kind_bomb", "tower_kind_magician",
                                                "tower_kind_cold"};
    // The ring buttons of the four families, in the order the steps teach them.
    static const engine::Vec2 kRingButtons[] = {{-68.0f, 72.0f}, {69.0f, 72.0f}, {68.0f, -65.0f}, {-68.0f, -65.0f}};
    switch (tutorStep) {
        case 0:
        case 2:
        case 4:
        case 6: {
            // The gold for all four towers is granted here at once, which is why steps 2, 4 and 6
            // top up nothing.
            if (tutorStep == 0) {
                float sum = 0.0f;
                for (const char* family : kRingFamilies) sum += buildCost(family);
                topUpGold(sum);
                if (mapView) mapView->setEnabled(false);
                if (tutorLayer) tutorLayer->setVisible(true);
            }
            CCTouchSprite* base = firstFreeBaseSprite();
            if (!base) {
                // With no base left to build on, the remaining build steps are passed over. The
                // nested call has already drawn step 8, so this one must return without drawing
                // more.
                tutorStep = 8;
                setTutorMode0();
                return;
            }
            showTutorBase("towerconstback", base);
            break;
        }
        case 1:
        case 3:
        case 5:
        case 7: {
            // The integer division maps steps 1, 3, 5 and 7 to entries 0, 1, 2 and 3.
            const engine::Vec2& offset = kRingButtons[tutorStep / 2];
            const engine::Vec2 at = ringButtonOnScreen(offset.x, offset.y);
            showTutorHole("towerselback", at);
            pointTutorAt(TutorPointer::Down, at);
            break;
        }
        case 8: {
            CCTouchSprite* wave = waveStartButtons.empty() ? nullptr : waveStartButtons.front();
            if (!wave) break;
            scrollMove(wave->getPosition(), engine::Size(kPanSize, kPanSize));
            // The wave button's position is given in the text layer's space, so it is converted
            // through that layer and not through the button's parent.
            const engine::Vec2 at = textLayer ? textLayer->convertToWorldSpace(wave->getPosition()) : wave->getPosition();
            showTutorHole("wavestart", at);
            pointTutorAt(TutorPointer::Wave, at);
            break;
        }
        case 9:
            // The player has the battle to himself during this wait: with tutorRunning off,
            // handlers that call checkTutorMode do not advance the step. After 4 seconds the
            // resume moves on from 9 to 10.
            pauseTutorForWait();
            hideTutorPointers();
            tutorResumeStep = 9;
            runTutorDelay(4.0f);
            break;
        case 10:
            showTutorPausedTarget("speed2x", TutorPointer::Side);
            break;
        case 11:
            // Step 10 paused the battle. It has to run again here, as the skill's cool-down and
            // mana are what the poll waits for.
            if (stageSolver) stageSolver->resumeGame();
            pauseTutorForWait();
            // The flag must be cleared before the poll is scheduled, because the poll does nothing
            // while it is set.
            tutorFireballReady = false;
            tutorResumeStep = 11;
            schedule(&PlayScene::checkTutorMode0_fireballOn, 1.0f);
            break;
        case 12:
            if (mapView) mapView->setZoom(1.0f);
            showTutorPausedTarget("fireball", TutorPointer::Skill);
            break;
        case 13: {
            if (engine::Node* pause = tutorNode("pause")) pause->setVisible(false);
            // The first enemy in the list that is alive and has a sprite will do. With none, step
            // 14 falls to the default branch, whose endTutorial also resumes the battle that step
            // 12 paused.
            const Enemy* target = nullptr;
            if (stageSolver)
                for (const Enemy* enemy : stageSolver->enemyList)
                    if (enemy && enemy->alive && enemy->sprite) {
                        target = enemy;
                        break;
                    }
            if (!target) {
                tutorStep = 14;
                setTutorMode0();
                return;
            }
            engine::Node* sprite = target->sprite;
            scrollMove(sprite->getPosition(), engine::Size(kPanSize, kPanSize));
            const engine::Vec2 at = screenCentre(sprite);
            engine::Node* shape = tutorNode("skilltarget");
            if (shape) {
                const engine::Size own = shape->getContentSize();
                const engine::Size enemySize = sprite->getContentSize();
                // Fits the hole to the enemy instead of to its own image: an enemy 60 wide and an
                // image 120 wide give (60 + 15) / 120 = 0.625. The test keeps an empty sprite, as
                // makeSprite may return, from causing a division by zero.
                if (own.width > 0.0f && own.height > 0.0f) {
                    shape->setScaleX((enemySize.width + kHoleGrowth) / own.width);
                    shape->setScaleY((enemySize.height + kHoleGrowth) / own.height);
                }
            }
            showTutorHole("skilltarget", at);
            pointTutorAt(TutorPointer::Down, at);
            break;
        }
        default:
            endTutorial();
            break;
    }
}

// Suspends the tutorial without ending it. tutorOff stays false, and that is what lets
// checkTutorModeResume pick it up again; endTutorial sets it to true.
void PlayScene::pauseTutorForWait() {
    if (tutorLayer) tutorLayer->setVisible(false);
    tutorRunning = false;
    if (mapView) mapView->setEnabled(true);
}

void PlayScene::showTutorPausedTarget(const char* hole, TutorPointer pointer) {
    // prepareTutorStep has just reopened the pause hole. It is closed again because the tutorial
    // itself holds the battle paused at this step.
    if (engine::Node* pause = tutorNode("pause")) pause->setVisible(false);
    if (stageSolver) stageSolver->pauseGame();
    engine::Node* shape = tutorNode(hole);
    if (!shape) return;
    shape->setVisible(true);
    pointTutorAt(pointer, shape->getPosition());
}

void PlayScene::checkTutorMode0_fireballOn(float dt) {
    (void)dt;
    // After a skip the poll removes itself here at its next tick.
    if (tutorOff) {
        unschedule(&PlayScene::checkTutorMode0_fireballOn);
        return;
    }
    if (tutorFireballReady || !stageSolver) return;
    const float full = stageSolver->getSkillFullCoolTime(0);
    // A skill without a cool-down is always ready.
    const bool cooled = full <= 0.0f || stageSolver->skillCoolTimer[0] / full * 100.0f >= 100.0f;
    if (!cooled || !stageSolver->getSkillManaEnough(0)) return;
    unschedule(&PlayScene::checkTutorMode0_fireballOn);
    tutorFireballReady = true;
    checkTutorModeResume();
}

// With blocked true it looks for a stone that still stands and is not being cleared, with false
// for a base whose stone is gone. A hero base with a price of 0 counts as gone, so it is never
// returned as blocked.
CCTouchSprite* PlayScene::firstFreeHeroBaseSprite(bool blocked) const {
    for (CCTouchSprite* button : towerBaseSprites) {
        const TowerBackGroundInfo* base = baseOf(button);
        // isHeroBase is false for a null base, so this test has to stay ahead of every read
        // through the pointer.
        if (!isHeroBase(base) || base->built) continue;
        // A stone already being cleared takes no second order.
        if (blocked ? !stoneGone(base) && !base->stoneRemoving : stoneGone(base)) return button;
    }
    return nullptr;
}

bool PlayScene::anyHeroBase() const {
    for (CCTouchSprite* button : towerBaseSprites)
        if (isHeroBase(baseOf(button))) return true;
    return false;
}

// Looks at the battle's own slots, not the saved ones, and returns -1 when no slot holds the hero
// unbuilt.
int PlayScene::tutorHeroSlot() const {
    if (!stageSolver) return -1;
    for (int slot = 0; slot < kEquippedSlots; ++slot)
        if (stageSolver->heroSlot[slot] == kTutorHeroIndex && stageSolver->heroBuiltCount[slot] < 1) return slot;
    return -1;
}

// Goes straight to a step without the increment of checkTutorMode. The step is drawn before this
// returns, so callers must return at once. Jumps lead only forward, which keeps the nested calls
// from looping.
void PlayScene::jumpTutorTo(int step) {
    tutorStep = step;
    if (tutorMode == 0)
        setTutorMode0();
    else
        setTutorMode1();
}

// Works like setTutorMode0. Steps 0 and 1 clear a stone, 2 and 3 build an archer, 4 is a short
// wait, 5 and 6 upgrade the archer, 7 starts the wave, 8 waits for an open hero base, and 9 and 10
// build the hero.
void PlayScene::setTutorMode1() {
    if (!tutorRunning || tutorOff || tutorMode != 1) return;
    prepareTutorStep();
    // The ring's buttons: the single one above its centre, and the hero slots' three.
    static const engine::Vec2 kSingleButton(0.0f, 92.0f);
    static const engine::Vec2 kHeroSlotButtons[kEquippedSlots] = {{-71.0f, 71.0f}, {71.0f, 71.0f}, {0.0f, -85.0f}};
    auto pointAtRing = [this](engine::Vec2 offset) {
        const engine::Vec2 at = ringButtonOnScreen(offset.x, offset.y);
        showTutorHole("towerselback", at);
        pointTutorAt(TutorPointer::Down, at);
    };
    switch (tutorStep) {
        case 0: {
            if (mapView) mapView->setEnabled(false);
            if (tutorLayer) tutorLayer->setVisible(true);
            CCTouchSprite* blocked = firstFreeHeroBaseSprite(true);
            // Without a stone to clear, the ring step that belongs to it is passed over as well.
            if (!blocked) return jumpTutorTo(2);
            showTutorBase("heroblockback", blocked);
            // The ring charges the base's own price, to the hundredth.
            topUpGold(baseOf(blocked)->getBlockCost());
            break;
        }
        case 1:
        case 6:
            pointAtRing(kSingleButton);
            break;
        case 2: {
            CCTouchSprite* base = firstFreeBaseSprite();
            if (!base) return jumpTutorTo(4);
            showTutorBase("towerconstback", base);
            topUpGold(buildCost("tower_kind_archer"));
            break;
        }
        case 3:
            pointAtRing(engine::Vec2(-68.0f, 72.0f));
            break;
        case 4:
            // Unlike the other waits, this one keeps the overlay up and the map locked: the cover
            // stays with only the pause hole open until step 5 follows 2 seconds later.
            hideTutorPointers();
            tutorResumeStep = 4;
            runTutorDelay(2.0f);
            break;
        case 5: {
            const Tower* archer = nullptr;
            if (stageSolver)
                for (const Tower* tower : stageSolver->towerList)
                    // A sold tower waits in the list until the next sweep.
                    if (tower && tower->kind == tower_kind_archer && tower->image && tower->base &&
                        tower->base->tower == tower) {
                        archer = tower;
                        break;
                    }
            if (!archer) return jumpTutorTo(7);
            showTutorBase("toweruparcher", archer->image);
            // Granted in this step so that the price is covered by the time step 6 points at the
            // ring's single button.
            topUpGold(buildCost("tower_kind_bowman"));
            break;
        }
        case 7: {
            CCTouchSprite* wave = waveStartButtons.empty() ? nullptr : waveStartButtons.front();
            if (!wave) return jumpTutorTo(8);
            scrollMove(wave->getPosition(), engine::Size(kPanSize, kPanSize));
            const engine::Vec2 at = textLayer ? textLayer->convertToWorldSpace(wave->getPosition()) : wave->getPosition();
            showTutorHole("wavestart", at);
            pointTutorAt(TutorPointer::Wave, at);
            break;
        }
        case 8:
            pauseTutorForWait();
            // The hero steps need the hero on a slot and a hero base to build it on.
            if (!tutorHeroEquipped || !anyHeroBase()) return endTutorial();
            tutorHeroBaseOpen = false;
            tutorResumeStep = 8;
            schedule(&PlayScene::checkTutorMode1_heroTowerOn, 1.0f);
            break;
        case 9: {
            // The map was free during step 8, so the player may have left a ring open over another
            // base.
            if (towerConstructPop) towerConstructPop->hideTowerConst();
            if (mapView) mapView->setZoom(1.0f);
            if (engine::Node* pause = tutorNode("pause")) pause->setVisible(false);
            if (stageSolver) stageSolver->pauseGame();
            // A tower built on the freed base meanwhile leaves nothing to build on.
            CCTouchSprite* freed = firstFreeHeroBaseSprite(false);
            if (!freed) return jumpTutorTo(11);
            showTutorBase("heroconstback", freed);
            // The kind is found by counting on from the first hero, so the hero kinds have to stay
            // consecutive and in the order of the hero indexes.
            topUpGold(buildCost(kTowerKindNames[tower_kind_hero_1 + kTutorHeroIndex]));
            break;
        }
        case 10: {
            if (engine::Node* pause = tutorNode("pause")) pause->setVisible(false);
            // The slot that offers the hero; one that has built it already offers nothing.
            const int slot = tutorHeroSlot();
            if (slot < 0) return jumpTutorTo(11);
            pointAtRing(kHeroSlotButtons[slot]);
            break;
        }
        default:
            endTutorial();
            break;
    }
}

void PlayScene::checkTutorMode1_heroTowerOn(float dt) {
    (void)dt;
    // A skipped tutorial leaves the poll running; the resume it ends with does nothing then.
    if (tutorHeroBaseOpen) return;
    // Bases that already carry a tower count here too, which is why step 9 searches again for a
    // free one.
    bool open = false;
    for (CCTouchSprite* button : towerBaseSprites) {
        const TowerBackGroundInfo* base = baseOf(button);
        if (isHeroBase(base) && stoneGone(base)) open = true;
    }
    if (!open) return;
    unschedule(&PlayScene::checkTutorMode1_heroTowerOn);
    tutorHeroBaseOpen = true;
    checkTutorModeResume();
}

// Moves on by one step and draws it. Calls made during a suspended wait or after the end change
// nothing, so handlers need not check the tutorial's state first.
void PlayScene::checkTutorMode() {
    if (!tutorRunning || tutorOff) return;
    ++tutorStep;
    if (tutorMode == 0)
        setTutorMode0();
    else
        setTutorMode1();
}

void PlayScene::checkTutorModeResume() {
    // Only the wait that belongs to the current step may resume: one started at step 9 is dropped
    // once tutorStep is no longer 9.
    if (tutorOff || tutorStep != tutorResumeStep) return;
    // A wait that ends after the battle did shows nothing; a retry takes the tutorial up again.
    const GameData* game = stageSolver ? stageSolver->gameData : nullptr;
    // The comparison relies on the order of the states: the ones that end a battle must stay at or
    // after State_GivenUp.
    if (game && game->state >= GameData::State_GivenUp) return;
    if (tutorLayer) tutorLayer->setVisible(true);
    // This has to be set before checkTutorMode, which returns at once while it is false.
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
        // The conversion undoes the shape's scale and measures from its anchor, so the unscaled
        // size is the right one to compare with. A 100 wide shape with a central anchor spans -50
        // to 50, and its growth is already accounted for by the scale. Points on the edge count as
        // inside.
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
    // True where no hole lies under the touch, false over a hole. Each event is judged by its own
    // location, so a finger that slides into a hole gets a different answer from then on.
    return !tutorHoleAt(touch->getLocation());
}

bool PlayScene::onClick_tutorSkip(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // A value means the event is not yet a completed click and is answered as it stands; an empty
    // result is what lets the skip go ahead.
    if (const std::optional<bool> early = answerBeforeRelease(this, id, inside)) return *early;
    playClick();
    endTutorial();
    return true;
}

// The common end for the skip button, the last step and step 8 without a hero. A skipped tutorial
// is therefore marked done just like a finished one and does not come back.
void PlayScene::endTutorial() {
    if (tutorLayer) tutorLayer->setVisible(false);
    tutorRunning = false;
    if (mapView) mapView->setEnabled(true);
    // Makes any delay still running harmless, since checkTutorModeResume checks this flag first.
    tutorOff = true;
    // Several steps leave the battle paused, and the skip can come during any of them.
    if (stageSolver) stageSolver->resumeGame();
    if (AppManager* manager = appManager())
        manager->setTutorEnd(tutorMode == 1 ? kTutorialDoneSecond : kTutorialDoneFirst, true, true);
}
