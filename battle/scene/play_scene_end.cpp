// The end of a battle: the rating, the records, unlocks and rewards written into the save, the
// reports to the platform, the result pop-up and the review prompt.

#include "battle/scene/play_scene.h"

#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "kit/json_styled_text.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"

using play_scene::appManager;
using play_scene::isBattleMode;

namespace {

// The mode values double as the first index of the save's lock, star, score and cleared records,
// so renumbering them would point at other records in saves already written.
constexpr int kStageMode = 0;
constexpr int kEndlessMode = 1;
constexpr int kChallengeMode = 2;
// Counted from 0 like m_stageIdx, so this is the 25th stage; the reports add 1 before they name a
// stage.
constexpr int kLastStage = 24;
constexpr int kHeroCount = 9;
constexpr int kReviewAfterBattles = 3;
constexpr double kVipGoldFactor = 1.1;
constexpr float kReviewPopWidth = 397.0f;
constexpr float kReviewPopHeight = 338.0f;
constexpr float kPopButtonY = 89.0f;
// Free hero-tower trial: (0, 4) 0 undecided, 1 due, 2 given or not needed.
constexpr int kTrialUndecided = 0;
constexpr int kTrialDue = 1;
constexpr int kTrialSettled = 2;
constexpr int kSoldForRubies = 1;

// A level outside 0 to 2 gives an empty name, never a read past the table.
const char* levelName(int level) {
    static const char* const kNames[] = {"easy", "normal", "hard"};
    return level >= 0 && level <= 2 ? kNames[level] : "";
}

// Level 1 and stage number 5 give "level_normal_5"; with the prefix "challenge_" and level 2 it is
// "level_challenge_hard_5". The caller passes the number counted from 1.
std::string levelStage(const char* prefix, int level, int stageNumber) {
    char text[64];
    std::snprintf(text, sizeof text, "level_%s%s_%d", prefix, levelName(level), stageNumber);
    return text;
}

// {"params": [{"key": "level_stage", ...}, {"key": "score", ...}]}, in the styled writer's text.
void sendResultAnalytics(const char* event, const std::string& stageText, int64_t score) {
    Json::Value params(Json::arrayValue);
    Json::Value stage(Json::objectValue);
    stage["key"] = "level_stage";
    stage["value"] = stageText;
    params.append(stage);
    Json::Value scoreParam(Json::objectValue);
    scoreParam["key"] = "score";
    // The cast selects jsoncpp's own 64-bit integer type, whichever built-in type int64_t is on
    // the platform.
    scoreParam["value"] = Json::Int64(score);
    params.append(scoreParam);
    Json::Value body(Json::objectValue);
    body["params"] = params;
    ::sendAnalytics(event, styledJsonText(body));
}

// Easy, normal and hard: the life needed for three and for two stars.
int challengeStars(int level, float life) {
    // Both tables are indexed by level and compared from the top down. On normal, a life of 8
    // misses 10 but reaches 7 and earns two stars; a lower life still earns one, since the caller
    // asks only after a win.
    static const float kThree[] = {20.0f, 10.0f, 3.0f};
    static const float kTwo[] = {17.0f, 7.0f, 2.0f};
    if (level < 0 || level > 2) return 0;
    if (life >= kThree[level]) return 3;
    if (life >= kTwo[level]) return 2;
    return 1;
}

// Only the easy level grades by life, on the same thresholds as the challenge mode. Normal and
// hard are worth one star for the win itself, and an unknown level is worth none.
int stageStars(int level, float life) {
    if (level == 0) return challengeStars(0, life);
    return (level == 1 || level == 2) ? 1 : 0;
}

// The stage's endless map, or -1: the last stage of each group of five opens one.
int endlessMapOf(int stage) { return (stage >= 0 && stage <= kLastStage && stage % 5 == 4) ? stage / 5 : -1; }

// The records a win in the stage mode opens, against the quest.
class Unlocks {
public:
    Unlocks(SaveData& save, AppManager& manager) : save(save), manager(manager) {}

