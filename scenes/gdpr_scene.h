#pragma once
// The consent gate shown at start-up while the consent manager asks for consent: the consent
// dialog over an empty screen. Agreeing stores the consent and fades to the logo; Back, on the
// dialog or on the gate, ends the app with nothing stored, so the next launch asks again.
//
// The dialog names its buttons for scripts: "gdpr_learnmore" (the description page; the dialog
// stays) and "gdpr_agree".

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class GdprScene : public VlLayer {
public:
    static constexpr float kLogoFadeSeconds = 0.1f;

    static GdprScene* create() { return engine::createAutoreleased<GdprScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    const char* typeName() const override { return "GdprScene"; }

    bool init() override;
    // Back while the gate itself takes the keys (the dialog takes them while it is shown).
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // Opens the consent dialog as a modal layer.
    void addGdrpPopup();
    void onClick_DetailView();
    void onClick_Agree_Start();
    void onClick_NoAgree_End();
};
