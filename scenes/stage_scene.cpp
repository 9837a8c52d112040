// StageScene: the frame, the screen build, entry and exit, Back, touch tracking and the
// first-visit tutorial.

#include "scenes/stage_scene.h"

#include <algorithm>
#include <cstdio>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_tiled_sprite.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/clipping_node.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/touch.h"
#include "platform/engine/ui_scroll_view.h"
#include "scenes/stage_scene_parts.h"

using play_scene::appManager;
using play_scene::touchesOn;
using namespace stage_scene;

namespace {

// The tutorial layer is added before the title bar, the boxes and the start button, so it needs
// this high z order; by order of adding alone those would be drawn over it.
constexpr int kTutorialZ = 1000;
// Out of 255, so the dimming is about 77 percent opaque black.
constexpr uint8_t kTutorDimOpacity = 196;
constexpr float kHoleMargin = 15.0f;

// A transparent full-screen colour layer, hidden.
engine::Node* addHiddenLayer(engine::Node* parent, int z) {
    engine::Node* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0), kScreenWidth, kScreenHeight);
    // The plain node is a fallback that keeps the result non-null, since callers use it without a
    // check.
    if (!layer) layer = engine::Node::create();
    // A hidden node hides its children too, so buildTutorial has to show the outer layer and both
    // holders inside it.
    layer->setVisible(false);
    parent->addChild(layer, z);
    return layer;
}

// A stencil hole: a copy of the picture at the button's place, 15 points wider and higher.
void addHole(engine::Node* stencil, const char* frame, engine::Vec2 position, const char* name) {
    engine::Sprite* hole = engine::Sprite::createWithSpriteFrameName(frame);
    // Without the picture there is no hole: nothing is cut out of the dimming, and a tap there is
    // swallowed like one anywhere else.
    if (!hole) return;
    hole->setPosition(position);
    // Scaling leaves the content size as it was. onClick_TutorBlackBack tests taps in the hole's
    // own space, so the tappable area grows along with the visible one.
    hole->setScaleX(getScaleXAdd(hole, kHoleMargin));
    hole->setScaleY(getScaleYAdd(hole, kHoleMargin));
    hole->setName(name);
    stencil->addChild(hole);
}

// Returns null when the sprite could not be made, so callers attach actions only to a non-null
// result.
engine::Sprite* addRotated(engine::Node* parent, const char* frame, engine::Vec2 position, const char* name) {
    engine::Sprite* sprite = play_scene::addSprite(parent, frame, position);
    if (!sprite) return nullptr;
    sprite->setRotation(135.0f);
    sprite->setName(name);
    return sprite;
}

}  // namespace

// gamemode and stageIdx must be set before this call, because the constructor reads them and
// corrects them in place. If the screen cannot be made, the caller still gets a scene, but an
// empty one.
engine::Scene* StageScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (StageScene* screen = create()) scene->addChild(screen);
    return scene;
}

StageScene::StageScene() {
    // A caller outside the modes or stages gets the nearest one rather than a read past a table.
    if (gamemode < 0 || gamemode > 2) gamemode = 0;
    if (gamemode == 2) {
        // The list holds three items per stage, so one number gives both parts: position 7 is
        // level 7 % 3 = 1 of stage index 7 / 3 = 2.
        const int n = savedListPosition();
        selLevel = n % 3;
        stageIdx = n / 3;
    } else {
        // Endless maps follow the 25 stages in the tables, hence the offset. The clamp below it
        // needs gamemode to be in range already: an endless index of 9 becomes 4, a stage index of
        // 30 becomes 24.
        stageRow = gamemode == 1 ? kStageCount : 0;
        stageIdx = std::clamp(stageIdx, 0, (gamemode == 1 ? kEndlessCount : kStageCount) - 1);
    }
}

StageScene::~StageScene() {
    unschedule(&StageScene::onKeyBackTimer);
    unschedule(&StageScene::setStageTimer);
}

