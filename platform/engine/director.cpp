#include "platform/engine/director.h"

#include "platform/engine/action_manager.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/scheduler.h"
#include "platform/engine/transition.h"

namespace engine {

Director* Director::getInstance() {
    // Lives for the whole process: nodes reach their services through it until the very end.
    static Director* director = new Director();
    return director;
}

Director::Director() {
    scheduler_ = new Scheduler();
    actionManager_ = new ActionManager();
    eventDispatcher_ = new EventDispatcher();
    ActionManager* actions = actionManager_;
    scheduler_->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions, Scheduler::PRIORITY_SYSTEM,
                               false);
}

void Director::setOpenGLView(GLView* view) { assignRetained(view_, view); }

Size Director::getWinSize() const {
    if (!view_) return {};
    const Size design = view_->getDesignResolutionSize();
    if (design.width > 0.0f && design.height > 0.0f) return design;
    return view_->getFrameSize();
}

Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2(); }

Vec2 Director::convertToGL(const Vec2& viewPoint) const { return view_ ? view_->convertToGL(viewPoint) : viewPoint; }

Vec2 Director::convertToUI(const Vec2& glPoint) const { return view_ ? view_->convertToUI(glPoint) : glPoint; }

void Director::runWithScene(Scene* scene) {
    if (!scene || runningScene_) return;
    replaceScene(scene);
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    ended_ = false;
    assignRetained(nextScene_, scene);
}

void Director::finishTransition(Scene* transition, Scene* inScene) {
    if (transition != runningScene_) return;
    assignRetained(nextScene_, inScene);
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::setNextScene() {
    Scene* next = nextScene_;  // our reference moves to runningScene_
    nextScene_ = nullptr;

    if (runningScene_ && runningScene_->isTransition()) {
        // A transition hands over to its inner scene: its exit gives the out scene its onExit
        // and the in scene its onEnterTransitionDidFinish. A replacement that arrives before the
        // effect is over first completes the transition the same way.
        auto* transition = static_cast<TransitionScene*>(runningScene_);
        Scene* in = transition->getInScene();
        if (!transition->isFinished()) {
            transition->finishNow();
            safeRelease(nextScene_);  // finishNow asked for `in`; we switch to `next` below
            nextScene_ = nullptr;
        }
        in->retain();
        transition->onExit();
        transition->cleanup();
        transition->release();
        runningScene_ = in;
        if (next == in) {
            next->release();
            return;
        }
    }

    Scene* old = runningScene_;
    runningScene_ = next;
    if (next->isTransition()) {
        // The transition takes over the old scene and gives it its exit hooks.
        static_cast<TransitionScene*>(next)->setOutScene(old);
        if (old) old->release();
        next->onEnter();
        next->onEnterTransitionDidFinish();
        return;
    }
    if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        old->release();
    }
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::mainLoop(float dt) {
    if (!animating_) return;
    deltaTime_ = dt;
    if (!paused_) {
        scheduler_->update(dt);
        totalTime_ += dt;
    }
    if (nextScene_) setNextScene();
    ++totalFrames_;
    ReleasePool::instance().drain();
}

int Director::addEndHook(std::function<void()> hook) {
    const int id = nextEndHookId_++;
    endHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removeEndHook(int id) {
    std::erase_if(endHooks_, [id](const auto& entry) { return entry.first == id; });
}

void Director::end() {
    // A hook may remove itself: run over a copy.
    const auto hooks = endHooks_;
    for (const auto& [id, hook] : hooks) hook();
    if (runningScene_) {
        Scene* scene = runningScene_;
        runningScene_ = nullptr;
        scene->onExit();
        scene->cleanup();
        scene->release();
    }
    safeRelease(nextScene_);
    nextScene_ = nullptr;
    scheduler_->discardMainThreadFunctions();
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
    eventDispatcher_->setEnabled(true);
    // The action manager's own update was dropped with the rest; put it back for a new start.
    ActionManager* actions = actionManager_;
    scheduler_->scheduleUpdate([actions](float dt) { actions->update(dt); }, actions, Scheduler::PRIORITY_SYSTEM,
                               false);
    ReleasePool::instance().drain();
    setOpenGLView(nullptr);
    contentScaleFactor_ = 1.0f;
    paused_ = false;
    animating_ = true;
    ended_ = true;
}

}  // namespace engine
