#pragma once
// PauseLayer: the pop-up shown over a paused battle. The battle screen makes it once, keeps it
// and puts it on its layer stack as a modal layer while the battle is paused (state 6).
//
// Its panel offers continue (the close button too), sound on or off, the way back to the menu
// and a restart; the last two ask first with a confirmation that is modal on this pop-up, so
// its own buttons wait until the answer.

#include <vector>

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"

class CCPopLayer;
class PlayScene;

namespace engine {
class Node;
}

class PauseLayer : public VlLayer {
public:
    // The panel's buttons, as a script taps them.
    static constexpr const char* kContinueName = "pause_continue";
    static constexpr const char* kCloseName = "pause_close";
    static constexpr const char* kSoundName = "pause_sound";  // the on and the off button alike
    static constexpr const char* kMenuName = "pause_menu";
    static constexpr const char* kRestartName = "pause_restart";
    // The confirmations' answers.
    static constexpr const char* kYesName = "confirm_yes";
    static constexpr const char* kNoName = "confirm_no";

    static PauseLayer* create() { return engine::createAutoreleased<PauseLayer>(); }

    const char* typeName() const override { return "PauseLayer"; }
    using VlLayer::init;
    // The dim layer, the panel and its six buttons; the sound buttons show the sound setting.
    bool init() override;

    // Leaving the screen's stack takes an open confirmation with it: the pop-up is gone the
    // moment play resumes, and the next pause opens clean.
    void onExit() override;

    // Touches fall through to nothing: the modal pop-up only has to swallow them.
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    void setPlayScene(PlayScene* scene) { playScene = scene; }
    PlayScene* getPlayScene() const { return playScene; }

    // The click handlers (the kit's click protocol: they refuse while a confirmation holds this
    // pop-up's touches, claim the touch and act on its release).
    bool OnClick_Continue(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_Sound(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_Menu(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool OnClick_Retry(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // The confirmations' No: the banner goes; the confirmation closes itself and the pause stays.
    void popCancel();
    // Play resumes: the screen takes this pop-up away.
    void OnClick_Hide_End();

    // The confirmation open on this pop-up, or null.
    CCPopLayer* confirmation() const;

    engine::Node* panel = nullptr;
    CCTouchSprite* closeButton = nullptr;
    CCTouchSprite* soundOnButton = nullptr;
    CCTouchSprite* soundOffButton = nullptr;
    CCTouchSprite* menuButton = nullptr;
    CCTouchSprite* restartButton = nullptr;
    CCTouchSprite* continueButton = nullptr;

private:
    // A confirmation with the string-table text `textKey`, whose Yes runs `yes` on the screen.
    void askConfirmation(const char* textKey, void (PlayScene::*yes)());
    // The on button exactly while sound is on.
    void showSoundSetting(bool on);

    PlayScene* playScene = nullptr;  // not owned: the screen owns this layer
};
