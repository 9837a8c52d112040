// StageScene: the challenge list, 75 items of stage n / 3 and level n % 3 in a vertical scroll
// view, decorated a few per tick so that the screen opens at once.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/scene/play_scene_helpers.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/sprite.h"
#include "platform/engine/ui_scroll_view.h"
#include "scenes/stage_scene.h"
#include "scenes/stage_scene_parts.h"

using play_scene::appManager;
using play_scene::touchesOn;

namespace {

constexpr float kFirstItemY = 8642.0f;  // the centre of item 0 in list space
constexpr float kItemX = 281.0f;
constexpr int kItemZ = 10;
constexpr const char* kItemLook = "stage/list00.webp";
constexpr const char* kChosenLook = "stage/list01.webp";
const engine::Color3B kPressedTint(255, 214, 126);

constexpr const char* kMissionPictures[] = {"stage/list_nomana.webp", "stage/list_survival.webp",
                                            "stage/list_maxtower.webp", "stage/list_limit.webp",
                                            "stage/list_rush.webp"};
constexpr const char* kStarPictures[] = {"stage/list_star1.webp", "stage/list_star2.webp", "stage/list_star3.webp"};
constexpr const char* kBadgePictures[] = {"stage/easy.webp", "stage/normal.webp", "stage/hard.webp"};

// List space has y growing upwards, so item 0 is at the top and each following item lies one item
// height lower.
float itemCentre(int n) { return kFirstItemY - StageScene::kListItemHeight * static_cast<float>(n); }

SaveData* save() {
    AppManager* manager = appManager();
    return manager ? manager->saveData.get() : nullptr;
}

// Item 7 is stage 2, level 1. Without a save no item is open.
bool itemOpen(int n) {
    SaveData* data = save();
    return data && data->getSingleStageLocked(2, n % 3, n / 3) == 1;
}

engine::Sprite* lookOf(const char* frame) { return engine::Sprite::createWithSpriteFrameName(frame); }

}  // namespace

// Clamped so that a saved number out of range still names an item; callers can divide it into
// stage and level without a check.
int StageScene::savedListPosition() {
    SaveData* data = save();
    const int n = data ? data->getQuestIndex(2, 0) : 0;
    return std::clamp(n, 0, kChallengeItemCount - 1);
}

// Null for a number outside the list and also for an item that could not be created, so callers
// test the result.
CCTouchSprite* StageScene::listItem(int n) const {
    return n >= 0 && n < static_cast<int>(listItems.size()) ? listItems[n] : nullptr;
}

// Builds the list layer with its bare items first, starts the timer that decorates them, and then
// wraps the layer in the scroll view. The view is left hidden at the end, so showing it is a
// separate step.
void StageScene::addScrollLayer(int) {
    listLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    if (!listLayer) listLayer = engine::Node::create();
    listBuilt = true;
    addStage();

    listHeight = kListItemHeight * kChallengeItemCount;
    listLayer->setContentSize(engine::Size(kListWindowWidth, listHeight));
    // Taking the timer off before putting it on keeps it from being scheduled twice.
    unschedule(&StageScene::setStageTimer);
    if (!listFilled) schedule(&StageScene::setStageTimer, kListTickSeconds);

    listView = engine::ui::ScrollView::create();
    if (!listView) return;
    listView->setContentSize(engine::Size(kListWindowWidth, kListWindowHeight));
    listView->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    listView->setPosition(engine::Vec2(45.0f, 34.0f));
    listView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    listView->setBounceEnabled(true);
    listView->setScrollBarEnabled(true);
    listView->setScrollBarWidth(8.0f);
    listView->setScrollBarColor(engine::Color3B(128, 128, 128));
    listView->setScrollBarPositionFromCorner(engine::Vec2(2.0f, 2.0f));
    listView->setInnerContainerSize(engine::Size(kListWindowWidth, listHeight));
    listView->addChild(listLayer);
    // The container's y runs from window height minus list height, where the top items show, up to
    // 0, where the bottom ones show. This starts the list at its top.
    listView->setInnerContainerPosition(engine::Vec2(0.0f, kListWindowHeight - listHeight));
    listView->setName("stage_list");
    leftBox->addChild(listView);
    // Works only now, with listBuilt set and the view created; it then moves the chosen item into
    // sight.
    resetScrollLayerPos();
    listView->setVisible(false);
}

