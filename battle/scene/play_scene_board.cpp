// The board: tower-base buttons, hero-base stones, decorations, the background and the
// wave-start buttons with their edge markers.

#include "battle/scene/play_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "battle/rules/game_data.h"
#include "battle/rules/path_map.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/tower.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/node.h"
#include "platform/engine/progress_timer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"

using play_scene::appManager;
using play_scene::centreOf;
using play_scene::pulseForever;

namespace {

// Delay per frame of the base loops and of both clearing effects, in seconds. The stone-building
// loop divides it by the speed factor, so that one loop keeps pace with the battle speed.
constexpr float kFrameSeconds = 0.1f;
constexpr float kGaugeWidth = 72.0f;  // the removal gauge's full width in pixels
constexpr int kBaseImageDrop = 17;    // a base image's lower edge lies this far below its cell centre

// Speed index 1 picks the second factor. Any other index, and a missing solver, falls back to the
// first, so no odd index can read beyond these two entries.
float speedFactor(const StageSolver* solver) {
    return StageSolver::kSpeedFactors[solver && solver->speedIndex == 1 ? 1 : 0];
}

// The frame's sprite, or an empty one when the cache lacks the frame: the node trees keep every
// tagged node even when the sheets are incomplete.
engine::Sprite* frameSprite(const char* name) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : engine::Sprite::create();
}

// The frames pattern % 0 .. pattern % (count - 1) that exist, as one animation.
engine::Animation* framesAnimation(const char* pattern, int count, float delay) {
    engine::RefVector<engine::SpriteFrame> frames;
    // Without a manager the list stays empty and the animation gets no frames. The sprite helpers
    // below test for that before they touch the first frame.
    if (AppManager* manager = appManager()) frames = manager->getAnimation(pattern, count, 0);
    return engine::Animation::createWithSpriteFrames(frames, delay);
}

// A sprite on the animation's first frame (empty without frames) playing it once.
engine::Sprite* animationSprite(engine::Animation* animation) {
    engine::Sprite* sprite = nullptr;
    // The emptiness test must come before front(), which is undefined on an empty list. An
    // animation without frames ends in the empty sprite of the last line.
    if (animation && !animation->getFrames().empty())
        sprite = engine::Sprite::createWithSpriteFrame(animation->getFrames().front()->getSpriteFrame());
    return sprite ? sprite : engine::Sprite::create();
}

// A sprite looping the frames forever.
engine::Sprite* loopSprite(const char* pattern, int count, float delay) {
    engine::Animation* animation = framesAnimation(pattern, count, delay);
    engine::Sprite* sprite = animationSprite(animation);
    // The same test guards the loop: without frames the plain sprite is returned with no action on
    // it, and the caller can still place and tag it.
    if (animation && !animation->getFrames().empty())
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    return sprite;
}

// The share of the removal done; a removal time of 0 or less is done at once.
float removalShare(float elapsed, float removeTime) {
    // Written as a negated comparison so that 0, negative values and NaN all leave here, before
    // the division. Otherwise 3 seconds of 12 give 0.25, and 15 of 12 are clamped to 1.
    if (!(removeTime > 0.0f)) return 1.0f;
    return std::clamp(elapsed / removeTime, 0.0f, 1.0f);
}

// '%' doubled, so that a decoration name from the data file stays text in a frame pattern.
std::string escapePercent(const std::string& text) {
    // A name such as "a%b" becomes "a%%b", which a printf-style pattern turns back into "a%b"
    // instead of reading "%b" as a conversion.
    std::string escaped;
    for (char c : text) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

// addTowerSprite stores the record as the button's user data. The cast is unchecked, so these
// buttons must carry nothing else there. A null button gives a null record.
TowerBackGroundInfo* baseOf(const engine::Node* button) {
    return button ? static_cast<TowerBackGroundInfo*>(button->getUserData()) : nullptr;
}

// Null counts as not being a hero base, so callers can use this as their null check before they
// read the record.
bool isHeroBase(const TowerBackGroundInfo* base) { return base && base->kind == TowerBackGroundInfo::kHeroBase; }

// The stone still waits to be cleared on this base.
bool carriesStone(const TowerBackGroundInfo* base) { return base->getBlockCost() > 0.0f && !base->stoneRemoved; }

}  // namespace

// --- background ---------------------------------------------------------------------------------

