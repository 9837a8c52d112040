#pragma once
// The director: owner of the scheduler, the action manager, the event dispatcher and the view,
// and the one place where a frame happens.
//
// Time is virtual: nothing reads the wall clock. The host (or a test) calls `mainLoop(dt)`; one
// call is one frame: the scheduler (actions first, then updates and timers, then functions handed
// to the main thread), then a pending scene switch, then the release pool is drained.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/engine/types.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Node;
class Scene;
class Scheduler;

class Director {
public:
    enum class Projection { TwoD, ThreeD };

    static Director* getInstance();

    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_; }

    // The design size, or the frame size while no design size is set.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // View coordinates (top left origin, y down, frame pixels) to GL design coordinates.
    Vec2 convertToGL(const Vec2& viewPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // How many frame pixels the resources were made for per design point; only recorded here
    // (the headless renderer draws at design size). Values that are not positive are ignored.
    void setContentScaleFactor(float scale) {
        if (scale > 0.0f) contentScaleFactor_ = scale;
    }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    void setProjection(Projection projection) { projection_ = projection; }
    Projection getProjection() const { return projection_; }
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }

    // The first scene; it enters in the next frame.
    void runWithScene(Scene* scene);
    // Replaces the running scene in the next frame. A transition scene (see TransitionFade)
    // plays its effect and hands over to its inner scene when done.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    // The scene that will run after the pending switch, or null.
    Scene* getNextScene() const { return nextScene_; }

    // While paused, frames run no timers or actions (events are still dispatched).
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // While stopped, `mainLoop` does nothing.
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }
    // Virtual seconds that passed in frames that ran.
    double getTotalTime() const { return totalTime_; }

    // Ends the engine: the running scene exits and is cleaned up, pending main-thread work and
    // scheduled callbacks are dropped, the caches are purged and the pool is drained. Functions
    // registered with `addEndHook` run first (services that own threads stop them there). The
    // director can be used again afterwards, as after start-up.
    void end();
    // Returns an id for removeEndHook.
    int addEndHook(std::function<void()> hook);
    void removeEndHook(int id);
    bool hasEnded() const { return ended_; }

    // Used by TransitionFade when its effect is over.
    void finishTransition(Scene* transition, Scene* inScene);

private:
    Director();
    ~Director() = delete;

    void setNextScene();

    Scheduler* scheduler_ = nullptr;
    ActionManager* actionManager_ = nullptr;
    EventDispatcher* eventDispatcher_ = nullptr;
    GLView* view_ = nullptr;
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;
    Projection projection_ = Projection::ThreeD;
    float animationInterval_ = 1.0f / 60.0f;
    float contentScaleFactor_ = 1.0f;
    bool paused_ = false;
    bool animating_ = true;
    bool ended_ = false;
    uint64_t totalFrames_ = 0;
    float deltaTime_ = 0.0f;
    double totalTime_ = 0.0;
    std::vector<std::pair<int, std::function<void()>>> endHooks_;
    int nextEndHookId_ = 1;
};

}  // namespace engine
