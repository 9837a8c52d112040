/*
 * Plays the agreement screen on a running director and checks what the player sees, what the
 * manager stores and where the screen leads. A test enters the scene through enterAgree(), taps
 * the two check boxes, lets engine time pass and then reads the manager's agree flag and the
 * running scene. The flag is set only after both boxes have stayed ticked for half a second, so
 * the lengths of the run() calls are part of what is tested. The manager and the consent manager
 * outlive a single screen, so cases that share a test reset the state they depend on.
 */
#include "scenes/agree_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/cross_manager.h"
#include "gamedata/game_raw_data.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"
#include "platform/engine/ui_scroll_view.h"
#include "scenes/gdpr_scene.h"
#include "scenes/logo.h"
#include "tests/scenes/consent_fixture.h"
#include "tests/scenes/front_end_fixture.h"

namespace {


class AgreeSceneTest : public front_end_test::FrontEndTest {
protected:
    // The click counts come from the audio engine's call log, so the sound is loaded and switched
    // on before any tap. The consent manager is rebuilt so that a decision from an earlier test
    // cannot change where the screen leads.
    void SetUp() override {
        FrontEndTest::SetUp();
        ASSERT_TRUE(manager->soundLoad());
        manager->setSoundOn(true);
        consent_test::freshConsentManager();
    }
    // The base class ends the director and drains the pool first, so the screens are gone before
    // the consent manager is purged.
    void TearDown() override {
        FrontEndTest::TearDown();
        GdprManager::purgeGdprManager();
    }

    AgreeScene* enterAgree() {
        AgreeScene* screen = enter<AgreeScene>(AgreeScene::scene());
        run(0.1f);
        // Cleared after the entry frames, so clicks() counts only the taps the test makes itself.
        consent_test::clearCalls();
        return screen;
    }
    static engine::Scene* running() { return engine::Director::getInstance()->getRunningScene(); }
    // The screen the running fade leads to, or null.
    template <class T>
    static T* fadingTo(float duration) {
        // Null covers three cases: no fade is running, the incoming scene is empty, or its first
        // child is not a T. The duration is checked only once a fade with a screen has been found.
        auto* fade = dynamic_cast<engine::TransitionFade*>(running());
        if (!fade || !fade->getInScene() || fade->getInScene()->getChildren().empty()) return nullptr;
        EXPECT_FLOAT_EQ(fade->getDuration(), duration);
        return dynamic_cast<T*>(fade->getInScene()->getChildren().front());
    }
    // The labels of a panel's text, top first.
    static std::vector<std::string> panelTexts(const char* viewName) {
        std::vector<std::string> texts;
        auto* view = dynamic_cast<engine::ui::ScrollView*>(named(viewName));
        // ASSERT_NE needs a function returning void, so a missing panel is recorded as a failure
        // here and an empty list goes back to the caller.
        EXPECT_NE(view, nullptr) << viewName;
        if (!view || view->getInnerContainer()->getChildren().empty()) return texts;
        std::vector<engine::Label*> labels;
        for (engine::Node* child : view->getInnerContainer()->getChildren().front()->getChildren())
            if (auto* label = dynamic_cast<engine::Label*>(child)) labels.push_back(label);
        // The y axis points up, so the greater y comes first. The sort is not stable: labels at
        // equal heights would come out in no fixed order.
        std::sort(labels.begin(), labels.end(),
                  [](engine::Label* a, engine::Label* b) { return a->getPosition().y > b->getPosition().y; });
        for (engine::Label* label : labels) texts.push_back(label->getString());
        return texts;
    }
};

TEST_F(AgreeSceneTest, BothPanelsReadTheTermsInKeyOrderFromTheTop) {
    AgreeScene* screen = enterAgree();
    ASSERT_NE(screen, nullptr);
    const engine::ValueMap terms = engine::FileUtils::getInstance()->getValueMapFromFile("raw/agree_k.xml");
    ASSERT_FALSE(terms.empty());
    const struct {
        const char* view;
        int first;
        int last;
    } panels[] = {{"agree_service_text", 0, 93}, {"agree_personal_text", 100, 141}};
    for (const auto& p : panels) {
        SCOPED_TRACE(p.view);
        std::vector<std::string> expected;
        // Both ends are included, which gives 94 texts for the first panel and 42 for the second.
        // The key must be spelled as in the content file, since at() throws on a missing one.
        for (int n = p.first; n <= p.last; ++n) expected.push_back(terms.at("agree_cotent_" + std::to_string(n)).asString());
        EXPECT_EQ(panelTexts(p.view), expected);
        auto* view = dynamic_cast<engine::ui::ScrollView*>(named(p.view));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getContentSize(), engine::Size(558.0f, 598.0f));
        // The top of the text in view: the container's top edge at the view's top.
        const float height = view->getInnerContainerSize().height;
        EXPECT_GT(height, 598.0f);
        // The container's position is its lower edge. With a height of 1000, for example, it must
        // stand at y = -402 for its top to meet the view's top at 598.
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y + height, 598.0f);
    }
    const struct {
        CCTouchSprite* box;
        engine::Sprite* tick;
        float x;
    } boxes[] = {{screen->serviceCheckBox, screen->serviceTick, 320.0f},
                 {screen->personalCheckBox, screen->personalTick, 960.0f}};
    for (const auto& b : boxes) {
        ASSERT_NE(b.box, nullptr);
        ASSERT_NE(b.tick, nullptr);
        EXPECT_EQ(b.box->getPosition(), engine::Vec2(300.0f, -40.0f));
        EXPECT_EQ(b.box->getScale(), 1.5f);
        EXPECT_EQ(b.tick->getParent(), b.box);
        EXPECT_FALSE(b.tick->isVisible());
        // Both boxes have the same position inside their parents, so the parent's x is what tells
        // the left panel from the right one.
        EXPECT_NEAR(b.box->getParent()->getPosition().x, b.x, 0.01f);
    }
}