// Creates what a tap needs: look, position, tag and enabled state. Pictures and labels are left to
// setStageTimer.
void StageScene::addStage() {
    const int chosen = savedListPosition();
    // Filled with null first, so an item that cannot be created keeps a null entry and the numbers
    // of the others do not shift.
    listItems.assign(kChallengeItemCount, nullptr);
    for (int n = 0; n < kChallengeItemCount; ++n) {
        const bool open = itemOpen(n);
        engine::Sprite* pressed = lookOf(kItemLook);
        if (pressed) pressed->setColor(kPressedTint);
        CCTouchSprite* item = CCTouchSprite::create(nullptr, nullptr, nullptr, this, &StageScene::onClick_Stage);
        if (!item) continue;
        // A saved position that points at a locked item does not get the chosen look.
        item->setNormalImage(lookOf(open && n == chosen ? kChosenLook : kItemLook));
        item->setSelectedImage(pressed);
        item->setEnabled(open);
        item->setPosition(engine::Vec2(kItemX, itemCentre(n)));
        item->setName("stage_item_" + std::to_string(n));
        listLayer->addChild(item, kItemZ, n);
        listItems[n] = item;
    }
}

// Each tick goes on from listNext, which keeps its value between ticks, and handles at most
// kListItemsPerTick items.
void StageScene::setStageTimer(float) {
    if (listFilled) {
        unschedule(&StageScene::setStageTimer);
        return;
    }
    SaveData* data = save();
    for (int k = 0; k < kListItemsPerTick && listNext < kChallengeItemCount; ++k) {
        // Counted up before the null test, so a missing item is passed over and cannot hold up the
        // list.
        const int n = listNext++;
        CCTouchSprite* item = listItem(n);
        if (!item) continue;
        const int stage = n / 3;
        const int level = n % 3;
        // Challenge levels use kinds 3 to 5 of the wave tables: item 7 reads stage 2, kind 4.
        const int kind = level + 3;
        const int mission = stageMission[stage][kind];
        if (mission >= 0 && mission < 5) play_scene::addSprite(item, kMissionPictures[mission], engine::Vec2(200.0f, 59.0f));
        engine::Node* reward = stage_scene::spriteOrNode(item, "stage/reward.webp", engine::Vec2(320.0f, 59.0f));
        const engine::Size size = item->getContentSize();
        int stars = 0;
        if (itemOpen(n)) {
            // The clamp to 0..3 keeps stars - 1 inside the three star pictures.
            stars = std::clamp(data ? data->getSingleStageStarPoint(2, level, stage) : 0, 0, 3);
            if (stars >= 1) play_scene::addSprite(item, kStarPictures[stars - 1], engine::Vec2(460.0f, 63.0f));
            if (stars == 3) play_scene::addSprite(item, "stage/complete.webp", engine::Vec2(320.0f, 52.0f));
        } else {
            play_scene::addSprite(item, "stage/list_lock.webp", engine::Vec2(size.width / 2.0f, size.height / 2.0f));
        }
        stage_scene::addLabel(item, "fonts/num3.fnt", std::to_string(n + 1), engine::Vec2(68.0f, 59.0f));
        const int badge = stageBadge[stage][kind];
        if (badge >= 0 && badge < 3) play_scene::addSprite(item, kBadgePictures[badge], engine::Vec2(68.0f, 88.0f));
        char text[32];
        std::snprintf(text, sizeof text, "%d/%d", stars, 3 * stageRuby[stage][kind]);
        stage_scene::addLabel(reward, "fonts/num5.fnt", text, engine::Vec2(71.0f, 22.0f));
    }
    if (listNext >= kChallengeItemCount) {
        unschedule(&StageScene::setStageTimer);
        listFilled = true;
    }
}

