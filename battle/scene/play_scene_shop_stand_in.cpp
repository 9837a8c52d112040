// A stand-in for the battle's shop opener on the ruby tab, until the opener's own file gives it:
// the overlay made once and kept, the battle paused under it, the overlay added modally.

#include "battle/scene/play_scene.h"

#include "battle/rules/stage_solver.h"
#include "scenes/shop_scene.h"

void PlayScene::noRubyEnd() {
    if (!shopLayer) {
        shopLayer = ShopScene::create();
        if (!shopLayer) return;
        shopLayer->retain();
        shopCreated = true;
    }
    childAllPauseActionScheduler(this);
    if (stageSolver) stageSolver->pauseGame();
    shopOpen = true;
    addLayer(shopLayer, true, 0);
    if (getKeyboardListener()) getKeyboardListener()->setEnabled(true);
}
