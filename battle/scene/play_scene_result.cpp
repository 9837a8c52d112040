// The start and end effects, the result nodes, the rewarded-video button and the achievements.

#include "battle/scene/play_scene.h"

#include <json/value.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/cc_pop_layer.h"
#include "kit/text_utils.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_tiled_sprite.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"
#include "platform/skeleton/skeleton_animation.h"

using play_scene::appManager;
using play_scene::answerBeforeRelease;
using play_scene::playClick;
using play_scene::addSprite;
using play_scene::centreOf;
using play_scene::pulseForever;
using play_scene::isBattleMode;

namespace {

// The failed effect's pictures, so that a later failure replaces those of an earlier one.
constexpr int kFailedEffectTag = 6010;
// Fully opaque, where the failed effect's 128 of 255 lets about half of the battle show through.
constexpr uint8_t kStartDimOpacity = 255;
constexpr uint8_t kFailedDimOpacity = 128;
// Time from the failed pictures going up until showGameOverAniEffectEnd moves the game state on.
constexpr float kFailedEffectSeconds = 2.5f;
// The continue cost and gold are read for at most the tenth continue.
constexpr int kLastContinueIndex = 9;
// The amount onReward adds per watched video, in place of the amount passed to it.
constexpr int kVideoRewardRubies = 6;

// --- achievements ------------------------------------------------------------------------------

enum class Counter { Stat, Gold, StageStars, QuestIndex };

// One achievement's rule: which counter to read and how far it must have come. The counter kind
// decides whether stats is looked at; the rows for the other kinds just hold the end mark.
struct AchievementRow {
    // Sent to the platform as the command's value, so it has to match the id known there.
    const char* id;
    Counter counter;
    // Five entries at most. A list that fills all five needs no -1, because the summing loop stops
    // at the array's end anyway, as for the tower-building row.
    int stats[5];  // the statistics summed, -1 ends the list
    int threshold;
    // Shifts the limit by one. With threshold 25 and atLeast set, 25 stars are enough; with
    // threshold 99 and atLeast unset, 99 is not yet enough and 100 is.
    bool atLeast;  // counter >= threshold, else counter > threshold
};

// The row order is part of the interface: sendSingleAchievement takes a zero-based row number,
// treats rows 3 to 5 as the star group, and the continue button passes 11. Inserting or moving a
// row means changing those numbers too.
constexpr AchievementRow kAchievements[] = {
    {"achievement_1_waveskip", Counter::Stat, {8, -1}, 99, false},
    {"achievement_2_manygold", Counter::Gold, {-1}, 499999, false},
    {"achievement_3_manymanygold", Counter::Gold, {-1}, 999999, false},
    {"achievement_4_25star", Counter::StageStars, {-1}, 25, true},
    {"achievement_5_75star", Counter::StageStars, {-1}, 75, true},
    {"achievement_6_125star", Counter::StageStars, {-1}, 125, true},
    {"achievement_7_300buildtower", Counter::Stat, {1, 2, 3, 4, 6}, 299, false},
    {"achievement_8_150selltower", Counter::Stat, {5, 7, -1}, 149, false},
    {"achievement_9_500skill", Counter::Stat, {10, 11, 12, -1}, 499, false},
    {"achievement_10_100upgrade", Counter::Stat, {13, -1}, 99, false},
    {"achievement_11_200manarefill", Counter::Stat, {14, -1}, 199, false},
    {"achievement_12_100continue", Counter::Stat, {15, -1}, 99, false},
    {"achievement_13_25stage", Counter::QuestIndex, {-1}, 23, false},
};
// Taken from the table itself, so the range check in sendSingleAchievement follows when rows are
// added.
constexpr int kAchievementCount = static_cast<int>(sizeof kAchievements / sizeof kAchievements[0]);
// The save data group that holds the statistics; the numbers in a row's stats are slots within it.
constexpr int kStatisticsGroup = 9;

// Reads the present value of the row's counter from the save data. Nothing is cached, so a caller
// must have stored its change there before it asks for a check.
int achievementCounter(const AchievementRow& row, const SaveData& save) {
    switch (row.counter) {
        case Counter::Stat: {
            int sum = 0;
            for (int stat : row.stats) {
                // A negative entry ends the list. The row {5, 7, -1} therefore adds statistics 5
                // and 7 and never looks at the zeros that fill the rest of the array.
                if (stat < 0) break;
                sum += static_cast<int>(save.getAppData(kStatisticsGroup, stat));
            }
            return sum;
        }
        case Counter::Gold:
            // Slot 2 of group 0 is the gold balance, the same value showResultPopUp writes into
            // goldBalanceLabel; slot 1 beside it holds the rubies. It is what the player holds
            // now, so spent gold no longer counts.
            return static_cast<int>(save.getAppData(0, 2));
        case Counter::StageStars:
            return save.getSingleStageStarAllTotalPoint(0);
        case Counter::QuestIndex:
            return save.getQuestIndex(0, 0);
    }
    // The switch covers the four counters; this return serves only a value outside the enum.
    return 0;
}

// Compares the counter with the row's limit and sends the unlock command when it is met. No record
// is kept here of what was already sent, so an achievement that stays reached is sent again at
// each check.
void sendAchievementIfReached(const AchievementRow& row, const SaveData& save) {
    const int counter = achievementCounter(row, save);
    // For the last row the quest index must exceed 23, so it first passes at 24, which is then
    // reported as 25 stages.
    const bool reached = row.atLeast ? counter >= row.threshold : counter > row.threshold;
    if (!reached) return;
    Json::Value command(Json::objectValue);
    command["cmd"] = "unlockachivement";
    command["value"] = row.id;
    // The stage count is reported as stages cleared, one more than the quest index.
    command["subvalue"] = row.counter == Counter::QuestIndex ? counter + 1 : counter;
    ::vlPlayGameMessage(command);
}

// --- node helpers ------------------------------------------------------------------------------

engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text, float x, float y) {
    // Returns null both when the font label can't be made and when there is no parent, so a
    // non-null result is a label that is already attached. Callers keep the pointer and setLabel
    // skips a null one.
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label || !parent) return nullptr;
    label->setPosition(engine::Vec2(x, y));
    parent->addChild(label);
    return label;
}

