#pragma once
// The terms-agreement screen, shown at start-up on a Korean device until the player has agreed
// (the launch and the application manager's late agreement check run it). Two scrolling panels,
// the service terms and the personal-data terms, read from "raw/agree_k.xml" in key order, each
// with a check box. 0.5 s after both boxes are ticked the agreement is stored and the screen
// fades to the consent gate when it is due, else to the logo; a box unticked in the meantime
// keeps the screen. Back ends the app with nothing stored.
//
// The check boxes are named for scripts: "agree_service" and "agree_personal".

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"
#include "platform/engine/value.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class AgreeScene : public VlLayer {
public:
    static constexpr const char* kTextsFile = "raw/agree_k.xml";
    static constexpr const char* kTextKey = "agree_cotent_%d";
    static constexpr int kServiceFirst = 0;
    static constexpr int kServiceLast = 93;
    static constexpr int kPersonalFirst = 100;
    static constexpr int kPersonalLast = 141;
    static constexpr float kTextWidth = 558.0f;
    static constexpr float kViewHeight = 598.0f;
    static constexpr float kEndDelaySeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.5f;

    static AgreeScene* create() { return engine::createAutoreleased<AgreeScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    // Reads the texts, brings in the sheet "agree.plist" and makes the balance tables the
    // manager lacks; the sheet goes with the screen.
    AgreeScene();
    ~AgreeScene() override;

    const char* typeName() const override { return "AgreeScene"; }

    bool init() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // Fill a panel's content with the texts of its keys, the lowest key on top; answer the
    // height of the text.
    float addService(engine::Node* content);
    float addPersonal(engine::Node* content);

    bool onClick_Agree(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    bool onClick_Agree2(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside);
    // 0.5 s after both boxes were ticked.
    void agreeEndTime(float dt);

    engine::ValueMap texts;
    bool serviceChecked = false;
    bool personalChecked = false;
    CCTouchSprite* serviceCheckBox = nullptr;
    engine::Sprite* serviceTick = nullptr;
    CCTouchSprite* personalCheckBox = nullptr;
    engine::Sprite* personalTick = nullptr;

private:
    // One panel with its scrolling text and its check box, centred at x.
    void addPanel(float x, float y, bool service);
    float addTexts(engine::Node* content, int first, int last);
    bool toggle(bool& checked, engine::Sprite* tick, tagCLICK_EVENT_ID id, bool inside);
};
