#include "scenes/agree_scene.h"

#include <cstdio>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/cross_manager.h"
#include "app/gdpr_manager.h"
#include "gamedata/game_raw_data.h"
#include "platform/engine/director.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/layer.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture_cache.h"
#include "platform/engine/transition.h"
#include "platform/engine/ui_scroll_view.h"
#include "scenes/gdpr_scene.h"
#include "scenes/logo.h"

namespace {

constexpr const char* kSheet = "agree.plist";
constexpr const char* kPanelFrame = "agree/popup.webp";
constexpr const char* kBoxFrame = "agree/notice_check_00.webp";
constexpr const char* kTickFrame = "agree/notice_check_01.webp";
const engine::Color3B kBackColor(43, 142, 181);
const engine::Size kPanelSize(600.0f, 640.0f);
const engine::Rect kPanelInsets(21.0f, 21.0f, 6.0f, 6.0f);
constexpr float kPanelOffsetX = 320.0f;
constexpr float kPanelRaise = 40.0f;
constexpr float kViewInset = 21.0f;
constexpr float kFontSize = 30.0f;
const engine::Vec2 kBoxPosition(300.0f, -40.0f);
constexpr float kBoxScale = 1.5f;
const engine::Color3B kBoxPressedTint(207, 202, 95);
constexpr uint8_t kBoxPressedOpacity = 200;
constexpr float kBoxPressedScale = 1.01f;
const engine::Vec2 kTickPosition(49.0f, 34.0f);

void endApp() {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { engine::Director::getInstance()->end(); });
}

}  // namespace

AgreeScene::AgreeScene() {
    texts = engine::FileUtils::getInstance()->getValueMapFromFile(kTextsFile);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && !manager->gameRawData) manager->gameRawData = new GameRawData();
}

AgreeScene::~AgreeScene() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

bool AgreeScene::init() {
    if (!VlLayer::init()) return false;
    serviceChecked = false;
    personalChecked = false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();

    if (engine::Sprite* back = engine::Sprite::create()) {
        back->setTextureRect(engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f));
        back->setColor(kBackColor);
        back->setOpacity(255);
        back->setPosition(engine::Vec2(640.0f, 360.0f));
        addChild(back);
    }
    addPanel(visible.width / 2.0f - kPanelOffsetX, visible.height / 2.0f + kPanelRaise, true);
    addPanel(visible.width / 2.0f + kPanelOffsetX, visible.height / 2.0f + kPanelRaise, false);
    sendTrackerScreenInfo("AGREE");
    return true;
}

void AgreeScene::addPanel(float x, float y, bool service) {
    engine::Scale9Sprite* panel = engine::Scale9Sprite::createWithSpriteFrameName(kPanelFrame, kPanelInsets);
    if (!panel) panel = engine::Scale9Sprite::create();
    if (!panel) return;
    panel->setContentSize(kPanelSize);
    panel->setPosition(engine::Vec2(x, y));
    addChild(panel);

    engine::Layer* content = engine::Layer::create();
    engine::ui::ScrollView* view = engine::ui::ScrollView::create();
    if (content && view) {
        const float height = service ? addService(content) : addPersonal(content);
        content->setContentSize(engine::Size(kTextWidth, height));
        view->setContentSize(engine::Size(kTextWidth, kViewHeight));
        view->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        view->setPosition(engine::Vec2(kViewInset, kViewInset));
        view->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
        view->setBounceEnabled(true);
        view->setScrollBarEnabled(true);
        view->setScrollBarWidth(4.0f);
        view->setScrollBarColor(engine::Color3B::WHITE);
        view->setScrollBarPositionFromCorner(engine::Vec2(2.0f, 2.0f));
        view->setInnerContainerSize(engine::Size(kTextWidth, height));
        view->addChild(content);
        // The top of the text in view.
        view->setInnerContainerPosition(engine::Vec2(0.0f, kViewHeight - height));
        view->setName(service ? "agree_service_text" : "agree_personal_text");
        panel->addChild(view);
    }

    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(kBoxFrame);
    engine::Sprite* pressed = engine::Sprite::createWithSpriteFrameName(kBoxFrame);
    if (pressed) {
        pressed->setColor(kBoxPressedTint);
        pressed->setOpacity(kBoxPressedOpacity);
        pressed->setScale(kBoxPressedScale);
    }
    CCTouchSprite* box = CCTouchSprite::create(nullptr, nullptr, nullptr, this,
                                               service ? &AgreeScene::onClick_Agree : &AgreeScene::onClick_Agree2);
    if (!box) return;
    box->setNormalImage(normal);
    box->setSelectedImage(pressed);
    box->setPosition(kBoxPosition);
    box->setScale(kBoxScale);
    box->setName(service ? "agree_service" : "agree_personal");
    panel->addChild(box);

    engine::Sprite* tick = engine::Sprite::createWithSpriteFrameName(kTickFrame);
    if (tick) {
        tick->setPosition(kTickPosition);
        tick->setVisible(false);
        box->addChild(tick);
    }
    (service ? serviceCheckBox : personalCheckBox) = box;
    (service ? serviceTick : personalTick) = tick;
}