void PlayScene::load_backImg(int background) {
    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stage) return;
    // With nothing to add, this clears the buttons only when there are already more of them than
    // the stage has records.
    dropStaleBaseButtons(0);
    char file[64];
    std::snprintf(file, sizeof file, "bg/map%d.webp", background);
    engine::Sprite* image = engine::Sprite::create(file);
    // Without its picture the board keeps the stage's map size.
    int width = stage->mapWidth;
    int height = stage->mapHeight;
    if (image) {
        // The picture's own size replaces the stage size for the scroll area and the button
        // position below, while the origin size of the view stays that of the stage.
        width = static_cast<int>(image->getContentSize().width);
        height = static_cast<int>(image->getContentSize().height);
        if (mapButton) mapButton->setNormalImage(image);
    }
    if (mapView) {
        mapView->setOriginSize(engine::Size(static_cast<float>(stage->mapWidth), static_cast<float>(stage->mapHeight)));
        mapView->setInnerContainerSize(engine::Size(static_cast<float>(width), static_cast<float>(height)));
        // Starts the view in the middle of the map. It follows the size calls because a percentage
        // of the scroll range depends on the container size.
        mapView->jumpToPercentBothDirection(engine::Vec2(50.0f, 50.0f));
    }
    // The halves use integer division, so a picture 1281 wide puts the button at x = 640.
    if (mapButton) mapButton->setPosition(static_cast<float>(width / 2), static_cast<float>(height / 2));
}

// --- base buttons -------------------------------------------------------------------------------

void PlayScene::addTowerSprite(int ignored, int x, int y, TowerBackGroundInfo* base) {
    (void)ignored;
    if (!base) return;
    // Counts the button about to be added. With 3 tower records and 1 hero record, a fifth button
    // shows that the 4 present ones belong to an earlier load, and they are dropped first.
    dropStaleBaseButtons(1);
    CCTouchSprite* button =
        CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, &PlayScene::OnClick_stage_towerpoint);
    if (!button) return;
    const bool hero = isHeroBase(base);
    button->setNormalImage(
        engine::Sprite::createWithSpriteFrameName(hero ? "game/tower_s00.webp" : "game/tower_sign.webp"));
    if (hero) {
        // Taken after the normal image is set, since the button was created without a frame. The
        // children below are placed on this point.
        const engine::Vec2 centre = centreOf(button);
        engine::Sprite* animation = loopSprite("game/tower_s%02d.webp", 6, kFrameSeconds);
        animation->setPosition(centre);
        // The tagged children share z-order 0, so the order of adding decides the drawing:
        // animation, stone, removal, then effects on top. The tags are how the later methods find
        // them again.
        button->addChild(animation, 0, kTagHeroBaseAnimation);

        engine::Sprite* stone = frameSprite("game/tower_s_stone00.webp");
        stone->setPosition(centre);
        engine::Sprite* stoneLoop = loopSprite("game/tower_s_stone%02d.webp", 6, kFrameSeconds);
        stoneLoop->setPosition(centreOf(stone));
        stone->addChild(stoneLoop);
        button->addChild(stone, 0, kTagHeroBaseStone);

        // A blank sprite serves as the holder of the building loop and the gauge, so one
        // setVisible call shows or hides the whole removal display.
        engine::Sprite* removal = frameSprite("common/blank.webp");
        removal->setPosition(centre);
        // The delay is fixed when the loop is created. After a change of speed,
        // changeHeroTowerBuildBackSpeed has to replace this sprite under the same tag.
        engine::Sprite* build =
            loopSprite("game/tower_s_stone_build%02d.webp", 6, kFrameSeconds / speedFactor(stageSolver));
        build->setPosition(centreOf(removal));
        removal->addChild(build, 0, kTagHeroBaseBuild);
        engine::Sprite* gaugeBack = frameSprite("game/buield_gage_back.webp");
        gaugeBack->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        gaugeBack->setPosition(removal->getContentSize().width / 2.0f, -48.0f);
        removal->addChild(gaugeBack, 0, kTagHeroBaseGaugeBack);
        engine::Sprite* gauge = frameSprite("common/buield_gage_fore.webp");
        // Anchored at its left edge, so the gauge grows to the right when setRemovalGauge widens
        // it.
        gauge->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        gauge->setPosition(2.0f, gaugeBack->getContentSize().height / 2.0f + 1.0f);
        gaugeBack->addChild(gauge, 0, kTagHeroBaseGauge);
        button->addChild(removal, 0, kTagHeroBaseRemoval);

        engine::Sprite* effects = frameSprite("common/blank.webp");
        effects->setPosition(centre);
        button->addChild(effects, 0, kTagHeroBaseEffects);
        // The button starts at opacity 0, under its stone. setHeroTowerBuildBackState raises it to
        // 255 on bases that no stone blocks, and heroBaseEnd1Hide does so after a clearing.
        button->setOpacity(0);
    }
    const int cell = stageSolver && stageSolver->stageData ? stageSolver->stageData->cellSize : 0;
    const float height = button->getContentSize().height;
    // With a cell of 80, x = 3, y = 2 and an image 100 high, the button stands at (280, 233): the
    // cell centre is y = 200, the lower edge lies at 183, and half the height is added.
    button->setPosition(static_cast<float>(x * cell + cell / 2),
                        static_cast<float>(y * cell + cell / 2 - kBaseImageDrop) + height / 2.0f);
    button->setUserData(base);
    // The number is taken before the push, so it equals the button's index in towerBaseSprites.
    // checkTowerSpriteConstructed gives the tower on that base the same number.
    button->setName("base_" + std::to_string(towerBaseSprites.size()));
    towerBaseSprites.push_back(button);
    refreshUI();
    if (mapButton) mapButton->addChild(button);
}

