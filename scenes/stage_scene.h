#pragma once
// The stage-select screen. For now only the two values that tell it which list to open: the
// battle screen sets them when it leaves for the challenge list.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class StageScene : public VlLayer {
public:
    // The list shown on entry: the battle mode (0 stage, 1 endless, 2 challenge) and the stage
    // to scroll to.
    static inline int gamemode = 0;
    static inline int stageIdx = 0;

    static StageScene* create() { return engine::createAutoreleased<StageScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }
    const char* typeName() const override { return "StageScene"; }
};
