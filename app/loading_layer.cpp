#include "app/loading_layer.h"

#include <array>
#include <utility>

#include "app/app_manager.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/label.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"

namespace {

std::array<LoadingLayer::SceneFactory, LoadingLayer::kScreenCount>& sceneFactories() {
    static std::array<LoadingLayer::SceneFactory, LoadingLayer::kScreenCount> factories;
    return factories;
}

bool isScreenId(int id) { return id >= 0 && id < LoadingLayer::kScreenCount; }

}  // namespace

void LoadingLayer::setSceneFactory(int id, SceneFactory factory) {
    if (isScreenId(id)) sceneFactories()[static_cast<size_t>(id)] = std::move(factory);
}

engine::Scene* LoadingLayer::createScreenScene(int id) {
    if (!isScreenId(id)) return nullptr;
    const SceneFactory& factory = sceneFactories()[static_cast<size_t>(id)];
    return factory ? factory() : engine::Scene::create();
}

engine::Scene* LoadingLayer::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene) {
        if (LoadingLayer* layer = create()) scene->addChild(layer);
    }
    return scene;
}

LoadingLayer::~LoadingLayer() { releaseTargetScene(); }

bool LoadingLayer::init() {
    if (!VlLayer::init(engine::Color4B(0, 0, 0, 196))) return false;
    if (getTouchListener()) getTouchListener()->setEnabled(true);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
    return true;
}

void LoadingLayer::releaseTargetScene() {
    engine::safeRelease(targetScene);
    targetScene = nullptr;
}

void LoadingLayer::loadScene(VlLayer* from, int id) {
    if (id == loadingId) return;
    if (!built) {
        built = true;
        label = engine::Label::createWithBMFont("fonts/vlarial.fnt", "Loading...", engine::TextHAlignment::LEFT);
        if (label) {
            label->setScale(1.0f);
            label->setPosition(engine::Vec2(640.0f, 410.0f));
            addChild(label);
        }
        spinner = engine::Sprite::createWithSpriteFrameName("common/loading.webp");
        if (spinner) {
            spinner->setOpacity(196);
            spinner->setPosition(engine::Vec2(640.0f, 360.0f));
            addChild(spinner);
        }
    }
    if (spinner) {
        spinner->stopAllActions();
        spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, -360.0f)));
    }
    // Already on a stack (a load for another id still running): it stays where it is.
    if (from && !getOwnerLayer()) from->addLayer(this, true, 0);

    releaseTargetScene();
    loadingId = id;
    ended = false;
    pollStopped = false;
    startLoadingThread();
}

void LoadingLayer::startLoadingThread() {
    elapsed = 0.0f;
    if (isScheduled(&LoadingLayer::readLoadingThread)) unschedule(&LoadingLayer::readLoadingThread);
    loaded = false;
    if (isScreenId(loadingId)) {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->loadResource(resourceSetOf(loadingId));
    }
    schedule(&LoadingLayer::readLoadingThread, kPollInterval);
}

bool LoadingLayer::checkLoading() {
    AppManager* manager = AppManager::sharedAppManager();
    if (manager && manager->checkLoadResourceEnd()) {
        loaded = true;
        return true;
    }
    return false;
}

void LoadingLayer::readLoadingThread(float dt) {
    if (pollStopped) return;
    checkLoading();
    if (loaded) {
        unschedule(&LoadingLayer::readLoadingThread);
        pollStopped = true;
        if (getTouchListener()) getTouchListener()->setEnabled(true);
        loadEnd();
        return;
    }
    if (getTouchListener()) getTouchListener()->setEnabled(false);
    elapsed += dt;
    if (elapsed <= kGiveUpSeconds) return;

    unschedule(&LoadingLayer::readLoadingThread);
    pollStopped = true;
    // Kept alive by the manager's reference while it leaves the stack.
    retain();
    if (VlLayer* owner = getOwnerLayer()) owner->removeLayer(this);
    releaseTargetScene();
    loadingId = -1;
    release();
}

void LoadingLayer::loadEnd() {
    if (ended) return;
    ended = true;
    retain();
    if (VlLayer* owner = getOwnerLayer()) owner->removeLayer(this);

    releaseTargetScene();
    targetScene = createScreenScene(loadingId);
    engine::safeRetain(targetScene);
    if (targetScene) {
        if (engine::TransitionFade* fade = engine::TransitionFade::create(kFadeSeconds, targetScene))
            engine::Director::getInstance()->replaceScene(fade);
        releaseTargetScene();
    }
    loadingId = -1;
    release();
}
