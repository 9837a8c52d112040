#pragma once
// PauseLayer: the pop-up shown over a paused battle. The battle screen makes it once, keeps it
// and puts it on its layer stack as a modal layer while the battle is paused; its panel and
// buttons come with the pause pop-up work.

#include "kit/vl_layer.h"

class PlayScene;

class PauseLayer : public VlLayer {
public:
    static PauseLayer* create() { return engine::createAutoreleased<PauseLayer>(); }

    const char* typeName() const override { return "PauseLayer"; }
    using VlLayer::init;
    bool init() override;

    void setPlayScene(PlayScene* scene) { playScene = scene; }
    PlayScene* getPlayScene() const { return playScene; }

private:
    PlayScene* playScene = nullptr;  // not owned: the screen owns this layer
};
