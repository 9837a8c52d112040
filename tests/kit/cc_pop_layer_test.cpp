#include "kit/cc_pop_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "tests/kit/touch_scene.h"
#include "tests/platform/engine/file_fixtures.h"

namespace {

using engine::Vec2;
using kit_test::Log;
using kit_test::LoggingLayer;

// What a screen's answers would do: log their name, then run `then` when one is given.
class Answers : public engine::Ref {
public:
    void yes() { note("yes"); }
    void no() { note("no"); }
    void ok() { note("ok"); }
    void hide() { note("hide"); }
    void noClick() { note("noClick"); }

    Log* log = nullptr;
    std::function<void(const std::string&)> then;

private:
    void note(const std::string& what) {
        log->push_back(what);
        if (then) then(what);
    }
};

// A screen whose no-click answer is its own member, as the game's screens have it. Its
// destructor logs, so a callback that came after it would show in the log.
class OwnerScreen : public VlLayer {
public:
    static OwnerScreen* create(Log* log) {
        return kit_test::makeNode<OwnerScreen>([&](OwnerScreen* screen) { screen->log_ = log; });
    }
    ~OwnerScreen() override { log_->push_back("owner destroyed"); }
    void noClick() { log_->push_back("owner.noClick"); }

private:
    Log* log_ = nullptr;
};

// An overlay of a screen that opens its pop-ups on that screen and answers them itself.
class Overlay : public VlLayer {
public:
    static Overlay* create(Log* log) {
        return kit_test::makeNode<Overlay>([&](Overlay* overlay) { overlay->log_ = log; });
    }
    ~Overlay() override { log_->push_back("overlay destroyed"); }
    void ok() { log_->push_back("overlay.ok"); }
    void noClick() { log_->push_back("overlay.noClick"); }

private:
    Log* log_ = nullptr;
};

// A running 1280 x 720 scene with screen S, the pop-up's sprite frames, its two click sounds
// and pictures on disk for the file forms. The panel (500 x 410 at (640, 360)) has its
// bottom-left corner at (390, 155).
class CCPopLayerTest : public kit_test::TouchScene {
protected:
    void SetUp() override {
        TouchScene::SetUp();
        answers.log = &log;
        screen = LoggingLayer::create("S", &log);
        scene->addChild(screen);

        engine::Texture2D* sheet = engine::Texture2D::createWithSize("popup_sheet.png", 1024, 1024);
        addFrame(sheet, "common/popup_ninepatch.webp", {0, 0, 150, 150});
        addFrame(sheet, "common/close.webp", {200, 0, 60, 60});
        addFrame(sheet, "common/ok.webp", {300, 0, 120, 50});
        addFrame(sheet, "common/yes.webp", {300, 100, 120, 50});
        addFrame(sheet, "common/no.webp", {300, 200, 120, 50});
        addFrame(sheet, "common/no_on.webp", {300, 300, 120, 50});

        content.write("mfx/click.ogg", "ogg");
        content.write("mfx/cancel.ogg", "ogg");
        content.write("pics/yes.png", engine_test::pngHeader(120, 50));
        content.write("pics/yes_on.png", engine_test::pngHeader(120, 50));
        engine::FileUtils::getInstance()->setDefaultResourceRootPath(content.path());
        engine::FileUtils::getInstance()->setWritablePath(writable.path());
        engine::SettingsStore::destroyInstance();

        AppManager* manager = AppManager::sharedAppManager();
        (*manager->soundMap)["BTN_CLICK"] = engine::Value("click.ogg");
        (*manager->soundMap)["BTN_CANCLE_QUIT"] = engine::Value("cancel.ogg");
        (*manager->soundRegistry)["BTN_CLICK"] = true;
        (*manager->soundRegistry)["BTN_CANCLE_QUIT"] = true;
        audio::AudioEngine::getInstance()->clearCallLog();
    }

    void TearDown() override {
        TouchScene::TearDown();
        AppManager* manager = AppManager::sharedAppManager();
        manager->soundMap->clear();
        manager->soundRegistry->clear();
        engine::SettingsStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        audio::AudioEngine::end();
    }