// An empty node that groups the parts of one pop-up, so that a single setVisible shows or hides
// them together. Unlike addLabel it hands the node back even without a parent to attach it to.
engine::Node* addPlainLayer(engine::Node* parent) {
    engine::Node* layer = engine::Node::create();
    if (layer && parent) parent->addChild(layer);
    return layer;
}

// The format must take exactly one long long, which is why smaller integers are widened by the
// parameter. The longest 64-bit value has 20 characters with its sign; with a leading plus and the
// end mark that makes 22, well within the 32.
std::string formatted(const char* format, long long value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The dim sprite under the effects: the effect layer's first child.
CCTouchSprite* effectDim(engine::Node* effectScreenLayer) {
    // Relies on the dim having been added before any other child. If the first child is of another
    // type the cast gives null, and the callers then leave the opacity alone.
    if (!effectScreenLayer || effectScreenLayer->getChildren().empty()) return nullptr;
    return dynamic_cast<CCTouchSprite*>(effectScreenLayer->getChildren().front());
}

}  // namespace

// Checks one row by its number, or the whole table for a negative id. Ids past the end of the
// table are ignored, and without save data nothing is sent.
void PlayScene::sendSingleAchievement(int id) {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return;
    const SaveData& save = *manager->saveData;
    if (id < 0) {
        for (const AchievementRow& row : kAchievements) sendAchievementIfReached(row, save);
    } else if (id >= 3 && id <= 5) {
        // The three star counts are one counter: each check looks at all of them.
        for (int row = 3; row <= 5; ++row) sendAchievementIfReached(kAchievements[row], save);
    } else if (id < kAchievementCount) {
        // Reached only for 0 to 2 and from 6 up to the last row, since negative ids and the star
        // group were taken above.
        sendAchievementIfReached(kAchievements[id], save);
    }
}

