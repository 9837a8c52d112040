#pragma once
// The shop overlay: a modal layer that a screen (the menu, the upgrade screen, the battle) puts
// on its own layer stack. For now only its frame: made once by its opener and kept, Back
// reaching it through the opener, and closing, which hands the opener its timers back and calls
// its onResume. Tabs, items and store payments come with the shop's own screen.

#include "kit/vl_layer.h"

class ShopScene : public VlLayer {
public:
    static ShopScene* create() { return engine::createAutoreleased<ShopScene>(); }

    const char* typeName() const override { return "ShopScene"; }

    using VlLayer::init;
    bool init() override {
        if (!VlLayer::init()) return false;
        // Back reaches the overlay only through its opener, which keeps its own keys on.
        if (getTouchListener()) getTouchListener()->setEnabled(true);
        if (getKeyboardListener()) getKeyboardListener()->setEnabled(false);
        return true;
    }

    // The tab the overlay opens on: 0 rubies, 1 gold. Kept until the next opening sets another.
    void setTapIndex(int tab) { tapIndex = tab; }
    int getTapIndex() const { return tapIndex; }

    // Set from the end of the entry transition to the start of the exit transition: the opener
    // hands Back over only then.
    bool isEnteredFully() const { return enteredFully; }

    void onEnter() override {
        VlLayer::onEnter();
        enteredFully = false;
    }
    void onEnterTransitionDidFinish() override {
        VlLayer::onEnterTransitionDidFinish();
        enteredFully = true;
    }
    void onExitTransitionDidStart() override {
        VlLayer::onExitTransitionDidStart();
        enteredFully = false;
    }
    // Closing gives the opener back its timers and its onResume. An opener that is itself
    // leaving the running scene gets neither.
    void onExit() override {
        VlLayer* opener = getOwnerLayer();
        VlLayer::onExit();
        enteredFully = false;
        if (opener && opener->isRunning()) {
            childAllResumeActionScheduler(opener);
            opener->onResume();
        }
    }

    // Back closes the overlay a moment later, after the key's own handling is over.
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override {
        if (!enteredFully) return;
        if (keyCode == engine::KeyCode::KEY_BACK) scheduleOnce(&ShopScene::onKeyBackTimer, 0.05f);
        VlLayer::onKeyReleased(keyCode, event);
    }
    void onKeyBackTimer(float dt) {
        (void)dt;
        unschedule(&ShopScene::onKeyBackTimer);
        OnClick_Quit_End();
    }
    // Takes the overlay off its opener's stack.
    void OnClick_Quit_End() {
        if (VlLayer* opener = getOwnerLayer()) opener->removeLayer(this);
    }

private:
    bool enteredFully = false;
    int tapIndex = 0;
};