    static void addFrame(engine::Texture2D* sheet, const char* name, engine::Rect rect) {
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(engine::SpriteFrame::createWithTexture(sheet, rect),
                                                                name);
    }

    // Answers of their own, freed through release() like any target of a pop-up.
    Answers* newAnswers() {
        auto* fresh = new Answers();
        fresh->log = &log;
        fresh->autorelease();
        return fresh;
    }

    // A pop-up shown modally on `owner` (the screen by default), as the screens do.
    CCPopLayer* open(VlLayer* owner = nullptr) {
        CCPopLayer* pop = CCPopLayer::create();
        (owner ? owner : screen)->addLayer(pop, true, 0);
        return pop;
    }

    // The common question: Yes at (375, 89), No at (125, 89), close button showing.
    CCPopLayer* openQuestion(VlLayer* owner = nullptr) {
        CCPopLayer* pop = open(owner);
        pop->addYesBtnFrame("common/yes.webp", 375, 89, &answers, &Answers::yes);
        pop->addNoBtnFrame("common/no.webp", 125, 89, &answers, &Answers::no);
        pop->setHideClickFunc(&answers, &Answers::hide);
        return pop;
    }

    // The common notice: Ok at (250, 89), close button hidden.
    CCPopLayer* openNotice(VlLayer* owner = nullptr) {
        CCPopLayer* pop = open(owner);
        pop->hide_Back_Btn();
        pop->addOkBtnFrame("common/ok.webp", 250, 89, &answers, &Answers::ok);
        return pop;
    }

    static Vec2 onPanel(const CCPopLayer* pop, Vec2 at) { return pop->getPanel()->convertToWorldSpace(at); }
    void tapPanel(const CCPopLayer* pop, Vec2 at) { tap(onPanel(pop, at)); }
    // The close button is anchored at its bottom-left corner; tap its middle.
    void tapClose(const CCPopLayer* pop) {
        const Vec2 corner = pop->getCloseButton()->getPosition();
        tapPanel(pop, {corner.x + 30, corner.y + 30});
    }

    // The effect files played so far, in order.
    static std::vector<std::string> sounds() {
        std::vector<std::string> files;
        for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->findCalls("playEffect"))
            files.push_back(call.file);
        return files;
    }

    // Lets the 0.01 s removal run.
    void settle() {
        frame();
        frame();
    }

    bool onStack(const VlLayer* owner, const VlLayer* layer) const {
        const auto& stack = owner->getLayerStack();
        return std::any_of(stack.begin(), stack.end(), [&](const _LayerData& e) { return e.layer == layer; });
    }

    engine_test::TempDir content, writable;
    Log log;
    Answers answers;
    LoggingLayer* screen = nullptr;
};

// --- layout ------------------------------------------------------------------------------------