// The entry point for battle effects and result pop-ups. The old effect is hidden first whatever
// is asked for; kinds 1 and 2 then go on to the result pop-up, while kind 0 picks an effect by
// sub.
void PlayScene::showEffectLayer(int kind, int sub) {
    hideEffectLayer();
    if (kind == 1 || kind == 2) {
        showResultPopUp(kind);
        return;
    }
    // Any other kind only hides. Of the in-battle effects only the start (0) and the failed one
    // (3) show anything.
    if (kind != 0 || !effectScreenLayer) return;
    if (sub == 0) {
        // In the battle modes the layer goes away again within this same call, because
        // showStartEffectEnd hides it at once. In other modes it stays up until something else
        // hides it.
        effectScreenLayer->setVisible(true);
        if (CCTouchSprite* dim = effectDim(effectScreenLayer)) dim->setOpacity(kStartDimOpacity);
        // No start animation: play begins 0.1 s later.
        if (isBattleMode(m_gamemode)) showStartEffectEnd(nullptr);
    } else if (sub == 3) {
        effectScreenLayer->setVisible(true);
        if (CCTouchSprite* dim = effectDim(effectScreenLayer)) dim->setOpacity(kFailedDimOpacity);
        // Removing with cleanup also stops the old node's actions, so a countdown still running
        // from an earlier failure can't change the game state a second time.
        while (engine::Node* earlier = effectScreenLayer->getChildByTag(kFailedEffectTag))
            effectScreenLayer->removeChild(earlier, true);
        // The two lines sit at the same height, 577, to the left and right of the centre, with the
        // main picture below them at x 640. The main picture comes last so that it ends up in last
        // and carries the timer.
        const struct {
            const char* frame;
            float x, y;
        } pictures[] = {
            {"game/failed_line00.webp", 432.0f, 577.0f},
            {"game/failed_line01.webp", 888.0f, 577.0f},
            {"game/failed.webp", 640.0f, 374.0f},
        };
        engine::Sprite* last = nullptr;
        // Each pass overwrites last, even with null. If only the final picture is missing, last is
        // null although the two lines are there, and the plain node below takes over the timing.
        for (const auto& picture : pictures) {
            last = addSprite(effectScreenLayer, picture.frame, engine::Vec2(picture.x, picture.y));
            if (last) last->setTag(kFailedEffectTag);
        }
        engine::Node* timed = last;
        if (!timed) {
            // Without the pictures the result still follows on time.
            timed = engine::Node::create();
            timed->setTag(kFailedEffectTag);
            // The node must be in the layer for its actions to run, and it has the same tag so
            // that the next failure clears it like a picture.
            effectScreenLayer->addChild(timed);
        }
        // Waits 2.5 s, then calls showGameOverAniEffectEnd with the node that ran the sequence.
        // That call is what moves the state on after a failure, so the sequence must always be
        // started.
        timed->runAction(
            engine::Sequence::create(engine::DelayTime::create(kFailedEffectSeconds),
                                     engine::CallFuncN::create(this, &PlayScene::showGameOverAniEffectEnd)));
    }
}

void PlayScene::showStartEffectEnd(engine::Node* node) {
    (void)node;
    // Hidden first, then the state step is scheduled rather than called. In that 0.1 s a retry
    // from the pause can still cancel it, which gameRetry does by unscheduling changeGameSt.
    hideEffectLayer();
    scheduleOnce(&PlayScene::changeGameSt, 0.1f);
}

// End of the failed effect. The node passed in is the one that carried the timer; the other failed
// pictures are not removed here but by their tag when the next failure starts. The state step runs
// directly, without the start effect's delay.
void PlayScene::showGameOverAniEffectEnd(engine::Node* node) {
    hideEffectLayer();
    removeObject(node);
    changeGameSt(0.0f);
}

