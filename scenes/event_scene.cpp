#include "scenes/event_scene.h"

#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/loading_layer.h"
#include "app/safe_file_name.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture_cache.h"

namespace {

constexpr const char* kSheet = "event.plist";
constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;

// The first cut of the order number, in list order; null when there is none.
const CutData* cutOfOrder(const EventData* event, int order) {
    if (!event) return nullptr;
    for (const CutData* cut : event->cuts)
        if (cut && cut->order == order) return cut;
    return nullptr;
}

}  // namespace

EventScene::EventScene() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

EventScene::~EventScene() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    engine::TextureCache::getInstance()->removeUnusedTextures();
    ::hideMidAd();
}

bool EventScene::init() {
    if (!VlLayer::init(engine::Color4B(0, 0, 0, 255))) return false;
    ended = false;

    // Black on the black screen, so that its fade at the end takes the cuts down with it.
    frameLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), kScreenWidth, kScreenHeight);
    if (frameLayer) {
        frameLayer->setCascadeOpacityEnabled(true);
        frameLayer->setPosition(engine::Vec2(0.0f, 0.0f));
        addChild(frameLayer);
    }

    if (CCTouchSprite* skip =
            CCTouchSprite::createWithSpriteFrameName("common/skip.webp", nullptr, nullptr, this,
                                                     &EventScene::onClick_Skip)) {
        skip->setSelectedImageAutoCreate();
        skip->setPosition(engine::Vec2(1213.0f, 668.0f));
        skip->setName(kSkipName);
        addChild(skip, 2);
    }
    // An imageless button over the whole screen: a tap anywhere ends the story.
    if (CCTouchSprite* anywhere =
            CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, this, &EventScene::onClick_Skip)) {
        anywhere->setContentSize(engine::Size(kScreenWidth, kScreenHeight));
        anywhere->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
        anywhere->setColor(engine::Color3B(0, 0, 0));
        anywhere->setOpacity(0);
        addChild(anywhere, 1);
    }

    nextCut = 0;
    AppManager* manager = AppManager::sharedAppManager();
    eventIdx = manager ? manager->eventIndex : 0;
    event = manager && manager->gameRawData ? manager->gameRawData->getEventData(eventIdx) : nullptr;
    cutCount = event ? static_cast<int>(event->cuts.size()) : 0;
    eventRefresh();
    return true;
}

void EventScene::eventRefresh() {
    cutTime = 0.0f;
    const CutData* cut = nextCut < cutCount ? cutOfOrder(event, nextCut) : nullptr;
    if (!cut) {
        setEndEvent();
        return;
    }
    cutTime = cut->delaytime;
    // The picture is named by the data file: only a plain file name is looked up.
    if (frameLayer && isSafeLocalFileName(cut->name)) {
        if (engine::Sprite* picture = engine::Sprite::create("event/" + cut->name + ".webp")) {
            picture->setPosition(engine::Vec2(cut->x, cut->y));
            frameLayer->addChild(picture);
        }
    }
    ++nextCut;
}

void EventScene::onEnter() {
    VlLayer::onEnter();
    transitionDone = false;
    ::hideMidAd();
}

void EventScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    transitionDone = true;
    if (endWhenEntered) {
        setEndEvent();
        return;
    }
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playBackgroundTrack("007.ogg");
    if (!ended) schedule(&EventScene::eventCheckTimer, kTickSeconds);
}

void EventScene::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    transitionDone = false;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->stopBackgroundTrack();
    unschedule(&EventScene::eventCheckTimer);
}

void EventScene::onExit() {
    VlLayer::onExit();
    if (AppManager* manager = AppManager::sharedAppManager()) manager->menuShowing = false;
}

void EventScene::eventCheckTimer(float dt) {
    cutTime -= dt;
    if (cutTime <= 0.0f) eventRefresh();
}

void EventScene::setEndEvent() {
    if (ended) return;
    // The menu cannot be loaded over a screen still fading in; that waits for the fade's end.
    if (!transitionDone) {
        endWhenEntered = true;
        return;
    }
    ended = true;
    if (frameLayer) frameLayer->runAction(engine::FadeOut::create(kFadeSeconds));
    // The loading overlay comes on top; the skip button has nothing left to skip.
    if (engine::Node* skip = getChildByName(kSkipName)) skip->setVisible(false);
    unschedule(&EventScene::eventCheckTimer);
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    manager->setEventEnd(eventIdx, true);
    if (manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
}

bool EventScene::onClick_Skip(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!inside || !getTouchListener() || !getTouchListener()->isEnabled()) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    setEndEvent();
    return true;
}

void EventScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* keyEvent) {
    if (getKeyboardListener() && getKeyboardListener()->isEnabled() && transitionDone &&
        keyCode == engine::KeyCode::KEY_BACK) {
        setEndEvent();
        ::showMidAd(0);
    }
    VlLayer::onKeyReleased(keyCode, keyEvent);
}