void PlayScene::dropStaleBaseButtons(size_t adding) {
    // Drops the buttons together or not at all. Without stage data there is nothing to compare
    // with, and they stay.
    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stage) return;
    // A stage loaded again has freed the old records; their buttons go with them. The buttons
    // come in the order the loader adds the records, so more buttons than records means stale.
    const size_t records = stage->towerPointList.size() + stage->heroTowerPointList.size();
    if (towerBaseSprites.size() + adding <= records) return;
    for (CCTouchSprite* button : towerBaseSprites) button->removeFromParentAndCleanup(true);
    // The list holds plain pointers, and removal from the parent may have freed the buttons, so it
    // must be emptied before anyone walks it again.
    towerBaseSprites.clear();
}

CCTouchSprite* PlayScene::baseButtonOf(const TowerBackGroundInfo* base) const {
    // Compares the address of the record, not its cell or kind, so the caller must pass the record
    // the button was made with. Null means no button shows it.
    for (CCTouchSprite* button : towerBaseSprites) {
        if (baseOf(button) == base) return button;
    }
    return nullptr;
}

// Brings pictures and names in line with the towers now standing. Stale names are cleared first;
// then button n hides its picture if its base is built and names the tower there "tower_n".
void PlayScene::checkTowerSpriteConstructed() {
    const std::list<Tower*>* towers = stageSolver ? &stageSolver->towerList : nullptr;
    // A removed tower waits in the list until the next sweep: its picture answers no name.
    if (towers) {
        for (Tower* tower : *towers) {
            // Tower and base must point at each other. If the base is gone or already holds
            // another tower, this one is on its way out, and its empty name keeps two pictures
            // from sharing one name.
            if (tower && tower->image && (!tower->base || tower->base->tower != tower)) tower->image->setName("");
        }
    }
    for (size_t n = 0; n < towerBaseSprites.size(); ++n) {
        CCTouchSprite* button = towerBaseSprites[n];
        TowerBackGroundInfo* base = baseOf(button);
        if (!base) continue;
        const bool free = !base->built;
        // The still image and, on a hero base, the looping animation are separate nodes, so both
        // must be switched or one would show through under the tower.
        if (engine::Node* image = button->getNormalImage()) image->setVisible(free);
        if (isHeroBase(base)) {
            if (engine::Node* animation = button->getChildByTag(kTagHeroBaseAnimation)) animation->setVisible(free);
        }
        if (!towers) continue;
        for (Tower* tower : *towers) {
            // The same two-way test as above, so a tower that has been replaced on this base does
            // not get the name back.
            if (tower && tower->base == base && base->tower == tower && tower->image)
                tower->image->setName("tower_" + std::to_string(n));
        }
    }
}

// --- hero-base stones ---------------------------------------------------------------------------