// Endless map 2 gives row 27. In stage and challenge mode stageRow stays 0, so the row is the
// stage index itself.
int StageScene::shownRow() const { return stageIdx + stageRow; }

// Kinds 0-2 belong to the stage and endless levels and 3-5 to the challenge, so challenge level 1
// reads column 4.
int StageScene::shownLevelKind() const { return selLevel + (gamemode == 2 ? 3 : 0); }

// The order matters: the boxes hang on nodes from buildFrame, the level buttons need the
// background number from the data load, and onChangeData needs the tables, the labels and the
// level cursor. Returns false only when the base layer fails.
bool StageScene::init() {
    if (!VlLayer::init(engine::Color4B(255, 255, 255, 255))) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);

    buildFrame();
    buildLeftBox();
    buildRightBox();

    // The challenge shows a list in place of a map, so it skips loading the background number.
    loadStageData(stageIdx, gamemode != 2);
    loadWaveData();

    if (gamemode == 2) {
        // Read only after both loads above have filled the tables; any earlier and it would be the
        // initial 0.
        missionIdx = stageMission[shownRow()][shownLevelKind()];
        // A quarter of the stage's tower bases, rounded down: 10 bases give 2, and fewer than 4
        // give 0. Outside the challenge the count keeps its initial 0.
        removeBaseCnt = towerBaseCnt[shownRow()] / 4;
        addScrollLayer(0);
        if (listView) listView->setVisible(true);
    } else {
        buildLevelButtons();
    }

    initLevelCursor();
    onChangeData();

    buildTutorial();
    ::sendTrackerScreenInfo("STAGE");
    return true;
}

// Builds what all three modes share and creates leftBox and rightBox, which the other build
// methods fill. The tutorial layers are made here too, but stay hidden unless buildTutorial shows
// them.
void StageScene::buildFrame() {
    play_scene::addSprite(this, "stageback/bg.webp", engine::Vec2(640.0f, 360.0f));
    backBtn = addButton(this, "common/back.webp", engine::Vec2(1234.0f, 671.0f), this, &StageScene::onClick_Menu,
                        "stage_back");

    tutorLayer = addHiddenLayer(this, kTutorialZ);
    tutorClipHolder = addHiddenLayer(tutorLayer, 0);
    // One step above the clip holder, so the hand and the touch mark are drawn over the dimming.
    tutorHandHolder = addHiddenLayer(tutorLayer, 1);

    engine::Node* titleBar = spriteOrNode(this, "stage/titlebar.webp", engine::Vec2(640.0f, 627.0f));
    if (gamemode == 2) {
        play_scene::addSprite(titleBar, "stage/challenge.webp", engine::Vec2(315.0f, 72.0f));
    } else if (gamemode == 1) {
        play_scene::addSprite(titleBar, "stage/endless.webp", engine::Vec2(315.0f, 72.0f));
    } else {
        play_scene::addSprite(titleBar, "stage/stage.webp", engine::Vec2(275.0f, 72.0f));
        // Stage indexes count from 0 but the player sees them from 1, so index 0 shows as 1.
        addLabel(titleBar, "fonts/num9.fnt", std::to_string(stageIdx + 1), engine::Vec2(415.0f, 72.0f));
    }

    leftBox = spriteOrNode(this, "stageback/contentsbox1.webp", engine::Vec2(437.0f, 300.0f));
    rightBox = spriteOrNode(this, "stageback/contentsbox2.webp", engine::Vec2(978.0f, 368.0f));

    // buildTutorial repeats this picture and position for its hole, and places the hand by it.
    // Moving the button means moving those as well; the same goes for the back button.
    startBtn = addButton(this, "stage/button_start.webp", engine::Vec2(1023.0f, 115.0f), this,
                         &StageScene::onClick_Start, "stage_start");
    if (startBtn) {
        startBtn->setTag(0);
        // A gentle pulse to 103 percent and back, 0.35 + 0.01 + 0.35 = 0.71 seconds a round.
        startBtn->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.35f, 1.03f), engine::DelayTime::create(0.01f),
                                     engine::ScaleTo::create(0.35f, 1.0f))));
    }
    upgradeBtn = addButton(this, "stage/upgrade.webp", engine::Vec2(810.0f, 116.0f), this,
                           &StageScene::onClick_Upgrade, "stage_upgrade");
    if (upgradeBtn && (AppManager::canUpgradeTower() || AppManager::canUpgradeSkill()))
        play_scene::addSprite(upgradeBtn, "common/notice.webp", engine::Vec2(50.0f, 58.0f));
}

