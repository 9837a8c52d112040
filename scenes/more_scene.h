#pragma once
// The more-games screen (the maker's other games). For now only its scene maker and where it
// was opened from, which decides where its Back returns.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class MoreScene : public VlLayer {
public:
    // True when the title opened it (Back returns to the menu's road), false from the menu.
    static inline bool bLaunchFromTitle = false;

    static MoreScene* create() { return engine::createAutoreleased<MoreScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    const char* typeName() const override { return "MoreScene"; }
};
