/*
 * Opens the consent dialog on a small screen of the test's own and checks which answer each way of
 * closing it delivers, and how often. Taps and Back enter through the view, the dialog calls the
 * screen's handlers, and these count into g_answers, which the tests compare as a whole. The later
 * tests turn on lifetime: a dialog dropped without an answer reports "no", but not to a screen
 * that is itself being destroyed.
 */
#include "scenes/gdpr_pop_layer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "tests/scenes/consent_fixture.h"
#include "tests/scenes/front_end_fixture.h"

namespace {

using consent_test::clicks;

// What the dialog's answers reached. Static, so that a call into a screen that is already being
// destroyed still shows.
struct Answers {
    int yes = 0;
    int no = 0;
    int ok = 0;
    int extra = 0;
    int hide = 0;
    // Comparing the whole record means that an answer nobody expected fails a test just as a
    // missing one does.
    bool operator==(const Answers&) const = default;
};
Answers g_answers;

// The screen that opens the dialog and receives its answers.
class AnswerScreen : public VlLayer {
public:
    static AnswerScreen* create() { return engine::createAutoreleased<AnswerScreen>(); }
    const char* typeName() const override { return "AnswerScreen"; }
    void yes() { ++g_answers.yes; }
    void no() { ++g_answers.no; }
    void ok() { ++g_answers.ok; }
    void extra() { ++g_answers.extra; }
    void hide() { ++g_answers.hide; }
};

class GdprPopLayerTest : public front_end_test::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(manager->soundLoad());
        manager->setSoundOn(true);
        // The counters are static and would carry over from the previous test.
        g_answers = {};
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(AnswerScreen::create());
        screen = enter<AnswerScreen>(scene);
        ASSERT_NE(screen, nullptr);
    }

    // A dialog with the buttons asked for, named by kind, shown modal on the screen.
    GdprPopLayer* open(bool withNo = true, bool withClose = false) {
        GdprPopLayer* dialog = GdprPopLayer::create();
        EXPECT_NE(dialog, nullptr);
        if (!dialog) return nullptr;
        dialog->addYesBtn("gdpr/bt_yes.webp", 180.0f, 130.0f, screen, &AnswerScreen::yes)->setName("yes");
        if (withNo) dialog->addNoBtn("gdpr/bt_no.webp", 500.0f, 130.0f, screen, &AnswerScreen::no)->setName("no");
        dialog->addOkBtn("gdpr/bt_agree_a.webp", 338.0f, 230.0f, screen, &AnswerScreen::ok)->setName("ok");
        dialog->addExtraBtn("gdpr/learnmore.webp", 575.0f, 280.0f, screen, &AnswerScreen::extra)->setName("extra");
        dialog->setHideFunc(screen, &AnswerScreen::hide);
        // The names are what tapNamed() searches for. The search skips invisible nodes, so the
        // close button can be tapped only when withClose is true.
        dialog->getCloseButton()->setName("close");
        dialog->getCloseButton()->setVisible(withClose);
        screen->addLayer(dialog, true, 0);
        run(front_end_test::kFrame);
        // Drops what opening the dialog logged, so that clicks() starts from zero.
        consent_test::clearCalls();
        return dialog;
    }
    bool onStack(const GdprPopLayer* dialog) const {
        // Only addresses are compared and the dialog is never dereferenced, so this may be asked
        // after the dialog has been destroyed.
        for (const _LayerData& entry : screen->getLayerStack())
            if (entry.layer == dialog) return true;
        return false;
    }
    // Hides the base class's version of the same name. A failed ASSERT_NE leaves this helper only,
    // and the calling test goes on.
    static void tapNamed(const char* name) {
        engine::Node* node = named(name);
        ASSERT_NE(node, nullptr) << name;
        tap(node);
    }
    // Sent through the view, so the key reaches whichever layer is listening, whereas the base
    // class's back() calls one given screen directly.
    static void pressBack() {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        view->handleKey(engine::KeyCode::KEY_BACK, true);
        view->handleKey(engine::KeyCode::KEY_BACK, false);
    }

    // The scene owns the screen. This pointer goes stale once that scene is replaced or ended, and
    // must be set again before further use.
    AnswerScreen* screen = nullptr;
};

TEST_F(GdprPopLayerTest, BuildsTheDimmedBoardWithAHiddenCloseButtonAndPressedLooks) {
    GdprPopLayer* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(screen->getLayerStack().back().modal);
    EXPECT_FALSE(screen->getTouchListener()->isEnabled());
    ASSERT_NE(dialog->getBoard(), nullptr);
    EXPECT_EQ(dialog->getBoard()->getPosition(), engine::Vec2(640.0f, 360.0f));
    EXPECT_EQ(dialog->getBoard()->getContentSize(), engine::Size(660.0f, 700.0f));
    CCTouchSprite* close = dialog->getCloseButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getParent(), dialog->getBoard());
    EXPECT_EQ(close->getPosition(), engine::Vec2(580.0f, 585.0f));
    EXPECT_EQ(close->getAnchorPoint(), engine::Vec2(0.0f, 0.0f));
    EXPECT_EQ(close->getLocalZOrder(), 100);
    // open() left the button hidden, so it is shown first; otherwise the check below would pass
    // without the call doing anything.
    dialog->getCloseButton()->setVisible(true);
    dialog->hide_CloseX_Btn();
    EXPECT_FALSE(close->isVisible());

    auto* yes = dynamic_cast<CCTouchSprite*>(named("yes"));
    ASSERT_NE(yes, nullptr);
    EXPECT_EQ(yes->getParent(), dialog->getBoard());
    auto* pressed = dynamic_cast<engine::Sprite*>(yes->getChildByTag(CCTouchSprite::SELECTED_TAG));
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->getOpacity(), 200);
    EXPECT_EQ(pressed->getColor(), engine::Color3B(125, 147, 185));
    EXPECT_FLOAT_EQ(pressed->getScale(), 299.0f / 300.0f);
}