// Builds the nodes of all three result pop-ups in one go and leaves them hidden. The numbers put
// in here are starting values; showResultPopUp writes the current ones each time it opens a
// pop-up, so both places must use the same formats.
void PlayScene::buildResultNodes() {
    // In other modes no nodes are made. showResultPopUp allows for that by stopping when
    // resultPanelLayer or resultPanel is null.
    if (!isBattleMode(m_gamemode) || !resultPanelLayer) return;
    AppManager* manager = appManager();
    VarList* vars = VarList::getInstance();
    StageData* stage = stageSolver ? stageSolver->stageData : nullptr;
    engine::Node* panels = resultPanelLayer;

    const char* shineFrames[2] = {"result/shine00.webp", "result/shine01.webp"};
    for (int n = 0; n < 2; ++n) {
        resultShines[n] = addSprite(panels, shineFrames[n], engine::Vec2(640.0f, 443.0f));
        if (!resultShines[n]) continue;
        resultShines[n]->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        // Both shines share one centre and take 5.5 s for a turn, but in opposite directions, so
        // their rays cross.
        resultShines[n]->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(5.5f, n == 0 ? 360.0f : -360.0f)));
    }
    resultPanel = addSprite(panels, "result/popup.webp", engine::Vec2(640.0f, 345.0f));
    if (resultPanel) resultPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // These come after the shines and the panel picture so that they are drawn over them; the
    // buttons follow later for the same reason.
    clearPanel = addPlainLayer(panels);
    continuePanel = addPlainLayer(panels);
    endlessPanel = addPlainLayer(panels);

    // The clear pop-up: stars, title and rewards.
    const char* slotFrames[3] = {"result/star00.webp", "result/star01.webp", "result/star02.webp"};
    // Slot 0 is the middle one, slots 1 and 2 are left and right of it. The star code relies on
    // this, since the single-star rating keeps slot 0 alone.
    const engine::Vec2 slotPositions[3] = {{640.0f, 569.0f}, {516.0f, 549.0f}, {767.0f, 549.0f}};
    for (int n = 0; n < 3; ++n)
        starSlots[n] = addSprite(clearPanel, slotFrames[n], slotPositions[n]);
    // Gives the middle in the node's own coordinates, which is what a child's position is measured
    // in. Within this function it stands in front of the play_scene helper of the same name.
    auto centreOf = [](engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
    };
    if (starSlots[0]) {
        // The frame order fixes the tile numbers that showResultPopUp uses: 0 is the ordinary
        // star, 1 silver and 2 gold.
        firstStar = CCTiledSprite::createWithSpriteFrameName("result/star10.webp", "result/star_silver.webp",
                                                             "result/star_gold.webp", nullptr);
        if (firstStar) {
            firstStar->setPosition(centreOf(starSlots[0]));
            starSlots[0]->addChild(firstStar);
        }
    }
    // Made at the origin and centred by the next step. Being a child of its slot, the star
    // disappears along with it when the slot is hidden.
    if (starSlots[1]) secondStar = addSprite(starSlots[1], "result/star11.webp", engine::Vec2(0.0f, 0.0f));
    if (secondStar) secondStar->setPosition(centreOf(starSlots[1]));
    if (starSlots[2]) thirdStar = addSprite(starSlots[2], "result/star12.webp", engine::Vec2(0.0f, 0.0f));
    if (thirdStar) thirdStar->setPosition(centreOf(starSlots[2]));
    addSprite(clearPanel, "result/victory.webp", engine::Vec2(640.0f, 400.0f));
    addSprite(clearPanel, "common/icon_ruby.webp", engine::Vec2(567.0f, 339.0f));
    addSprite(clearPanel, "common/icon_coin.webp", engine::Vec2(567.0f, 271.0f));
    const int rubies = stageSolver ? stageSolver->resultValue1 : 0;
    const int gold = stageSolver ? stageSolver->resultValue2 : 0;
    rubyRewardLabel = addLabel(clearPanel, "fonts/num8.fnt", formatted("%lld", rubies), 702.0f, 339.0f);
    goldRewardLabel = addLabel(clearPanel, "fonts/num8.fnt", formatted("%lld", gold), 702.0f, 271.0f);

    // The continue offer.
    const int continueIndex = std::min(stageSolver ? stageSolver->continueCount : 0, kLastContinueIndex);
    // A continue starts again with the stage's initial life; without stage data the offer shows
    // +0.
    const int initialLife = stage ? static_cast<int>(stage->getInitLife()) : 0;
    // Both values are looked up by difficulty level and by the number of continues already bought,
    // capped at index 9. The first continue uses index 0, and a twelfth would still use 9.
    const int continueGold = vars ? vars->getContinueAddRes(m_levelIdx, continueIndex) : 0;
    const int continuePrice = vars ? vars->getContinueCost(m_levelIdx, continueIndex) : 0;
    addSprite(continuePanel, "result/continue.webp", engine::Vec2(640.0f, 541.0f));
    addSprite(continuePanel, "result/icon_heart.webp", engine::Vec2(570.0f, 367.0f));
    addSprite(continuePanel, "result/icon_hammer.webp", engine::Vec2(570.0f, 313.0f));
    addSprite(continuePanel, "result/icon_mana.webp", engine::Vec2(570.0f, 259.0f));
    continueLifeLabel = addLabel(continuePanel, "fonts/num8.fnt", formatted("+%lld", initialLife), 686.0f, 367.0f);
    continueGoldLabel = addLabel(continuePanel, "fonts/num8.fnt", formatted("+%lld", continueGold), 686.0f, 313.0f);
    addSprite(continuePanel, "result/max.webp", engine::Vec2(686.0f, 259.0f));

    // The endless result.
    const long long score = stageSolver ? static_cast<long long>(stageSolver->score) : 0;
    // The saved best for this mode, level and stage, or 0 while there is no save data.
    const long long best = (manager && manager->saveData)
                               ? static_cast<long long>(manager->saveData->getSingleStageScore(m_gamemode, m_levelIdx,
                                                                                                m_stageIdx))
                               : 0;
    addSprite(endlessPanel, "result/endless.webp", engine::Vec2(640.0f, 541.0f));
    newRecordMark = addSprite(endlessPanel, "result/new.webp", engine::Vec2(506.0f, 372.0f));
    addSprite(endlessPanel, "result/now.webp", engine::Vec2(600.0f, 336.0f));
    addSprite(endlessPanel, "result/bestwave.webp", engine::Vec2(600.0f, 274.0f));
    endlessWaveLabel = addLabel(endlessPanel, "fonts/num8.fnt", formatted("%lld", score), 736.0f, 336.0f);
    endlessBestLabel = addLabel(endlessPanel, "fonts/num8.fnt", formatted("%lld", best), 736.0f, 274.0f);

    // The buttons, each pop-up showing its own.
    auto addButton = [&](const char* frame, float x, ClickCallback callback) -> CCTouchSprite* {
        // The callback belongs to this scene, and all buttons share the height 135, so only x
        // differs. The button goes into the panel layer rather than into a pop-up's own node,
        // which is why each has to be shown and hidden separately.
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, this, callback);
        if (!button) return nullptr;
        button->setSelectedImageAutoCreate();
        button->setPosition(engine::Vec2(x, 135.0f));
        panels->addChild(button);
        return button;
    };
    resultMenuButton =
        addButton("result/button_menu.webp", 487.0f, clickHandler(&PlayScene::OnClick_playerresult_menu));
    resultNextButton =
        addButton("result/button_next.webp", 726.0f, clickHandler(&PlayScene::OnClick_playerresult_next));
    pulseForever(resultNextButton);
    resultContinueButton =
        addButton("result/button_continue.webp", 797.0f, clickHandler(&PlayScene::OnClick_playerresult_continue));
    pulseForever(resultContinueButton);
    if (resultMenuButton) resultMenuButton->setName("result_menu");
    if (resultNextButton) resultNextButton->setName("result_next");
    if (resultContinueButton) resultContinueButton->setName("result_continue");
    if (resultContinueButton) {
        continueCost =
            CCTiledSprite::createWithSpriteFrameName("result/cost_coin.webp", "result/cost_ruby.webp", nullptr);
        if (continueCost) {
            // Tile 1 is the ruby picture: the price is taken from the ruby balance in
            // OnClick_playerresult_continue.
            continueCost->setTileIndex(1);
            // Half the button's width centres the price on its lower edge. As children of the
            // button, the price picture and its label move, show and hide with it.
            continueCost->setPosition(engine::Vec2(resultContinueButton->getContentSize().width / 2.0f, 5.0f));
            resultContinueButton->addChild(continueCost);
            continueCostLabel =
                addLabel(continueCost, "fonts/num6.fnt", formatted("%lld", continuePrice), 104.0f, 25.0f);
        }
    }
    // The endless mode offers its retry as the main choice.
    const bool endless = m_gamemode == 1;
    // The x given here is provisional, as showResultPopUp moves this button to suit the pop-up it
    // opens.
    resultRetryButton = addButton(endless ? "result/button_replay2.webp" : "result/button_replay.webp", 556.0f,
                                  clickHandler(&PlayScene::OnClick_playerresult_retry));
    if (endless) pulseForever(resultRetryButton);
    if (resultRetryButton) resultRetryButton->setName("result_retry");

    // Nothing shows until a battle ends; each pop-up shows what it needs.
    for (engine::Node* node : std::initializer_list<engine::Node*>{
             resultPanelLayer, resultShines[0], resultShines[1], clearPanel, continuePanel, endlessPanel,
             newRecordMark, resultMenuButton, resultNextButton, resultContinueButton, resultRetryButton}) {
        // Hiding resultPanelLayer alone would not do, since showResultPopUp makes that layer
        // visible and expects the parts inside to start hidden.
        if (node) node->setVisible(false);
    }
}

