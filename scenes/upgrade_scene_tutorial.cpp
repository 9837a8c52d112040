// UpgradeScene's guided first visit: the screen dimmed but for a few holes, walking the player
// through one tower upgrade, one skill upgrade and equipping a hero tower.

#include <algorithm>
#include <iterator>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/scene/play_scene_helpers.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "scenes/upgrade_scene.h"

using play_scene::appManager;
using play_scene::touchesOn;

namespace {

constexpr int kTutorialNumber = 1;
constexpr int kPointerZ = 2;
constexpr int kHoleZ = -1;
constexpr uint8_t kDimOpacity = 196;
constexpr float kHoleMargin = 15.0f;
constexpr float kHandSeconds = 0.25f;
// Not for skills alone: setTutorMode compares both the tower value at step 0 and the skill value
// at step 2 with it.
constexpr int kSkillAheadLevel = 5;
constexpr int kTutorialHero = 5;
constexpr int kHeroSlots = 3;
constexpr int kHeroCount = 9;
// From this step on the tutorial counts as done when the screen is left.
constexpr int kDoneFromStep = 6;
constexpr int kLastSkipStep = 5;
// Entry numbers as buildUpgradeTab gives them, row * 3 + tier: the bomb tower is row 1 and the
// fire skill row 0. Reordering the rows of a tab design changes these.
constexpr int kBombFirstTierEntry = 3;
constexpr int kFireFirstTierEntry = 0;

// setTutorMode hides the holes by going through this list, so a hole added in buildTutorial but
// not named here would stay open at every step.
const char* const kShapeNames[] = {"exit", "bomb", "upgrade", "skill", "fireball", "hero", "herotower1", "equip"};

enum class Pattern { Below, Left, Right };

// shape has to be a name that buildTutorial gives to a hole; with another name setTutorMode finds
// nothing and shows no pointer for the step.
struct Step {
    const char* shape;
    Pattern pattern;
};
// What each step points at, in the order the player goes.
constexpr Step kSteps[] = {
    {"bomb", Pattern::Below},      {"upgrade", Pattern::Left}, {"skill", Pattern::Below},
    {"fireball", Pattern::Below},  {"upgrade", Pattern::Left}, {"hero", Pattern::Below},
    {"herotower1", Pattern::Below}, {"equip", Pattern::Left},   {"exit", Pattern::Right},
};
// Nine steps, numbered 0 to 8. Once the count runs past the last one, setTutorMode leaves just the
// exit hole open and the pointers at rest.
constexpr int kStepCount = static_cast<int>(std::size(kSteps));

void setShown(engine::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

// A highlight hole: a copy of the picture at a world position, 15 points wider and higher.
void addHole(engine::Node* stencil, const char* frame, engine::Vec2 position, const char* name) {
    engine::Sprite* hole = engine::Sprite::createWithSpriteFrameName(frame);
    if (!hole) hole = engine::Sprite::create();
    if (!hole) return;
    hole->setPosition(position);
    hole->setScaleX(getScaleXAdd(hole, kHoleMargin));
    hole->setScaleY(getScaleYAdd(hole, kHoleMargin));
    hole->setName(name);
    stencil->addChild(hole, kHoleZ);
}

// A missing picture still gives a node of that name, which matters because setTutorMode gives up
// unless it finds all three pointers.
engine::Node* addNamedSprite(engine::Node* parent, const char* frame, const char* name) {
    engine::Node* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) sprite = engine::Node::create();
    sprite->setName(name);
    parent->addChild(sprite, kPointerZ);
    return sprite;
}

// Without a manager or a save the answer is 0, which reads as not upgraded yet, so no step is
// passed over.
int appLevel(int main, int sub) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return 0;
    return static_cast<int>(manager->saveData->getAppData(main, sub));
}

}  // namespace

