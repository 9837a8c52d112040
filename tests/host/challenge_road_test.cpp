// A challenge battle reached from start-up through the menu's challenge button and stage select,
// on a phone that has played before: the launch in a process of its own (the application
// manager is made once a process), the app's state looked at between the script's steps.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "host/phone.h"
#include "host/script_runner.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "scenes/stage_scene.h"
#include "tests/app/app_manager_fixture.h"
#include "tests/host/played_phone.h"
#include "tests/platform/engine/file_fixtures.h"

namespace host {
namespace {

using app_test::Checks;

// Runs `body` on a started phone in a forked child; answers whether every check held.
template <typename Body>
bool onRunningPhone(const std::string& writable, Body body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        Checks checks;
        setReportSink([](const std::string&) {});
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({});
        files->setWritablePath(writable);
        engine::SettingsStore::destroyInstance();
        {
            Phone phone;
            phone.start();
            body(phone, checks);
            phone.shutdown();
        }
        checks.finish();
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool play(Phone& phone, const std::string& script, std::string& errors) {
    std::istringstream in(script);
    std::ostringstream out, err;
    const bool ok = runScript(phone, in, out, err);
    errors = err.str();
    return ok;
}

PlayScene* runningBattle() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<PlayScene*>(scene->getChildren().front());
}

StageScene* runningStageSelect() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* stage = dynamic_cast<StageScene*>(child)) return stage;
    return nullptr;
}

TEST(ChallengeRoad, AChallengeFromTheMenuSetsUpTheBattleAsStageSelectDoesAndTheBattleReachesPlay) {
    engine_test::TempDir writable;
    ASSERT_EQ(played_phone::prepare(writable.path(), {3, {{2, 1, 2}}}), "");
    EXPECT_TRUE(onRunningPhone(writable.path(), [](Phone& phone, Checks& checks) {
        AppManager* manager = AppManager::sharedAppManager();
        std::string errors;
        checks.expect(play(phone, "wait 0.2\n", errors), "the first screen: " + errors);
        checks.expect(manager->gameRawData == nullptr, "the logo has not made the game data yet");
        // An upgrade finished and a VIP period over while the player was away; every tower kind
        // opened already, so that no tower-open pop-up pauses the battle at its first step. The
        // challenge list reopens on stage index 2, normal.
        manager->saveData->setUpgradeState(0, 2);
        // The menu was visited today already: no attendance turn, the free trial given.
        manager->saveData->setLoginTime(manager->nowMs());
        manager->saveData->setAppData(SaveData::kWallet, 4, 2.0f);  // the free trial: done
        manager->saveData->setVipEndTime(1);
        for (int kind = 0; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 1);
        manager->saveData->setQuestIndex(2, 0, 2 * 3 + 1);

        // The menu notices the finished upgrade first; its Ok lets the menu's buttons work again.
        checks.expect(play(phone, "wait 4.5\ntap @title_start\nwait 1.5\ntap @chain_ok\nwait 0.2\n", errors),
                      "the finished upgrade's notice: " + errors);
        checks.expect(!manager->getUpgradeEndOn(), "the notice is taken");
        checks.expect(play(phone, "tap @menu_challenge\nwait 1.5\n", errors), "to the challenge list: " + errors);
        const StageScene* stage = runningStageSelect();
        checks.expect(stage != nullptr, "stage select runs");
        if (!stage) return;
        const int mission = stage->missionIdx, removed = stage->removeBaseCnt;
        checks.expect(play(phone, "tap @stage_start\n", errors), "the start: " + errors);
        checks.expect(PlayScene::m_gamemode == 2 && PlayScene::m_stageIdx == 2 && PlayScene::m_levelIdx == 1,
                      "the battle statics");
        checks.expect(PlayScene::challenge_mission_index == mission &&
                          PlayScene::challenge_mission_removeTowerBackCnt == removed,
                      "the challenge statics");
        checks.expect(manager->gameSetup[0] == 1, "a single-player setup");
        checks.expect(manager->saveData->getVipEndTime() == 0, "the VIP period is ended");
        checks.expect(manager->gameRawData != nullptr, "the game data is made");
        checks.expect(manager->loadingLayer->getLoadingId() == LoadingLayer::kBattleScreen, "the overlay loads");

        checks.expect(play(phone, "wait 3\n", errors), "waiting: " + errors);
        PlayScene* screen = runningBattle();
        checks.expect(screen != nullptr, "the battle screen runs");
        if (!screen || !screen->stageSolver || !screen->stageSolver->gameData) return;
        checks.expect(screen->stageSolver->gameData->state == GameData::State_Playing,
                      "the battle is in play, not " + std::to_string(screen->stageSolver->gameData->state));
    })) << "see the failed checks above";
}

}  // namespace
}  // namespace host
