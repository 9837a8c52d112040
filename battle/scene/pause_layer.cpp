/*
 * Builds the pause pop-up over a dimmed screen and turns its buttons into calls on the play
 * screen. Continue and the close button resume play at once, while the menu and restart buttons
 * first open a confirmation whose Yes calls the play screen directly. Each button handler asks
 * answerBeforeRelease first and acts only when that gives no answer. The sound button switches
 * sound and music together, and two pictures in the same place show the current setting.
 */
#include "battle/scene/pause_layer.h"

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/play_scene_helpers.h"
#include "kit/cc_pop_layer.h"
#include "platform/engine/node.h"
#include "platform/engine/scale9_sprite.h"
#include "platform/engine/sprite.h"

namespace {

// Out of 255, so the battle stays faintly visible behind the panel.
constexpr uint8_t kDimOpacity = 196;
const engine::Vec2 kPanelPosition(640.0f, 360.0f);
// The panel's size when its picture is missing, so the buttons still lie where they should.
const engine::Size kPanelFallbackSize(408.0f, 600.0f);
// Distance of the close button's centre from the panel's top right corner: on the fallback panel
// of 408 by 600 it lies at (393, 585).
constexpr float kCloseInset = 15.0f;
constexpr float kButtonX = 204.0f;
constexpr float kSoundY = 520.0f;
constexpr float kMenuY = 410.0f;
constexpr float kRestartY = 300.0f;
constexpr float kContinueY = 80.0f;

// The confirmation's answers, and its panel to the right of the pause panel.
constexpr float kAnswerY = 89.0f;
const engine::Vec2 kConfirmationPanelPosition(1006.0f, 360.0f);
constexpr int kBannerPlacement = 0;

using play_scene::answerBeforeRelease;
using play_scene::appManager;
using play_scene::playClick;

}  // namespace

bool PauseLayer::init() {
    if (!VlLayer::init(engine::Color4B(0, 0, 0, kDimOpacity))) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);

    panel = engine::Sprite::createWithSpriteFrameName("common/popup.webp");
    // A plain node stands in for a missing picture, so the buttons always have a parent; it needs
    // an explicit size because the close button is placed from it.
    if (!panel) {
        panel = engine::Node::create();
        panel->setContentSize(kPanelFallbackSize);
    }
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(kPanelPosition);
    addChild(panel);
    const engine::Size panelSize = panel->getContentSize();

    auto addButton = [this](const char* frame, const char* name, engine::Vec2 position,
                            bool (PauseLayer::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool)) {
        CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, this, handler);
        // A button whose picture is missing stays null, so the members set from this result have
        // to be checked before use.
        if (!button) return button;
        button->setSelectedImageAutoCreate();
        button->setPosition(position);
        button->setName(name);
        panel->addChild(button);
        return button;
    };
    closeButton = addButton("common/close.webp", kCloseName,
                            engine::Vec2(panelSize.width - kCloseInset, panelSize.height - kCloseInset),
                            &PauseLayer::OnClick_Continue);
    if (closeButton) closeButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    soundOnButton = addButton("option/button_sound_on.webp", kSoundName, engine::Vec2(kButtonX, kSoundY),
                              &PauseLayer::OnClick_Sound);
    // Shares its place and name with the button above; showSoundSetting keeps exactly one of the
    // two visible.
    soundOffButton = addButton("option/button_sound_off.webp", kSoundName, engine::Vec2(kButtonX, kSoundY),
                               &PauseLayer::OnClick_Sound);
    menuButton = addButton("option/button_menu.webp", kMenuName, engine::Vec2(kButtonX, kMenuY),
                           &PauseLayer::OnClick_Menu);
    restartButton = addButton("option/button_new.webp", kRestartName, engine::Vec2(kButtonX, kRestartY),
                              &PauseLayer::OnClick_Retry);
    continueButton = addButton("option/button_continue.webp", kContinueName, engine::Vec2(kButtonX, kContinueY),
                               &PauseLayer::OnClick_Continue);

    AppManager* manager = appManager();
    // Must come after both sound buttons exist, since until then both would be showing. Without a
    // manager the sound is shown as on.
    showSoundSetting(manager ? manager->getSoundOn() : true);
    return true;
}