// Adds the video button to resultLayer, outside the panel layer, so it doesn't depend on which
// result pop-up is open.
void PlayScene::buildRewardVideoButton() {
    if (!resultLayer) return;
    rewardVideoButton =
        CCTouchSprite::create("ext/ad_reward_result.webp", nullptr, nullptr, this, &PlayScene::onClick_RewardPop);
    if (!rewardVideoButton) return;
    rewardVideoButton->setSelectedImageAutoCreate();
    // Needed because onChangeState disables the button while no video is ready, and it then has to
    // have a picture for that state.
    rewardVideoButton->setDisabledImageAutoCreate();
    rewardVideoButton->setPosition(engine::Vec2(190.0f, 98.0f));
    rewardVideoButton->setName("result_video");
    resultLayer->addChild(rewardVideoButton);
    if (AppManager* manager = appManager()) {
        skeleton::SkeletonAnimation* animation =
            manager->createWithFile("spine/reward.json", "spine/reward.atlas", 1.0f);
        if (animation) {
            animation->setPosition(engine::Vec2(166.0f, 71.0f));
            animation->setAnimation(0, "animation", true);
            // Attached to the button, so its position is relative to the button's corner and not
            // to the screen.
            rewardVideoButton->addChild(animation);
            rewardVideoAnimation = animation;
        }
    }
    // Visible but idle until the platform reports a video.
    onChangeState(false);
}

