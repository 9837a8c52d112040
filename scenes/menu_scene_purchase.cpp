// The menu's store-payment poll: the shop's grant rules, reported as the menu's, with the
// weekday of the moment of the grant, refreshing the menu's counters, and the shop's while it is
// open over the menu (the menu's poll runs from the menu's entry, so it reaches a payment bought in
// the shop first).

#include "scenes/menu_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/store_grant.h"

void MenuScene::purchaseBuyTimer(float dt) {
    (void)dt;
    bool granted = false;
    if (!store_grant::pollStore(store_grant::kMenuScreen, store_grant::localWeekday(), &granted))
        unschedule(&MenuScene::purchaseBuyTimer);
    if (!granted) return;
    refresh_ui();
    if (shop && shop->isRunning()) shop->onChangeData();
}
