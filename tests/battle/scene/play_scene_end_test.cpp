// The end of a battle: the steps of states 8-13, the rating with its records, unlocks, rewards
// and reports by mode and outcome, the one save write of a win, the review prompt, and the shop
// against the app's background.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "kit/cc_pop_layer.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/file_utils.h"
#include "scenes/shop_scene.h"
#include "tests/battle/scene/play_scene_fixture.h"

namespace {

using play_scene_test::kFrame;
using play_scene_test::sentCommandNames;
using Event = play_scene_test::BattleEvent;
using Record = std::tuple<int, int, int>;  // mode, level, stage

// The fixture swaps the clear rewards in the shared VarList for the amounts below and puts the old
// ones back afterwards, since the singleton outlives each test and later tests would otherwise see
// the changed amounts.
class PlaySceneEndTest : public play_scene_test::PlaySceneTest {
protected:
    void SetUp() override {
        PlaySceneTest::SetUp();
        android::JavaHandlers::instance().clearCalls();
        VarList* vars = VarList::getInstance();
        // Each star pays its own amount, so that a sum shows which stars were paid.
        for (int stage : {2, 3, 4, 24}) {
            for (int level = 0; level < 3; ++level) {
                for (int k = 0; k < 3; ++k) {
                    // The old amounts must be read before the setters below overwrite them. The
                    // four stages are those the stage and challenge wins use; a win on another
                    // stage has to be added to the list, or it pays the real table's amounts.
                    saved.push_back({stage, level, k, vars->getClear_Ruby(stage, level, k),
                                     vars->getClear_Gold(stage, level, k),
                                     vars->getClear_Challenge_Ruby(stage, level, k)});
                    vars->setClear_Ruby(stage, level, k, kRubies[k]);
                    vars->setClear_Gold(stage, level, k, kGold[k]);
                    vars->setClear_Challenge_Ruby(stage, level, k, kChallengeRubies[k]);
                }
            }
        }
        for (int hero = 0; hero < 9; ++hero) savedHeroKinds.push_back(vars->getHero_ItemKindAndPrice(0, hero));
    }
    void TearDown() override {
        VarList* vars = VarList::getInstance();
        for (const SavedReward& r : saved) {
            vars->setClear_Ruby(r.stage, r.level, r.star, r.ruby);
            vars->setClear_Gold(r.stage, r.level, r.star, r.gold);
            vars->setClear_Challenge_Ruby(r.stage, r.level, r.star, r.challengeRuby);
        }
        for (int hero = 0; hero < 9; ++hero) vars->setHero_ItemKindAndPrice(0, hero, savedHeroKinds[hero]);
        // A test that stops at a failed assertion may leave its hook installed, so it is removed
        // here in any case.
        engine::FileUtils::setDurableWriteHook(nullptr);
        PlaySceneTest::TearDown();
    }

    // Each choice of stars gives its own sum: 12 for the first two, 18 for the last two, 23 for
    // all three, so an expected 7 can only mean that the second star alone was paid. Rubies are
    // paid for new stars only, gold for each star reached.
    static constexpr int kRubies[3] = {5, 7, 11};
    static constexpr int kGold[3] = {100, 30, 45};
    static constexpr int kChallengeRubies[3] = {2, 3, 4};

    struct SavedReward {
        int stage, level, star, ruby, gold, challengeRuby;
    };
    std::vector<SavedReward> saved;
    std::vector<int> savedHeroKinds;

