#pragma once
// The upgrade screen's tower and skill tabs on a running director: the screen's sheets in the
// frame cache, the strings loaded, a fresh loading overlay, the tutorial done unless a test says
// otherwise, known upgrade durations and ruby prices, and the app clock under the test's hand.

#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/loading_layer.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "kit/json_text.h"
#include "platform/android/java_handlers.h"
#include "platform/engine/label.h"
#include "scenes/upgrade_scene.h"
#include "tests/scenes/front_end_fixture.h"

namespace upgrade_test {

inline constexpr int kMinutes = 30;  // every upgrade's duration in these tests
inline constexpr int64_t kMinuteMs = 60000;

class UpgradeTabsTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        loadSheets({"common.plist", "upgrade.plist", "stageback.plist", "stage.plist"});
        ASSERT_TRUE(manager->stringLoad());
        oldOverlay = manager->loadingLayer;
        manager->loadingLayer = LoadingLayer::create();
        engine::safeRetain(manager->loadingLayer);
        manager->setTutorEnd(1, true, false);
        VarList* vars = VarList::getInstance();
        vars->setTowerHeroSkillUpDefaultRuby(5);
        vars->setTowerHeroSkillUpBaseTime(20);
        for (int group = 0; group < 3; ++group)
            for (int level = 0; level <= 15; ++level) vars->setTowerHeroSkillUpMinute(group, level, kMinutes);
        // A clock of the test's own, well away from the epoch.
        manager->setSvrTimeMs(1800000000);
        for (int slot = 0; slot < UpgradeScene::kSlotCount; ++slot) manager->setUpgradeEndShow(slot, false);
        android::JavaHandlers::instance().clearCalls();
        UpgradeScene::initTapIndex = 0;
        UpgradeScene::beforemode = 0;
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        engine::safeRelease(manager->loadingLayer);
        manager->loadingLayer = oldOverlay;
        VarList::purgeSharedVarLIst();
    }

    UpgradeScene* open(int tab) {
        UpgradeScene::initTapIndex = tab;
        return enter<UpgradeScene>(UpgradeScene::scene());
    }

    SaveData& save() { return *manager->saveData; }
    // A fresh save, which forgets the tutorials too: this one stays done.
    void freshSave() {
        manager->initSaveData();
        manager->setTutorEnd(1, true, false);
    }
    int rubies() { return static_cast<int>(save().getAppData(0, 1)); }
    int gold() { return static_cast<int>(save().getAppData(0, 2)); }
    // The app clock moved on, as a clock set forward on the phone moves it.
    void advanceClock(int64_t ms) { manager->clockMs += ms; }
    // A slot running with `msLeft` milliseconds to go.
    void running(int slot, int64_t msLeft) {
        save().setUpgradeState(slot, 1);
        save().setUpgradeEndTime(slot, manager->nowMs() + msLeft);
    }

    static bool shown(const engine::Node* node) { return CCTouchSprite::getIsParentVisible(node); }
    static std::string text(const engine::Label* label) { return label ? label->getString() : "(none)"; }

    // The parsed bodies of the analytics events of that name since the calls were cleared.
    static std::vector<Json::Value> analytics(const std::string& event) {
        std::vector<Json::Value> bodies;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "sendAnalytics" || call.args.size() < 2) continue;
            const auto* name = std::get_if<std::string>(&call.args[0].value);
            const auto* body = std::get_if<std::string>(&call.args[1].value);
            Json::Value parsed;
            if (name && body && *name == event && parseJsonText(*body, parsed)) bodies.push_back(parsed);
        }
        return bodies;
    }
    // The game-service commands sent with that "cmd" since the calls were cleared.
    static std::vector<Json::Value> gameCommands(const std::string& cmd) {
        std::vector<Json::Value> commands;
        for (const android::JavaCall& call : android::JavaHandlers::instance().calls()) {
            if (call.methodName != "vlPlayGameMessage" || call.args.empty()) continue;
            const auto* body = std::get_if<std::string>(&call.args[0].value);
            Json::Value parsed;
            if (body && parseJsonText(*body, parsed) && parsed["cmd"].asString() == cmd) commands.push_back(parsed);
        }
        return commands;
    }

    // The first node of that name under root, depth first.
    static engine::Node* findNamed(engine::Node* root, const std::string& name) {
        if (!root) return nullptr;
        if (root->getName() == name) return root;
        for (engine::Node* child : root->getChildren())
            if (engine::Node* found = findNamed(child, name)) return found;
        return nullptr;
    }

    // The pop-up on top of the screen's layer stack, if it is one of the screen's messages.
    static VlLayer* topPopUp(UpgradeScene* screen, const std::string& name) {
        const auto& stack = screen->getLayerStack();
        if (stack.empty()) return nullptr;
        VlLayer* top = stack.back().layer;
        return top && top->getName() == name ? top : nullptr;
    }

    LoadingLayer* oldOverlay = nullptr;
};

}  // namespace upgrade_test
