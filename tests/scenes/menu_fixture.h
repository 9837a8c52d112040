#pragma once
// The main menu on a running director: the menu's sheets in the frame cache, the sounds
// registered, a fresh loading overlay (it ignores a repeat of the screen it is loading) and the
// manager's run-time flags as a new run has them. The first-play tutorials are done unless a
// test says otherwise.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "kit/json_text.h"
#include "platform/android/java_handlers.h"
#include "platform/audio/audio_engine.h"
#include "scenes/menu_scene.h"
#include "scenes/stage_scene.h"
#include "tests/scenes/front_end_fixture.h"

namespace menu_test {

class MenuTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        loadSheets({"common.plist", "option.plist", "menu.plist", "road.plist", "worldmap_0.plist"});
        ASSERT_TRUE(manager->soundLoad());
        manager->setSoundOn(true);
        manager->setMusicOn(true);
        manager->menuEntered = false;
        manager->menuShowing = false;
        manager->rewardListener = nullptr;
        manager->setMainLayer(nullptr);
        freshSave();
        freshOverlay();
        StageScene::gamemode = -1;
        StageScene::stageIdx = -1;
        android::JavaHandlers::instance().clearCalls();
        audio::AudioEngine::getInstance()->clearCallLog();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        for (LoadingLayer* overlay : oldOverlays) engine::safeRelease(overlay);
        oldOverlays.clear();
        manager->menuEntered = false;
        manager->menuShowing = false;
    }

    // A fresh save (which also forgets the tutorials) with both first-play tutorials done, on
    // which the menu was visited today: no attendance turn is due and the free trial of hero
    // towers was given, so that the menu opens with no entry pop-up.
    void freshSave() {
        manager->initSaveData();
        manager->setTutorEnd(0, true, false);
        manager->setTutorEnd(1, true, false);
        manager->saveData->setLoginTime(manager->nowMs());
        manager->saveData->setAppData(SaveData::kWallet, 4, 2.0f);
    }

    MenuScene* enterMenu() { return enter<MenuScene>(MenuScene::scene()); }

    // A new overlay in place of the manager's; a load the old one started is given up, so it
    // never switches away from a menu entered after it.
    void freshOverlay() {
        if (LoadingLayer* old = manager->loadingLayer) {
            old->unschedule(&LoadingLayer::readLoadingThread);
            oldOverlays.push_back(old);
        }
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
    }

    static bool shown(const engine::Node* node) { return node && node->isVisible(); }

    // The item ids of the "select_content" events sent since the calls were last cleared.
    static std::vector<std::string> selectedContent() {
        std::vector<std::string> items;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "sendAnalytics" || call.args.size() < 2) continue;
            const auto* name = std::get_if<std::string>(&call.args[0].value);
            const auto* body = std::get_if<std::string>(&call.args[1].value);
            Json::Value parsed;
            if (!name || !body || *name != "select_content" || !parseJsonText(*body, parsed)) continue;
            const Json::Value& params = parsed["params"];
            EXPECT_EQ(params[0]["key"].asString(), "content_type");
            EXPECT_EQ(params[0]["value"].asString(), "stagebutton");
            EXPECT_EQ(params[1]["key"].asString(), "item_id");
            items.push_back(params[1]["value"].asString());
        }
        return items;
    }
    static int effects(const std::string& file) {
        return static_cast<int>(audio::AudioEngine::getInstance()->findCalls("playEffect", file).size());
    }
    int loadingId() const { return manager->loadingLayer ? manager->loadingLayer->getLoadingId() : -1; }

    std::vector<LoadingLayer*> oldOverlays;
};

}  // namespace menu_test
