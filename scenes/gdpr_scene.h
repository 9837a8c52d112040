#pragma once
// The consent gate shown at start-up while the consent manager asks for consent. For now only
// its scene maker, which the launch runs.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class GdprScene : public VlLayer {
public:
    static GdprScene* create() { return engine::createAutoreleased<GdprScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    const char* typeName() const override { return "GdprScene"; }
};