void PlayScene::heroTowerCostSet() {
    if (!stageSolver || !stageSolver->stageData) return;
    // One price is asked for once and written to every hero base of the stage, so the bases do not
    // differ in cost.
    const float cost = stageSolver->getHeroBlockRemoveCost();
    for (TowerBackGroundInfo* base : stageSolver->stageData->heroTowerPointList) {
        if (base) base->setBlockCost(cost);
    }
    // Must follow the loop, because carriesStone reads the block cost when the buttons are
    // redrawn. A base with a cost of 0 or less shows no stone.
    setHeroTowerBuildBackState();
}

void PlayScene::setHeroTowerBuildBackState() {
    if (!stageSolver) return;
    // Restarts both counters and redraws the hero bases as either blocked or clear. The records'
    // own stone flags are read here but not changed.
    stageSolver->stonesRemoving = 0;
    stageSolver->stonesRemoved = 0;
    for (CCTouchSprite* button : towerBaseSprites) {
        TowerBackGroundInfo* base = baseOf(button);
        if (!isHeroBase(base)) continue;
        // Clearing effects that are still running go away with their pending end callbacks, which
        // would otherwise change the button after this reset.
        if (engine::Node* effects = button->getChildByTag(kTagHeroBaseEffects)) effects->removeAllChildren();
        engine::Node* stone = button->getChildByTag(kTagHeroBaseStone);
        engine::Node* animation = button->getChildByTag(kTagHeroBaseAnimation);
        if (stone) {
            const bool blocked = carriesStone(base);
            button->setOpacity(blocked ? 0 : 255);
            if (animation) animation->setVisible(!blocked);
            stone->setVisible(blocked);
            // setHeroTowerBuildLockRemoving also sets the stone's opacity to 0, so making it
            // visible would not be enough to show it again.
            if (blocked) stone->setOpacity(255);
        }
        if (engine::Node* removal = button->getChildByTag(kTagHeroBaseRemoval)) removal->setVisible(false);
        // Starting a removal disables the button, so a reset has to undo that or the base could
        // not be tapped.
        button->setEnabled(true);
    }
}

void PlayScene::setRemovalGauge(CCTouchSprite* button, float share) {
    engine::Node* removal = button->getChildByTag(kTagHeroBaseRemoval);
    // Walks down from button to removal holder to gauge back to gauge, and gives up quietly if a
    // node on the way is absent.
    engine::Node* back = removal ? removal->getChildByTag(kTagHeroBaseGaugeBack) : nullptr;
    auto* gauge = back ? dynamic_cast<engine::Sprite*>(back->getChildByTag(kTagHeroBaseGauge)) : nullptr;
    if (!gauge) return;
    const engine::Rect rect = gauge->getTextureRect();
    // Cuts the texture to the share done instead of scaling it: 0.25 shows the left 18 of 72
    // pixels. Origin and height stay as they are. The share is expected to lie between 0 and 1.
    gauge->setTextureRect(engine::Rect(rect.origin.x, rect.origin.y, share * kGaugeWidth, rect.size.height));
}

void PlayScene::setHeroTowerBuildLockRemoving(TowerBackGroundInfo* base, bool paid) {
    // Starts a removal, or marks a running one as paid. The order of the tests matters: isHeroBase
    // rejects null before carriesStone reads the record.
    if (!isHeroBase(base) || !carriesStone(base)) return;
    CCTouchSprite* button = baseButtonOf(base);
    engine::Node* stone = button ? button->getChildByTag(kTagHeroBaseStone) : nullptr;
    // Leaves before any flag or counter changes, so a base without a stone node is not counted as
    // being removed.
    if (!stone) return;
    stone->setVisible(false);
    stone->setOpacity(0);
    button->setOpacity(0);
    if (engine::Node* animation = button->getChildByTag(kTagHeroBaseAnimation)) animation->setVisible(false);
    // Locks the button until the next checkHeroTowerBuildBackState, which enables it again for an
    // unpaid removal; a paid one completes there instead.
    button->setEnabled(false);
    if (engine::Node* removal = button->getChildByTag(kTagHeroBaseRemoval)) removal->setVisible(true);
    // Drawn before the elapsed time is reset below, so paying for a running removal does not make
    // its gauge jump back to empty.
    setRemovalGauge(button, removalShare(base->stoneElapsed, stageSolver ? stageSolver->heroStoneRemoveTime : 0.0f));
    base->stonePaid = paid ? 1 : 0;
    // Must come before stoneRemoving is set. A second call for the same base, made to pay for it,
    // then finds the flag and does not count the removal twice.
    if (!base->stoneRemoving && stageSolver) ++stageSolver->stonesRemoving;
    base->stoneElapsed = 0.0f;
    base->stoneRemoving = 1;
}