    // Despite the setter's name, 1 marks the record as open and 0 as closed, which is how
    // openEndless reads it back.
    void open(int mode, int level, int stage) { save.setSingleStageLocked(mode, level, stage, 1); }
    void openEndless(int map) {
        // endlessMapOf gives -1 for a stage that opens no map, so callers can pass its result on
        // unchecked.
        if (map < 0) return;
        // The menu's notice only for a map that was still closed.
        if (save.getSingleStageLocked(kEndlessMode, 0, map) == 0) manager.setEndlessOpenOn(true);
        open(kEndlessMode, 0, map);
    }
    void openChallenge(int stage) {
        // One easy win opens the challenge stage on its three levels together.
        for (int level = 0; level < 3; ++level) {
            open(kChallengeMode, level, stage);
            manager.setNewChallengeOpenOn(true);
        }
    }
    // The first hero tower sold for rubies that the player owns settles the trial; without one
    // the trial falls due.
    void decideTrial() {
        // The trial is decided once: after it is due or settled, later calls leave it as it is.
        if (static_cast<int>(save.getAppData(0, 4)) != kTrialUndecided) return;
        VarList* vars = VarList::getInstance();
        for (int hero = 0; hero < kHeroCount; ++hero) {
            if (vars && vars->getHero_ItemKindAndPrice(0, hero) == kSoldForRubies &&
                static_cast<int>(save.getAppData(3, hero)) == 1) {
                save.setAppData(0, 4, kTrialSettled);
                return;
            }
        }
        // Also reached when there is no VarList, since no price can then be matched.
        save.setAppData(0, 4, kTrialDue);
    }

private:
    SaveData& save;
    AppManager& manager;
};

}  // namespace