// Takes the platform's report on whether a video is ready. The animation plays only beside an
// enabled button; either node may be missing.
void PlayScene::onChangeState(bool available) {
    if (rewardVideoButton) rewardVideoButton->setEnabled(available);
    if (rewardVideoAnimation) rewardVideoAnimation->setVisible(available);
}

// Pays out the video reward: a balance of 20 rubies becomes 26 whatever amount is reported. The
// new balance is saved before it is synced, and the display is refreshed last so that it shows the
// new value.
void PlayScene::onReward(int amount) {
    (void)amount;
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return;
    SaveData& save = *manager->saveData;
    save.setAppData(0, 1, save.getAppData(0, 1) + kVideoRewardRubies);
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    refreshUI();
}

bool PlayScene::onClick_RewardPop(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                  bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    // When the helper already has an answer for this touch event it is returned as it stands. The
    // click sound and the action run only when there is none, and the result buttons follow the
    // same pattern.
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    onClickReward();
    return true;
}

void PlayScene::onClickReward() {
    if (AppManager* manager = appManager()) manager->requestRewardVideo();
    // Idle again after the request, so a second press does nothing until onChangeState(true)
    // reports another video.
    onChangeState(false);
}

namespace {

// The result buttons' delay after a full-screen ad, so that the ad is up before the screen goes.
constexpr float kFullAdDelaySeconds = 0.5f;
// Each earned star pops in after its own delay: first, second, third.
constexpr float kStarDelays[3] = {0.1f, 0.3f, 0.5f};
// The statistic that counts bought continues; it is also the one summed by the row that
// kContinueAchievement points to.
constexpr int kContinueStatistic = 15;
// A zero-based row of kAchievements, so 11 is the row whose id begins with achievement_12.
constexpr int kContinueAchievement = 11;
// The message pop-ups of the result side: their panel's centre and their Ok button's height.
const engine::Vec2 kMessagePopCentre(640.0f, 360.0f);
// Measured from the bottom of the pop-up's panel, unlike the centre above, which is a position on
// the screen.
constexpr float kMessagePopOkY = 89.0f;

// Labels whose font or parent was missing are null, so they are skipped here rather than at each
// call.
void setLabel(engine::Label* label, const char* format, long long value) {
    if (label) label->setString(formatted(format, value));
}

void hideAll(std::initializer_list<engine::Node*> nodes) {
    for (engine::Node* node : nodes)
        if (node) node->setVisible(false);
}

// A full-screen ad is due once the review prompt was shown and a point was earned; spending it
// shows the ad and takes the point.
bool spendDueFullAd() {
    // Has a side effect, so call it once per press. The points are set to 0, not lowered by one:
    // three saved points also give a single ad. A true result tells the caller to put its action
    // off by kFullAdDelaySeconds.
    AppManager* manager = appManager();
    if (!manager || !manager->getReviewClicked() || manager->getFullAdPoint() < 1) return false;
    manager->setFullAdPoint(0);
    ::showFullAd();
    return true;
}

// An earned star: hidden, then after its delay a quick pop to full size.
void popInStar(engine::Node* star, float delay) {
    if (!star) return;
    star->setVisible(true);
    // Drops a pop still running from an earlier showing, which would otherwise fight with this one
    // over opacity and scale.
    star->stopAllActions();
    star->setOpacity(0);
    star->setScale(1.0f);
    // The star appears almost at once after its delay, swells to 1.9 times its size and settles.
    // The third one starts at 0.5 s and is done at 0.61 s.
    star->runAction(engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeTo::create(0.01f, 255),
                                             engine::ScaleTo::create(0.05f, 1.9f),
                                             engine::ScaleTo::create(0.05f, 1.0f)));
}

}  // namespace