    // Every open, cleared, stars and score record a battle end may write.
    static std::map<std::string, long long> records(const SaveData& save) {
        // The snapshot covers 3 modes, 3 levels and 26 stages, so a record written at the wrong
        // place shows up too: 234 places with four values each make 936 entries.
        std::map<std::string, long long> all;
        for (int mode = 0; mode < 3; ++mode) {
            for (int level = 0; level < 3; ++level) {
                for (int stage = 0; stage <= 25; ++stage) {
                    const std::string at = std::to_string(mode) + "," + std::to_string(level) + "," +
                                           std::to_string(stage);
                    // A value of 1 means the stage is open, whatever the getter is called: the
                    // table test opens an endless map by setting 1.
                    all["open " + at] = save.getSingleStageLocked(mode, level, stage);
                    all["cleared " + at] = save.getSingleStageCleared(mode, level, stage);
                    all["stars " + at] = save.getSingleStageStarPoint(mode, level, stage);
                    all["score " + at] = save.getSingleStageScore(mode, level, stage);
                }
            }
        }
        return all;
    }
    // What changed between two record snapshots: key and new value.
    static std::map<std::string, long long> changed(const std::map<std::string, long long>& before,
                                                    const std::map<std::string, long long>& after) {
        // Both snapshots come from records() and have the same keys, so at() finds each one. A
        // record written again with its old value is no change; the three-star replay therefore
        // lists no stars entry.
        std::map<std::string, long long> diff;
        for (const auto& [key, value] : after)
            if (before.at(key) != value) diff[key] = value;
        return diff;
    }