void PlayScene::checkHeroTowerBuildBackState(float dt) {
    // Leaves early while nothing is being removed. This relies on stonesRemoving matching the
    // stoneRemoving flags, so the two must be changed together.
    if (!stageSolver || stageSolver->stonesRemoving < 1) return;
    const float removeTime = stageSolver->heroStoneRemoveTime;
    for (CCTouchSprite* button : towerBaseSprites) {
        TowerBackGroundInfo* base = baseOf(button);
        if (!isHeroBase(base) || !carriesStone(base) || !base->stoneRemoving) continue;
        engine::Node* stone = button->getChildByTag(kTagHeroBaseStone);
        if (!stone) continue;
        button->setOpacity(0);
        // Repeated on each call, because checkTowerSpriteConstructed shows the animation on any
        // base without a tower, even while its stone is being removed.
        if (engine::Node* animation = button->getChildByTag(kTagHeroBaseAnimation)) animation->setVisible(false);
        stone->setVisible(false);
        base->stoneElapsed += dt;
        // A paid removal completes on the first call after payment, whatever time has passed. An
        // unpaid one adds up dt until it reaches the removal time; with a time of 10, it ends once
        // the sum is 10 or more.
        if (base->stonePaid || base->stoneElapsed >= removeTime) {
            completeStoneRemoval(button, base);
        } else {
            setRemovalGauge(button, removalShare(base->stoneElapsed, removeTime));
            button->setEnabled(true);  // a running removal can be tapped to pay for it
        }
    }
}

// Expects a solver and a base counted in stonesRemoving, as checkHeroTowerBuildBackState ensures.
// Records the result at once, then plays two effects, the first of which brings the button back
// when it ends.
void PlayScene::completeStoneRemoval(CCTouchSprite* button, TowerBackGroundInfo* base) {
    base->stoneElapsed = 0.0f;
    base->stoneRemoved = 1;
    base->stoneRemoving = 0;
    if (engine::Node* stone = button->getChildByTag(kTagHeroBaseStone)) stone->setVisible(false);
    if (engine::Node* removal = button->getChildByTag(kTagHeroBaseRemoval)) removal->setVisible(false);
    // The base moves from one counter to the other in step with its flags.
    // checkHeroTowerBuildBackStateAutoRemove reads both to decide whether to start the next stone.
    --stageSolver->stonesRemoving;
    ++stageSolver->stonesRemoved;

    if (engine::Node* effects = button->getChildByTag(kTagHeroBaseEffects)) {
        const engine::Vec2 centre = centreOf(effects);
        engine::Animation* change = framesAnimation("game/tower_s_change%02d.webp", 7, kFrameSeconds);
        engine::Sprite* changeSprite = animationSprite(change);
        changeSprite->setPosition(centre);
        // Not retained: the animation lies inside the button and cannot outlive it.
        changeSprite->setUserData(button);
        effects->addChild(changeSprite);
        // With its 7 frames at 0.1 seconds this runs for 0.7 seconds, and then heroBaseEnd1Hide
        // reveals the cleared base.
        changeSprite->runAction(engine::Sequence::create(
            engine::Animate::create(change),
            engine::CallFuncN::create([this](engine::Node* node) { heroBaseEnd1Hide(node); })));

        engine::Animation* flash = framesAnimation("game/tower_s_change_effect%02d.webp", 7, kFrameSeconds);
        engine::Sprite* flashSprite = animationSprite(flash);
        flashSprite->setPosition(centre);
        // Hidden at first, as its first frame would otherwise stand over the change animation
        // during the delay.
        flashSprite->setVisible(false);
        effects->addChild(flashSprite);
        // The flash waits 0.4 seconds and then plays 7 frames, so it ends at about 1.1 seconds,
        // some 0.4 after the base itself has appeared.
        flashSprite->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.4f),
            engine::CallFuncN::create([this](engine::Node* node) { heroBaseEnd2Show(node); }),
            engine::Animate::create(flash),
            engine::CallFuncN::create([this](engine::Node* node) { heroBaseEnd2Hide(node); })));
    }
    // A pop-up open on this base may have been opened for a stone that is now gone. Closing it
    // lets the next tap open it again with mode 0.
    if (towerConstructPop && towerConstructPop->shown && towerConstructPop->base == base)
        towerConstructPop->hideTowerConst();
}