// Stage and endless mode get the map frame with its stars; the challenge gets its star total, and
// its list is added later by init. The VIP title is common to all and is shown or hidden in
// onEnter.
void StageScene::buildLeftBox() {
    if (gamemode != 2) {
        mapFrame = spriteOrNode(leftBox, "stage/map.webp",
                                engine::Vec2(gamemode == 1 ? 318.0f : 418.0f, 256.0f));
        const engine::Vec2 starAt(167.0f, 396.0f);
        const char* slots[3] = {"stage/map_star00.webp", "stage/map_star01.webp", "stage/map_star02.webp"};
        // The empty slots go in first and the earned marks at the same point after them, so a
        // visible mark covers its slot.
        for (int i = 0; i < 3; ++i) starSlots[i] = spriteOrNode(mapFrame, slots[i], starAt);
        // One sprite with three pictures to switch between; the null pointer ends the list of
        // names.
        firstStarMark = CCTiledSprite::createWithSpriteFrameName("stage/map_star10.webp", "stage/map_starsilver.webp",
                                                                 "stage/map_stargold.webp", nullptr);
        starMarks[0] = firstStarMark;
        if (firstStarMark) {
            firstStarMark->setPosition(starAt);
            mapFrame->addChild(firstStarMark);
        } else {
            // The fallback fills starMarks[0] but leaves firstStarMark null, so code that changes
            // the star's picture has to check firstStarMark.
            starMarks[0] = spriteOrNode(mapFrame, "stage/map_star10.webp", starAt);
        }
        starMarks[1] = spriteOrNode(mapFrame, "stage/map_star11.webp", starAt);
        starMarks[2] = spriteOrNode(mapFrame, "stage/map_star12.webp", starAt);
        if (gamemode == 1) {
            play_scene::addSprite(mapFrame, "stage/bestwave.webp", engine::Vec2(167.0f, 411.0f));
            AppManager* manager = appManager();
            // selLevel is still 0 at this point, because initLevelCursor runs later in init, so
            // the label starts with the first level's score, or 0 without a manager.
            const long long best =
                manager ? static_cast<long long>(manager->saveData->getSingleStageScore(1, selLevel, stageIdx)) : 0;
            bestWaveLabel = addLabel(mapFrame, "fonts/num3.fnt", std::to_string(best), engine::Vec2(167.0f, 375.0f));
        }
    } else {
        AppManager* manager = appManager();
        challengeStars = manager ? manager->saveData->getSingleStageStarAllTotalPoint(2) : 0;
        engine::Node* total = spriteOrNode(leftBox, "stage/star_total.webp", engine::Vec2(324.0f, 455.0f));
        char text[32];
        // The maximum is 25 stages x 3 levels x 3 stars = 225, so 40 stars read "40/225".
        std::snprintf(text, sizeof text, "%d/%d", challengeStars, kChallengeItemCount * 3);
        addLabel(total, "fonts/num6.fnt", text, engine::Vec2(150.0f, 22.0f));
    }
    vipTitle = spriteOrNode(leftBox, "common/vip_title.webp", engine::Vec2(55.0f, 480.0f));
    vipTitle->setTag(kTagVipTitle);
}