    // The battle stopped and rated as state 12 does it, at the next check.
    void rate(PlayScene* screen, bool win) {
        // The battle is stopped first, so that its own steps do not move on while the outcome is
        // set. The outcome must be in place before the frame runs, because that step rates the
        // battle from it.
        screen->stopGame();
        game(screen)->win = win;
        game(screen)->state = GameData::State_Result;
        game(screen)->changed = true;
        run(kFrame);
    }
};

TEST_F(PlaySceneEndTest, TheEndOfABattleRatesRecordsAndRewardsByModeAndOutcome) {
    using Changes = std::map<std::string, long long>;
    // The members up to best set the case up; the rest are what the rating must leave behind. The
    // rows are filled by position, so a member added in the middle shifts the values after it.
    const struct {
        const char* name;
        int mode, level, stage;
        // Life decides the stars, with limits that differ by mode and level: on easy 20 gives
        // three, 19 and 17 two and 16 one, while on normal 30 gives one and in the hard challenge
        // 2 is enough for two.
        float life;
        // In the stage mode, clearing the stage equal to quest moves the quest on by one and sends
        // a game_clear report. With the quest already past it, as 3 for stage 2, it stays and
        // nothing is reported.
        int savedStars, quest;
        bool vip, win, endlessMapOpen, ownsRubyHero;
        // The endless scores need more than 32 bits, and a float could not tell 5000000001 from
        // 5000000000.
        long long score, best;
        // Expected.
        int stars, rubies, gold, questAfter;
        bool newRecord, stageNotice, challengeNotice, endlessNotice, story;
        // The game-over count starts at 4: a lost stage or challenge makes it 5, a win that moves
        // the quest on makes it 0, and other ends leave it. The trial changes at stage 3 only, to
        // 1 without a hero bought for rubies and to 2 with one.
        int gameOvers, trial;
        // Only changed entries are listed and the comparison is exact, so an extra record fails
        // the case just as a missing one does.
        Changes records;
        // An event holds its name, a label and a number: the life left after a win, the score
        // after a loss or an endless end. Labels count stages from 1, so stage 2 on easy is
        // reported as level_easy_3.
        std::vector<Event> events;
    } cases[] = {
        {"easy, 20 life: three stars", 0, 0, 2, 20, 0, 2, false, true, false, false, 0, 0,
         3, 23, 175, 3, true, true, true, false, true, 0, 0,
         {{"open 0,0,3", 1}, {"open 2,0,2", 1}, {"open 2,1,2", 1}, {"open 2,2,2", 1}, {"open 0,1,2", 1},
          {"cleared 0,0,2", 1}, {"stars 0,0,2", 3}},
         {{"game_clear", "level_easy_3", 20}}},
        {"easy, 19 life: two stars", 0, 0, 2, 19, 0, 2, false, true, false, false, 0, 0,
         2, 12, 130, 3, true, true, true, false, true, 0, 0,
         {{"open 0,0,3", 1}, {"open 2,0,2", 1}, {"open 2,1,2", 1}, {"open 2,2,2", 1}, {"open 0,1,2", 1},
          {"cleared 0,0,2", 1}, {"stars 0,0,2", 2}},
         {{"game_clear", "level_easy_3", 19}}},
        {"easy, 17 life, one star held: the second paid", 0, 0, 2, 17, 1, 3, false, true, false, false, 0, 0,
         2, 7, 130, 3, true, false, false, false, true, 4, 0,
         {{"open 0,0,3", 1}, {"open 0,1,2", 1}, {"cleared 0,0,2", 1}, {"stars 0,0,2", 2}},
         {}},
        {"easy, 16 life: one star", 0, 0, 2, 16, 0, 2, false, true, false, false, 0, 0,
         1, 5, 100, 3, true, true, true, false, true, 0, 0,
         {{"open 0,0,3", 1}, {"open 2,0,2", 1}, {"open 2,1,2", 1}, {"open 2,2,2", 1}, {"open 0,1,2", 1},
          {"cleared 0,0,2", 1}, {"stars 0,0,2", 1}},
         {{"game_clear", "level_easy_3", 16}}},
        {"normal, 30 life: one star, hard opened", 0, 1, 2, 30, 0, 3, false, true, false, false, 0, 0,
         1, 5, 100, 3, true, false, false, false, false, 4, 0,
         {{"open 0,0,3", 1}, {"open 0,2,2", 1}, {"cleared 0,1,2", 1}, {"stars 0,1,2", 1}},
         {}},
        {"hard, first clear on the quest: nothing opened beyond the next stage", 0, 2, 2, 30, 0, 2, false, true,
         false, false, 0, 0,
         1, 5, 100, 3, true, false, false, false, false, 0, 0,
         {{"open 0,0,3", 1}, {"cleared 0,2,2", 1}, {"stars 0,2,2", 1}},
         {{"game_clear", "level_hard_3", 30}}},
        {"three-star replay: gold only", 0, 0, 2, 20, 3, 5, false, true, false, false, 0, 0,
         3, 0, 175, 5, false, false, false, false, true, 4, 0,
         {{"open 0,0,3", 1}, {"open 0,1,2", 1}, {"cleared 0,0,2", 1}},
         {}},
        {"VIP: gold x1.1, truncated", 0, 0, 2, 20, 3, 5, true, true, false, false, 0, 0,
         3, 0, 192, 5, false, false, false, false, true, 4, 0,
         {{"open 0,0,3", 1}, {"open 0,1,2", 1}, {"cleared 0,0,2", 1}},
         {}},
        {"stage 3 without a hero bought for rubies: the trial falls due", 0, 0, 3, 16, 0, 3, false, true, false,
         false, 0, 0,
         1, 5, 100, 4, true, true, true, false, true, 0, 1,
         {{"open 0,0,4", 1}, {"open 2,0,3", 1}, {"open 2,1,3", 1}, {"open 2,2,3", 1}, {"open 0,1,3", 1},
          {"cleared 0,0,3", 1}, {"stars 0,0,3", 1}},
         {{"game_clear", "level_easy_4", 16}}},
        {"stage 3 with a hero bought for rubies: no trial", 0, 0, 3, 16, 0, 3, false, true, false, true, 0, 0,
         1, 5, 100, 4, true, true, true, false, true, 0, 2,
         {{"open 0,0,4", 1}, {"open 2,0,3", 1}, {"open 2,1,3", 1}, {"open 2,2,3", 1}, {"open 0,1,3", 1},
          {"cleared 0,0,3", 1}, {"stars 0,0,3", 1}},
         {{"game_clear", "level_easy_4", 16}}},
        {"stage 4, its endless map closed", 0, 0, 4, 16, 0, 4, false, true, false, false, 0, 0,
         1, 5, 100, 5, true, true, true, true, true, 0, 0,
         {{"open 0,0,5", 1}, {"open 2,0,4", 1}, {"open 2,1,4", 1}, {"open 2,2,4", 1}, {"open 1,0,0", 1},
          {"open 0,1,4", 1}, {"cleared 0,0,4", 1}, {"stars 0,0,4", 1}},
         {{"game_clear", "level_easy_5", 16}}},
        {"stage 4, its endless map open: no notice", 0, 0, 4, 16, 0, 4, false, true, true, false, 0, 0,
         1, 5, 100, 5, true, true, true, false, true, 0, 0,
         {{"open 0,0,5", 1}, {"open 2,0,4", 1}, {"open 2,1,4", 1}, {"open 2,2,4", 1}, {"open 0,1,4", 1},
          {"cleared 0,0,4", 1}, {"stars 0,0,4", 1}},
         {{"game_clear", "level_easy_5", 16}}},
        {"stage 24 with the quest done: opens again, no report", 0, 0, 24, 20, 0, 25, false, true, false, false, 0,
         0, 3, 23, 175, 25, true, false, true, true, true, 4, 0,
         {{"open 0,0,25", 1}, {"open 2,0,24", 1}, {"open 2,1,24", 1}, {"open 2,2,24", 1}, {"open 1,0,4", 1},
          {"open 0,1,24", 1}, {"cleared 0,0,24", 1}, {"stars 0,0,24", 3}},
         {}},
        {"stage 24 ending the quest", 0, 0, 24, 20, 0, 24, false, true, false, false, 0, 0,
         3, 23, 175, 25, true, false, true, true, true, 0, 0,
         {{"open 0,0,25", 1}, {"open 2,0,24", 1}, {"open 2,1,24", 1}, {"open 2,2,24", 1}, {"open 1,0,4", 1},
          {"open 0,1,24", 1}, {"cleared 0,0,24", 1}, {"stars 0,0,24", 3}},
         {{"game_clear", "level_easy_25", 20}}},
        {"hard challenge, 2 life: two stars", 2, 2, 2, 2, 0, 0, false, true, false, false, 0, 0,
         2, 5, 0, 0, true, false, false, false, false, 4, 0,
         {{"cleared 2,2,2", 1}, {"stars 2,2,2", 2}},
         {}},
        {"hard challenge, 1 life: one star", 2, 2, 2, 1, 0, 0, false, true, false, false, 0, 0,
         1, 2, 0, 0, true, false, false, false, false, 4, 0,
         {{"cleared 2,2,2", 1}, {"stars 2,2,2", 1}},
         {}},
        {"stage lost", 0, 1, 2, 0, 0, 2, false, false, false, false, 7, 0,
         0, 0, 0, 2, false, false, false, false, false, 5, 0, {},
         {{"game_over", "level_normal_3", 7}}},
        {"challenge lost", 2, 2, 2, 0, 0, 2, false, false, false, false, 9, 0,
         0, 0, 0, 2, false, false, false, false, false, 5, 0, {},
         {{"game_over", "level_challenge_hard_3", 9}}},
        {"endless, the best equalled", 1, 0, 1, 0, 0, 0, false, false, false, false, 5000000000LL, 5000000000LL,
         0, 0, 0, 0, false, false, false, false, false, 4, 0, {},
         {{"game_end", "unlimit_2", 5000000000LL}}},
        {"endless, the best beaten", 1, 0, 1, 0, 0, 0, false, false, false, false, 5000000001LL, 5000000000LL,
         0, 0, 0, 0, true, false, false, false, false, 4, 0, {{"score 1,0,1", 5000000001LL}},
         {{"game_end", "unlimit_2", 5000000001LL}}},
    };
    // One battle serves all cases. Each round switches mode, level and stage in place and rates it
    // again, so whatever the rating reads or leaves behind has to be set afresh in the loop.
    PlayScene* screen = enterBattle(0, 2);
    run(0.2f);
    ASSERT_EQ(state(screen), GameData::State_Playing);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        manager->initSaveData();
        SaveData& save = *manager->saveData;
        save.setQuestIndex(0, 0, c.quest);
        save.setSingleStageStarPoint(c.mode, c.level, c.stage, c.savedStars);
        save.setSingleStageScore(1, 0, c.stage, c.best);
        if (c.endlessMapOpen) save.setSingleStageLocked(1, 0, 0, 1);
        // Balances other than zero show that the rating adds to them and does not replace them:
        // three new stars on easy must end at 1023 rubies and 2175 gold.
        save.setAppData(0, 1, 1000);
        save.setAppData(0, 2, 2000);
        save.setAppData(9, 9, 4);
        // Hero 5 is owned in every case through entry (3, 5); only the kind of its price changes,
        // 1 being rubies. The two trial cases thus differ in how the hero was bought, not in
        // whether there is one.
        VarList::getInstance()->setHero_ItemKindAndPrice(0, 5, c.ownsRubyHero ? 1 : 0);
        save.setAppData(3, 5, 1);
        manager->setStageOpenOn(false);
        manager->setNewChallengeOpenOn(false);
        manager->setEndlessOpenOn(false);
        manager->setGameOverPlayCnt(4);
        manager->setReviewClicked(true);  // no review prompt in this table
        PlayScene::m_gamemode = c.mode;
        PlayScene::m_levelIdx = c.level;
        PlayScene::m_stageIdx = c.stage;
        StageSolver* solver = screen->stageSolver;
        solver->stageData->setLife(c.life);
        solver->setGameVip(c.vip);
        solver->score = c.score;
        solver->resultValue1 = solver->resultValue2 = solver->resultStars = 0;
        // A win or an endless end sets the flag either way; a loss leaves it as the set-up cleared it.
        solver->resultFlag = (c.win || c.mode == 1) && !c.newRecord ? 1 : 0;
        screen->storyAfterClear = false;
        // The snapshot is taken after the set-up's writes, so that only the rating's own changes
        // remain in the difference.
        const auto before = records(save);
        android::JavaHandlers::instance().clearCalls();

        rate(screen, c.win);

        EXPECT_EQ(state(screen), GameData::State_Finished);
        EXPECT_EQ(changed(before, records(save)), c.records);
        if (c.mode != 1) {
            EXPECT_EQ(solver->resultStars, c.stars);
        }
        EXPECT_EQ(solver->resultValue1, c.rubies);
        EXPECT_EQ(solver->resultValue2, c.gold);
        EXPECT_EQ(save.getAppData(0, 1), 1000.0f + c.rubies);
        EXPECT_EQ(save.getAppData(0, 2), 2000.0f + c.gold);
        EXPECT_EQ(solver->resultFlag != 0, c.newRecord);
        // Statistic 9 counts the stage mode's new stars only.
        const int newStageStars = (c.mode == 0 && c.win && c.stars > c.savedStars) ? c.stars - c.savedStars : 0;
        // With one star held and two reached the statistic goes from 4 to 5; a challenge win adds
        // nothing, however many stars it brings.
        EXPECT_EQ(save.getAppData(9, 9), 4.0f + newStageStars);
        EXPECT_EQ(save.getQuestIndex(0, 0), c.questAfter);
        EXPECT_EQ(manager->getStageOpenOn(), c.stageNotice);
        EXPECT_EQ(manager->getNewChallengeOpenOn(), c.challengeNotice);
        EXPECT_EQ(manager->getEndlessOpenOn(), c.endlessNotice);
        EXPECT_EQ(manager->getGameOverPlayCnt(), c.gameOvers);
        EXPECT_EQ(static_cast<int>(save.getAppData(0, 4)), c.trial);
        EXPECT_EQ(screen->storyAfterClear, c.story);
        EXPECT_EQ(play_scene_test::sentBattleEvents(), c.events);
        // The leaderboards: kills after a stage win or any loss, the endless total after an endless end.
        const std::vector<std::string> commands = sentCommandNames();
        auto sent = [&](const char* cmd) { return std::count(commands.begin(), commands.end(), cmd); };
        // A stage sends its kills whether won or lost, a challenge only when lost. An endless end
        // sends the other board instead.
        const bool kills = (c.mode == 0) || (c.mode == 2 && !c.win);
        EXPECT_EQ(sent("changeleaderboard_1"), kills ? 1 : 0);
        EXPECT_EQ(sent("changeleaderboard_2"), c.mode == 1 ? 1 : 0);
        // One write and one sync for the whole end.
        EXPECT_EQ(sent("changejavadata"), 1);
    }
}

