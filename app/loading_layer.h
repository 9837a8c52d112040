#pragma once
// The loading overlay: the heavy screens (menu, stage select, upgrade screen, battle) are never
// made directly. The leaving screen calls loadScene(from, id); the overlay covers it as a modal
// layer (dimmed, a spinner and "Loading..."), has the application manager load the sprite-sheet
// set of the next screen, polls every 0.1 s until the set is complete and then fades to the
// new screen. A set that is still incomplete after more than 60 s of polling gives up: the
// overlay removes itself and the player stays where they were, free to ask again.
//
// One overlay lives for the whole run (the manager makes and holds it), so removing it from a
// layer stack never destroys it; the next load puts it on the new leaving screen. Main thread
// only.

#include <functional>

#include "kit/vl_layer.h"
#include "platform/engine/scene.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class LoadingLayer : public VlLayer {
public:
    // Screen ids of loadScene.
    static constexpr int kMenuScreen = 0;
    static constexpr int kStageScreen = 1;
    static constexpr int kUpgradeScreen = 2;
    static constexpr int kBattleScreen = 3;
    static constexpr int kScreenCount = 4;
    static constexpr float kPollInterval = 0.1f;
    static constexpr float kGiveUpSeconds = 60.0f;
    static constexpr float kFadeSeconds = 0.5f;

    // Makes the scene of a screen. The screens register theirs; a screen without one switches
    // to a plain scene.
    using SceneFactory = std::function<engine::Scene*()>;
    // An id outside 0-3 is ignored; an empty factory unregisters.
    static void setSceneFactory(int id, SceneFactory factory);
    // The scene of screen id: the registered factory's, a plain scene without one, null for an
    // id outside 0-3.
    static engine::Scene* createScreenScene(int id);
    // The sprite-sheet set a screen needs: 2 (battle) for id 3, 1 (menu) otherwise.
    static int resourceSetOf(int id) { return id == kBattleScreen ? 2 : 1; }

    static LoadingLayer* create() { return engine::createAutoreleased<LoadingLayer>(); }
    // A scene holding a fresh overlay (not used for switching).
    static engine::Scene* scene();

    ~LoadingLayer() override;

    const char* typeName() const override { return "LoadingLayer"; }
    using VlLayer::init;
    bool init() override;

    void onEnter() override { VlLayer::onEnter(); }
    void onExit() override { VlLayer::onExit(); }
    void update(float dt) override { VlLayer::update(dt); }
    void onKeyPressed(engine::KeyCode keyCode, engine::Event* event) override { VlLayer::onKeyPressed(keyCode, event); }
    void onKeyReleased(engine::KeyCode keyCode, engine::Event* event) override {
        VlLayer::onKeyReleased(keyCode, event);
    }

    // Starts loading screen id over the layer from. A repeat of the id in progress is ignored;
    // another id restarts the load on the stack the overlay is already on.
    void loadScene(VlLayer* from, int id);
    // Resets the poll, asks for the set and schedules the poll.
    void startLoadingThread();
    // The poll: switches when the set is complete, gives up after more than 60 s.
    void readLoadingThread(float dt);
    bool checkLoading();
    // Switches to the loaded screen; at most once per load.
    void loadEnd();

    int getLoadingId() const { return loadingId; }
    bool isLoaded() const { return loaded; }
    bool isPollStopped() const { return pollStopped; }
    float getElapsed() const { return elapsed; }
    engine::Label* getLabel() const { return label; }
    engine::Sprite* getSpinner() const { return spinner; }

private:
    void releaseTargetScene();

    int32_t loadingId = -1;
    bool ended = false;
    bool pollStopped = false;
    engine::Scene* targetScene = nullptr;  // retained between its creation and the switch
    bool built = false;
    engine::Label* label = nullptr;     // child
    engine::Sprite* spinner = nullptr;  // child
    float elapsed = 0.0f;
    bool loaded = false;
};