// Needs both tabs and the hero list in place, since holes are put where their buttons stand at
// this moment. The holes all start open; setTutorMode has to follow to pick the one for the
// current step.
void UpgradeScene::buildTutorial() {
    if (!tutorLayer || !tutorClipLayer || !tutorTopLayer) return;
    tutorLayer->setVisible(true);
    tutorOn = true;

    tutorStencil = engine::Node::create();
    tutorClipper = engine::ClippingNode::create(tutorStencil);
    if (!tutorClipper) return;
    // Inverted, so the dim picture is drawn everywhere except on the holes. Without it the holes
    // alone would be dark.
    tutorClipper->setInverted(true);
    // Only the more solid parts of a hole's picture cut through the dimming, so transparent
    // corners stay dark.
    tutorClipper->setAlphaThreshold(0.5f);
    tutorClipLayer->addChild(tutorClipper);

    CCTouchSprite* dim = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                                  &UpgradeScene::onClick_TutorBlackBack);
    if (dim) {
        dim->setContentSize(engine::Size(1280.0f, 720.0f));
        dim->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        dim->setPosition(engine::Vec2(640.0f, 360.0f));
        dim->setColor(engine::Color3B(0, 0, 0));
        dim->setOpacity(kDimOpacity);
        dim->setName("blackback");
        tutorClipper->addChild(dim, 1);
    }
    // Put on the top layer and not in the clipper, so the dimming and the holes do not affect it.
    CCTouchSprite* skip = CCTouchSprite::createWithSpriteFrameName("common/skip.webp", nullptr, nullptr, this,
                                                                   &UpgradeScene::onClick_tutorSkip);
    if (skip) {
        skip->setSelectedImageAutoCreate();
        skip->setPosition(engine::Vec2(1050.0f, 671.0f));
        skip->setName("skip");
        tutorTopLayer->addChild(skip, kPointerZ);
    }
    addNamedSprite(tutorTopLayer, "common/touch.webp", "touch");
    addNamedSprite(tutorTopLayer, "common/hand1.webp", "info");
    addNamedSprite(tutorTopLayer, "common/hand0.webp", "hand");

    addHole(tutorStencil, "common/back.webp", engine::Vec2(1234.0f, 671.0f), "exit");
    // "bomb" and "fireball" lie over the bomb family's and the fire skill's first tier buttons.
    // (hero tab: "herotower1" follows hero tower 5's list entry once the hero tab places it)
    addHole(tutorStencil, "upgrade/upgrade_b1.webp", tierWorldPosition(towerTab, kBombFirstTierEntry), "bomb");
    addHole(tutorStencil, "upgrade/button.webp", engine::Vec2(977.0f, 129.0f), "upgrade");
    addHole(tutorStencil, "upgrade/upgrade_skill0.webp", engine::Vec2(439.0f, 572.0f), "skill");
    addHole(tutorStencil, "upgrade/upgrade_f1.webp", tierWorldPosition(skillTab, kFireFirstTierEntry), "fireball");
    addHole(tutorStencil, "upgrade/upgrade_special0.webp", engine::Vec2(629.0f, 572.0f), "hero");
    addHole(tutorStencil, "upgrade/special_list.webp", specialTutorHeroPosition(), "herotower1");
    addHole(tutorStencil, "upgrade/button.webp", engine::Vec2(977.0f, 129.0f), "equip");
}