// What every save file written during a win holds: the win's stars only together with its rubies.
std::vector<std::string>* writtenSaves = nullptr;
// The hook is passed as a plain function and cannot capture anything, so it hands its results to
// the test through the global above.
void keepWrittenSave(const std::string& path) {
    if (!writtenSaves || path.find(".sav") == std::string::npos || path.find("vlsi") != std::string::npos) return;
    // The save is loaded by the index in use, not through the path, and kept as text, so that the
    // test can parse each entry into a SaveData of its own.
    writtenSaves->push_back(AppManager::sharedAppManager()->loadSaveDataIndex(AppManager::sharedAppManager()->saveIndex));
}

// Rubies are paid only for stars not held before. If the app died after a write with the stars but
// without the rubies, they would be lost for good, because a replay pays none.
TEST_F(PlaySceneEndTest, EverySaveWrittenDuringAWinHoldsItsRubiesWithItsStars) {
    for (const auto& [mode, level] : {std::pair{0, 0}, std::pair{2, 0}}) {
        SCOPED_TRACE(mode);
        PlayScene* screen = enterBattle(mode, 2);
        run(0.2f);
        manager->initSaveData();
        manager->saveData->setQuestIndex(0, 0, 2);
        // With 30 rubies held before the win, the last save must show 30 + 23 = 53 after the stage
        // win and 30 + 9 = 39 after the challenge win.
        manager->saveData->setAppData(0, 1, 30);
        manager->setReviewClicked(true);
        PlayScene::m_levelIdx = level;
        screen->stageSolver->stageData->setLife(20);
        std::vector<std::string> files;
        writtenSaves = &files;
        engine::FileUtils::setDurableWriteHook(&keepWrittenSave);
        rate(screen, true);
        engine::FileUtils::setDurableWriteHook(nullptr);
        writtenSaves = nullptr;
        // An empty list would let the loop below pass without checking anything and leave back()
        // with nothing to return.
        ASSERT_FALSE(files.empty());
        VarList* vars = VarList::getInstance();
        int paid = 0;
        for (int k = 0; k < 3; ++k)
            paid += mode == 0 ? vars->getClear_Ruby(2, level, k) : vars->getClear_Challenge_Ruby(2, level, k);
        ASSERT_GT(paid, 0);
        for (const std::string& text : files) {
            SaveData written;
            ASSERT_TRUE(written.replaceWith(text));
            // A write made before the stars are recorded may still have the old balance, so only
            // saves with three stars are held to the rule.
            if (written.getSingleStageStarPoint(mode, level, 2) == 3) {
                EXPECT_EQ(written.getAppData(0, 1), 30.0f + paid);
            }
        }
        SaveData last;
        ASSERT_TRUE(last.replaceWith(files.back()));
        EXPECT_EQ(last.getSingleStageStarPoint(mode, level, 2), 3);
        EXPECT_EQ(last.getAppData(0, 1), 30.0f + paid);
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

// Each row puts a battle straight into a state and checks where it stands after a wait. The waits
// lie on both sides of each limit: 0.4 and 0.55 seconds around the half second, 2.4 and 2.6 around
// the end of the failed effect.
TEST_F(PlaySceneEndTest, StatesEightToThirteenStepAsTheirTableSays) {
    const struct {
        const char* name;
        int state;
        float wait;
        int after;
    } cases[] = {
        {"given up, before the half second", GameData::State_GivenUp, 0.4f, GameData::State_GivenUp},
        {"given up, after it: settled, then shown", GameData::State_GivenUp, 0.55f, GameData::State_Finished},
        {"won, before the half second", GameData::State_Over, 0.4f, GameData::State_Over},
        {"won, after it: rated and shown", GameData::State_Over, 0.55f, GameData::State_Finished},
        {"lost in the stage mode, during the failed effect", GameData::State_Lost, 2.4f, GameData::State_Lost},
        {"lost in the stage mode, after it", GameData::State_Lost, 2.6f, GameData::State_Finished},
        {"give-up settled", GameData::State_AfterGiveUp, 0.05f, GameData::State_Finished},
        {"result shown", GameData::State_Finished, 0.6f, GameData::State_Finished},
        {"beyond the table", 14, 0.6f, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlayScene* screen = enterBattle(0, 2);
        run(0.2f);
        manager->setReviewClicked(true);
        screen->stopGame();
        manager->setReviewPlayCnt(0);
        game(screen)->win = true;
        game(screen)->state = c.state;
        game(screen)->changed = true;
        android::JavaHandlers::instance().clearCalls();
        run(c.wait);
        EXPECT_EQ(state(screen), c.after);
        // The end of a battle writes once, and only on the rating path (12).
        const std::vector<std::string> commands = sentCommandNames();
        // Two rows satisfy this: the won battle after 0.55 seconds and the lost one after 2.6. A
        // given-up battle also ends as finished but skips the rating, and the row that starts as
        // finished has nothing left to rate.
        const bool rated = c.after == GameData::State_Finished && c.state != GameData::State_AfterGiveUp &&
                           c.state != GameData::State_GivenUp && c.state != GameData::State_Finished;
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "changejavadata"), rated ? 1 : 0);
        // Nothing more once shown.
        if (c.after >= GameData::State_Finished) {
            run(1.0f);
            EXPECT_EQ(state(screen), c.after);
        }
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
    }
}

TEST_F(PlaySceneEndTest, TheReviewPromptComesOnceAtTheThirdBattleEnd) {
    PlayScene* screen = enterBattle(0, 2);
    run(0.2f);
    manager->setReviewClicked(false);
    manager->saveData->setReviewClicked(false);
    manager->setReviewPlayCnt(0);
    // The prompt is recognised by its type in the screen's layer stack. Counting the matches, not
    // just finding one, would reveal a second prompt at the fourth end.
    auto prompts = [&] {
        int count = 0;
        for (const _LayerData& entry : screen->getLayerStack())
            if (dynamic_cast<CCPopLayer*>(entry.layer)) ++count;
        return count;
    };
    for (int battle = 1; battle <= 4; ++battle) {
        SCOPED_TRACE(battle);
        android::JavaHandlers::instance().clearCalls();
        // Odd battles are lost and even ones won, so the prompt at the third end follows a loss, a
        // win and a loss: both outcomes count towards it.
        rate(screen, battle % 2 == 0);
        EXPECT_EQ(manager->getReviewPlayCnt(), std::min(battle, 3));
        EXPECT_EQ(prompts(), battle >= 3 ? 1 : 0);
        // The flag is up as soon as the prompt is shown, before any button is pressed, and the
        // save holds it as well.
        EXPECT_EQ(manager->getReviewClicked(), battle >= 3);
        EXPECT_EQ(manager->saveData->getReviewClicked(), battle >= 3);
    }
    // Its Ok opens the game's page in the store.
    android::JavaHandlers::instance().clearCalls();
    screen->onClick_GameReviewEnd();
    bool store = false;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
        if (call.methodName == "goMarketApp" || call.methodName == "gomyapp") store = true;
    EXPECT_TRUE(store);
}

TEST_F(PlaySceneEndTest, WhileTheShopIsOpenTheBackgroundLeavesTheBattleAsTheShopHoldsIt) {
    PlayScene* screen = enterBattle(0, 2);
    run(0.2f);
    // The shop is put up by hand here. The flags, the paused actions, the stopped solver and the
    // added layer belong together, because closing the shop below has to undo this hold.
    screen->shopLayer = ShopScene::create();
    engine::safeRetain(screen->shopLayer);
    screen->shopCreated = true;
    childAllPauseActionScheduler(screen);
    screen->stageSolver->pauseGame();
    screen->shopOpen = true;
    screen->addLayer(screen->shopLayer, true, 0);
    run(kFrame);

    screen->onPause();  // the app goes to the background
    // The shop already holds the battle, so going to the background adds no pop-up and the state
    // stays at playing; a paused state would outlast the shop.
    EXPECT_FALSE(pausePopUpShown(screen));
    EXPECT_EQ(state(screen), GameData::State_Playing);
    screen->onResume();  // and comes back
    EXPECT_TRUE(screen->shopOpen);
    // Coming back must not start the solver while the shop is open, or the battle would run on
    // behind it.
    EXPECT_FALSE(screen->stageSolver->running);

    // Closing the shop resumes the battle.
    screen->shopLayer->OnClick_Quit_End();
    EXPECT_FALSE(screen->shopOpen);
    EXPECT_TRUE(screen->stageSolver->running);
    // Without the shop the background pauses as before.
    screen->onPause();
    // The same call now pauses the battle, which shows that it was the open shop that held the
    // pop-up back before.
    EXPECT_TRUE(pausePopUpShown(screen));
    EXPECT_EQ(state(screen), GameData::State_Paused);
}

}  // namespace