TEST_F(CCPopLayerTest, BuildsTheDimmedPanelWithCloseButtonAndMessage) {
    CCPopLayer* pop = open();
    EXPECT_EQ(pop->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(pop->getOpacity(), 196);
    EXPECT_EQ(pop->getContentSize(), engine::Size(1280, 720));
    EXPECT_TRUE(pop->getTouchListener()->isEnabled());
    EXPECT_TRUE(pop->getKeyboardListener()->isEnabled());

    engine::Scale9Sprite* panel = pop->getPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), pop);
    EXPECT_EQ(panel->getLocalZOrder(), 1);
    EXPECT_EQ(panel->getPosition(), Vec2(640, 360));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(panel->getContentSize(), engine::Size(500, 410));
    EXPECT_EQ(pop->getPopSize(), engine::Size(500, 410));
    ASSERT_NE(panel->getSprite(), nullptr);
    EXPECT_TRUE(panel->getSprite()->isFrameDisplayed(
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("common/popup_ninepatch.webp")));
    EXPECT_EQ(panel->getCapInsets(), engine::Rect(50, 50, 50, 50));

    CCTouchSprite* close = pop->getCloseButton();
    EXPECT_EQ(close->getParent(), panel);
    EXPECT_EQ(close->getLocalZOrder(), 100);
    EXPECT_EQ(close->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(close->getPosition(), Vec2(455, 365));
    EXPECT_NE(close->getSelectedImage(), nullptr);  // made from its picture
    EXPECT_TRUE(close->isVisible());

    engine::Label* label = pop->getMessageLabel();
    EXPECT_EQ(label->getParent(), panel);
    EXPECT_EQ(label->getLocalZOrder(), 7);
    EXPECT_EQ(label->getFontKind(), engine::Label::FontKind::System);
    EXPECT_EQ(label->getSystemFontSize(), 30.0f);
    EXPECT_EQ(label->getTextColor(), engine::Color4B(0, 0, 0, 255));
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), engine::TextVAlignment::TOP);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(label->getPosition(), Vec2(250, 245));
    EXPECT_EQ(label->getDimensions(), engine::Size(400, 0));

    pop->setMessage("Not enough rubies. Visit the shop?");
    EXPECT_EQ(label->getString(), "Not enough rubies. Visit the shop?");
    EXPECT_GT(label->getStringNumLines(), 1);  // wrapped at 400
    pop->setMessage(nullptr);
    EXPECT_EQ(label->getString(), "");
    pop->setMessageColor({255, 255, 255});
    EXPECT_EQ(label->getTextColor(), engine::Color4B(255, 255, 255, 255));
    pop->setMessageDimension(330, 90);
    EXPECT_EQ(label->getDimensions(), engine::Size(330, 90));
}

TEST_F(CCPopLayerTest, ResizingMovesTheCloseButtonAndTheMessage) {
    CCPopLayer* pop = open();
    pop->setPopSize(600, 300);
    EXPECT_EQ(pop->getPanel()->getContentSize(), engine::Size(600, 300));
    EXPECT_EQ(pop->getCloseButton()->getPosition(), Vec2(555, 255));
    EXPECT_EQ(pop->getMessageLabel()->getPosition(), Vec2(300, 190));
    EXPECT_EQ(pop->getMessageLabel()->getDimensions(), engine::Size(500, 0));
}

TEST_F(CCPopLayerTest, MessagePositionClampsItsFraction) {
    CCPopLayer* pop = open();  // 500 x 410: x spans 65..465, y 65..375
    struct Case {
        float t;
        float x;
        float y;
    };
    for (const Case& c : {Case{-1, 65, 65}, Case{0, 65, 65}, Case{0.5f, 265, 220}, Case{1, 465, 375},
                          Case{2, 465, 375}}) {
        SCOPED_TRACE(c.t);
        pop->setMessagePositionX(c.t);
        pop->setMessagePositionY(0.65f);
        EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPosition().x, c.x);
        EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPosition().y, 65 + 0.65f * 310);
        pop->setMessagePositionY(c.t);
        EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPosition().x, c.x);  // Y keeps x
        EXPECT_FLOAT_EQ(pop->getMessageLabel()->getPosition().y, c.y);
    }
}

TEST_F(CCPopLayerTest, AnswerButtonsSitOnThePanelWithAMadePressedLook) {
    CCPopLayer* pop = open();
    struct Case {
        const char* name;
        CCTouchSprite* button;
        int z;
        bool madePressed;
    };
    const Case cases[] = {
        {"yes frame", pop->addYesBtnFrame("common/yes.webp", 375, 89, &answers, &Answers::yes), 20, true},
        {"no frame", pop->addNoBtnFrame("common/no.webp", 125, 89, &answers, &Answers::no), 30, true},
        {"ok frame", pop->addOkBtnFrame("common/ok.webp", 250, 89, &answers, &Answers::ok), 40, true},
        {"yes file", pop->addYesBtn("pics/yes.png", 375, 150, &answers, &Answers::yes), 20, true},
        {"no two frames", pop->addNoBtnFrame("common/no.webp", "common/no_on.webp", 125, 150, &answers, &Answers::no),
         30, false},
        {"ok two files", pop->addOkBtn("pics/yes.png", "pics/yes_on.png", 250, 150, &answers, &Answers::ok), 40,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->getParent(), pop->getPanel());
        EXPECT_EQ(c.button->getLocalZOrder(), c.z);
        EXPECT_EQ(c.button->getContentSize(), engine::Size(120, 50));
        auto* pressed = dynamic_cast<engine::Sprite*>(c.button->getSelectedImage());
        ASSERT_NE(pressed, nullptr);
        if (c.madePressed) {
            EXPECT_FLOAT_EQ(pressed->getScaleX(), 119.0f / 120.0f);
            EXPECT_EQ(pressed->getOpacity(), 200);
            EXPECT_EQ(pressed->getColor(), engine::Color3B(200, 200, 200));
        } else {
            EXPECT_EQ(pressed->getScaleX(), 1.0f);
            EXPECT_EQ(pressed->getOpacity(), 255);
        }
    }
    EXPECT_EQ(cases[0].button->getPosition(), Vec2(375, 89));
    EXPECT_TRUE(static_cast<engine::Sprite*>(cases[4].button->getSelectedImage())
                    ->isFrameDisplayed(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                        "common/no_on.webp")));
}

