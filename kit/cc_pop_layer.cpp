#include "kit/cc_pop_layer.h"

#include <algorithm>
#include <new>

#include "kit/ui_sound.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/label.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"

using engine::Event;
using engine::KeyCode;
using engine::Ref;
using engine::Touch;

using engine::KeepAlive;

namespace {

constexpr const char* kPanelFrame = "common/popup_ninepatch.webp";
constexpr const char* kCloseFrame = "common/close.webp";
constexpr const char* kAnswerSound = "BTN_CLICK";
constexpr const char* kCancelSound = "BTN_CANCLE_QUIT";
constexpr float kMessageFontSize = 30.0f;
constexpr float kCornerInset = 45.0f;
constexpr float kMessageMargin = 100.0f;
constexpr float kMessageEdge = 65.0f;
constexpr float kMessageRaise = 40.0f;

engine::Sprite* pictureFrom(const char* name, bool frame) {
    if (!name) return nullptr;
    return frame ? engine::Sprite::createWithSpriteFrameName(name) : engine::Sprite::create(name);
}

}  // namespace

CCPopLayer* CCPopLayer::create() {
    auto* pop = new (std::nothrow) CCPopLayer();
    if (!pop) return nullptr;
    if (!pop->init()) {
        delete pop;
        return nullptr;
    }
    pop->autorelease();
    return pop;
}

engine::Scene* CCPopLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (CCPopLayer* pop = create()) scene->addChild(pop);
    return scene;
}

CCPopLayer::~CCPopLayer() {
    // Only a target that still holds a reference: one at zero is inside its own destructor,
    // which is how a screen that is torn down takes its unanswered pop-ups with it.
    if (!closed_ && noClick_.isSet() && noClick_.target->getReferenceCount() > 0) noClick_.run();
    for (Slot* slot : {&yes_, &no_, &ok_, &noClick_, &hide_}) setSlot(*slot, nullptr, nullptr);
    engine::safeRelease(messageLabel_);
}

bool CCPopLayer::init() {
    if (!VlLayer::init(engine::Color4B(0, 0, 0, DIM_OPACITY))) return false;

    panel_ = engine::Scale9Sprite::createWithSpriteFrameName(kPanelFrame, engine::Rect(50, 50, 50, 50));
    if (!panel_) panel_ = engine::Scale9Sprite::create();
    if (!panel_) return false;
    panel_->setAnchorPoint({0.5f, 0.5f});
    panel_->setPosition({640.0f, 360.0f});
    addChild(panel_, PANEL_Z);

    closeButton_ = CCTouchSprite::createWithSpriteFrameName(kCloseFrame, nullptr, nullptr, this,
                                                            &CCPopLayer::onClickClose);
    if (!closeButton_) return false;
    closeButton_->setSelectedImageAutoCreate();
    closeButton_->setAnchorPoint({0.0f, 0.0f});
    panel_->addChild(closeButton_, CLOSE_Z);

    engine::Label* label =
        engine::Label::createWithSystemFont("", "", kMessageFontSize, engine::Size(), engine::TextHAlignment::CENTER,
                                            engine::TextVAlignment::TOP);
    if (!label) return false;
    label->setTextColor(engine::Color4B(0, 0, 0, 255));
    label->setAnchorPoint({0.5f, 0.5f});
    panel_->addChild(label, MESSAGE_Z);
    engine::assignRetained(messageLabel_, label);

    setPopSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    return true;
}

// --- lifecycle ---------------------------------------------------------------------------------

void CCPopLayer::onEnter() {
    VlLayer::onEnter();
    // Now in its place in the tree: a target that opened it from above need not be held.
    for (Slot* slot : {&yes_, &no_, &ok_, &noClick_, &hide_}) slot->holdFor(this);
}
void CCPopLayer::onExit() { VlLayer::onExit(); }
void CCPopLayer::update(float dt) { VlLayer::update(dt); }

// --- panel and message -------------------------------------------------------------------------

void CCPopLayer::setMessageLabel(engine::Label* label) { engine::assignRetained(messageLabel_, label); }

void CCPopLayer::setPopSize(float width, float height) {
    size_ = engine::Size(width, height);
    layOut();
}

void CCPopLayer::layOut() {
    const float w = size_.width;
    const float h = size_.height;
    if (panel_) panel_->setContentSize(size_);
    if (closeButton_) closeButton_->setPosition({w - kCornerInset, h - kCornerInset});
    if (messageLabel_) {
        messageLabel_->setPosition({w / 2.0f, h / 2.0f + kMessageRaise});
        messageLabel_->setDimensions(w - kMessageMargin, 0.0f);
    }
}

void CCPopLayer::setMessage(const char* text) {
    if (messageLabel_) messageLabel_->setString(text ? text : "");
}

void CCPopLayer::setMessageColor(const engine::Color3B& color) {
    if (messageLabel_) messageLabel_->setTextColor(engine::Color4B(color.r, color.g, color.b, 255));
}

void CCPopLayer::setMessageDimension(float width, float height) {
    if (messageLabel_) messageLabel_->setDimensions(width, height);
}

void CCPopLayer::setMessagePositionX(float t) {
    if (!messageLabel_) return;
    const float x = kMessageEdge + std::clamp(t, 0.0f, 1.0f) * (size_.width - kMessageMargin);
    messageLabel_->setPosition({x, messageLabel_->getPosition().y});
}

void CCPopLayer::setMessagePositionY(float t) {
    if (!messageLabel_) return;
    const float y = kMessageEdge + std::clamp(t, 0.0f, 1.0f) * (size_.height - kMessageMargin);
    messageLabel_->setPosition({messageLabel_->getPosition().x, y});
}

void CCPopLayer::hide_Back_Btn() {
    if (closeButton_) closeButton_->setVisible(false);
}

void CCPopLayer::hide_Back_Img() {
    if (panel_) panel_->setOpacity(0);
}

void CCPopLayer::setBackground(engine::Node* sprite, float fx, float fy) {
    if (!sprite || !panel_ || sprite == panel_) return;
    sprite->setPosition({size_.width * fx, size_.height * fy});
    panel_->addChild(sprite, BACKGROUND_Z);
}

// --- answer buttons ----------------------------------------------------------------------------

void PopAnswer::set(engine::Ref* newTarget, PopCallback newCallback, const engine::Node* owner) {
    if (held) engine::safeRelease(target);
    target = newTarget;
    callback = newCallback;
    held = false;
    holdFor(owner);
}

void PopAnswer::holdFor(const engine::Node* owner) {
    bool ancestor = false;
    for (const engine::Node* node = owner ? owner->getParent() : nullptr; node && !ancestor; node = node->getParent())
        ancestor = static_cast<const engine::Ref*>(node) == target;
    const bool hold = target && !ancestor;
    if (hold == held) return;
    if (hold)
        target->retain();
    else
        target->release();
    held = hold;
}

CCTouchSprite* CCPopLayer::addAnswerButton(Slot& slot, Ref* target, PopCallback callback, Source source,
                                           const char* normal, const char* pressed, bool autoPressed, float x,
                                           float y, int z, ClickCallback handler) {
    setSlot(slot, target, callback);
    const bool frame = source == Source::Frame;
    auto* button = new (std::nothrow) CCTouchSprite();
    if (!button) return nullptr;
    engine::Sprite* normalImage = pictureFrom(normal, frame);
    engine::Sprite* pressedImage = pictureFrom(autoPressed ? normal : pressed, frame);
    if (autoPressed && normalImage && pressedImage) {
        const float width = normalImage->getContentSize().width;
        if (width > 0.0f) pressedImage->setScale((width - 1.0f) / width);
        pressedImage->setOpacity(200);
        pressedImage->setColor({200, 200, 200});
    }
    if (!button->initWithNormalSprite(normalImage, pressedImage, nullptr, this, handler)) {
        delete button;
        return nullptr;
    }
    button->autorelease();
    button->setPosition({x, y});
    if (panel_) panel_->addChild(button, z);
    return button;
}

CCTouchSprite* CCPopLayer::addYesBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(yes_, target, callback, Source::File, file, nullptr, true, x, y, YES_Z,
                           clickHandler(&CCPopLayer::onClickYes));
}

CCTouchSprite* CCPopLayer::addNoBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(no_, target, callback, Source::File, file, nullptr, true, x, y, NO_Z,
                           clickHandler(&CCPopLayer::onClickNo));
}

CCTouchSprite* CCPopLayer::addOkBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(ok_, target, callback, Source::File, file, nullptr, true, x, y, OK_Z,
                           clickHandler(&CCPopLayer::onClickOk));
}

CCTouchSprite* CCPopLayer::addYesBtnFrame(const char* frame, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(yes_, target, callback, Source::Frame, frame, nullptr, true, x, y, YES_Z,
                           clickHandler(&CCPopLayer::onClickYes));
}

CCTouchSprite* CCPopLayer::addNoBtnFrame(const char* frame, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(no_, target, callback, Source::Frame, frame, nullptr, true, x, y, NO_Z,
                           clickHandler(&CCPopLayer::onClickNo));
}

CCTouchSprite* CCPopLayer::addOkBtnFrame(const char* frame, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(ok_, target, callback, Source::Frame, frame, nullptr, true, x, y, OK_Z,
                           clickHandler(&CCPopLayer::onClickOk));
}

CCTouchSprite* CCPopLayer::addYesBtn(const char* normal, const char* pressed, float x, float y, Ref* target,
                                     PopCallback callback) {
    return addAnswerButton(yes_, target, callback, Source::File, normal, pressed, false, x, y, YES_Z,
                           clickHandler(&CCPopLayer::onClickYes));
}

CCTouchSprite* CCPopLayer::addNoBtn(const char* normal, const char* pressed, float x, float y, Ref* target,
                                    PopCallback callback) {
    return addAnswerButton(no_, target, callback, Source::File, normal, pressed, false, x, y, NO_Z,
                           clickHandler(&CCPopLayer::onClickNo));
}

CCTouchSprite* CCPopLayer::addOkBtn(const char* normal, const char* pressed, float x, float y, Ref* target,
                                    PopCallback callback) {
    return addAnswerButton(ok_, target, callback, Source::File, normal, pressed, false, x, y, OK_Z,
                           clickHandler(&CCPopLayer::onClickOk));
}

CCTouchSprite* CCPopLayer::addYesBtnFrame(const char* normal, const char* pressed, float x, float y, Ref* target,
                                          PopCallback callback) {
    return addAnswerButton(yes_, target, callback, Source::Frame, normal, pressed, false, x, y, YES_Z,
                           clickHandler(&CCPopLayer::onClickYes));
}

CCTouchSprite* CCPopLayer::addNoBtnFrame(const char* normal, const char* pressed, float x, float y, Ref* target,
                                         PopCallback callback) {
    return addAnswerButton(no_, target, callback, Source::Frame, normal, pressed, false, x, y, NO_Z,
                           clickHandler(&CCPopLayer::onClickNo));
}

CCTouchSprite* CCPopLayer::addOkBtnFrame(const char* normal, const char* pressed, float x, float y, Ref* target,
                                         PopCallback callback) {
    return addAnswerButton(ok_, target, callback, Source::Frame, normal, pressed, false, x, y, OK_Z,
                           clickHandler(&CCPopLayer::onClickOk));
}

// --- input -------------------------------------------------------------------------------------

bool CCPopLayer::answer(const Slot& slot, const char* sound, tagCLICK_EVENT_ID id, bool inside) {
    // Closed means answered: the removal is only a frame away, and nothing may run twice.
    if (closed_ || !getTouchListener()->isEnabled() || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    KeepAlive keep(this);
    ui_sound::play(sound);
    slot.run();
    OnClick_Hide_End();
    return true;
}

bool CCPopLayer::onClickYes(Ref*, Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(yes_, kAnswerSound, id, inside);
}

bool CCPopLayer::onClickNo(Ref*, Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(no_, kCancelSound, id, inside);
}

bool CCPopLayer::onClickOk(Ref*, Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(ok_, kAnswerSound, id, inside);
}

bool CCPopLayer::onClickClose(Ref*, Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(hide_, kCancelSound, id, inside);
}

void CCPopLayer::onKeyPressed(KeyCode keyCode, Event* event) { VlLayer::onKeyPressed(keyCode, event); }

void CCPopLayer::onKeyReleased(KeyCode keyCode, Event*) {
    if (keyCode != KeyCode::KEY_BACK || closed_) return;
    if (!getKeyboardListener()->isEnabled() || !isEntered()) return;
    KeepAlive keep(this);
    no_.run();
    if (closeButton_ && closeButton_->isVisible())
        hide_.run();
    else
        ok_.run();
    OnClick_Hide_End();
}

bool CCPopLayer::OnClick_Hide_End() {
    if (closed_) return true;
    closed_ = true;
    if (VlLayer* owner = getOwnerLayer()) owner->removeLayerLater(this);
    return true;
}