void PlayScene::heroBaseEnd1Hide(engine::Node* node) {
    if (!node) return;
    // Read before the node is removed, since the removal may free it.
    auto* button = static_cast<CCTouchSprite*>(node->getUserData());
    node->removeFromParentAndCleanup(true);
    if (!button) return;
    button->setOpacity(255);
    button->setEnabled(true);
    // A tower built during the animation keeps the base's picture hidden (enabling the button
    // has just shown its still image again).
    const bool built = baseOf(button) && baseOf(button)->built;
    if (built && button->getNormalImage()) button->getNormalImage()->setVisible(false);
    if (engine::Node* animation = button->getChildByTag(kTagHeroBaseAnimation)) animation->setVisible(!built);
}

void PlayScene::heroBaseEnd2Show(engine::Node* node) {
    if (node) node->setVisible(true);
}

void PlayScene::heroBaseEnd2Hide(engine::Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void PlayScene::checkHeroTowerBuildBackStateAutoRemove(float dt) {
    (void)dt;
    if (!stageSolver || !stageSolver->stageData) return;
    // Starts the next stone when none is being removed, so automatic removals run one at a time,
    // in button order. It has nothing to do once as many stones are gone as the stage has hero
    // bases.
    if (stageSolver->stonesRemoved >= stageSolver->stageData->heroTowerPointCount) return;
    if (stageSolver->stonesRemoving >= 1) return;
    for (CCTouchSprite* button : towerBaseSprites) {
        TowerBackGroundInfo* base = baseOf(button);
        if (isHeroBase(base) && carriesStone(base) && !base->stoneRemoving) {
            // Started as unpaid, so it takes the full removal time unless the player pays. The
            // return keeps it to one stone per call.
            setHeroTowerBuildLockRemoving(base, false);
            return;
        }
    }
}

void PlayScene::changeHeroTowerBuildBackSpeed() {
    const float delay = kFrameSeconds / speedFactor(stageSolver);
    for (CCTouchSprite* button : towerBaseSprites) {
        TowerBackGroundInfo* base = baseOf(button);
        // Cleared bases are skipped, since their removal display is hidden for good unless a new
        // stone comes.
        if (!isHeroBase(base) || !carriesStone(base)) continue;
        engine::Node* removal = button->getChildByTag(kTagHeroBaseRemoval);
        if (!button->getChildByTag(kTagHeroBaseStone) || !removal) continue;
        // A running loop keeps the delay it was created with, so the sprite is replaced. Going by
        // the tag, this works whether or not the removal display is visible.
        removal->removeChildByTag(kTagHeroBaseBuild);
        engine::Sprite* build = loopSprite("game/tower_s_stone_build%02d.webp", 6, delay);
        build->setPosition(centreOf(removal));
        removal->addChild(build, 0, kTagHeroBaseBuild);
    }
}

// --- a tap on a base ----------------------------------------------------------------------------

bool PlayScene::OnClick_stage_towerpoint(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                         bool inside) {
    (void)touch;
    (void)tag;
    // Returning false declines the touch. That holds for a disabled listener, a touch outside the
    // button and, below, a sender without a usable record; a sender of another type becomes null
    // in the cast.
    if (!getTouchListener() || !getTouchListener()->isEnabled() || !inside) return false;
    TowerBackGroundInfo* base = baseOf(dynamic_cast<engine::Node*>(sender));
    // A tower's own button takes the taps on a built base.
    if (!base || base->built || !stageSolver) return false;
    if (id == CLICK_EVENT_BEGAN) {
        // Touching a base takes control back from automatic play, already at the start of the
        // touch and not when the finger lifts.
        if (stageSolver->autoOn) {
            stageSolver->setAuto(false);
            refreshUI();
        }
        return true;
    }
    // Events between start and end are accepted without doing anything. The pop-up opens when the
    // touch ends on the button.
    if (id != CLICK_EVENT_ENDED) return true;

    if (AppManager* manager = appManager()) manager->playSoundEffect("TOWER_BASE_TOUCH_MAINMENU_STAGE_SELECT");
    // Mode 2 goes to the pop-up for a hero base whose stone is still there or being removed, and
    // mode 0 for a base that can be built on.
    int mode = 0;
    bool tutorStepDone = false;
    if (isHeroBase(base)) {
        if (base->stoneRemoving) {
            mode = 2;
        } else if (base->stoneRemoved || base->getBlockCost() <= 0.0f) {
            tutorStepDone = tutorMode == 1 && tutorStep == 9;
        } else {
            mode = 2;
            tutorStepDone = tutorMode == 1 && tutorStep == 0;
        }
    } else {
        // The tutorial moves on only if the tapped base suits the running step. Plain bases answer
        // steps 0, 2, 4 and 6 of mode 0 and step 2 of mode 1; hero bases are handled above.
        tutorStepDone = (tutorMode == 0 && (tutorStep == 0 || tutorStep == 2 || tutorStep == 4 || tutorStep == 6)) ||
                        (tutorMode == 1 && tutorStep == 2);
    }
    if (towerConstructPop) towerConstructPop->showTowerConst(base, mode, true);
    if (tutorRunning && tutorStepDone) checkTutorMode();
    hideSelectedTowertInfo();
    hideSelectedEnemyInfo();
    refreshUI();
    return true;
}

// --- wave-start buttons -------------------------------------------------------------------------

void PlayScene::waveStartPointSet() {
    for (CCTouchSprite* button : waveStartButtons) {
        if (button) button->removeFromParentAndCleanup(true);
    }
    for (engine::Node* marker : waveEdgeMarkers) {
        if (marker) marker->removeFromParentAndCleanup(true);
    }
    waveStartButtons.clear();
    waveEdgeMarkers.clear();
    // The three lists are refilled together, one entry each per button, so one index finds the
    // button, its position and its edge marker.
    waveStartPositions.clear();
    const StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    if (!stage) return;
    const int cell = stage->cellSize;
    // The pointing hand appears in mode 0 on the stages with index 0, 1 and 2.
    const bool showHand = PlayScene::m_gamemode == 0 && PlayScene::m_stageIdx >= 0 && PlayScene::m_stageIdx < 3;

    for (const engine::Vec2* spawnPoint : stage->wavePointList) {
        // An empty entry is treated as a spawn at cell (0, 0).
        const engine::Vec2 spawn = spawnPoint ? *spawnPoint : engine::Vec2();
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName("game/wavegageback.webp", nullptr, nullptr,
                                                                         this, &PlayScene::OnClick_stage_wavestart);
        if (!button) continue;
        button->setSelectedImageAutoCreate();
        button->setVisible(false);
        button->setName("wave_" + std::to_string(waveStartButtons.size()));
        const engine::Vec2 centre = centreOf(button);

        // Gauge, icon and arrow are children of this sprite, so they pulse along with it while the
        // button itself keeps its size.
        engine::Sprite* pulse = frameSprite("game/wavegageback.webp");
        pulse->setPosition(centre);
        pulseForever(pulse);
        button->addChild(pulse, 0, kTagWavePulse);
        // Without its picture file the gauge still stands, on an empty sprite.
        engine::Sprite* gaugeImage = engine::Sprite::create("game/wavegage.webp");
        if (!gaugeImage) gaugeImage = engine::Sprite::create();
        if (engine::ProgressTimer* gauge = engine::ProgressTimer::create(gaugeImage)) {
            gauge->setType(engine::ProgressTimer::Type::RADIAL);
            gauge->setPosition(centre);
            pulse->addChild(gauge, 0, kTagWaveGauge);
        }
        if (CCTiledSprite* icon =
                CCTiledSprite::createWithSpriteFrameName("game/waveicon.webp", "game/check.webp", nullptr)) {
            icon->setPosition(centre);
            pulse->addChild(icon, 0, kTagWaveIcon);
        }
        engine::Sprite* arrow = frameSprite("game/wave.webp");
        arrow->setPosition(centre);
        pulse->addChild(arrow, 0, kTagWaveArrow);

        if (showHand) {
            if (engine::Sprite* hand = engine::Sprite::createWithSpriteFrameName("common/hand0.webp")) {
                const engine::Size& handSize = hand->getContentSize();
                // With a button 100 wide and a hand of 60 by 70, the hand rests at (110, 0). It
                // slides to (94, 16) and back, 0.35 seconds each way.
                const engine::Vec2 at(button->getContentSize().width + handSize.width / 2.0f - 20.0f,
                                      35.0f - handSize.height / 2.0f);
                hand->setPosition(at);
                hand->setRotation(-45.0f);
                hand->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::MoveTo::create(0.35f, engine::Vec2(at.x - 16.0f, at.y + 16.0f)),
                                             engine::MoveTo::create(0.35f, at))));
                button->addChild(hand, 0, kTagWaveHand);
            }
        }
        if (textLayer) textLayer->addChild(button);
        waveStartButtons.push_back(button);

        // The first goal with a field for the open roads sets the button on the route's first cell.
        std::optional<engine::Vec2> position;
        for (const engine::Vec2* goal : stage->goalPointList) {
            if (!goal) continue;
            // A goal without a field is passed over, and so is one where the next point equals the
            // spawn, since no direction can be drawn from that.
            const PathData* field = findField(stageSolver->pathMap, *goal, 0);
            if (!field) continue;
            const engine::Vec2 next = stageSolver->getNextPoint(*field, spawn);
            if (next == spawn) continue;
            // The angle of the first step in degrees: from cell (5, 5) to (4, 5) it is 0, and to
            // (5, 6) it is 90.
            arrow->setRotation(std::atan2(-(spawn.y - next.y), spawn.x - next.x) * 180.0f / 3.14159f);
            // The centre of the route's first cell: with a cell of 80, next (1, 5) gives (120,
            // 440).
            position = engine::Vec2(next.x * static_cast<float>(cell) + static_cast<float>(cell / 2),
                                    next.y * static_cast<float>(cell) + static_cast<float>(cell / 2));
            button->setPosition(*position);
            break;
        }
        // Stored even when no goal gave a route. The empty value marks that case and keeps the
        // index in step with the buttons.
        waveStartPositions.push_back(position);

        // The marker goes to the HUD's back layer, which does not scroll, while the button lies on
        // the map's text layer. It starts hidden.
        engine::Sprite* marker = frameSprite("game/wavegageback.webp");
        marker->setPosition(button->getPosition());
        marker->setVisible(false);
        pulseForever(marker);
        const engine::Vec2 markerCentre = centreOf(marker);
        engine::Sprite* markerIcon = frameSprite("game/waveicon.webp");
        markerIcon->setPosition(markerCentre);
        marker->addChild(markerIcon);
        engine::Sprite* markerArrow = frameSprite("game/wave.webp");
        markerArrow->setPosition(markerCentre);
        marker->addChild(markerArrow, 0, kTagWaveArrow);
        if (hudBackLayer) hudBackLayer->addChild(marker);
        waveEdgeMarkers.push_back(marker);
    }
}

