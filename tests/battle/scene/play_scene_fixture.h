#pragma once
// A battle screen entered as the loading overlay opens it, on a running director with the
// small solver fixture's content, and stepped by whole engine frames.

#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/pause_layer.h"
#include "battle/scene/play_scene.h"
#include "kit/json_text.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/director.h"
#include "platform/engine/event.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace play_scene_test {

inline constexpr float kFrame = 1.0f / 60.0f;

// What the screen asked of the platform side since the calls were last cleared.

inline void clearSent() { android::JavaHandlers::instance().clearCalls(); }

inline int javaCalls(const std::string& method) {
    int count = 0;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls())
        count += call.methodName == method ? 1 : 0;
    return count;
}

// The game-service commands, as the JSON objects they were written as.
inline std::vector<Json::Value> sentCommands() {
    std::vector<Json::Value> commands;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
        if (call.methodName != "vlPlayGameMessage" || call.args.empty()) continue;
        const auto* text = std::get_if<std::string>(&call.args[0].value);
        Json::Value command;
        if (text && parseJsonText(*text, command)) commands.push_back(command);
    }
    return commands;
}

inline std::vector<std::string> sentCommandNames() {
    std::vector<std::string> names;
    for (const Json::Value& command : sentCommands()) names.push_back(command["cmd"].asString());
    return names;
}

// The achievements unlocked: id and counter.
inline std::vector<std::pair<std::string, int>> sentAchievements() {
    std::vector<std::pair<std::string, int>> sent;
    for (const Json::Value& command : sentCommands())
        if (command["cmd"].asString() == "unlockachivement")
            sent.emplace_back(command["value"].asString(), command["subvalue"].asInt());
    return sent;
}

// The analytics events, in order: event name and body.
inline std::vector<std::pair<std::string, Json::Value>> sentAnalyticsEvents() {
    std::vector<std::pair<std::string, Json::Value>> events;
    for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
        if (call.methodName != "sendAnalytics" || call.args.size() < 2) continue;
        const auto* name = std::get_if<std::string>(&call.args[0].value);
        const auto* body = std::get_if<std::string>(&call.args[1].value);
        Json::Value parsed;
        if (name && body && parseJsonText(*body, parsed)) events.emplace_back(*name, parsed);
    }
    return events;
}

// The bodies of the analytics events of that name.
inline std::vector<Json::Value> sentAnalytics(const std::string& event) {
    std::vector<Json::Value> bodies;
    for (const auto& [name, body] : sentAnalyticsEvents())
        if (name == event) bodies.push_back(body);
    return bodies;
}

// The end of a battle's analytics events: event, level_stage and score.
struct BattleEvent {
    std::string name, stage;
    long long score;
    bool operator==(const BattleEvent& o) const { return name == o.name && stage == o.stage && score == o.score; }
};
inline std::vector<BattleEvent> sentBattleEvents() {
    std::vector<BattleEvent> events;
    for (const auto& [name, body] : sentAnalyticsEvents())
        events.push_back({name, body["params"][0]["value"].asString(), body["params"][1]["value"].asInt64()});
    return events;
}

class PlaySceneTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        manager->gameSpeed = 0;  // a test that tapped the speed button may have saved the fast speed
        // The first two stages' tutorials done: a battle test sees the board, not the guide.
        manager->setTutorEnd(3, true, false);
        manager->setTutorEnd(4, true, false);
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
    }

    void TearDown() override {
        engine::Director::getInstance()->end();
        engine::ReleasePool::instance().drain();
        for (LoadingLayer* overlay : oldOverlays) engine::safeRelease(overlay);
        oldOverlays.clear();
        manager->setReviewClicked(false);
        manager->setFullAdPoint(0);
        SolverTest::TearDown();
    }

    // The battle as the loading overlay opens it, run until the state machine has nothing left
    // to do at the start.
    PlayScene* enterBattle(int mode = 0, int stage = 0, bool stepFirstFrame = true) {
        PlayScene::m_gamemode = mode;
        PlayScene::m_stageIdx = stage;
        // A fresh overlay: it ignores a repeat of the screen it is already loading. The used
        // ones are kept until the test ends, while the screens that held them may still go.
        oldOverlays.push_back(manager->loadingLayer);
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        engine::Scene* scene = PlayScene::scene();
        EXPECT_NE(scene, nullptr);
        engine::Director::getInstance()->runWithScene(scene);
        if (stepFirstFrame) run(kFrame);  // the scene enters
        PlayScene* screen = scene->getChildren().empty() ? nullptr
                                                           : dynamic_cast<PlayScene*>(scene->getChildren().front());
        EXPECT_NE(screen, nullptr);
        return screen;
    }

    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) engine::Director::getInstance()->mainLoop(kFrame);
    }

    std::vector<LoadingLayer*> oldOverlays;

    static GameData* game(PlayScene* screen) { return screen->stageSolver->gameData; }
    static int state(PlayScene* screen) { return game(screen)->state; }

    static void back(PlayScene* screen) { screen->onKeyReleased(engine::KeyCode::KEY_BACK, nullptr); }

    bool pausePopUpShown(PlayScene* screen) const { return screen->pauseLayer->getParent() == screen; }
};

}  // namespace play_scene_test
