// The menu's store-payment poll: the shop's grant rules, reported as the menu's, with the
// weekday of the moment of the grant, refreshing the menu's counters.

#include "scenes/menu_scene.h"
#include "scenes/store_grant.h"

void MenuScene::purchaseBuyTimer(float dt) {
    (void)dt;
    bool granted = false;
    if (!store_grant::pollStore(store_grant::kMenuScreen, store_grant::localWeekday(), &granted))
        unschedule(&MenuScene::purchaseBuyTimer);
    if (granted) refresh_ui();
}
