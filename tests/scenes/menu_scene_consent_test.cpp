/*
 * Drives the privacy consent dialogs from the menu's option panel, using simulated taps and Back
 * presses against a fake Java side. Each test starts with consent given and the panel open, then
 * taps the consent button, which stacks a dialog on the menu and stops the map. From there the
 * player keeps the consent, backs out, or confirms a withdrawal in a second dialog. Results are
 * read from the stored consent, the layer stack and the director's ended flag. Time moves only
 * through run(), so checks made before it see the state right after the tap.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/gdpr_manager.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "scenes/gdpr_pop_layer.h"
#include "scenes/menu_scene.h"
#include "tests/scenes/consent_fixture.h"
#include "tests/scenes/menu_fixture.h"

namespace {

using consent_test::ConsentState;
using consent_test::storedConsent;

// A player who agreed at the gate, in the menu with the option panel open.
class MenuConsentTest : public menu_test::MenuTest {
protected:
    // Consent has to be given before the menu is entered, since the tests expect its consent
    // button to be visible. The calls are cleared last, so the counts in a test leave out those
    // made while setting up.
    void SetUp() override {
        MenuTest::SetUp();
        consent_test::freshConsentManager();
        GdprManager::getInstance()->setAgree();
        menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        run(0.6f);
        menu->showOption();
        consent_test::clearCalls();
    }
    // The base tears down first and the manager goes after it, the reverse of the order in SetUp.
    void TearDown() override {
        MenuTest::TearDown();
        GdprManager::purgeGdprManager();
    }

    // A failed ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    void tapNamed(const char* name) {
        engine::Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }
    // The consent dialogs on the menu's stack that are still open.
    int openDialogs() const {
        // A closed dialog can stay on the stack until a later frame, so being on the stack is not
        // enough to count as open. Layers of other types fail the cast and are skipped.
        int count = 0;
        for (const _LayerData& entry : menu->getLayerStack())
            if (auto* dialog = dynamic_cast<GdprPopLayer*>(entry.layer); dialog && !dialog->isClosed()) ++count;
        return count;
    }
    // A missing map view counts as disabled.
    bool mapEnabled() const { return menu->worldMapView && menu->worldMapView->isEnabled(); }
    static bool ended() { return engine::Director::getInstance()->hasEnded(); }

    MenuScene* menu = nullptr;
};

TEST_F(MenuConsentTest, TheConsentButtonClosesTheOptionsAndOpensTheDialogOverAStillMap) {
    ASSERT_TRUE(menu->gdprBtn->isVisible());
    tapNamed("option_gdpr");
    EXPECT_EQ(consent_test::clicks(), 1);
    EXPECT_FALSE(menu->optionShown);
    EXPECT_FALSE(mapEnabled());
    EXPECT_EQ(openDialogs(), 1);
    // The dialog is the top layer and modal, and the menu's own touch listener is off while it is
    // up.
    EXPECT_TRUE(menu->getLayerStack().back().modal);
    EXPECT_FALSE(menu->getTouchListener()->isEnabled());
    const struct {
        const char* name;
        engine::Vec2 position;
    } buttons[] = {{"gdpr_learnmore", {575.0f, 280.0f}}, {"gdpr_keep", {180.0f, 130.0f}}, {"gdpr_withdraw", {500.0f, 130.0f}}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.name);
        engine::Node* button = named(b.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(), b.position);
    }
    // Learning more calls out to Java to open a page and leaves the dialog open.
    tapNamed("gdpr_learnmore");
    EXPECT_EQ(consent_test::javaCalls("gdpr_openUrl"), 1u);
    EXPECT_EQ(openDialogs(), 1);
}

TEST_F(MenuConsentTest, KeepingTheConsentOrCancellingTheWithdrawalChangesNothing) {
    enum Way { TapKeep, BackOnFirst, TapNo, BackOnSecond };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"keep", TapKeep}, {"Back on the dialog", BackOnFirst}, {"withdraw, then no", TapNo},
                 {"withdraw, then Back", BackOnSecond}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed from the second case on, because tapping the consent button closes the panel.
        menu->showOption();
        tapNamed("option_gdpr");
        if (c.way == TapKeep) tapNamed("gdpr_keep");
        if (c.way == BackOnFirst) pressBack();
        if (c.way == TapNo || c.way == BackOnSecond) {
            tapNamed("gdpr_withdraw");
            EXPECT_EQ(openDialogs(), 1) << "the first dialog closes as the second opens";
            EXPECT_FALSE(mapEnabled());
            run(0.05f);
            ASSERT_NE(named("gdpr_yes"), nullptr);
            if (c.way == TapNo) tapNamed("gdpr_no");
            else pressBack();
        }
        // The map comes back at once with the answer, while the stack is checked for being empty
        // only after a short run.
        EXPECT_TRUE(mapEnabled());
        run(0.05f);
        EXPECT_EQ(openDialogs(), 0);
        EXPECT_TRUE(menu->getLayerStack().empty());
        EXPECT_TRUE(menu->getTouchListener()->isEnabled());
        EXPECT_EQ(storedConsent(), (ConsentState{true, false}));
        EXPECT_TRUE(GdprManager::getInstance()->gdprApplies);
        // A confirmed withdrawal ends the app within 0.37 s, so a full second without an end shows
        // that none was scheduled.
        run(1.0f);
        EXPECT_FALSE(ended());
    }
}

TEST_F(MenuConsentTest, AConfirmedWithdrawalIsStoredThenTheMenuGoesDeafAndTheAppEnds) {
    tapNamed("option_gdpr");
    tapNamed("gdpr_withdraw");
    run(0.05f);
    // Unlike openDialogs(), this counts closed dialogs too: after the short run the first one must
    // have left the stack, not merely be closed.
    int notices = 0;
    for (const _LayerData& entry : menu->getLayerStack()) notices += dynamic_cast<GdprPopLayer*>(entry.layer) ? 1 : 0;
    EXPECT_EQ(notices, 1) << "one confirmation";

    // The node is looked up once so that both taps hit the same button with no frame between them.
    engine::Node* yes = named("gdpr_yes");
    ASSERT_NE(yes, nullptr);
    tap(yes);
    tap(yes);  // before the confirmation's removal
    // Checked before any frame runs: the withdrawal is stored by the tap itself, not when the app
    // ends.
    EXPECT_EQ(storedConsent(), (ConsentState{false, true}));
    EXPECT_FALSE(GdprManager::getInstance()->gdprApplies);
    run(0.05f);
    EXPECT_FALSE(menu->getTouchListener()->isEnabled());
    EXPECT_FALSE(menu->getKeyboardListener()->isEnabled());
    EXPECT_FALSE(menu->isEnteredFully());
    EXPECT_FALSE(ended());
    // The end must fall between 0.05 + 0.22 = 0.27 s and 0.27 + 0.1 = 0.37 s after the answer.
    run(0.22f);  // 0.27 s after the answer
    EXPECT_FALSE(ended());
    run(0.1f);
    EXPECT_TRUE(ended());
}

}  // namespace