// Opens the pop-up for a finished battle: kind 1 is the clear pop-up, and for anything else the
// mode decides between the endless result and the continue offer. The same nodes are used every
// time, so each opening hides them all and then shows its own.
void PlayScene::showResultPopUp(int kind) {
    ::getRewardVideoState();  // the button follows the platform's later report, not this answer
    if (resultLayer) resultLayer->setVisible(true);
    if (currencyLayer) currencyLayer->setVisible(true);
    AppManager* manager = appManager();
    SaveData* save = manager ? manager->saveData.get() : nullptr;
    // The balances are refreshed before the check for the panel, so they are right even where no
    // result panel was built.
    if (save) {
        setLabel(rubyLabel, "%lld", static_cast<int>(save->getAppData(0, 1)));
        setLabel(goldBalanceLabel, "%lld", static_cast<int>(save->getAppData(0, 2)));
    }
    if (!resultPanelLayer || !resultPanel) return;
    resultPanelLayer->setVisible(true);
    hideAll({resultShines[0], resultShines[1], clearPanel, continuePanel, endlessPanel, newRecordMark,
             resultMenuButton, resultNextButton, resultContinueButton, resultRetryButton});
    auto show = [](engine::Node* node) {
        if (node) node->setVisible(true);
    };
    // The retry button is shared by the three pop-ups. It stands at 556 beside Next, at 797
    // opposite Menu in the endless result, and at 640 between Menu and Continue. Only x changes;
    // the height stays as built.
    auto showRetryAt = [&](float x) {
        if (!resultRetryButton) return;
        resultRetryButton->setPosition(engine::Vec2(x, resultRetryButton->getPosition().y));
        resultRetryButton->setVisible(true);
    };
    StageSolver* solver = stageSolver;

    if (kind == 1) {
        show(resultShines[0]);
        show(resultShines[1]);
        show(clearPanel);
        // Normal and hard rate a stage-mode win with one star, silver or gold.
        const bool oneSlot = m_gamemode == 0 && m_levelIdx != 0;
        // The side slots hold the second and third stars, so hiding a slot hides its star too,
        // even if the star count below would pop it in.
        for (int n = 0; n < 3; ++n) {
            if (starSlots[n]) starSlots[n]->setVisible(n == 0 || !oneSlot);
        }
        // With a single slot, level 1 gives tile 1, silver, and any higher level tile 2, gold.
        // Otherwise the tile is set back to 0, as an earlier showing may have left another.
        if (firstStar) firstStar->setTileIndex(oneSlot ? (m_levelIdx == 1 ? 1 : 2) : 0);
        const int stars = solver ? solver->resultStars : 0;
        engine::Node* starImages[3] = {firstStar, secondStar, thirdStar};
        // Stars are filled in slot order: with a result of 2 the middle and left ones pop in and
        // the right one is hidden. Without a solver the count is 0 and all are hidden.
        for (int n = 0; n < 3; ++n) {
            if (!starImages[n]) continue;
            if (n < stars)
                popInStar(starImages[n], kStarDelays[n]);
            else
                starImages[n]->setVisible(false);
        }
        setLabel(rubyRewardLabel, "%lld", solver ? solver->resultValue1 : 0);
        setLabel(goldRewardLabel, "%lld", solver ? solver->resultValue2 : 0);
        showRetryAt(556.0f);
        show(resultNextButton);
    } else if (m_gamemode == 1) {
        show(endlessPanel);
        setLabel(endlessWaveLabel, "%lld", solver ? static_cast<long long>(solver->score) : 0);
        setLabel(endlessBestLabel, "%lld", save ? static_cast<long long>(save->getSingleStageScore(1, 0, m_stageIdx)) : 0);
        // The mark follows the solver's resultFlag and not a comparison of the two numbers shown.
        if (newRecordMark) newRecordMark->setVisible(solver && solver->resultFlag != 0);
        show(resultMenuButton);
        showRetryAt(797.0f);
    } else {
        show(continuePanel);
        // Must be worked out just as in OnClick_playerresult_continue, or the price on the button
        // would differ from the price charged. After one bought continue the count is 1, so the
        // second price is shown.
        const int index = std::min(solver ? solver->continueCount : 0, kLastContinueIndex);
        VarList* vars = VarList::getInstance();
        StageData* stage = solver ? solver->stageData : nullptr;
        setLabel(continueLifeLabel, "+%lld", stage ? static_cast<int>(stage->getInitLife()) : 0);
        setLabel(continueGoldLabel, "+%lld", vars ? vars->getContinueAddRes(m_levelIdx, index) : 0);
        setLabel(continueCostLabel, "%lld", vars ? vars->getContinueCost(m_levelIdx, index) : 0);
        show(resultMenuButton);
        showRetryAt(640.0f);
        show(resultContinueButton);
    }
}

bool PlayScene::OnClick_playerresult_menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // The buttons are taken away before the scene is told to leave for the menu.
    hideAll({resultMenuButton, resultRetryButton, resultNextButton, resultContinueButton});
    OnClick_Menu_End();
    return true;
}

