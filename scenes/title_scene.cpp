/*
 * Runs the opening screen from the title's drop to the choice of the next screen. init builds the
 * pictures and starts the drop, and the end of the drop calls titleDownEnd, which sets the start
 * text blinking. Taps and Back both lead to EndSecne, where the `leaving` flag lets the work run
 * once. The same flag keeps a drop that ends after a tap from showing the text again. The
 * transition callbacks start and stop the music and set the flag that holds Back off.
 */
#include "scenes/title_scene.h"

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/cross_manager.h"
#include "app/loading_layer.h"
#include "app/more_manager.h"
#include "platform/engine/actions_ease.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/transition.h"
#include "scenes/event_scene.h"
#include "scenes/more_scene.h"

namespace {

constexpr const char* kSheet = "title.plist";
constexpr const char* kBuildCode = "AGGF";
constexpr int kStoryEvent = 0;

engine::Sprite* addFrame(engine::Node* parent, const char* frame, engine::Vec2 position) {
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

void fadeTo(engine::Scene* next) {
    if (!next) return;
    if (engine::TransitionFade* fade = engine::TransitionFade::create(TitleScene::kFadeSeconds, next))
        engine::Director::getInstance()->replaceScene(fade);
}

}  // namespace

// substr(1, 2) skips the first letter of the build code and takes the next two: "AGGF" gives "GG",
// so the label reads "Ver 1.4.2GG".
std::string TitleScene::versionText() { return std::string("Ver 1.4.2") + std::string(kBuildCode).substr(1, 2); }

TitleScene::TitleScene() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

TitleScene::~TitleScene() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    engine::TextureCache::getInstance()->removeUnusedTextures();
    ::hideMidAd();
}

bool TitleScene::init() {
    if (!VlLayer::init()) return false;
    leaving = false;
    setName(kTapName);

    intro = addFrame(this, "title/intro.webp", engine::Vec2(640.0f, 360.0f));
    if (intro) intro->setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    startText = addFrame(this, "title/start.webp", engine::Vec2(640.0f, 75.0f));
    if (startText) startText->setVisible(false);

    title = engine::Sprite::createWithSpriteFrameName("title/title.webp");
    if (title) {
        // Half the picture's height above 720 puts its lower edge on the top of the screen: a
        // picture 200 high starts at y 820 and drops to 480.
        title->setPosition(engine::Vec2(640.0f, 720.0f + title->getContentSize().height / 2.0f));
        addChild(title);
        // The caption is a child of the title, so its position counts from the title's own corner
        // and it falls along with it.
        addFrame(title, "title/title_txt.webp", engine::Vec2(247.0f, 27.0f));
        title->runAction(engine::Sequence::create(
            engine::EaseBounceOut::create(engine::MoveTo::create(kDropSeconds, engine::Vec2(640.0f, 480.0f))),
            engine::CallFunc::create(this, &TitleScene::titleDownEnd), nullptr));
    } else {
        // Without its picture the title has nothing to drop; the start text comes at once.
        titleDownEnd();
    }

    engine::Label* version = engine::Label::createWithBMFont("fonts/vlarial.fnt", versionText());
    if (!version) version = engine::Label::createWithSystemFont(versionText(), "Arial", 32.0f);
    if (version) {
        // The scale applies to either font; the 32-point fallback ends up at 18 points (32 x
        // 0.5625).
        version->setScale(0.5625f);
        version->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        version->setPosition(engine::Vec2(31.0f, 31.0f));
        addChild(version);
    }
    ::sendTrackerScreenInfo("TITLE");
    return true;
}

void TitleScene::onEnter() {
    VlLayer::onEnter();
    transitionDone = false;
    ::hideMidAd();
}

void TitleScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    transitionDone = true;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playBackgroundTrack("007.ogg");
}

void TitleScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    transitionDone = false;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->stopBackgroundTrack();
}

void TitleScene::titleDownEnd() {
    // A tap during the drop leaves the drop running, so this can still be called after EndSecne
    // has hidden the text.
    if (startText && !leaving) {
        startText->setVisible(true);
        startText->runAction(engine::RepeatForever::create(engine::Blink::create(1.0f, 2)));
    }
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("TITLE_TXT");
}

void TitleScene::onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {
    (void)touches;
    (void)event;
    // Unlike Back, a tap does not wait for transitionDone, so it can leave the title while the
    // screen is still fading in.
    if (getTouchListener() && getTouchListener()->isEnabled()) EndSecne();
}

void TitleScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    if (getKeyboardListener() && getKeyboardListener()->isEnabled() && transitionDone &&
        keyCode == engine::KeyCode::KEY_BACK)
        EndSecne();
    VlLayer::onKeyReleased(keyCode, event);
}

void TitleScene::EndSecne() {
    if (leaving) return;
    leaving = true;
    if (startText) {
        startText->stopAllActions();
        startText->setVisible(false);
    }
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    if (manager->getPlayCnt() >= 2 && MoreManager::getInstance()->isMoreViewOk()) {
        manager->eventIndex = kStoryEvent;
        // The flag is set in both branches, because it is static and would otherwise keep its
        // value from an earlier pass. Here it is set before the scene is built.
        MoreScene::bLaunchFromTitle = true;
        fadeTo(MoreScene::scene());
        CrossManager::getInstance()->setCrossCDNEnable(false);
    } else {
        MoreScene::bLaunchFromTitle = false;
        manager->eventIndex = kStoryEvent;
        // The story goes through the fade like the more-games screen; the menu is instead loaded
        // by the overlay, which gets this screen as its starting point.
        if (manager->checkEventShow(kStoryEvent)) fadeTo(EventScene::scene());
        else if (manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
    }
    manager->playSoundEffect("STAGE_START_TITLE_TOUCH");
}
