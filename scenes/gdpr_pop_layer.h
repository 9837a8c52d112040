#pragma once
// GdprPopLayer: the consent dialog of the start-up gate and of the menu's consent option.
//
// A modal VlLayer that dims the screen (a black sprite, opacity 196) under a board picture
// ("gdpr/board.webp") centred at (640, 360). The screen that opens it puts its pictures on the
// board and adds up to four answer buttons, each from an image file:
//   yes, no, ok  play the click sound, run their callback and close the dialog;
//   extra        plays the click sound and runs its callback; the dialog stays open.
// A close button in the board's corner (hidden until a screen shows it) runs the hide callback
// and closes. Back runs the no callback when there is one, else the hide callback, and closes.
// Closing asks the owner (the layer whose stack holds the dialog) to remove it 0.01 s later.
//
// Once closed, the dialog ignores every button and the Back key, so a second press before the
// removal cannot run an answer twice. A dialog destroyed without having been closed runs its no
// callback, and only while that target still stands: a target whose reference count has fallen
// to zero is inside its own destructor (a screen torn down with the dialog on it), and a dialog
// that left the scene with its owner reports nothing to a target it does not hold.
//
// The dialog holds a reference on each target that is not one of its ancestors, so every target
// it may call outlives it; an ancestor is not held (it takes the dialog with it when it goes).
// The rule is applied when a callback is set and again when the dialog enters the scene: a
// screen that answers its own dialog before that screen runs adds the dialog first.
//
// Board coordinates have their origin at the board's bottom-left corner.

#include "kit/cc_pop_layer.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"

namespace engine {
class Sprite;
}

class GdprPopLayer : public VlLayer {
public:
    static constexpr uint8_t kDimOpacity = 196;
    static constexpr int kCloseZ = 100;

    // Null when init fails.
    static GdprPopLayer* create();

    GdprPopLayer() = default;
    ~GdprPopLayer() override;

    const char* typeName() const override { return "GdprPopLayer"; }

    using VlLayer::init;
    // The dimming, the board and the hidden close button. A missing picture leaves that part
    // without one (the dialog still works).
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // A button from the image file at (x, y) on the board whose click runs the slot's callback
    // (see above). The slot is one per kind: a second button of a kind shares the newest
    // callback. The pressed look is the same picture at (w - 1) / w, opacity 200, colour
    // (125, 147, 185). Null only when memory is short.
    CCTouchSprite* addYesBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addNoBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addOkBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addExtraBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    // Run by the close button, and by Back when no no callback is set.
    void setHideFunc(engine::Ref* target, PopCallback callback) { setSlot(hideFunc, target, callback); }

    void hide_CloseX_Btn();
    // Closes once: the owner removes the dialog 0.01 s later; without an owner it is only
    // marked closed.
    void OnClick_Hide_End();
    bool isClosed() const { return closed; }

    engine::Sprite* getBoard() const { return board; }
    CCTouchSprite* getCloseButton() const { return closeBtn; }

    bool onClickYes(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickNo(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickExtra(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

private:
    using Slot = PopAnswer;

    CCTouchSprite* addAnswerButton(Slot& slot, engine::Ref* target, PopCallback callback, const char* file, float x,
                                   float y, ClickCallback handler);
    void setSlot(Slot& slot, engine::Ref* target, PopCallback callback) { slot.set(target, callback, this); }
    bool answer(const Slot& slot, tagCLICK_EVENT_ID id, bool inside, bool closes);

    engine::Sprite* board = nullptr;      // child of the layer
    CCTouchSprite* closeBtn = nullptr;    // child of the board
    bool closed = false;
    bool leftWithOwner = false;  // left the running scene while still on its owner's stack
    Slot yesFunc;
    Slot noFunc;
    Slot okFunc;
    Slot extraFunc;
    Slot hideFunc;
};
