#pragma once
// The more-games screen: a grid of 12 of the maker's other games from the more-games
// catalogue, laid out by the catalogue's layout kind (2 rows of 6 or 4 rows of 3), a "more"
// button for the maker's store page and two start buttons. An icon opens its game's store page;
// start or Back leave once, for the story when the title opened the screen and the story is
// due, else for the menu. A screen whose pictures no longer load goes to the menu.
//
// Scripts tap its nodes by name: "more_icon_0" .. "more_icon_11", "more_more", "more_start"
// (the big start button) and "more_start_corner".

#include "app/more_manager.h"
#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

class MoreScene : public VlLayer {
public:
    static constexpr int kLayoutRows = 0;     // 2 rows of 6
    static constexpr int kLayoutColumns = 1;  // 4 rows of 3
    static constexpr float kFadeSeconds = 0.5f;

    // True when the title opened it (start and Back go on to the story when it is due);
    // cleared by the title otherwise and by this screen's end.
    static inline bool bLaunchFromTitle = false;

    static MoreScene* create() { return engine::createAutoreleased<MoreScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }

    MoreScene();
    ~MoreScene() override;

    const char* typeName() const override { return "MoreScene"; }

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    void menuItemsCallback(engine::Ref* sender);
    void menuMoreCallback(engine::Ref* sender);
    void menuStartCallback(engine::Ref* sender);

    // The screen's scale: the background picture's fit into 1280 x 720.
    float getScreenScale() const { return screenScale; }
    bool arePicturesMissing() const { return picturesMissing; }
    engine::EventListenerKeyboard* getOwnKeyListener() const { return keyListener; }

    _IconInfo icons[MoreManager::kIconCount];
    // A second keyboard listener of the screen's own; its enabled flag also tells that the
    // screen has not been left yet.
    engine::EventListenerKeyboard* keyListener = nullptr;

private:
    // Leaves once; false when the screen was left already.
    bool leave();
    // The background and the icon frames cannot be measured: the grid cannot be laid out.
    bool picturesMissing = false;
    float screenScale = 1.0f;
};
