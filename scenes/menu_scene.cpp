#include "scenes/menu_scene.h"

engine::Scene* MenuScene::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (scene) scene->addChild(create());
    return scene;
}

void MenuScene::refresh_ui() {}