// The numbers put in here are placeholders; onChangeData writes the real ones at the end of init,
// once the tables are loaded.
void StageScene::buildRightBox() {
    play_scene::addSprite(rightBox, "common/heart.webp", engine::Vec2(55.0f, 313.0f));
    lifeLabel = addLabel(rightBox, "fonts/num7.fnt", "0", engine::Vec2(100.0f, 313.0f));
    play_scene::addSprite(rightBox, "common/skull.webp", engine::Vec2(55.0f, 273.0f));
    waveLabel = addLabel(rightBox, "fonts/num7.fnt", "0", engine::Vec2(100.0f, 273.0f));

    towerBaseBtn = addButton(rightBox, "stage/tower_normal.webp", engine::Vec2(212.0f, 299.0f), this,
                             &StageScene::onClick_NormalBase, "stage_towerbase");
    heroBaseBtn = addButton(rightBox, "stage/tower_special.webp", engine::Vec2(322.0f, 299.0f), this,
                            &StageScene::onClick_HeroBase, "stage_herobase");
    towerBaseLabel = addLabel(towerBaseBtn, "fonts/twfont.fnt", "x0", engine::Vec2(35.0f, 16.0f));
    heroBaseLabel = addLabel(heroBaseBtn, "fonts/twfont.fnt", "x0", engine::Vec2(35.0f, 16.0f));
    if (towerBaseLabel) towerBaseLabel->setScale(0.727f);
    if (heroBaseLabel) heroBaseLabel->setScale(0.727f);
    play_scene::addSprite(rightBox, "stage/partition.webp", engine::Vec2(201.0f, 240.0f));
    play_scene::addSprite(rightBox, "stage/partition.webp", engine::Vec2(201.0f, 120.0f));
    heroSlotBtn = addButton(rightBox, "stage/tower_specia_slot.webp", engine::Vec2(207.0f, 181.0f), this,
                            &StageScene::onClick_HeroSlot, "stage_heroslot");

    // The fixed 355 x 108 area makes long descriptions wrap inside the box, centred both ways.
    descLabel = engine::Label::createWithSystemFont("", "", 22.0f, engine::Size(355.0f, 108.0f),
                                                    engine::TextHAlignment::CENTER,
                                                    engine::TextVAlignment::CENTER);
    if (descLabel) {
        descLabel->setColor(engine::Color3B(0, 0, 0));
        descLabel->setPosition(engine::Vec2(200.0f, 70.0f));
        rightBox->addChild(descLabel);
    }
}