TEST_F(CCPopLayerTest, OwnPictureReplacesThePanelImage) {
    CCPopLayer* pop = open();
    pop->setPopSize(409, 484);
    CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", 204.5f, 89, &answers, &Answers::ok);
    pop->hide_Back_Img();
    engine::Sprite* picture = engine::Sprite::create("pics/yes.png");
    pop->setBackground(picture, 0.5f, 0.5f);
    pop->setBackground(nullptr, 0.5f, 0.5f);  // ignored

    EXPECT_EQ(pop->getPanel()->getOpacity(), 0);
    EXPECT_EQ(pop->getPanel()->getSprite()->getDisplayedOpacity(), 0);
    EXPECT_EQ(picture->getParent(), pop->getPanel());
    EXPECT_EQ(picture->getLocalZOrder(), 5);
    EXPECT_EQ(picture->getPosition(), Vec2(204.5f, 242));
    // What lies on the panel still shows.
    EXPECT_EQ(picture->getDisplayedOpacity(), 255);
    EXPECT_EQ(ok->getDisplayedOpacity(), 255);
}

TEST_F(CCPopLayerTest, WorksWithoutItsPictures) {
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    CCPopLayer* pop = open();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->getPanel()->getSprite(), nullptr);
    EXPECT_EQ(pop->getCloseButton()->getNormalImage(), nullptr);
    CCTouchSprite* ok = pop->addOkBtnFrame("common/ok.webp", 250, 89, &answers, &Answers::ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getNormalImage(), nullptr);
    EXPECT_NE(pop->addYesBtn(nullptr, 0, 0, &answers, &Answers::yes), nullptr);
    pressKey();
    EXPECT_TRUE(log.empty());  // no No or hide answer set
    EXPECT_TRUE(pop->isClosed());
}

TEST_F(CCPopLayerTest, SceneHoldsAPopUp) {
    engine::Scene* holder = CCPopLayer::scene();
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<CCPopLayer*>(holder->getChildren().at(0)), nullptr);
}

// --- answers -----------------------------------------------------------------------------------

TEST_F(CCPopLayerTest, EachButtonPlaysItsSoundRunsItsAnswerAndCloses) {
    struct Case {
        const char* name;
        Vec2 at;  // on the panel; Yes (375, 89), No (125, 89), close button
        Log answered;
        std::string sound;
    };
    const Case cases[] = {
        {"yes", {375, 89}, {"yes"}, "mfx/click.ogg"},
        {"no", {125, 89}, {"no"}, "mfx/cancel.ogg"},
        {"close", {485, 395}, {"hide"}, "mfx/cancel.ogg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        audio::AudioEngine::getInstance()->clearCallLog();
        CCPopLayer* pop = openQuestion();
        tapPanel(pop, c.at);
        EXPECT_EQ(log, c.answered);
        EXPECT_EQ(sounds(), std::vector<std::string>{c.sound});
        EXPECT_TRUE(pop->isClosed());
        EXPECT_TRUE(onStack(screen, pop));  // the removal waits 0.01 s
        settle();
        EXPECT_FALSE(onStack(screen, pop));
        EXPECT_TRUE(screen->getTouchListener()->isEnabled());
    }

    log.clear();
    audio::AudioEngine::getInstance()->clearCallLog();
    CCPopLayer* notice = openNotice();
    tapPanel(notice, {250, 89});
    EXPECT_EQ(log, (Log{"ok"}));
    EXPECT_EQ(sounds(), std::vector<std::string>{"mfx/click.ogg"});
}

TEST_F(CCPopLayerTest, AButtonWithoutAnAnswerOnlyCloses) {
    CCPopLayer* pop = open();
    pop->addOkBtnFrame("common/ok.webp", 250, 89, nullptr, nullptr);
    tapPanel(pop, {250, 89});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sounds(), std::vector<std::string>{"mfx/click.ogg"});
    EXPECT_TRUE(pop->isClosed());
}

