/*
 * Shows a grid of app icons that lead to the store, with buttons for more apps and for going on to
 * the game. init() takes the icon list and picture paths from MoreManager and builds everything
 * from them; if the background or the icon frame does not load, it only sets picturesMissing, and
 * onEnterTransitionDidFinish() moves on to the menu. Both start buttons and the Back key go
 * through leave(). The enabled state of keyListener doubles as the mark that the screen has not
 * been left yet, so whatever starts a screen change must test it and then clear it.
 */
#include "scenes/more_scene.h"

#include <algorithm>
#include <string>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/cross_manager.h"
#include "app/loading_layer.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/director.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/menu.h"
#include "platform/engine/menu_item.h"
#include "platform/engine/sprite.h"
#include "platform/engine/transition.h"
#include "scenes/event_scene.h"

namespace {

constexpr float kScreenWidth = 1280.0f;
constexpr float kScreenHeight = 720.0f;
constexpr int kStoreKindOfPackage = 4;
constexpr uint8_t kInstalledOpacity = 75;
const engine::Color3B kPressedTint(125, 147, 185);

// The grid of one layout kind: its shape, its first icon's corner and the steps between icons,
// in shares of the screen.
struct GridLayout {
    int rows, columns;
    float x0, y0, dx, dy;
    float moreY;  // the bottom of the "more" and big start buttons
};
// Both shapes have 12 cells, so the cell index in init() runs from 0 to 11 in either. A larger
// shape would need as many entries in icons.
constexpr GridLayout kLayouts[2] = {
    {2, 6, 0.03f, 0.25f, 0.159f, 0.285f, 0.027f},
    {4, 3, 0.047f, 0.164f, 0.328f, 0.179f, 0.02f},
};

// A picture file with a size: null for one that does not load.
engine::Sprite* pictureOf(const std::string& path) {
    if (path.empty()) return nullptr;
    engine::Sprite* sprite = engine::Sprite::create(path);
    if (!sprite) return nullptr;
    const engine::Size size = sprite->getContentSize();
    // Callers divide by the size or lay out by it, so an empty picture counts as one that failed
    // to load.
    return size.width > 0.0f && size.height > 0.0f ? sprite : nullptr;
}

// A menu item of a picture and its tinted copy.
engine::MenuItemSprite* tintedItem(const std::string& path, const engine::MenuItem::Callback& callback) {
    // Two separate sprites are needed because the tint belongs to the node: with one shared sprite
    // the normal state would be tinted too.
    engine::Sprite* normal = pictureOf(path);
    engine::Sprite* pressed = pictureOf(path);
    if (!normal || !pressed) return nullptr;
    pressed->setColor(kPressedTint);
    return engine::MenuItemSprite::create(normal, pressed, callback);
}

void addInMenu(engine::Node* parent, engine::MenuItem* item, int z = 0) {
    if (!item) return;
    if (engine::Menu* menu = engine::Menu::createWithItem(item)) {
        // With the menu at the parent's origin, the item's own position reads directly as parent
        // coordinates.
        menu->setPosition(engine::Vec2(0.0f, 0.0f));
        parent->addChild(menu, z);
    }
}

}  // namespace

MoreScene::MoreScene() {
    keyListener = engine::EventListenerKeyboard::create();
    // The screen keeps its own reference, released in the destructor, so the listener outlives its
    // removal from the dispatcher in onExit().
    keyListener->retain();
    keyListener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) { onKeyPressed(key, event); };
    keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
}

MoreScene::~MoreScene() {
    keyListener->release();
    bLaunchFromTitle = false;
}

