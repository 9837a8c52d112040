#pragma once
// The main menu: the hub reached after start-up, after every battle and from the stage-select
// and upgrade screens. The loading overlay makes it for screen id 0.

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class MenuScene : public VlLayer {
public:
    static MenuScene* create() { return engine::createAutoreleased<MenuScene>(); }
    static engine::Scene* scene();

    const char* typeName() const override { return "MenuScene"; }

    // The ruby and gold counters and the VIP title, from the save.
    void refresh_ui();
    // The store-payment poll: every 0.1 s from each entry of the menu and from its offers.
    void purchaseBuyTimer(float dt);

    // (menu: declarations here)

    // (store poll: declarations here)

private:
    // (menu: members here)
};