TEST_F(CCPopLayerTest, ReleasingOffTheButtonAnswersNothing) {
    CCPopLayer* pop = openQuestion();
    down(onPanel(pop, {375, 89}));
    move(onPanel(pop, {375, 250}));
    up(onPanel(pop, {375, 250}));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(sounds().empty());
    EXPECT_FALSE(pop->isClosed());
}

TEST_F(CCPopLayerTest, TwoButtonsOfOneKindShareTheNewestAnswer) {
    CCPopLayer* pop = open();
    Answers* other = newAnswers();
    other->then = [&](const std::string& what) { log.back() = "other." + what; };
    CCTouchSprite* first = pop->addOkBtnFrame("common/ok.webp", 125, 89, &answers, &Answers::ok);
    CCTouchSprite* second = pop->addOkBtnFrame("common/ok.webp", 375, 89, other, &Answers::yes);
    EXPECT_EQ(first->getParent(), pop->getPanel());
    EXPECT_EQ(second->getParent(), pop->getPanel());
    tapPanel(pop, {125, 89});
    EXPECT_EQ(log, (Log{"other.yes"}));
}

// --- the Back key --------------------------------------------------------------------------------

TEST_F(CCPopLayerTest, BackKeyAnswersAsTheCloseButtonDecides) {
    struct Case {
        const char* name;
        bool hideClose;
        Log answered;
    };
    for (const Case& c : {Case{"close shown", false, {"no", "hide"}}, Case{"close hidden", true, {"no", "ok"}}}) {
        SCOPED_TRACE(c.name);
        log.clear();
        CCPopLayer* pop = openQuestion();
        pop->addOkBtnFrame("common/ok.webp", 250, 150, &answers, &Answers::ok);
        if (c.hideClose) pop->hide_Back_Btn();
        pressKey();
        EXPECT_EQ(log, c.answered);
        EXPECT_TRUE(pop->isClosed());
        settle();
        EXPECT_FALSE(onStack(screen, pop));
    }
    EXPECT_TRUE(sounds().empty());  // the Back key is silent
}

TEST_F(CCPopLayerTest, NoticeBackKeyRunsOkOnceAndCloses) {
    CCPopLayer* pop = openNotice();
    pressKey();
    EXPECT_EQ(log, (Log{"ok"}));
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(pop->isClosed());
    settle();
    EXPECT_TRUE(screen->getLayerStack().empty());
    EXPECT_TRUE(screen->getKeyboardListener()->isEnabled());
    pressKey();  // reaches the screen now
    EXPECT_EQ(log, (Log{"ok", "S.key"}));
}

TEST_F(CCPopLayerTest, OnlyTheReleaseOfTheBackKeyCounts) {
    CCPopLayer* pop = openNotice();
    director->getOpenGLView()->handleKey(engine::KeyCode::KEY_BACK, true);
    EXPECT_TRUE(log.empty());
    pressKey(engine::KeyCode::KEY_MENU);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(pop->isClosed());
    director->getOpenGLView()->handleKey(engine::KeyCode::KEY_BACK, false);
    EXPECT_EQ(log, (Log{"ok"}));
}

// --- closing once --------------------------------------------------------------------------------