void StageScene::buildLevelButtons() {
    if (auto* map = engine::Sprite::create(mapPictureFile(mapBgNo))) {
        map->setPosition(engine::Vec2(169.0f, 173.0f));
        const engine::Size size = map->getContentSize();
        // Guards the two divisions below against a picture without a size.
        if (size.width > 0.0f && size.height > 0.0f) {
            // Stretches any picture to 327 x 337, each axis on its own, so proportions may change:
            // one 654 wide is scaled by 0.5.
            map->setScaleX(327.0f / size.width);
            map->setScaleY(337.0f / size.height);
        }
        mapFrame->addChild(map);
    }
    const float ys[3] = {290.0f, 177.0f, 64.0f};
    const char* offLooks[3] = {"stage/button_easy01.webp", "stage/button_normal01.webp", "stage/button_hard01.webp"};
    const char* onLooks[3] = {"stage/button_easy00.webp", "stage/button_normal00.webp", "stage/button_hard00.webp"};
    // Stacks the buttons of a level at one spot: the locked-level catcher first, then the off
    // look, then the on look. The last two share a name, a handler and a tag, and the tag is the
    // level number.
    for (int level = 0; level < 3; ++level) {
        const engine::Vec2 at(-89.0f, ys[level]);
        const std::string name = "stage_level_" + std::to_string(level);
        // The first level has no catcher; the other two have one each, with a handler of its own.
        if (level > 0) {
            CCTouchSprite* catcher =
                level == 1 ? addButton(mapFrame, offLooks[level], at, this, &StageScene::onClick_Level_No_Normal,
                                       "stage_nonormal")
                           : addButton(mapFrame, offLooks[level], at, this, &StageScene::onClick_Level_No_Hard,
                                       "stage_nohard");
            if (catcher) catcher->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            (level == 1 ? noNormalBtn : noHardBtn) = catcher;
        }
        CCTouchSprite* off = addButton(mapFrame, offLooks[level], at, this, &StageScene::onClick_Level, name.c_str());
        if (off) {
            off->setTag(level);
            // The disabled look is the button's own picture: a locked level looks the same.
            if (engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(offLooks[level]))
                off->setDisabledImage(image);
        }
        levelOffBtns[level] = off;
        CCTouchSprite* on = addButton(mapFrame, onLooks[level], at, this, &StageScene::onClick_Level, name.c_str());
        if (on) on->setTag(level);
        levelOnBtns[level] = on;
    }
    const char* hints[2] = {"stage/clear_easy.webp", "stage/clear_normal.webp"};
    // Shifted by one: the easy hint sits on the normal button and the normal hint on the hard one,
    // each naming the level to clear first. As children of the off buttons they show and hide with
    // them.
    for (int i = 0; i < 2; ++i)
        clearHints[i] = levelOffBtns[i + 1] ? play_scene::addSprite(levelOffBtns[i + 1], hints[i],
                                                                    engine::Vec2(53.0f, 53.0f))
                                            : nullptr;
}

void StageScene::buildTutorial() {
    tutorOn = false;
    tutorLayer->setVisible(false);
    AppManager* manager = appManager();
    // Only the index is tested, not the mode, so the first endless map and the first three
    // challenge items qualify as well as the first stage.
    if (stageIdx != 0 || !manager || manager->getTutorEnd(2)) return;
    tutorLayer->setVisible(true);
    tutorClipHolder->setVisible(true);
    tutorHandHolder->setVisible(true);
    tutorOn = true;

    tutorStencil = engine::Node::create();
    tutorClip = engine::ClippingNode::create(tutorStencil);
    if (!tutorClip) return;
    // Inverted, the clip draws its content everywhere except where the stencil has pixels, which
    // turns the stencil's sprites into holes.
    tutorClip->setInverted(true);
    // Nearly transparent stencil pixels do not count, so a hole follows the button's outline
    // rather than its rectangle.
    tutorClip->setAlphaThreshold(0.5f);
    tutorClipHolder->addChild(tutorClip);

    CCTouchSprite* dim = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this,
                                                                  &StageScene::onClick_TutorBlackBack);
    if (dim) {
        // The button has no picture to take a size from, so it is set by hand to cover the whole
        // screen for both drawing and touches.
        dim->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        dim->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        dim->setPosition(engine::Vec2(640.0f, 360.0f));
        dim->setColor(engine::Color3B(0, 0, 0));
        dim->setOpacity(kTutorDimOpacity);
        dim->setName("blackback");
        tutorClip->addChild(dim);
    }
    addHole(tutorStencil, "stage/button_start.webp", engine::Vec2(1023.0f, 115.0f), "start");
    addHole(tutorStencil, "common/back.webp", engine::Vec2(1234.0f, 671.0f), "exit");

    if (engine::Sprite* touchMark = play_scene::addSprite(tutorHandHolder, "common/touch.webp",
                                                          engine::Vec2(1023.0f, 245.0f)))
        touchMark->setName("touch");
    if (engine::Sprite* info = addRotated(tutorHandHolder, "common/hand1.webp", engine::Vec2(1023.0f, 115.0f), "info")) {
        // Flashes at full opacity for about 0.1 seconds, then stays hidden. The steps add up to
        // 0.5 seconds, the same as the hand's two moves, so the two keep in step.
        info->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeTo::create(0.01f, 255), engine::DelayTime::create(0.1f), engine::FadeTo::create(0.01f, 0),
            engine::DelayTime::create(0.38f))));
    }
    if (engine::Sprite* hand = addRotated(tutorHandHolder, "common/hand0.webp", engine::Vec2(949.0f, 185.0f), "hand")) {
        // The two moves cancel out, so the hand returns to its start each round and does not
        // drift.
        hand->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::MoveBy::create(0.25f, engine::Vec2(-25.0f, 25.0f)),
                                     engine::MoveBy::create(0.25f, engine::Vec2(25.0f, -25.0f)))));
    }
}

