/*
 * Puts a consent dialog over an empty screen and turns its answers into actions. init() opens the
 * dialog, whose buttons call back into this screen: one opens the details and leaves the dialog
 * up, one records the agreement and fades to the logo, and the hide callback ends the app. Ending
 * goes through the scheduler, so the handler that asked for it can finish first.
 */
#include "scenes/gdpr_scene.h"

#include "app/gdpr_manager.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"
#include "scenes/gdpr_pop_layer.h"
#include "scenes/logo.h"

namespace {

const engine::Vec2 kTitlePosition(330.0f, 612.0f);
const engine::Vec2 kContentPosition(338.0f, 435.0f);
const engine::Vec2 kLearnMorePosition(575.0f, 280.0f);
const engine::Vec2 kAgreePosition(338.0f, 130.0f);

// Ended once the current input handling is over: ending at once would free the dialog and this
// screen under the handler that asked for it.
void endApp() {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { engine::Director::getInstance()->end(); });
}

void addPicture(engine::Node* board, const char* file, engine::Vec2 position) {
    if (!board) return;
    if (engine::Sprite* picture = engine::Sprite::create(file)) {
        picture->setPosition(position);
        board->addChild(picture);
    }
}

}  // namespace

bool GdprScene::init() {
    if (!VlLayer::init()) return false;
    if (engine::Sprite* back = engine::Sprite::create()) {
        back->setTextureRect(engine::Rect(0.0f, 0.0f, 1280.0f, 720.0f));
        back->setColor(engine::Color3B::BLACK);
        // Fully transparent, so this rectangle itself shows nothing; the dimming comes from the
        // dialog.
        back->setOpacity(0);
        back->setPosition(engine::Vec2(640.0f, 360.0f));
        addChild(back);
    }
    addGdrpPopup();
    return true;
}

void GdprScene::addGdrpPopup() {
    GdprPopLayer* dialog = GdprPopLayer::create();
    // Without a dialog the screen stays empty, and its own Back handling is then the way out.
    if (!dialog) return;
    // On the stack before it takes this screen's answers: the dialog then knows this screen as
    // its ancestor and does not hold it, even if the gate never runs.
    addLayer(dialog, true, 0);
    addPicture(dialog->getBoard(), "gdpr/title_gdpr.webp", kTitlePosition);
    addPicture(dialog->getBoard(), "gdpr/content_gdpr.webp", kContentPosition);
    if (CCTouchSprite* more = dialog->addExtraBtn("gdpr/learnmore.webp", kLearnMorePosition.x, kLearnMorePosition.y,
                                                  this, &GdprScene::onClick_DetailView))
        more->setName("gdpr_learnmore");
    if (CCTouchSprite* agree = dialog->addOkBtn("gdpr/bt_agree_a.webp", kAgreePosition.x, kAgreePosition.y, this,
                                                &GdprScene::onClick_Agree_Start))
        agree->setName("gdpr_agree");
    // No no callback is set on this dialog, so its Back key falls through to this one. The close
    // button that shares the callback is left hidden.
    dialog->setHideFunc(this, &GdprScene::onClick_NoAgree_End);
}

void GdprScene::onClick_DetailView() { GdprManager::getInstance()->goDetailView(); }

void GdprScene::onClick_Agree_Start() {
    // Stored before the logo scene is built, so the agreement is kept even if the scene or its
    // fade cannot be created and this screen stays.
    GdprManager::getInstance()->setAgree();
    if (engine::Scene* logo = Logo::scene())
        if (engine::TransitionFade* fade = engine::TransitionFade::create(kLogoFadeSeconds, logo))
            engine::Director::getInstance()->replaceScene(fade);
}

// Runs inside the dialog's own handler, which goes on to close the dialog afterwards; the deferred
// end leaves both objects alive for that.
void GdprScene::onClick_NoAgree_End() { endApp(); }

void GdprScene::onKeyReleased(engine::KeyCode keyCode, engine::Event*) {
    if (keyCode != engine::KeyCode::KEY_BACK) return;
    if (!getKeyboardListener() || !getKeyboardListener()->isEnabled() || !isEntered()) return;
    endApp();
}
