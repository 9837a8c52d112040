#pragma once
// Scene transitions. A transition is a scene that stands in for the running scene while its
// effect plays, then hands over to its inner scene. Hook order of a replacement through a
// transition: out scene onExitTransitionDidStart, in scene onEnter, (the effect plays, input is
// off), out scene onExit, in scene onEnterTransitionDidFinish.

#include "platform/engine/scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;

    bool isTransition() const override { return true; }
    const char* typeName() const override { return "TransitionScene"; }
    std::string describe() const override;

    Scene* getInScene() const { return inScene_; }
    Scene* getOutScene() const { return outScene_; }
    float getDuration() const { return duration_; }
    float getElapsed() const { return elapsed_; }
    bool isFinished() const { return finished_; }
    // 0 at the start of the effect, 1 at its end.
    float getProgress() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Called by the director: the scene that was running when the transition started.
    void setOutScene(Scene* scene);
    // Ends the effect at once (a replacement arrived before it was over).
    void finishNow();

protected:
    TransitionScene() = default;
    bool initWithDuration(float duration, Scene* inScene);

private:
    Scene* inScene_ = nullptr;
    Scene* outScene_ = nullptr;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    bool finished_ = false;
};

// Fades the out scene to a colour, then the in scene from it.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    using TransitionScene::init;
    bool init(float duration, Scene* scene, const Color3B& color);
    const char* typeName() const override { return "TransitionFade"; }

    const Color3B& getFadeColor() const { return color_; }
    // Opacity of the fade colour: rises to 255 in the first half, falls to 0 in the second.
    uint8_t getFadeOpacity() const;

private:
    Color3B color_ = Color3B::BLACK;
};

}  // namespace engine
