/*
 * Shows a logo on white for a fixed time, then fades to the title. The constructor loads the
 * sprite sheet because init() looks up the logo's frame in it, and the destructor drops it again.
 * The timer runs only between the end of the entry transition and the start of the exit one, so
 * fading time does not count towards the display time.
 */
#include "scenes/logo.h"

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "gamedata/game_raw_data.h"
#include "platform/engine/director.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/transition.h"
#include "scenes/title_scene.h"

namespace {

constexpr const char* kSheet = "logo.plist";

}  // namespace

Logo::Logo() { engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet); }

Logo::~Logo() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    // After the frames, not before: a cached frame holds a reference on its texture, which would
    // then still count as used.
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

bool Logo::init() {
    if (!VlLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 centre(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f);

    // A plain white backdrop: a sprite without a texture is a rectangle of its colour.
    if (engine::Sprite* white = engine::Sprite::create()) {
        white->setTextureRect(engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f));
        white->setColor(engine::Color3B::WHITE);
        white->setPosition(centre);
        addChild(white);
    }
    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("logo/logo_m.webp")) {
        logo->setPosition(centre);
        addChild(logo);
    }
    sendTrackerScreenInfo("LOGO");
    return true;
}

void Logo::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    schedule(&Logo::timer, kTickSeconds);
}

void Logo::onExitTransitionDidStart() {
    VlLayer::onExitTransitionDidStart();
    unschedule(&Logo::timer);
}

void Logo::timer(float dt) {
    elapsed += dt;
    // Ticks can go on until the exit transition starts, so done keeps a late one from asking for a
    // second title scene.
    if (elapsed < kShowSeconds || done) return;
    done = true;
    AppManager* manager = AppManager::sharedAppManager();
    // Built before the title scene is created, so the tables are in place when that scene is
    // constructed.
    if (manager && !manager->gameRawData) manager->gameRawData = new GameRawData();
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    if (engine::Scene* title = TitleScene::scene())
        if (engine::TransitionFade* fade = engine::TransitionFade::create(kFadeSeconds, title))
            engine::Director::getInstance()->replaceScene(fade);
}
