#pragma once
// CCPopLayer: the game's message box.
//
// A modal VlLayer that dims the screen (black, opacity 196) and shows a nine-patch panel centred
// at (640, 360) with a wrapped message, a close button in the panel's top-right corner and up to
// three answer buttons (Yes, No, Ok). An answer plays its click sound, runs the screen's callback
// and closes the pop-up: the owner (the layer whose stack holds it) removes it 0.01 s later.
//
// Once closed, the pop-up ignores every button and the Back key, so a second press that comes
// before the removal cannot run an answer twice.
//
// The no-click callback says "the pop-up went away unanswered". It runs from the destructor of
// a pop-up that was never closed, and only while its target still stands: a target whose
// reference count has fallen to zero is inside its own destructor (release() deleted it), and a
// screen that is being torn down takes its pop-ups with it. So a pop-up that its owner drops
// without an answer (removeLayer, or one never shown) reports it; one that dies with its owner
// reports it only to a target that outlives the owner, never to the dying owner itself or to a
// dying screen further up. Targets are engine objects freed through release().
//
// The pop-up holds a reference on each target that is not one of its ancestors (an overlay that
// opened the pop-up on its screen, say), so every target it may call outlives it. An ancestor
// is not held, which would keep it and the pop-up alive for ever; it outlives the pop-up anyway,
// since it takes the pop-up with it when it goes.
//
// Panel coordinates have their origin at the panel's bottom-left corner.

#include <cstddef>
#include <type_traits>
#include <vector>

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/types.h"

namespace engine {
class Label;
class Node;
class Scale9Sprite;
class Scene;
}  // namespace engine

// A member function without arguments of any engine class, as the pop-up's answers take it:
// pop->addOkBtnFrame("common/ok.webp", w / 2, 89, this, &MenuScene::popClose).
class PopCallback {
public:
    using Function = void (engine::Ref::*)();

    PopCallback() = default;
    PopCallback(std::nullptr_t) {}
    template <class T>
        requires std::is_base_of_v<engine::Ref, T>
    PopCallback(void (T::*function)()) : function_(static_cast<Function>(function)) {}

    Function get() const { return function_; }
    explicit operator bool() const { return function_ != nullptr; }

private:
    Function function_ = nullptr;
};

// One answer of a pop-up: the target and its member function. The pop-up holds the target
// unless the target is one of its own ancestors (the screen it stands on), so that a screen is
// never kept alive through its own pop-up.
struct PopAnswer {
    engine::Ref* target = nullptr;  // usually the screen that opened the pop-up
    PopCallback callback;
    bool held = false;  // the pop-up holds a reference on the target

    bool isSet() const { return target && callback; }
    void run() const {
        if (isSet()) (target->*callback.get())();
    }
    // A new target and callback for the pop-up `owner`; the old target is let go.
    void set(engine::Ref* newTarget, PopCallback newCallback, const engine::Node* owner);
    // Holds the target unless it is an ancestor of `owner`, and lets go of one that has become
    // an ancestor.
    void holdFor(const engine::Node* owner);
};

class CCPopLayer : public VlLayer {
public:
    static constexpr float DEFAULT_WIDTH = 500.0f;
    static constexpr float DEFAULT_HEIGHT = 410.0f;
    static constexpr uint8_t DIM_OPACITY = 196;
    static constexpr int PANEL_Z = 1;
    static constexpr int BACKGROUND_Z = 5;
    static constexpr int MESSAGE_Z = 7;
    static constexpr int YES_Z = 20;
    static constexpr int NO_Z = 30;
    static constexpr int OK_Z = 40;
    static constexpr int CLOSE_Z = 100;

    // Null when memory is short or init fails.
    static CCPopLayer* create();
    // A scene holding a new pop-up.
    static engine::Scene* scene();

    CCPopLayer() = default;
    ~CCPopLayer() override;

    const char* typeName() const override { return "CCPopLayer"; }

    using VlLayer::init;
    // The dimming, the panel, the close button and the label, at 500 x 410. A missing picture
    // leaves that part without one (the pop-up still works).
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void onKeyPressed(engine::KeyCode keyCode, engine::Event* event) override;
    // The Back key (below).
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The label the message calls act on. The replacement is not added to the panel here; the
    // pop-up holds a reference on whichever label it points at.
    virtual engine::Label* getMessageLabel() const { return messageLabel_; }
    virtual void setMessageLabel(engine::Label* label);