// Returning true keeps the touch and false lets it through. Events past the release are kept, as
// is everything while there is no stencil.
bool StageScene::onClick_TutorBlackBack(engine::Ref*, engine::Touch* touch, tagCLICK_EVENT_ID id, int, bool) {
    if (id > CLICK_EVENT_ENDED || !touch || !tutorStencil) return true;
    // A tap on a hole reaches the button beneath it; everything else is swallowed.
    for (engine::Node* hole : tutorStencil->getChildren()) {
        // A hidden hole counts as closed, so hiding one blocks the button under it.
        if (!hole->isVisible()) continue;
        // Conversion undoes the hole's scale and position, which is why the unscaled content size
        // is the right limit: in a hole scaled by 1.1, a tap 110 points from its left edge gives x
        // = 100.
        const engine::Vec2 local = hole->convertToNodeSpace(touch->getLocation());
        const engine::Size size = hole->getContentSize();
        if (local.x >= 0.0f && local.y >= 0.0f && local.x <= size.width && local.y <= size.height) return false;
    }
    return true;
}

// --- entry, exit and Back -------------------------------------------------------------------------

void StageScene::onEnter() {
    VlLayer::onEnter();
    // Back waits for the entry transition.
    enteredFully = false;
    // Runs before the end time is read below, so the title goes by the state after the check.
    AppManager::checkVipTime();
    AppManager* manager = appManager();
    if (vipTitle) vipTitle->setVisible(manager && manager->saveData->getVipEndTime() > 0);
}

void StageScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    enteredFully = true;
}

void StageScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    enteredFully = false;
}

void StageScene::onExit() { VlLayer::onExit(); }
void StageScene::onResume() { VlLayer::onResume(); }
void StageScene::onPause() { VlLayer::onPause(); }
void StageScene::update(float dt) { VlLayer::update(dt); }
void StageScene::onKeyPressed(engine::KeyCode keyCode, engine::Event* event) { VlLayer::onKeyPressed(keyCode, event); }

// Acts only with the key listener on and the screen fully entered. A second press during the wait
// is ignored, so it cannot restart the delay.
void StageScene::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::KEY_BACK) return;
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !enteredFully) return;
    if (isScheduled(&StageScene::onKeyBackTimer)) return;
    // Touches go off at once, so no button can start another action in the half second before the
    // screen is left.
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    scheduleOnce(&StageScene::onKeyBackTimer, 0.5f);
}

void StageScene::onKeyBackTimer(float) {
    unschedule(&StageScene::onKeyBackTimer);
    OnClick_Quit_End();
}

// --- touch tracking ----------------------------------------------------------------------------------

void StageScene::onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) {
    // Only the first finger is tracked, and nothing is recorded while touches are off.
    if (!touchesOn(this) || touches.empty() || !touches.front()) return;
    touchStart = convertToNodeSpace(touches.front()->getLocation());
    // Starting both points equal makes a tap without movement a distance of zero, rather than one
    // measured from the previous gesture.
    touchMove = touchStart;
}

void StageScene::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
    if (!touchesOn(this) || touches.empty() || !touches.front()) return;
    // touchStart stays put, so the difference between the two is the whole drag so far.
    touchMove = convertToNodeSpace(touches.front()->getLocation());
}

void StageScene::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
void StageScene::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}
