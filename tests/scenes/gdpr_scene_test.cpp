/*
 * Puts the consent gate on screen with consent marked as needed, then presses its buttons or the
 * back key and checks what was stored, which scene runs next and whether the app has ended. SetUp
 * leaves the entered scene in gate and the consent manager in gdpr, and dialog() looks the pop-up
 * up anew on the gate's layer stack at each call. The recorded calls are cleared as the last step
 * of SetUp, so a count in a test covers only what that test triggers.
 */
#include "scenes/gdpr_scene.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/transition.h"
#include "scenes/gdpr_pop_layer.h"
#include "scenes/logo.h"
#include "tests/scenes/consent_fixture.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

using consent_test::ConsentState;
using consent_test::storedConsent;

class GdprSceneTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(manager->soundLoad());
        consent_test::freshConsentManager();
        // Taken after the manager has been renewed; both flags have to be set before
        // GdprScene::scene() builds the gate.
        gdpr = GdprManager::getInstance();
        gdpr->needConsent = true;
        gdpr->gdprApplies = true;
        gate = enter<GdprScene>(GdprScene::scene());
        ASSERT_NE(gate, nullptr);
        run(front_end_test::kFrame);
        consent_test::clearCalls();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        // Purged last, so the manager outlasts the teardown of the base fixture.
        GdprManager::purgeGdprManager();
    }

    // Null both for an empty stack and for a top layer of another type, so one null check in a
    // test covers both.
    GdprPopLayer* dialog() const {
        if (gate->getLayerStack().empty()) return nullptr;
        return dynamic_cast<GdprPopLayer*>(gate->getLayerStack().back().layer);
    }
    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }

    GdprManager* gdpr = nullptr;
    GdprScene* gate = nullptr;
};

TEST_F(GdprSceneTest, TheGateIsTheModalDialogWithItsPicturesAndTwoButtons) {
    GdprPopLayer* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(gate->getLayerStack().back().modal);
    // The scene's own listeners stay off while the modal dialog is up, so input reaches only the
    // dialog.
    EXPECT_FALSE(gate->getTouchListener()->isEnabled());
    EXPECT_FALSE(gate->getKeyboardListener()->isEnabled());
    EXPECT_FALSE(shown->getCloseButton()->isVisible());
    const struct {
        const char* name;
        engine::Vec2 position;
    } buttons[] = {{"gdpr_learnmore", {575.0f, 280.0f}}, {"gdpr_agree", {338.0f, 130.0f}}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        engine::Node* button = named(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getParent(), shown->getBoard());
        EXPECT_EQ(button->getPosition(), b.position);
    }
    // The title and the text, as pictures on the board.
    int pictures = 0;
    for (engine::Node* child : shown->getBoard()->getChildren())
        if (child->getPosition() == engine::Vec2(330.0f, 612.0f) || child->getPosition() == engine::Vec2(338.0f, 435.0f))
            ++pictures;
    EXPECT_EQ(pictures, 2);
}

TEST_F(GdprSceneTest, LearnMoreOpensTheDescriptionPageAndKeepsTheDialog) {
    front_end_test::FrontEndTest::tap(named("gdpr_learnmore"));
    EXPECT_EQ(consent_test::javaCalls("gdpr_openUrl"), 1u);
    run(0.1f);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_FALSE(dialog()->isClosed());
    // A default ConsentState stands for nothing stored: reading the description is no answer.
    EXPECT_EQ(storedConsent(), ConsentState{});
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
}

TEST_F(GdprSceneTest, AgreeStoresTheConsentAndFadesToTheLogoOnce) {
    engine::Node* agree = named("gdpr_agree");
    ASSERT_NE(agree, nullptr);
    tap(agree);
    // The second tap comes before a frame has run, on a dialog that is already closed; it must not
    // start a second transition.
    tap(agree);
    EXPECT_EQ(storedConsent(), (ConsentState{true, false}));
    EXPECT_TRUE(gdpr->gdprApplies);
    EXPECT_TRUE(dialog()->isClosed());
    run(front_end_test::kFrame);
    auto* fade = dynamic_cast<engine::TransitionFade*>(running());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.1f);
    ASSERT_NE(fade->getInScene(), nullptr);
    ASSERT_EQ(fade->getInScene()->getChildrenCount(), 1u);
    EXPECT_NE(dynamic_cast<Logo*>(fade->getInScene()->getChildren().front()), nullptr);
    // Outlasts the 0.1 s fade, so the running scene is now the logo's own and no longer the
    // transition.
    run(0.2f);
    ASSERT_FALSE(running()->getChildren().empty());
    EXPECT_NE(dynamic_cast<Logo*>(running()->getChildren().front()), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
}

TEST_F(GdprSceneTest, BackEndsTheAppWithNothingStored) {
    pressBack();
    pressBack();
    run(front_end_test::kFrame);
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
    EXPECT_EQ(storedConsent(), ConsentState{});
    EXPECT_FALSE(GdprManager::getInstance()->getGdprAgree());
}

}  // namespace