void PauseLayer::onExit() {
    // A Yes that resumed play takes this layer away while its confirmation is still closing; the
    // confirmation's own removal would wait on this layer's stopped timers until the next pause.
    while (!getLayerStack().empty()) removeLayer(getLayerStack().back().layer);
    VlLayer::onExit();
}

// Touches that reach the layer itself do nothing; the buttons answer through their own handlers.
void PauseLayer::onTouchesBegan(const std::vector<engine::Touch*>&, engine::Event*) {}
void PauseLayer::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
void PauseLayer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}
void PauseLayer::onTouchesCancelled(const std::vector<engine::Touch*>&, engine::Event*) {}

void PauseLayer::showSoundSetting(bool on) {
    if (soundOnButton) soundOnButton->setVisible(on);
    if (soundOffButton) soundOffButton->setVisible(!on);
}

bool PauseLayer::OnClick_Continue(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    // A confirmation open over the pop-up holds its touches.
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    OnClick_Hide_End();
    return true;
}

bool PauseLayer::OnClick_Sound(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    AppManager* manager = appManager();
    if (!manager) return true;
    // The new state is the opposite of the sound setting and is given to the music as well, so the
    // two agree after a press even if they differed before.
    const bool on = !manager->getSoundOn();
    manager->setSoundOn(on);
    manager->setMusicOn(on);
    showSoundSetting(on);
    if (!on) {
        manager->stopBackgroundTrack();
        return true;
    }
    // The click is played only after the sound is switched on, so it can be heard; switching off
    // returns earlier and stays silent.
    playClick();
    const char* track = PlayScene::stageMusic(PlayScene::m_gamemode, PlayScene::m_stageIdx);
    // An empty track name means that there is no music to start for this mode and stage.
    if (*track) manager->playBackgroundTrack(track);
    return true;
}

bool PauseLayer::OnClick_Menu(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    askConfirmation("gamegiveup", &PlayScene::OnClick_Pause_GoMenu);
    return true;
}

bool PauseLayer::OnClick_Retry(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (const auto answer = answerBeforeRelease(this, id, inside)) return *answer;
    playClick();
    askConfirmation("gameretry", &PlayScene::gameRetry);
    return true;
}

void PauseLayer::askConfirmation(const char* textKey, void (PlayScene::*yes)()) {
    // Yes calls the play screen, so without one there is nothing to ask; the second test keeps a
    // repeated press from stacking a second confirmation.
    if (!playScene || confirmation()) return;
    CCPopLayer* pop = CCPopLayer::create();
    if (!pop) return;
    ::showMidAd(kBannerPlacement);
    pop->hide_Back_Btn();
    AppManager* manager = appManager();
    pop->setMessage(manager ? manager->getstringData(textKey) : "");
    const float width = pop->getPopSize().width;
    // The answers sit at a quarter and three quarters of the width: on a panel 400 wide, No is at
    // 100 and Yes at 300. Yes goes to the play screen, No to this layer.
    CCTouchSprite* yesButton = pop->addYesBtnFrame("common/yes.webp", width * 0.75f, kAnswerY, playScene, yes);
    CCTouchSprite* noButton = pop->addNoBtnFrame("common/no.webp", width * 0.25f, kAnswerY, this,
                                                 &PauseLayer::popCancel);
    yesButton->setName(kYesName);
    noButton->setName(kNoName);
    if (engine::Node* popPanel = pop->getPanel()) {
        popPanel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        popPanel->setPosition(kConfirmationPanelPosition);
    }
    addLayer(pop, true, 0);
}

// A confirmation that is already closing may still be on the stack; it is passed over, so a new
// question can be asked without waiting for it to go.
CCPopLayer* PauseLayer::confirmation() const {
    for (const _LayerData& entry : getLayerStack()) {
        auto* pop = dynamic_cast<CCPopLayer*>(entry.layer);
        if (pop && !pop->isClosed()) return pop;
    }
    return nullptr;
}

// Takes back the ad that askConfirmation showed; play stays paused and the pause panel stays open.
void PauseLayer::popCancel() { ::hideMidAd(); }

// Resuming is left to the play screen; this layer does not remove itself here.
void PauseLayer::OnClick_Hide_End() {
    if (playScene) playScene->setPaues(false);
}