TEST_F(GdprPopLayerTest, EachButtonRunsItsAnswerOnceAndTheClosingOnesCloseOnce) {
    const struct {
        const char* button;
        Answers expected;
        bool closes;
    } cases[] = {
        {"yes", {.yes = 1}, true},   {"no", {.no = 1}, true},          {"ok", {.ok = 1}, true},
        {"close", {.hide = 1}, true}, {"extra", {.extra = 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        g_answers = {};
        GdprPopLayer* dialog = open(true, true);
        ASSERT_NE(dialog, nullptr);
        // The second tap lands before the removal 0.01 s later.
        tapNamed(c.button);
        tapNamed(c.button);
        EXPECT_EQ(g_answers, c.expected);
        EXPECT_EQ(dialog->isClosed(), c.closes);
        // A closing button clicks once because the second tap is ignored, while "extra" leaves the
        // dialog open and clicks both times.
        EXPECT_EQ(clicks(), c.closes ? 1 : 2);
        pressBack();  // a closed dialog ignores Back too
        // Only the "extra" dialog is still open here, and Back then gives its "no" answer: 0
        // expected plus 1. For "no" the sum stays at 1 + 0, for "yes" at 0.
        EXPECT_EQ(g_answers.no + g_answers.hide, c.expected.no + c.expected.hide + (c.closes ? 0 : 1));
        // By now every dialog is closed, "extra" by the Back press, and 0.05 s outlasts the
        // delayed removal.
        run(0.05f);
        EXPECT_FALSE(onStack(dialog));
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
        // Takes away a dialog that failed to close, so that it cannot catch the next case's taps.
        if (!screen->getLayerStack().empty()) screen->removeLayer(screen->getLayerStack().back().layer);
    }
}

TEST_F(GdprPopLayerTest, BackRunsTheNoAnswerElseTheCloseAnswerWithoutASound) {
    const struct {
        const char* name;
        bool withNo;
        Answers expected;
    } cases[] = {{"with a no answer", true, {.no = 1}}, {"without one", false, {.hide = 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g_answers = {};
        GdprPopLayer* dialog = open(c.withNo);
        ASSERT_NE(dialog, nullptr);
        pressBack();
        // The second press shows that a closed dialog does not answer again.
        pressBack();
        EXPECT_EQ(g_answers, c.expected);
        EXPECT_TRUE(dialog->isClosed());
        EXPECT_EQ(clicks(), 0);
        run(0.05f);
        EXPECT_FALSE(onStack(dialog));
    }
}

TEST_F(GdprPopLayerTest, AnUnansweredDialogReportsNoOnlyToATargetThatStillStands) {
    // Dropped by its screen: the screen hears "no" once.
    GdprPopLayer* dropped = open();
    ASSERT_NE(dropped, nullptr);
    screen->removeLayer(dropped);
    // Nothing else holds the dialog after its removal, so the drain destroys it and its "no" must
    // have arrived by then.
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(g_answers, (Answers{.no = 1}));

    // Answered, then gone: nothing more.
    g_answers = {};
    open();
    tapNamed("ok");
    run(0.05f);
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(g_answers, (Answers{.ok = 1}));

    // Torn down with its screen: nothing reaches the dying screen.
    g_answers = {};
    ASSERT_NE(open(), nullptr);
    // Entering another scene replaces the one that holds the screen and its open dialog. From here
    // on the screen pointer must not be used until it is set again below.
    enter<VlLayer>([] {
        engine::Scene* empty = engine::Scene::create();
        empty->addChild(VlLayer::create());
        return empty;
    }());
    run(0.05f);
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(g_answers, Answers{});

    // Opened and torn down with its screen before a frame has passed: the dialog outlives the
    // screen by its pending autorelease, and still calls nothing.
    g_answers = {};
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(AnswerScreen::create());
    screen = enter<AnswerScreen>(scene);
    ASSERT_NE(screen, nullptr);
    // Built by hand because open() steps a frame, which would use up the pending autorelease this
    // case depends on.
    GdprPopLayer* late = GdprPopLayer::create();
    ASSERT_NE(late, nullptr);
    late->addNoBtn("gdpr/bt_no.webp", 500.0f, 130.0f, screen, &AnswerScreen::no);
    screen->addLayer(late, true, 0);
    engine::Director::getInstance()->end();
    EXPECT_EQ(g_answers, Answers{});
}

}  // namespace
