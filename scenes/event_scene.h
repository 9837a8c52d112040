#pragma once
// The story cut-scene screen, shown between stages. For now only its scene maker.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class EventScene : public VlLayer {
public:
    static EventScene* create() { return engine::createAutoreleased<EventScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    const char* typeName() const override { return "EventScene"; }
};