bool MoreScene::init() {
    if (!VlLayer::init()) return false;
    keyListener->setEnabled(true);

    MoreManager* more = MoreManager::getInstance();
    const GridLayout& grid = kLayouts[more->getScreen() == VELO_SCREEN_ROW ? kLayoutRows : kLayoutColumns];
    _MoreEtcImgInfo pictures;
    more->getIconlist(icons, pictures);

    engine::Sprite* background = pictureOf(pictures.bg);
    engine::Sprite* frameProbe = pictureOf(pictures.iconback);
    if (!background || !frameProbe) {
        // Nothing to lay the grid out by: the screen goes on to the menu once it shows.
        picturesMissing = true;
        // Success is still reported so that the layer gets created and shown; the change of screen
        // has to wait until the transition into it is over.
        return true;
    }
    const engine::Size bgSize = background->getContentSize();
    background->setPosition(engine::Vec2(kScreenWidth / 2.0f, kScreenHeight / 2.0f));
    background->setScaleX(kScreenWidth / bgSize.width);
    background->setScaleY(kScreenHeight / bgSize.height);
    addChild(background);
    // The background is stretched on each axis by itself, but the other pictures take the smaller
    // factor to keep their proportions. A background of 800 x 480 gives 1.6 and 1.5, so s is 1.5.
    const float s = screenScale = std::min(kScreenWidth / bgSize.width, kScreenHeight / bgSize.height);

    const engine::Size frameSize = frameProbe->getContentSize();
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const int i = row * grid.columns + column;
            engine::Sprite* frame = pictureOf(pictures.iconback);
            if (!frame) continue;
            frame->setScale(s);
            // The shares give a frame's lower left corner, and half its scaled size is added
            // because the position is that of its centre. In the 2 x 6 layout, row 1, column 1 has
            // its corner at x = 38.4 + 203.52 = 241.92 and y = 180 + 205.2 = 385.2. Row 0 is the
            // bottom row, as y grows upwards.
            frame->setPosition(
                engine::Vec2(kScreenWidth * grid.x0 + kScreenWidth * grid.dx * column + s * frameSize.width / 2.0f,
                             kScreenHeight * grid.y0 + kScreenHeight * grid.dy * row + s * frameSize.height / 2.0f));
            addChild(frame);
            engine::MenuItemSprite* item =
                tintedItem(icons[i].image, engine::MenuItem::bind(this, &MoreScene::menuItemsCallback));
            if (!item) continue;  // an icon that does not load leaves its frame empty
            item->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
            // The item hangs from the frame's top edge in the frame's unscaled coordinates. It
            // inherits the frame's scale, so it must not be scaled by s again.
            item->setPosition(engine::Vec2(frameSize.width / 2.0f, frameSize.height));
            // This is a bare pointer into icons, read back in menuItemsCallback(), so icons must
            // not be refilled or resized while the items exist.
            item->setUserData(&icons[i]);
            item->setName("more_icon_" + std::to_string(i));
            if (icons[i].state == 1) {
                // Only the normal picture is faded; the pressed one keeps full opacity.
                if (engine::Node* normal = item->getNormalImage()) normal->setOpacity(kInstalledOpacity);
                if (engine::Sprite* badge = pictureOf(pictures.gotit)) {
                    badge->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
                    badge->setPosition(engine::Vec2(item->getContentSize().width / 2.0f, 0.0f));
                    item->addChild(badge);
                }
            }
            addInMenu(frame, item);
        }
    }

    if (engine::MenuItemSprite* corner =
            tintedItem(pictures.close, engine::MenuItem::bind(this, &MoreScene::menuStartCallback))) {
        corner->setAnchorPoint(engine::Vec2(1.0f, 1.0f));
        corner->setPosition(engine::Vec2(kScreenWidth, kScreenHeight));
        corner->setScale(s);
        corner->setName("more_start_corner");
        addInMenu(this, corner);
    }
    if (engine::MenuItemSprite* moreButton =
            tintedItem(pictures.more, engine::MenuItem::bind(this, &MoreScene::menuMoreCallback))) {
        moreButton->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        moreButton->setPosition(engine::Vec2(kScreenWidth * grid.x0, kScreenHeight * grid.moreY));
        moreButton->setScale(s);
        moreButton->setName("more_more");
        addInMenu(this, moreButton);
    }
    if (engine::MenuItemSprite* start =
            tintedItem(pictures.start, engine::MenuItem::bind(this, &MoreScene::menuStartCallback))) {
        const engine::Size size = start->getContentSize();
        // The right margin mirrors the left margin of the "more" button: with x0 = 0.03 the right
        // edge lies at 1280 - 38.4 = 1241.6.
        start->setPosition(engine::Vec2(kScreenWidth - kScreenWidth * grid.x0 - s * size.width / 2.0f,
                                        kScreenHeight * grid.moreY + s * size.height / 2.0f));
        start->setScale(s);
        start->setName("more_start");
        // ScaleTo sets absolute scales, so both targets carry s; a plain 1.0 would lose the
        // screen's scale after the first pulse.
        start->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.35f, 1.03f * s), engine::DelayTime::create(0.01f),
            engine::ScaleTo::create(0.35f, s), nullptr)));
        addInMenu(this, start);
    }
    return true;
}

void MoreScene::onEnter() {
    VlLayer::onEnter();
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyListener, this);
    ::hideAd();
    ::hideMidAd();
}

void MoreScene::onEnterTransitionDidFinish() {
    VlLayer::onEnterTransitionDidFinish();
    // If the player has already left by Back or a button, the listener is disabled and no second
    // screen change is started.
    if (picturesMissing && keyListener->isEnabled()) {
        keyListener->setEnabled(false);
        if (AppManager* manager = AppManager::sharedAppManager())
            if (manager->loadingLayer) manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
    }
}

void MoreScene::onExit() {
    getEventDispatcher()->removeEventListener(keyListener);
    VlLayer::onExit();
}

void MoreScene::menuItemsCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    // The cast relies on init() having stored an _IconInfo here; a sender without user data is
    // ignored.
    const auto* icon = item ? static_cast<const _IconInfo*>(item->getUserData()) : nullptr;
    if (icon) cross_goMarketApp(kStoreKindOfPackage, icon->package);
}

void MoreScene::menuMoreCallback(engine::Ref*) {
    ::goGoogleVelotan();
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("BTN_CLICK");
}

void MoreScene::menuStartCallback(engine::Ref*) {
    // A second press while the screen is already going finds leave() refusing, so it neither
    // sounds nor loads again.
    if (!leave()) return;
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("BTN_CLICK");
}

bool MoreScene::leave() {
    if (!keyListener->isEnabled()) return false;
    // Disabled before any screen change is requested, so repeated presses or a second Back call
    // stop at the test above.
    keyListener->setEnabled(false);
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return true;
    // The event story comes first only when this screen was opened from the title and the event is
    // due; otherwise the loading layer goes to the menu.
    if (bLaunchFromTitle && manager->checkEventShow(manager->eventIndex)) {
        if (engine::Scene* story = EventScene::scene())
            engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(kFadeSeconds, story));
    } else if (manager->loadingLayer) {
        manager->loadingLayer->loadScene(this, LoadingLayer::kMenuScreen);
    }
    return true;
}

void MoreScene::onKeyReleased(engine::KeyCode keyCode, engine::Event* event) {
    // Both keyboard listeners bring Back here; the first call disables the screen's own.
    if (keyCode == engine::KeyCode::KEY_BACK && keyListener->isEnabled() && isEntered()) leave();
    VlLayer::onKeyReleased(keyCode, event);
}