float AgreeScene::addService(engine::Node* content) { return addTexts(content, kServiceFirst, kServiceLast); }

float AgreeScene::addPersonal(engine::Node* content) { return addTexts(content, kPersonalFirst, kPersonalLast); }

float AgreeScene::addTexts(engine::Node* content, int first, int last) {
    float height = 0.0f;
    // Placed from the bottom up, the last key first, so the text reads in key order from the top.
    for (int n = last; n >= first; --n) {
        char key[32];
        std::snprintf(key, sizeof key, kTextKey, n);
        const auto found = texts.find(key);
        const std::string text = found == texts.end() ? std::string() : found->second.asString();
        engine::Label* label = engine::Label::createWithSystemFont(text, "", kFontSize, engine::Size(kTextWidth, 0.0f),
                                                                   engine::TextHAlignment::LEFT,
                                                                   engine::TextVAlignment::TOP);
        if (!label) continue;
        label->setTextColor(engine::Color4B(0, 0, 0, 255));
        label->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
        label->setPosition(engine::Vec2(kTextWidth / 2.0f, height));
        if (content) content->addChild(label);
        height += label->getContentSize().height;
    }
    return height;
}

bool AgreeScene::toggle(bool& checked, engine::Sprite* tick, tagCLICK_EVENT_ID id, bool inside) {
    if (!getTouchListener() || !getTouchListener()->isEnabled() || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("BTN_CLICK");
    checked = !checked;
    if (tick) tick->setVisible(checked);
    if (serviceChecked && personalChecked) {
        // Counted from the tick that completed the pair.
        unschedule(&AgreeScene::agreeEndTime);
        scheduleOnce(&AgreeScene::agreeEndTime, kEndDelaySeconds);
    }
    return true;
}

bool AgreeScene::onClick_Agree(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return toggle(serviceChecked, serviceTick, id, inside);
}

bool AgreeScene::onClick_Agree2(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return toggle(personalChecked, personalTick, id, inside);
}

void AgreeScene::agreeEndTime(float) {
    unschedule(&AgreeScene::agreeEndTime);
    // A box unticked during the wait keeps the screen: the player has not agreed to both.
    if (!serviceChecked || !personalChecked) return;
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    AppManager* manager = AppManager::sharedAppManager();
    if (manager) manager->setAgree(true);
    GdprManager* gdpr = GdprManager::getInstance();
    engine::Scene* next = (gdpr->ipCheckRunning || gdpr->needConsent) ? GdprScene::scene() : Logo::scene();
    if (next)
        if (engine::TransitionFade* fade = engine::TransitionFade::create(kFadeSeconds, next))
            engine::Director::getInstance()->replaceScene(fade);
    CrossManager::getInstance()->setNotiOnKoreanAppname(manager ? manager->getstringDataStr("appname") : std::string());
}

void AgreeScene::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::KEY_BACK) return;
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !isEntered()) return;
    endApp();
}