// --- decorations --------------------------------------------------------------------------------

void PlayScene::addObjectImg(const std::string& name, int start, int count, float secframe, float delaytime, float x,
                             float y, bool over) {
    engine::Sprite* decoration = nullptr;
    // A count of 1 means a still picture whose file name has no number. Any other count is read as
    // numbered frames beginning at start.
    if (count == 1) {
        decoration = engine::Sprite::createWithSpriteFrameName("map/" + name + ".webp");
    } else {
        const std::string pattern = "map/" + escapePercent(name) + "%d.webp";
        engine::RefVector<engine::SpriteFrame> frames;
        if (AppManager* manager = appManager()) frames = manager->getAnimation(pattern.c_str(), count, start);
        // None of its frames exists: nothing to start the sprite on, so nothing is shown.
        if (frames.empty()) return;
        decoration = engine::Sprite::createWithSpriteFrame(frames.front());
        engine::Animation* animation = engine::Animation::createWithSpriteFrames(frames, secframe);
        if (decoration && animation) {
            // Puts the first frame back after each run, so that it is what stands during the
            // pause. Four frames of 0.1 seconds with a delay of 2 repeat every 2.4 seconds.
            animation->setRestoreOriginalFrame(true);
            decoration->runAction(engine::RepeatForever::create(
                engine::Sequence::create(engine::Animate::create(animation), engine::DelayTime::create(delaytime))));
        }
    }
    if (!decoration) return;
    decoration->setPosition(x, y);
    // The upper layer is drawn after the units and covers them; the ground layer is drawn before
    // them.
    engine::Node* layer = over ? upperDecoLayer : groundLayer;
    if (layer) layer->addChild(decoration);
}