void UpgradeScene::setTutorMode() {
    if (!tutorOn || !tutorStencil || !tutorTopLayer) return;
    // Steps whose upgrade the player has already made are passed over.
    if (tutorStep == 0 && appLevel(5, 1) >= kSkillAheadLevel) tutorStep = 2;
    // Has to come after the check for step 0: when both upgrades are made already, one call goes
    // from 0 to 2 and on to 5.
    if (tutorStep == 2 && appLevel(1, 3) >= kSkillAheadLevel) tutorStep = 5;

    engine::Node* touchMark = tutorTopLayer->getChildByName("touch");
    engine::Node* info = tutorTopLayer->getChildByName("info");
    engine::Node* hand = tutorTopLayer->getChildByName("hand");
    setShown(tutorTopLayer->getChildByName("skip"), tutorStep < kDoneFromStep);
    for (const char* name : kShapeNames) setShown(tutorStencil->getChildByName(name), false);
    // The exit is open at every step, so the player can always leave the screen.
    setShown(tutorStencil->getChildByName("exit"), true);
    // The old movements end before the early returns and before new ones start; otherwise the
    // endless actions of earlier steps would add up on the same nodes.
    if (info) info->stopAllActions();
    if (hand) hand->stopAllActions();
    if (tutorStep < 0 || tutorStep >= kStepCount || !touchMark || !info || !hand) return;

    const Step& step = kSteps[tutorStep];
    engine::Node* shape = tutorStencil->getChildByName(step.shape);
    if (!shape) return;
    shape->setVisible(true);
    const engine::Vec2 at = shape->getPosition();
    engine::Vec2 handMove;
    // The offsets are measured from the hole's centre. For the upgrade button at (977, 129) the
    // Left pattern puts the touch mark at (977, 259) and the hand at (903, 199).
    switch (step.pattern) {
        case Pattern::Below:
            touchMark->setPosition(at + engine::Vec2(0.0f, 65.0f));
            hand->setPosition(at + engine::Vec2(0.0f, -96.0f));
            info->setRotation(0.0f);
            hand->setRotation(0.0f);
            handMove = engine::Vec2(0.0f, -25.0f);
            break;
        case Pattern::Left:
            touchMark->setPosition(at + engine::Vec2(0.0f, 130.0f));
            hand->setPosition(at + engine::Vec2(-74.0f, 70.0f));
            info->setRotation(135.0f);
            hand->setRotation(135.0f);
            handMove = engine::Vec2(-25.0f, 25.0f);
            break;
        case Pattern::Right:
            touchMark->setPosition(at + engine::Vec2(-130.0f, 0.0f));
            hand->setPosition(at + engine::Vec2(-74.0f, -70.0f));
            info->setRotation(45.0f);
            hand->setRotation(45.0f);
            handMove = engine::Vec2(-25.0f, -25.0f);
            break;
    }
    info->setPosition(at);
    // The two moves cancel out, so the hand comes back to its place after each round of 0.5 s.
    hand->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(kHandSeconds, handMove), engine::MoveBy::create(kHandSeconds, -handMove))));
    // One blink takes 0.01 + 0.1 + 0.01 + 0.38 = 0.5 s, the same as one round of the hand, which
    // keeps the two in step.
    info->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.01f, 255), engine::DelayTime::create(0.1f),
                                 engine::FadeTo::create(0.01f, 0), engine::DelayTime::create(0.38f))));
}

// To be called once for each step the player completes. It counts one step on, and setTutorMode
// may then pass over more. Outside the tutorial it does nothing.
void UpgradeScene::checkTutorMode() {
    if (!tutorOn) return;
    ++tutorStep;
    setTutorMode();
}

bool UpgradeScene::onClick_TutorBlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!touchesOn(this) || !inside) return false;
    if (id > CLICK_EVENT_ENDED || !touch || !tutorStencil) return true;
    // A touch in a shown hole reaches the control beneath it; every other one is swallowed.
    for (engine::Node* hole : tutorStencil->getChildren()) {
        if (!hole->isVisible()) continue;
        // The conversion takes the hole's scale into account, so the added margin counts as
        // inside. The test uses the whole rectangle, not the outline of the picture.
        const engine::Vec2 local = hole->convertToNodeSpace(touch->getLocation());
        const engine::Size size = hole->getContentSize();
        if (local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height) return false;
    }
    return true;
}

bool UpgradeScene::onClick_tutorSkip(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = play_scene::answerBeforeRelease(this, id, inside)) return *answer;
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return true;
    manager->playSoundEffect("BTN_CLICK");
    setShown(tutorLayer, false);
    SaveData& save = *manager->saveData;
    // Steps 0 to 5 come before the player has been led to the hero tower, so skipping there does
    // the equipping for them.
    if (tutorStep <= kLastSkipStep) {
        // Hero tower 5 goes into an empty first slot, and only when no slot holds it already: a
        // hero stands in one slot at most. A damaged slot value counts as empty.
        const auto slotHero = [&](int slot) {
            const int hero = static_cast<int>(save.getAppData(4, slot));
            // Heroes are 0 to 8, so a stored 9 or -3 gives -1, the mark for an empty slot.
            return hero >= 0 && hero < kHeroCount ? hero : -1;
        };
        bool held = false;
        for (int slot = 0; slot < kHeroSlots; ++slot) held = held || slotHero(slot) == kTutorialHero;
        if (!held && slotHero(0) == -1) save.setAppData(4, 0, static_cast<float>(kTutorialHero));
    }
    manager->setTutorEnd(kTutorialNumber, true, true);
    // Slot 0 may just have been filled, so the view of it is brought up to date.
    refreshSpecialUpInfoAttatch(0);
    return true;
}
