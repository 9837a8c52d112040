#pragma once
// The title screen after the splash. The title drops in, then the start text blinks; the first
// tap, or Back once the entry transition is over, leaves it once: for the more-games screen
// (from the second launch, when the promotion may show), the story of event 0 when it is due,
// or else the menu through the loading overlay.
//
// The screen layer is named "title_start" for scripts: a tap anywhere on it starts the game.

#include <string>
#include <vector>

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

namespace engine {
class Sprite;
}

class TitleScene : public VlLayer {
public:
    static constexpr float kDropSeconds = 1.0f;
    static constexpr float kFadeSeconds = 0.5f;
    static constexpr const char* kTapName = "title_start";

    static TitleScene* create() { return engine::createAutoreleased<TitleScene>(); }
    static engine::Scene* scene() {
        engine::Scene* scene = engine::Scene::create();
        if (scene) scene->addChild(create());
        return scene;
    }
    // "Ver 1.4.2" and the two letters of the build code that name the store build.
    static std::string versionText();

    // The sheet "title.plist" comes in with the screen and goes with it.
    TitleScene();
    ~TitleScene() override;

    const char* typeName() const override { return "TitleScene"; }

    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override;

    // The title has landed: the start text blinks and its sound plays.
    void titleDownEnd();
    // Leaves the title, once.
    void EndSecne();

    engine::Sprite* intro = nullptr;
    engine::Sprite* title = nullptr;
    engine::Sprite* startText = nullptr;
    bool leaving = false;
    // Back waits for the end of the entry transition.
    bool transitionDone = false;
};
