#pragma once
// The upgrade screen. For now only the two values that tell it what to open and where to go
// back: the menu and the stage-select screen set them before they load it (screen id 2).

#include "kit/vl_layer.h"

class UpgradeScene : public VlLayer {
public:
    // The tab shown on entry: 0 towers, 2 hero towers.
    static inline int initTapIndex = 0;
    // The screen Back returns to: 0 the menu, 1 stage select.
    static inline int beforemode = 0;

    static UpgradeScene* create() { return engine::createAutoreleased<UpgradeScene>(); }
    const char* typeName() const override { return "UpgradeScene"; }
};