bool PlayScene::OnClick_playerresult_next(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                          bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    // Outside the battle modes the touch still counts as handled, but nothing else happens.
    if (!isBattleMode(m_gamemode)) return true;
    // With an ad the scene change waits half a second in a timer; without one it happens straight
    // away.
    if (spendDueFullAd())
        scheduleOnce(&PlayScene::OnClick_playerresult_next_fullad_timer, kFullAdDelaySeconds);
    else
        leaveAfterResult();
    // The continue button is not listed, as the clear pop-up, the one that offers Next, leaves it
    // hidden.
    hideAll({resultMenuButton, resultRetryButton, resultNextButton});
    return true;
}

bool PlayScene::OnClick_playerresult_retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag,
                                           bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    if (!isBattleMode(m_gamemode)) return true;
    if (spendDueFullAd()) {
        scheduleOnce(&PlayScene::OnClick_playerresult_retry_fullad_timer, kFullAdDelaySeconds);
    } else {
        // The running battle is stopped before it is reset, in the same order as in gameRetry.
        stopGame();
        resetGame();
    }
    hideAll({resultMenuButton, resultRetryButton, resultNextButton, resultContinueButton});
    return true;
}

// The delayed half of the retry button: the same stop and reset as its branch without an ad, so a
// change to one belongs in the other as well.
void PlayScene::OnClick_playerresult_retry_fullad_timer(float dt) {
    (void)dt;
    unschedule(&PlayScene::OnClick_playerresult_retry_fullad_timer);
    stopGame();
    resetGame();
}

// Buys a continue with rubies. The balance is checked first; then the battle goes on, the count
// rises, the rubies are taken and everything is saved in one write. With too few rubies a message
// opens instead.
bool PlayScene::OnClick_playerresult_continue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id,
                                              int tag, bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    AppManager* manager = appManager();
    if (!isBattleMode(m_gamemode) || !stageSolver || !manager || !manager->saveData) return true;
    SaveData& save = *manager->saveData;
    // The continue being bought sets the cost, the gold shown and the gold granted alike; the
    // count rises only after the rules have granted that gold.
    const int index = std::min(stageSolver->continueCount, kLastContinueIndex);
    VarList* vars = VarList::getInstance();
    const int cost = vars ? vars->getContinueCost(m_levelIdx, index) : 0;
    const int rubies = static_cast<int>(save.getAppData(0, 1));
    // A balance equal to the price is enough and leaves 0 rubies.
    if (rubies < cost) {
        CCPopLayer* pop = CCPopLayer::create();
        if (!pop) return true;
        pop->setName("noruby_pop");
        // The text marks its line breaks with a vertical bar, which becomes a real one here.
        pop->setMessage(vlutils::ReplaceString(manager->getstringDataStr("noruby"), "|", "\n").c_str());
        pop->hide_Back_Btn();
        const engine::Size size = pop->getPopSize();
        CCTouchSprite* ok =
            pop->addOkBtnFrame("common/ok.webp", size.width / 2.0f, kMessagePopOkY, this, &PlayScene::noRubyEnd);
        if (ok) ok->setName("noruby_ok");
        if (engine::Scale9Sprite* panel = pop->getPanel()) {
            panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            panel->setPosition(kMessagePopCentre);
        }
        // Nothing has been changed up to here: the battle, the count and the result buttons are as
        // before, so the offer is still open once the message is closed.
        addLayer(pop, true, 0);
        return true;
    }
    stopGame();
    continueGame();
    // From now on the next offer uses the next index, until the cap of 9 holds it.
    ++stageSolver->continueCount;
    hideAll({resultMenuButton, resultRetryButton, resultNextButton, resultContinueButton});
    // Writes the balance read before the price check, less the price. Nothing between that read
    // and this line may change the saved rubies, or the change would be overwritten.
    save.setAppData(0, 1, static_cast<float>(rubies - cost));
    // The count goes into the same write as the rubies, so that no later step can lose it.
    const bool counted = m_gamemode != 1;
    // Endless mode, mode 1, is left out of both the continue statistic and its achievement.
    if (counted) stageSolver->checkGameInfoStageData(kContinueStatistic, 1.0f, false);
    manager->saveSaveData();
    AppManager::syncSavedGameData();
    // Has to come after the statistic was raised, because the check reads it back from the save
    // data. The row needs more than 99, so the hundredth continue is the first to send it.
    if (counted) sendSingleAchievement(kContinueAchievement);

    // Stages are reported counting from one, so stage index 4 gives continue_game_5; the endless
    // mode reports the name without a number.
    sendSpendVirtualCurrency(counted ? "continue_game_" + std::to_string(m_stageIdx + 1) : std::string("continue_game"),
                             "ruby", cost);
    return true;
}
