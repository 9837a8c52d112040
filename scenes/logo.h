#pragma once
// The splash screen, the launch's first scene when neither the agreement screen nor the consent
// gate is due. For now only its scene maker.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class Logo : public VlLayer {
public:
    static Logo* create() { return engine::createAutoreleased<Logo>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    const char* typeName() const override { return "Logo"; }
};