// Leaves the list alone when the chosen item is wholly in sight, so tapping a visible item does
// not make it jump. The visible part of list space reaches from -y to window height - y.
void StageScene::resetScrollLayerPos() {
    if (!listBuilt || !listView) return;
    const float centre = itemCentre(savedListPosition());
    const float half = kListItemHeight / 2.0f;
    const float y = listView->getInnerContainer()->getPosition().y;
    if (centre - half >= -y && centre + half < kListWindowHeight - y) return;
    const float window = kListWindowHeight / 2.0f;
    // Puts the item in the middle of the window, held back at both ends of the list. With a window
    // of 500 and a list of 9000, a centre of 4500 gives -4250, a centre of 8900 stops at -8500 and
    // a centre of 100 stops at 0.
    const float target = centre + window > listHeight ? kListWindowHeight - listHeight : std::min(0.0f, window - centre);
    listView->setInnerContainerPosition(engine::Vec2(0.0f, target));
}

// Selects an item when the touch ends on it without a drag; until then it shares the touch with
// the scroll view.
bool StageScene::onClick_Stage(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    // Items reach beyond the window, so a touch outside the view must not pick one that is
    // scrolled out of sight.
    if (!touchesOn(this) || !touch || !listView || !listView->hitTest(touch)) return false;
    // The item holds the touch, so the list and the screen hear it from here: a drag that starts
    // on an item scrolls the list.
    const std::vector<engine::Touch*> touches{touch};
    if (id == CLICK_EVENT_BEGAN) {
        listView->onTouchBegan(touch, nullptr);
        onTouchesBegan(touches, nullptr);
    } else if (id == CLICK_EVENT_MOVED) {
        listView->onTouchMoved(touch, nullptr);
        onTouchesMoved(touches, nullptr);
    } else {
        listView->onTouchEnded(touch, nullptr);
        onTouchesEnded(touches, nullptr);
    }
    auto* item = dynamic_cast<CCTouchSprite*>(sender);
    if (!inside || !item) return false;
    if (id == CLICK_EVENT_BEGAN) return true;

    const engine::Size size = item->getContentSize();
    // A drag is a move of more than half the item's size in either direction: on an item 100 high,
    // 50 up or down is still a tap and 51 is a drag.
    const bool dragged = std::fabs(touchMove.x - touchStart.x) > size.width / 2.0f ||
                         std::fabs(touchMove.y - touchStart.y) > size.height / 2.0f;
    if (id == CLICK_EVENT_MOVED) {
        if (!dragged) return true;
        // Once it is a drag the item drops its pressed look, and false gives up the claim on the
        // touch.
        item->unselected();
        return false;
    }
    if (dragged || tag < 0 || tag >= kChallengeItemCount) return true;

    play_scene::playClick();
    // The old item must be looked up before setQuestIndex below, because savedListPosition would
    // then already name the new one. Tapping the chosen item again resets its look here and
    // restores it further down.
    if (CCTouchSprite* previous = listItem(savedListPosition())) previous->setNormalImage(lookOf(kItemLook));
    // Kept in memory: the position reaches the file with the next save.
    if (SaveData* data = save()) data->setQuestIndex(2, 0, tag);
    // Reads the position just stored, so it has to follow setQuestIndex.
    resetScrollLayerPos();
    item->setNormalImage(lookOf(kChosenLook));
    // Stage and level come first because the mission is looked up with them. Tag 7 gives stage 2
    // and level 1, and so the mission in column 4.
    stageIdx = tag / 3;
    selLevel = tag % 3;
    missionIdx = stageMission[stageIdx][selLevel + 3];
    // A quarter of the bases, rounded down: 10 bases give 2. It is worked out for every mission,
    // but onChangeData subtracts it only for mission 2, where the label then shows x8.
    removeBaseCnt = towerBaseCnt[stageIdx] / 4;
    onChangeData();
    return true;
}