// Runs the end of a battle by mode and result: it updates the save in memory, fills the solver's
// result fields, sends the reports and shows the effect layer, then handles the review prompt and
// writes the save once. Without a manager, save or solver it does nothing at all. Missing game
// data counts as a loss.
void PlayScene::endBattle() {
    AppManager* manager = appManager();
    StageSolver* solver = stageSolver;
    if (!manager || !manager->saveData || !solver) return;
    SaveData& save = *manager->saveData;
    VarList* vars = VarList::getInstance();
    const GameData* game = solver->gameData;
    const bool win = game && game->win;
    const int mode = m_gamemode;
    const int stage = m_stageIdx;
    const int level = m_levelIdx;
    const float life = solver->stageData ? solver->stageData->getLife() : 0.0f;

    // Won and lost battles both count towards the prompt, until the prompt has been shown.
    if (isBattleMode(mode) && !manager->getReviewClicked())
        manager->setReviewPlayCnt(manager->getReviewPlayCnt() + 1);

    // New stars pay the rubies of the stars not held before; the new-record flag marks them.
    auto payNewStars = [&](int stars, int (VarList::*rubiesOf)(int, int, int) const) {
        // Cleared first, so a result that improves nothing does not keep the flag of an earlier
        // battle.
        solver->resultFlag = 0;
        const int saved = save.getSingleStageStarPoint(mode, level, stage);
        if (stars <= saved) return;
        solver->resultFlag = 1;
        save.setSingleStageStarPoint(mode, level, stage, stars);
        // Only the stage mode passes its gain on: going from one star to three reports 2.
        if (mode == kStageMode) solver->checkGameInfoStageData(9, static_cast<float>(stars - saved), false);
        int rubies = 0;
        // Star k has its own price, counted from 0. With 1 star saved and 3 earned, the loop pays
        // k = 1 and k = 2. A negative saved value starts at 0, so no price is asked for below the
        // first star.
        for (int k = std::max(saved, 0); k < stars; ++k) rubies += vars ? (vars->*rubiesOf)(stage, level, k) : 0;
        solver->resultValue1 = rubies;
        save.setAppData(0, 1, save.getAppData(0, 1) + static_cast<float>(rubies));
    };

    if (mode == kStageMode && win) {
        sendLeaderBoardScore_MonsterKillCnt();
        const int stars = stageStars(level, life);
        Unlocks unlocks(save, *manager);
        // Read before the quest index is moved on below; the first-clear tests need the value from
        // before this win.
        const int quest = save.getQuestIndex(0, 0);
        // The life left stands in as the score of a clear. The count of lost battles starts over
        // here, so a replay of a cleared stage does not reset it.
        auto clearReport = [&](int stageNumber) {
            sendResultAnalytics("game_clear", levelStage("", level, stageNumber), static_cast<int64_t>(life));
            manager->setGameOverPlayCnt(0);
        };
        if (stage == kLastStage) {
            if (level == 0) storyAfterClear = true;
            // The index moves to 25 on the next line, so winning the last stage again sends no
            // second report.
            if (quest == kLastStage) clearReport(kLastStage + 1);
            save.setQuestIndex(0, 0, kLastStage + 1);
            unlocks.open(0, 0, kLastStage + 1);
            if (level == 0) {
                unlocks.openChallenge(kLastStage);
                unlocks.openEndless(endlessMapOf(kLastStage));
                unlocks.open(0, 1, kLastStage);
            } else if (level == 1) {
                unlocks.open(0, 2, kLastStage);
            }
        } else if (stage >= 0 && stage < kLastStage) {
            if (level == 0) storyAfterClear = true;
            // The quest index is the first stage not yet cleared. At 5, winning stage 5 is a first
            // clear and moves it to 6, while replaying stage 2 leaves it alone, so it never moves
            // back.
            const bool firstClear = quest <= stage;
            if (firstClear) save.setQuestIndex(0, 0, stage + 1);
            unlocks.open(0, 0, stage + 1);
            if (level == 0) {
                if (firstClear) {
                    manager->setStageOpenOn(true);
                    unlocks.openChallenge(stage);
                    if (stage == 3) unlocks.decideTrial();
                }
                // Outside the first-clear test, yet a replay raises no new notice, because
                // openEndless checks whether the map was still closed.
                unlocks.openEndless(endlessMapOf(stage));
                // Each level opens the next one of the same stage: easy opens normal here, and
                // normal opens hard below.
                unlocks.open(0, 1, stage);
            } else if (level == 1) {
                unlocks.open(0, 2, stage);
            }
            if (firstClear) clearReport(stage + 1);
        }
        save.setSingleStageCleared(0, level, stage, 1);
        manager->playSoundEffect("STAGE_ARCADE_RESULT");
        payNewStars(stars, &VarList::getClear_Ruby);
        // Unlike rubies, gold is paid for each star of this win, replays included.
        int gold = 0;
        for (int k = 0; k < stars; ++k) gold += vars ? vars->getClear_Gold(stage, level, k) : 0;
        // The cast drops the fraction: 105 gold becomes 115.
        if (solver->getGameVip()) gold = static_cast<int>(gold * kVipGoldFactor);
        solver->resultValue2 = gold;
        save.setAppData(0, 2, save.getAppData(0, 2) + static_cast<float>(gold));
        solver->resultStars = stars;
        sendSingleAchievement(-1);
        // Comes after the result fields are filled in. Layer 1 follows a win; a loss or an endless
        // run gets layer 2.
        showEffectLayer(1, 0);
    } else if (mode == kChallengeMode && win) {
        // A challenge win is graded by life on each of its levels, pays rubies for new stars, and
        // touches neither gold nor the quest index.
        const int stars = challengeStars(level, life);
        save.setSingleStageCleared(kChallengeMode, level, stage, 1);
        manager->playSoundEffect("STAGE_ARCADE_RESULT");
        payNewStars(stars, &VarList::getClear_Challenge_Ruby);
        solver->resultStars = stars;
        sendSingleAchievement(-1);
        showEffectLayer(1, 0);
    } else if (mode == kStageMode || mode == kChallengeMode) {
        sendSingleAchievement(-1);
        sendLeaderBoardScore_MonsterKillCnt();
        showEffectLayer(2, 0);
        manager->playSoundEffect("STAGE_ARCADE_RESULT");
        sendResultAnalytics("game_over", levelStage(mode == kChallengeMode ? "challenge_" : "", level, stage + 1),
                            solver->score);
        manager->setGameOverPlayCnt(manager->getGameOverPlayCnt() + 1);
    } else if (mode == kEndlessMode) {
        // An endless run has no win or loss here: its score alone decides, and equalling the
        // record is not a new one.
        solver->resultFlag = 0;
        if (solver->score > save.getSingleStageScore(kEndlessMode, 0, stage)) {
            solver->resultFlag = 1;
            save.setSingleStageScore(kEndlessMode, 0, stage, solver->score);
        }
        char stageText[32];
        std::snprintf(stageText, sizeof stageText, "unlimit_%d", stage + 1);
        sendResultAnalytics("game_end", stageText, solver->score);
        // Must follow the score's update above, because the total it sends is read from the save.
        sendLeaderBoardScore_ArcadeTotalWave();
        sendSingleAchievement(-1);
        manager->playSoundEffect("STAGE_ARCADE_RESULT");
        showEffectLayer(2, 0);
    }

    if (!manager->getReviewClicked() && manager->getReviewPlayCnt() >= kReviewAfterBattles) {
        ::sendTrackerInfo("PlayScene", "GAMEREVIEW", "VIEW", "REVIEW", 1);
        // Both flags are set before the pop-up is created. The manager's stops the counting and
        // the prompt in this session, and the save's goes to disk with the write at the end.
        save.setReviewClicked(true);
        manager->setReviewClicked(true);
        if (CCPopLayer* pop = CCPopLayer::create()) {
            pop->setPopSize(kReviewPopWidth, kReviewPopHeight);
            if (engine::Node* panel = pop->getPanel()) {
                // Centred on the 1280 by 720 screen.
                panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                panel->setPosition(engine::Vec2(640.0f, 360.0f));
            }
            std::string text = manager->getstringDataStr("reviewpop");
            // The text table marks line breaks with a bar.
            std::replace(text.begin(), text.end(), '|', '\n');
            pop->setMessage(text.c_str());
            CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", kReviewPopWidth / 2.0f, kPopButtonY, this,
                                              &PlayScene::onClick_GameReviewEnd);
            if (ok) ok->setName("review_ok");
            addLayer(pop, true, 0);
            manager->playSoundEffect("POP_WARN");
        }
    }

    // One write for everything above: a save file never holds a win's stars without its rubies.
    manager->saveSaveData();
    AppManager::syncSavedGameData();
}

// Reports the choice as SELECT, the counterpart of the VIEW sent when the prompt came due, before
// it hands over to gomyapp.
void PlayScene::onClick_GameReviewEnd() {
    ::sendTrackerInfo("PlayScene", "GAMEREVIEW", "SELECT", "REVIEW", 1);
    ::gomyapp();
}

// Sends the running total kept in the save, not the count of this battle. endBattle calls it after
// stage wins and after stage and challenge losses.
void PlayScene::sendLeaderBoardScore_MonsterKillCnt() {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return;
    Json::Value command(Json::objectValue);
    command["cmd"] = "changeleaderboard_1";
    command["value"] = static_cast<double>(manager->saveData->getAppData(9, 0));
    ::vlPlayGameMessage(command);
}

void PlayScene::sendLeaderBoardScore_ArcadeTotalWave() {
    AppManager* manager = appManager();
    if (!manager || !manager->saveData) return;
    Json::Value command(Json::objectValue);
    command["cmd"] = "changeleaderboard_2";
    // Adds up the saved records of the endless mode's level 0, the level endBattle stores them
    // under.
    command["value"] = Json::Int64(manager->saveData->getSingleStageScoreLevelTotalPoint(kEndlessMode, 0));
    ::vlPlayGameMessage(command);
}