TEST_F(CCPopLayerTest, ClosedPopUpIgnoresEveryPressUntilItIsRemoved) {
    struct Case {
        const char* name;
        std::function<void(CCTouchSprite*)> secondPress;
    };
    const Vec2 yesAt{375, 89};
    const Vec2 noAt{125, 89};
    const Case cases[] = {
        {"yes again", [&](CCTouchSprite* b) { tap(b->getParent()->convertToWorldSpace(yesAt)); }},
        {"no", [&](CCTouchSprite* b) { tap(b->getParent()->convertToWorldSpace(noAt)); }},
        {"close button", [&](CCTouchSprite* b) { tap(b->getParent()->convertToWorldSpace({485, 395})); }},
        {"back key", [&](CCTouchSprite*) { pressKey(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        audio::AudioEngine::getInstance()->clearCallLog();
        CCPopLayer* pop = open();
        CCTouchSprite* yes = pop->addYesBtnFrame("common/yes.webp", yesAt.x, yesAt.y, &answers, &Answers::yes);
        pop->addNoBtnFrame("common/no.webp", noAt.x, noAt.y, &answers, &Answers::no);
        pop->setHideClickFunc(&answers, &Answers::hide);
        tap(onPanel(pop, yesAt));
        c.secondPress(yes);  // before the 0.01 s removal: no frame in between
        EXPECT_EQ(log, (Log{"yes"}));
        EXPECT_EQ(sounds(), std::vector<std::string>{"mfx/click.ogg"});
        EXPECT_FALSE(yes->isSelected());
        settle();
        EXPECT_FALSE(onStack(screen, pop));
    }
}

TEST_F(CCPopLayerTest, SecondFingerOnAnotherAnswerIsIgnoredOnceTheFirstAnswered) {
    CCPopLayer* pop = openQuestion();
    down(onPanel(pop, {375, 89}), 1);
    down(onPanel(pop, {125, 89}), 2);
    up(onPanel(pop, {375, 89}), 1);
    up(onPanel(pop, {125, 89}), 2);
    EXPECT_EQ(log, (Log{"yes"}));
    EXPECT_EQ(sounds(), std::vector<std::string>{"mfx/click.ogg"});
}

TEST_F(CCPopLayerTest, ClosingWithoutAnOwnerOnlyMarksIt) {
    CCPopLayer* pop = CCPopLayer::create();
    scene->addChild(pop);
    EXPECT_EQ(pop->getOwnerLayer(), nullptr);
    EXPECT_TRUE(pop->OnClick_Hide_End());
    EXPECT_TRUE(pop->isClosed());
    EXPECT_TRUE(pop->OnClick_Hide_End());
    settle();
    EXPECT_EQ(pop->getParent(), scene);
}

// --- stacking --------------------------------------------------------------------------------------

TEST_F(CCPopLayerTest, APopUpBeneathAnotherTakesNoInput) {
    CCPopLayer* lower = openQuestion();
    Answers* upperAnswers = newAnswers();
    upperAnswers->then = [&](const std::string& what) { log.back() = "upper." + what; };
    CCPopLayer* upper = open();
    upper->hide_Back_Btn();
    upper->setPopSize(300, 200);
    upper->getPanel()->setPosition({640, 600});  // clear of the lower pop-up's buttons
    upper->addOkBtnFrame("common/ok.webp", 150, 60, upperAnswers, &Answers::ok);

    tapPanel(lower, {375, 89});
    tapPanel(lower, {485, 395});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(lower->isClosed());

    pressKey();  // the upper one only
    EXPECT_EQ(log, (Log{"upper.ok"}));
    EXPECT_FALSE(lower->isClosed());
    settle();
    EXPECT_FALSE(onStack(screen, upper));

    tapPanel(lower, {375, 89});
    EXPECT_EQ(log, (Log{"upper.ok", "yes"}));
}

TEST_F(CCPopLayerTest, AnAnswerThatOpensTheNextPopUpStacksItAbove) {
    CCPopLayer* first = openNotice();
    CCPopLayer* second = nullptr;
    answers.then = [&](const std::string&) {
        if (second) return;
        second = CCPopLayer::create();
        screen->addLayer(second, true, 0);
    };
    pressKey();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first->getKeyboardListener()->isEnabled());
    EXPECT_FALSE(second->isClosed());  // the same key release does not reach it
    settle();
    EXPECT_FALSE(onStack(screen, first));
    EXPECT_TRUE(onStack(screen, second));
    EXPECT_TRUE(second->getTouchListener()->isEnabled());
    EXPECT_TRUE(second->getKeyboardListener()->isEnabled());
    EXPECT_FALSE(screen->getTouchListener()->isEnabled());
}

// --- the no-click callback ---------------------------------------------------------------------------

TEST_F(CCPopLayerTest, NoClickReportsAPopUpDroppedUnansweredWhileItsOwnerStands) {
    struct Case {
        const char* name;
        std::function<void(CCPopLayer*)> act;
        Log expected;
    };
    const Case cases[] = {
        {"removed by its owner", [&](CCPopLayer* pop) { screen->removeLayer(pop); }, {"noClick"}},
        {"answered", [&](CCPopLayer* pop) { tapPanel(pop, {375, 89}); }, {"yes"}},
        {"backed out", [&](CCPopLayer*) { pressKey(); }, {"no", "hide"}},
        {"closed by the screen", [&](CCPopLayer* pop) { pop->OnClick_Hide_End(); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        CCPopLayer* pop = openQuestion();
        pop->setNoClickFunc(&answers, &Answers::noClick);
        c.act(pop);
        settle();
        EXPECT_FALSE(onStack(screen, pop));
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CCPopLayerTest, NoClickOfAPopUpNeverShown) {
    CCPopLayer* unanswered = CCPopLayer::create();
    unanswered->setNoClickFunc(&answers, &Answers::noClick);
    CCPopLayer* closed = CCPopLayer::create();
    closed->setNoClickFunc(&answers, &Answers::noClick);
    closed->OnClick_Hide_End();
    engine::ReleasePool::instance().drain();
    EXPECT_EQ(log, (Log{"noClick"}));
}

TEST_F(CCPopLayerTest, NoClickNeverRunsOnAScreenBeingDestroyed) {
    struct Case {
        const char* name;
        bool nested;         // the pop-up lies on an overlay of the screen, not on the screen
        bool screenIsTarget; // else a live object outside the screen
        Log expected;
    };
    const Case cases[] = {
        {"owner is the target", false, true, {"owner destroyed"}},
        {"owner's screen is the target", true, true, {"owner destroyed"}},
        {"live target elsewhere", false, false, {"owner destroyed", "noClick"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        OwnerScreen* owner = OwnerScreen::create(&log);
        scene->addChild(owner);
        VlLayer* holder = owner;
        if (c.nested) {
            holder = VlLayer::create();
            owner->addLayer(holder, true, 0);
        }
        CCPopLayer* pop = open(holder);
        if (c.screenIsTarget)
            pop->setNoClickFunc(owner, &OwnerScreen::noClick);
        else
            pop->setNoClickFunc(&answers, &Answers::noClick);
        frame();  // the pool lets go of them
        scene->removeChild(owner, true);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CCPopLayerTest, AnOverlayThatOpenedAPopUpOnItsScreenOutlivesThePopUp) {
    struct Case {
        const char* name;
        bool answer;  // tap Ok after the overlay has gone, before the screen goes
        Log expected;
    };
    const Case cases[] = {
        {"answered", true, {"overlay.ok", "owner destroyed", "overlay destroyed"}},
        {"unanswered", false, {"owner destroyed", "overlay.noClick", "overlay destroyed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        OwnerScreen* owner = OwnerScreen::create(&log);
        scene->addChild(owner);
        Overlay* overlay = Overlay::create(&log);
        owner->addLayer(overlay, true, 0);
        CCPopLayer* pop = CCPopLayer::create();
        owner->addLayer(pop, true, 0);
        pop->hide_Back_Btn();
        pop->addOkBtnFrame("common/ok.webp", 250, 89, overlay, &Overlay::ok);
        pop->setNoClickFunc(overlay, &Overlay::noClick);
        frame();  // the pool lets go of them
        owner->removeLayer(overlay);
        if (c.answer) tapPanel(pop, {250, 89});
        scene->removeChild(owner, true);
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace
