/*
 * Builds a modal dialog on a board picture and routes its buttons and the Back key to stored
 * callback slots. Adding an answer button fills a slot and wires the button to a click handler;
 * the handlers pass through answer(), which checks the touch, runs the slot and, except for the
 * extra button, closes. The closed flag is shared by the buttons, Back and the destructor, so a
 * closing answer is the last one. onEnter and onExit keep the slots' holds and leftWithOwner in
 * step with the dialog's place in the tree, and the destructor relies on both before it calls a
 * target.
 */
#include "scenes/gdpr_pop_layer.h"

#include <new>

#include "kit/ui_sound.h"
#include "platform/engine/director.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/sprite.h"

using engine::Ref;

namespace {

constexpr const char* kBoardFile = "gdpr/board.webp";
constexpr const char* kCloseFile = "gdpr/bt_close.webp";
constexpr const char* kClickSound = "BTN_CLICK";
const engine::Size kScreenSize(1280.0f, 720.0f);
const engine::Vec2 kBoardPosition(640.0f, 360.0f);
const engine::Vec2 kClosePosition(580.0f, 585.0f);
const engine::Color3B kPressedTint(125, 147, 185);
constexpr uint8_t kPressedOpacity = 200;

}  // namespace

GdprPopLayer* GdprPopLayer::create() { return engine::createAutoreleased<GdprPopLayer>(); }

GdprPopLayer::~GdprPopLayer() {
    // Only a target that still holds a reference: one at zero is inside its own destructor.
    // A target that is an ancestor is not held: once the dialog has left the tree with its owner,
    // that target may already be freed (the dialog outlives it by a pending autorelease).
    const bool targetMayBeGone = leftWithOwner && !noFunc.held;
    // The order of the tests matters: reading the reference count already touches the target, so a
    // target that may be freed has to be ruled out first.
    if (!closed && noFunc.isSet() && !targetMayBeGone && noFunc.target->getReferenceCount() > 0) noFunc.run();
    // Emptied last, because the no callback above still needs its target.
    for (Slot* slot : {&yesFunc, &noFunc, &okFunc, &extraFunc, &hideFunc}) setSlot(*slot, nullptr, nullptr);
}

bool GdprPopLayer::init() {
    if (!VlLayer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();

    // A sprite without a texture is a rectangle of its colour.
    if (engine::Sprite* dim = engine::Sprite::create()) {
        dim->setTextureRect(engine::Rect(0.0f, 0.0f, kScreenSize.width, kScreenSize.height));
        dim->setColor(engine::Color3B::BLACK);
        dim->setOpacity(kDimOpacity);
        // Centred in the visible area, which need not start at zero: an origin of (0, 0) with 1280
        // x 720 visible gives (640, 360).
        dim->setPosition(engine::Vec2(origin.x + visible.width / 2.0f, origin.y + visible.height / 2.0f));
        addChild(dim);
    }

    board = engine::Sprite::create(kBoardFile);
    // The pictures and buttons need a parent even when the board's image cannot be loaded, so an
    // empty sprite stands in; only when that fails too does init give up.
    if (!board) board = engine::Sprite::create();
    if (!board) return false;
    board->setPosition(kBoardPosition);
    addChild(board);

    closeBtn = CCTouchSprite::create(kCloseFile, nullptr, nullptr, this, &GdprPopLayer::onClickClose);
    if (!closeBtn) return false;
    closeBtn->setSelectedImageAutoCreate();
    // With the anchor at the bottom-left corner, kClosePosition places that corner of the button,
    // not its centre.
    closeBtn->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    closeBtn->setPosition(kClosePosition);
    closeBtn->setVisible(false);
    // The explicit z order keeps the close button above the answer buttons, which join the board
    // later without one.
    board->addChild(closeBtn, kCloseZ);
    return true;
}

void GdprPopLayer::onEnter() {
    VlLayer::onEnter();
    // A dialog that enters the scene again is back in its place, so an earlier exit no longer
    // counts against its targets.
    leftWithOwner = false;
    // Now in its place in the tree: a target that opened it from above need not be held.
    for (Slot* slot : {&yesFunc, &noFunc, &okFunc, &extraFunc, &hideFunc}) slot->holdFor(this);
}

void GdprPopLayer::onExit() {
    // Still on the owner's stack: the owner itself is leaving (torn down, or the app ending),
    // not dropping the dialog, which takes it off the stack first.
    if (VlLayer* owner = getOwnerLayer()) {
        for (const _LayerData& entry : owner->getLayerStack())
            if (entry.layer == this) leftWithOwner = true;
    }
    VlLayer::onExit();
}

// --- answer buttons ----------------------------------------------------------------------------

CCTouchSprite* GdprPopLayer::addAnswerButton(Slot& slot, Ref* target, PopCallback callback, const char* file,
                                             float x, float y, ClickCallback handler) {
    // Set before the button exists: if the button cannot be made, the callback is still in its
    // slot, where Back and the destructor look for the no callback.
    setSlot(slot, target, callback);
    auto* button = new (std::nothrow) CCTouchSprite();
    if (!button) return nullptr;
    engine::Sprite* normal = file ? engine::Sprite::create(file) : nullptr;
    engine::Sprite* pressed = file ? engine::Sprite::create(file) : nullptr;
    if (normal && pressed) {
        const float width = normal->getContentSize().width;
        // Shrinks the pressed picture by one pixel of width: 200 wide gives a scale of 0.995,
        // drawn 199 wide. A width of zero is skipped, as it would divide by zero.
        if (width > 0.0f) pressed->setScale((width - 1.0f) / width);
        pressed->setOpacity(kPressedOpacity);
        pressed->setColor(kPressedTint);
    }
    if (!button->initWithNormalSprite(normal, pressed, nullptr, this, handler)) {
        // Not yet autoreleased, so this function is the button's only owner and has to delete it
        // itself.
        delete button;
        return nullptr;
    }
    button->autorelease();
    button->setPosition(engine::Vec2(x, y));
    if (board) board->addChild(button);
    return button;
}

CCTouchSprite* GdprPopLayer::addYesBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(yesFunc, target, callback, file, x, y, clickHandler(&GdprPopLayer::onClickYes));
}

CCTouchSprite* GdprPopLayer::addNoBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(noFunc, target, callback, file, x, y, clickHandler(&GdprPopLayer::onClickNo));
}

CCTouchSprite* GdprPopLayer::addOkBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(okFunc, target, callback, file, x, y, clickHandler(&GdprPopLayer::onClickOk));
}

CCTouchSprite* GdprPopLayer::addExtraBtn(const char* file, float x, float y, Ref* target, PopCallback callback) {
    return addAnswerButton(extraFunc, target, callback, file, x, y, clickHandler(&GdprPopLayer::onClickExtra));
}

void GdprPopLayer::hide_CloseX_Btn() {
    // Only the button goes. The hide callback stays in its slot, and Back still runs it when there
    // is no no callback.
    if (closeBtn) closeBtn->setVisible(false);
}

// --- input -------------------------------------------------------------------------------------

bool GdprPopLayer::answer(const Slot& slot, tagCLICK_EVENT_ID id, bool inside, bool closes) {
    // Closed means answered: the removal is only a frame away, and nothing may run twice.
    if (closed || !getTouchListener() || !getTouchListener()->isEnabled() || !inside) return false;
    // Other phases of an accepted touch are reported as handled but run nothing; the answer waits
    // for the end of the touch.
    if (id != CLICK_EVENT_ENDED) return true;
    // The callback may bring down the screen that holds the dialog, and the closing step after it
    // still uses this object.
    engine::KeepAlive keep(this);
    ui_sound::play(kClickSound);
    slot.run();
    // Follows the callback, so isClosed() still reads false while the callback runs, unless the
    // callback closed the dialog itself; then this call does nothing.
    if (closes) OnClick_Hide_End();
    return true;
}

bool GdprPopLayer::onClickYes(Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(yesFunc, id, inside, true);
}

bool GdprPopLayer::onClickNo(Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(noFunc, id, inside, true);
}

bool GdprPopLayer::onClickOk(Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(okFunc, id, inside, true);
}

bool GdprPopLayer::onClickExtra(Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(extraFunc, id, inside, false);
}

bool GdprPopLayer::onClickClose(Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    return answer(hideFunc, id, inside, true);
}

void GdprPopLayer::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::KEY_BACK || closed) return;
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !isEntered()) return;
    engine::KeepAlive keep(this);
    // Back runs one of the two callbacks and not both, and plays no click sound.
    if (noFunc.isSet())
        noFunc.run();
    else
        hideFunc.run();
    OnClick_Hide_End();
}

void GdprPopLayer::OnClick_Hide_End() {
    if (closed) return;
    // Set before the owner is asked, and also when there is none, so the dialog stops answering at
    // once rather than at its removal.
    closed = true;
    if (VlLayer* owner = getOwnerLayer()) owner->removeLayerLater(this);
}