TEST_F(AgreeSceneTest, TheAgreementIsStoredHalfASecondAfterBothBoxesAreTickedAndStillTicked) {
    enum Step { Service, Personal, Wait };
    const struct {
        const char* name;
        std::vector<Step> steps;  // each Wait is 0.2 s
        bool agreed;
    } cases[] = {
        {"service only", {Service}, false},
        {"service ticked and unticked, then personal", {Service, Service, Personal}, false},
        {"both", {Service, Personal}, true},
        {"personal first", {Personal, Service}, true},
        {"one unticked during the wait", {Service, Personal, Wait, Personal}, false},
        {"unticked and ticked again during the wait", {Service, Personal, Wait, Personal, Wait, Personal}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared by the cases, and an agreed case would leave the flag set for the
        // next one.
        manager->setAgree(false);
        AgreeScene* screen = enterAgree();
        ASSERT_NE(screen, nullptr);
        for (Step step : c.steps) {
            if (step == Wait) run(0.2f);
            if (step == Service) tap(screen->serviceCheckBox);
            if (step == Personal) tap(screen->personalCheckBox);
        }
        // Unticking clicks as well, so each step but Wait counts: the last case has six steps and
        // four clicks.
        EXPECT_EQ(consent_test::clicks(), static_cast<int>(std::count_if(c.steps.begin(), c.steps.end(),
                                                                         [](Step s) { return s != Wait; })));
        EXPECT_EQ(screen->serviceTick->isVisible(), screen->serviceChecked);
        EXPECT_EQ(screen->personalTick->isVisible(), screen->personalChecked);
        // In the last case the final tick comes 0.4 s after both boxes were first ticked. Had the
        // first wait gone on, it would have run out 0.1 s into this run, so a flag still false
        // shows that the wait starts anew.
        run(0.45f);
        EXPECT_FALSE(manager->getAgree()) << "not before 0.5 s from the last tick";
        run(0.1f);
        EXPECT_EQ(manager->getAgree(), c.agreed);
        EXPECT_EQ(screen->getTouchListener()->isEnabled(), !c.agreed);
        if (c.agreed) {
            // The new scene takes over on a later frame than the one that asked for it.
            run(front_end_test::kFrame);
            EXPECT_NE(fadingTo<Logo>(0.5f), nullptr);
        } else {
            ASSERT_FALSE(running()->getChildren().empty());
            EXPECT_EQ(running()->getChildren().front(), screen);
        }
    }
}

TEST_F(AgreeSceneTest, LeavesForTheGateWhenConsentIsDueElseForTheLogoNamingTheApp) {
    for (const bool consentDue : {false, true}) {
        SCOPED_TRACE(consentDue);
        GdprManager::getInstance()->needConsent = consentDue;
        // Emptied for each case, so the name found below must have been set by this case's screen.
        CrossManager::getInstance()->setNotiOnKoreanAppname("");
        AgreeScene* screen = enterAgree();
        ASSERT_NE(screen, nullptr);
        tap(screen->serviceCheckBox);
        tap(screen->personalCheckBox);
        // Long enough for the half second wait, yet short enough that the 0.5 s fade is still
        // running when it is examined.
        run(0.6f);
        ASSERT_TRUE(manager->getAgree());
        if (consentDue)
            EXPECT_NE(fadingTo<GdprScene>(0.5f), nullptr);
        else
            EXPECT_NE(fadingTo<Logo>(0.5f), nullptr);
        EXPECT_EQ(CrossManager::getInstance()->getNotiOnKoreanAppname(), manager->getstringDataStr("appname"));
        // Without this, two empty names would pass the comparison above.
        EXPECT_FALSE(CrossManager::getInstance()->getNotiOnKoreanAppname().empty());
        // Lets the fade finish, so the next case starts from a plain running scene.
        run(0.6f);
    }
}

TEST_F(AgreeSceneTest, BackEndsTheAppWithNothingStored) {
    AgreeScene* screen = enterAgree();
    ASSERT_NE(screen, nullptr);
    tap(screen->serviceCheckBox);
    back(screen);
    run(front_end_test::kFrame);
    EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
    EXPECT_FALSE(manager->getAgree());
}

TEST_F(AgreeSceneTest, WithoutItsContentTheScreenHasEmptyPanelsAndStillAgrees) {
    // No terms, no sheet: only the empty directory on the search path. The balance tables
    // come in with the screen when the manager has none.
    delete manager->gameRawData;
    manager->gameRawData = nullptr;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(content.path());
    files->setSearchPaths({content.path()});
    // Lookups remembered from the full search path would otherwise still find the content.
    files->purgeCachedEntries();
    AgreeScene* screen = enterAgree();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->texts.empty());
    for (const std::string& text : panelTexts("agree_service_text")) EXPECT_EQ(text, "");
    // Keys 100 to 141 make 42 labels, which are created even when their texts are missing.
    EXPECT_EQ(panelTexts("agree_personal_text").size(), 42u);
    // With no sheet loaded the handlers are called directly instead of tapping the boxes. The
    // touch must be accepted at its beginning before its end is sent.
    for (auto handler : {&AgreeScene::onClick_Agree, &AgreeScene::onClick_Agree2}) {
        ASSERT_TRUE((screen->*handler)(nullptr, nullptr, CLICK_EVENT_BEGAN, 0, true));
        (screen->*handler)(nullptr, nullptr, CLICK_EVENT_ENDED, 0, true);
    }
    run(0.6f);
    EXPECT_TRUE(manager->getAgree());
}

}  // namespace