    // --- panel and message ---------------------------------------------------------------------
    // The panel's content size; the close button goes to (w - 45, h - 45), the label to
    // (w / 2, h / 2 + 40) with wrap width w - 100 (height 0: it grows with the text).
    void setPopSize(float width, float height);
    const engine::Size& getPopSize() const { return size_; }
    // Screens anchor, place and decorate it.
    engine::Scale9Sprite* getPanel() const { return panel_; }
    CCTouchSprite* getCloseButton() const { return closeButton_; }

    // A null text clears the message.
    void setMessage(const char* text);
    void setMessageColor(const engine::Color3B& color);
    // The label's box: wrap width and height.
    void setMessageDimension(float width, float height);
    // x = 65 + clamp(t, 0, 1) (w - 100); y = 65 + clamp(t, 0, 1) (h - 100).
    void setMessagePositionX(float t);
    void setMessagePositionY(float t);

    // --- answer buttons ------------------------------------------------------------------------
    // A button at (x, y) on the panel whose click plays the sound, runs the slot's callback and
    // closes. The slot is one per kind: a second button of a kind shares the newest callback.
    // The one-image forms make the pressed look from the same picture ((w - 1) / w, opacity
    // 200, colour (200, 200, 200)); the two-image forms take the given one. A missing picture
    // gives a button without one. Never null.
    CCTouchSprite* addYesBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addNoBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addOkBtn(const char* file, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addYesBtnFrame(const char* frame, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addNoBtnFrame(const char* frame, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addOkBtnFrame(const char* frame, float x, float y, engine::Ref* target, PopCallback callback);
    CCTouchSprite* addYesBtn(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                             PopCallback callback);
    CCTouchSprite* addNoBtn(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                            PopCallback callback);
    CCTouchSprite* addOkBtn(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                            PopCallback callback);
    CCTouchSprite* addYesBtnFrame(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                                  PopCallback callback);
    CCTouchSprite* addNoBtnFrame(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                                 PopCallback callback);
    CCTouchSprite* addOkBtnFrame(const char* normal, const char* pressed, float x, float y, engine::Ref* target,
                                 PopCallback callback);

    void setNoClickFunc(engine::Ref* target, PopCallback callback) { setSlot(noClick_, target, callback); }
    // Run by the close button, and by the Back key while the close button shows.
    void setHideClickFunc(engine::Ref* target, PopCallback callback) { setSlot(hide_, target, callback); }

    // Hides the close button: from then on the Back key runs the Ok answer instead of the hide
    // callback.
    void hide_Back_Btn();
    // The panel's own picture fully transparent; what lies on the panel keeps its opacity.
    void hide_Back_Img();
    // Adds the sprite to the panel at (w fx, h fy), z 5. A null sprite is ignored.
    void setBackground(engine::Node* sprite, float fx, float fy);

    // Closes once: the owner removes the pop-up 0.01 s later; without an owner it is only
    // marked closed. True.
    bool OnClick_Hide_End();
    bool isClosed() const { return closed_; }

    // The click handlers of the four buttons.
    bool onClickYes(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickNo(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickOk(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClickClose(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);

private:
    using Slot = PopAnswer;

    enum class Source { File, Frame };

    CCTouchSprite* addAnswerButton(Slot& slot, engine::Ref* target, PopCallback callback, Source source,
                                   const char* normal, const char* pressed, bool autoPressed, float x, float y,
                                   int z, ClickCallback handler);
    void setSlot(Slot& slot, engine::Ref* target, PopCallback callback) { slot.set(target, callback, this); }
    bool answer(const Slot& slot, const char* sound, tagCLICK_EVENT_ID id, bool inside);
    void layOut();

    engine::Size size_{DEFAULT_WIDTH, DEFAULT_HEIGHT};
    engine::Scale9Sprite* panel_ = nullptr;   // child of the layer
    CCTouchSprite* closeButton_ = nullptr;    // child of the panel
    engine::Label* messageLabel_ = nullptr;   // retained
    bool closed_ = false;
    Slot yes_;
    Slot no_;
    Slot ok_;
    Slot noClick_;
    Slot hide_;
};
