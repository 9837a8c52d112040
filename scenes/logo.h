#pragma once
// The splash screen, the launch's first scene when neither the agreement screen nor the consent
// gate is due. From the end of its entry transition it ticks every 0.5 s; at the first tick
// whose summed time reaches 3.1 s (the seventh) it builds the balance tables the manager lacks
// and fades to the title.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class Logo : public VlLayer {
public:
    static constexpr float kTickSeconds = 0.5f;
    static constexpr float kShowSeconds = 3.1f;
    static constexpr float kFadeSeconds = 0.5f;

    static Logo* create() { return engine::createAutoreleased<Logo>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    // The sheet "logo.plist" comes in with the screen and goes with it.
    Logo();
    ~Logo() override;

    const char* typeName() const override { return "Logo"; }

    bool init() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void timer(float dt);

    float elapsed = 0.0f;  // summed tick times since the entry transition ended
    bool done = false;     // the title was asked for
};
