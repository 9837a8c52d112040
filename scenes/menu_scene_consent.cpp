// The option panel's consent button and its withdrawal.

#include "app/app_manager.h"
#include "app/gdpr_manager.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/sprite.h"
#include "scenes/gdpr_pop_layer.h"
#include "scenes/menu_scene.h"

namespace {

// Lets the player withdraw a consent in two steps. A finished touch on the option panel's button
// closes the panel and opens a dialog; its disagree answer opens a second notice, and the yes
// answer there records the refusal and ends the app after a short timed sequence. The world map
// view is switched off before each dialog is built, so the keep and no answers, and a dialog that
// could not be created, have to switch it on again.
constexpr float kInputOffSeconds = 0.02f;
constexpr float kEndSeconds = 0.3f;
const engine::Vec2 kLearnMorePosition(575.0f, 280.0f);
const engine::Vec2 kLeftAnswer(180.0f, 130.0f);
const engine::Vec2 kRightAnswer(500.0f, 130.0f);

// A missing board or image is skipped, so the dialog still opens with its buttons but without that
// picture.
void addPicture(engine::Node* board, const char* file, engine::Vec2 position) {
    if (!board) return;
    if (engine::Sprite* picture = engine::Sprite::create(file)) {
        picture->setPosition(position);
        board->addChild(picture);
    }
}

// Takes the result of the dialog's add calls directly, so it has to accept null.
void name(CCTouchSprite* button, const char* text) {
    if (button) button->setName(text);
}

// The option panel's buttons want the panel open and nothing else over the menu.
bool optionGateOpen(const MenuScene& menu, bool inside) {
    if (!inside || !menu.getTouchListener() || !menu.getTouchListener()->isEnabled()) return false;
    if (menu.popUpShown || menu.serviceShown || menu.serviceMoving) return false;
    return menu.optionShown;
}

}  // namespace

bool MenuScene::onClick_Gdpr(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID id, int, bool inside) {
    if (!optionGateOpen(*this, inside)) return false;
    // The earlier phases of the touch are claimed without acting, so the dialog opens once, on the
    // lift.
    if (id != CLICK_EVENT_ENDED) return true;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("BTN_CLICK");
    hideOption();
    if (worldMapView) worldMapView->setEnabled(false);
    GdprPopLayer* dialog = GdprPopLayer::create();
    if (!dialog) {
        // The map was switched off above; with no dialog to answer, nothing else on this path
        // would switch it on again.
        if (worldMapView) worldMapView->setEnabled(true);
        return true;
    }
    addPicture(dialog->getBoard(), "gdpr/title_gdpr.webp", engine::Vec2(330.0f, 612.0f));
    addPicture(dialog->getBoard(), "gdpr/content_gdpr.webp", engine::Vec2(338.0f, 435.0f));
    name(dialog->addExtraBtn("gdpr/learnmore.webp", kLearnMorePosition.x, kLearnMorePosition.y, this,
                             &MenuScene::onClick_GdprDetailView),
         "gdpr_learnmore");
    // The dialog's no slot carries the answer that keeps the consent and stands on the left here.
    // In the later notice the left place at (180, 130) belongs to the yes slot, so go by the
    // callbacks and not by the side.
    name(dialog->addNoBtn("gdpr/bt_agree_b.webp", kLeftAnswer.x, kLeftAnswer.y, this, &MenuScene::onClick_Agree),
         "gdpr_keep");
    name(dialog->addYesBtn("gdpr/bt_disagree.webp", kRightAnswer.x, kRightAnswer.y, this,
                           &MenuScene::onClick_DisAgree),
         "gdpr_withdraw");
    addLayer(dialog, true, 0);
    return true;
}

void MenuScene::onClick_Agree() {
    if (worldMapView) worldMapView->setEnabled(true);
}

// Records nothing yet: it asks again through the notice, and the refusal is stored in
// onClick_Gdpr_Notice_Yes.
void MenuScene::onClick_DisAgree() {
    hideOption();
    if (worldMapView) worldMapView->setEnabled(false);
    GdprPopLayer* dialog = GdprPopLayer::create();
    if (!dialog) {
        if (worldMapView) worldMapView->setEnabled(true);
        return;
    }
    addPicture(dialog->getBoard(), "gdpr/title_notice.webp", engine::Vec2(338.0f, 612.0f));
    addPicture(dialog->getBoard(), "gdpr/content_notice.webp", engine::Vec2(338.0f, 435.0f));
    name(dialog->addExtraBtn("gdpr/learnmore.webp", kLearnMorePosition.x, kLearnMorePosition.y, this,
                             &MenuScene::onClick_GdprDetailView),
         "gdpr_learnmore");
    name(dialog->addYesBtn("gdpr/bt_yes.webp", kLeftAnswer.x, kLeftAnswer.y, this,
                           &MenuScene::onClick_Gdpr_Notice_Yes),
         "gdpr_yes");
    name(dialog->addNoBtn("gdpr/bt_no.webp", kRightAnswer.x, kRightAnswer.y, this, &MenuScene::onClick_Gdpr_Notice_No),
         "gdpr_no");
    dialog->hide_CloseX_Btn();
    addLayer(dialog, true, 0);
}

void MenuScene::onClick_Gdpr_Notice_No() {
    if (worldMapView) worldMapView->setEnabled(true);
}

void MenuScene::onClick_Gdpr_Notice_Yes() {
    // Stored before the sequence starts, so the refusal doesn't depend on the actions running to
    // their end. Input goes off after 0.02 s and the end is requested 0.3 s later, about 0.32 s
    // after the answer.
    GdprManager::getInstance()->setDisAgree();
    runAction(engine::Sequence::create(engine::DelayTime::create(kInputOffSeconds),
                                       engine::CallFunc::create(this, &MenuScene::onDisAgreeStart),
                                       engine::DelayTime::create(kEndSeconds),
                                       engine::CallFunc::create(this, &MenuScene::onDisAgreeEnd), nullptr));
}

void MenuScene::onClick_GdprDetailView() { GdprManager::getInstance()->goDetailView(); }

void MenuScene::onDisAgreeStart() {
    // With the listener disabled, optionGateOpen refuses the consent button too, so no new dialog
    // can start from it during the last 0.3 s.
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(false);
    enteredFully = false;
}

void MenuScene::onDisAgreeEnd() {
    // Ended once the action step is over: ending inside it would free this menu under its own
    // action.
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [] { engine::Director::getInstance()->end(); });
}
