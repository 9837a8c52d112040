#include "host/touch_target.h"

#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/director.h"
#include "platform/engine/event_dispatcher.h"
#include "platform/engine/menu.h"
#include "platform/engine/menu_item.h"
#include "platform/engine/node.h"
#include "platform/engine/ui_edit_box.h"
#include "platform/engine/ui_scroll_view.h"

namespace host {

namespace {

bool claims(const engine::EventListenerTouchOneByOne* listener) {
    return listener && !listener->getClaimedTouches().empty();
}

// The node whose one-by-one listener holds the touch; for a menu, the item it pressed.
const engine::Node* claimer(const engine::Node* node) {
    if (const auto* button = dynamic_cast<const CCTouchSprite*>(node)) return claims(button->getTouchListener()) ? node : nullptr;
    if (const auto* menu = dynamic_cast<const engine::Menu*>(node)) {
        if (!claims(menu->getTouchListener())) return nullptr;
        if (const engine::MenuItem* item = menu->getSelectedItem()) return item;
        return node;
    }
    if (const auto* box = dynamic_cast<const engine::ui::EditBox*>(node)) return claims(box->getTouchListener()) ? node : nullptr;
    if (const auto* view = dynamic_cast<const engine::ui::ScrollView*>(node))
        return claims(view->getTouchListener()) ? node : nullptr;
    return nullptr;
}

// A screen layer's all-at-once listener hears every touch no button swallowed.
bool hears(const engine::Node* node) {
    const auto* layer = dynamic_cast<const VlLayer*>(node);
    if (!layer || !layer->isRunning()) return false;
    const engine::EventListenerTouchAllAtOnce* listener = layer->getTouchListener();
    return listener && listener->isRegistered() && listener->isEnabled() && !listener->isPaused();
}

// Front-most first: the reverse of the draw order (a node's negative-z children, the node, its
// other children), as the dispatcher ranks scene-graph listeners.
template <class Test>
const engine::Node* frontMost(const engine::Node* node, const Test& test) {
    const auto& children = node->getChildren();
    size_t behind = 0;
    while (behind < children.size() && children[behind]->getLocalZOrder() < 0) ++behind;
    for (size_t i = children.size(); i > behind; --i)
        if (const engine::Node* found = frontMost(children[i - 1], test)) return found;
    if (const engine::Node* found = test(node)) return found;
    for (size_t i = behind; i > 0; --i)
        if (const engine::Node* found = frontMost(children[i - 1], test)) return found;
    return nullptr;
}

}  // namespace

const engine::Node* touchTaker(const engine::Node* root) {
    if (!root) return nullptr;
    const engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    if (!dispatcher || !dispatcher->isEnabled()) return nullptr;
    if (const engine::Node* found = frontMost(root, claimer)) return found;
    return frontMost(root, [](const engine::Node* node) { return hears(node) ? node : nullptr; });
}

std::string accountName(const engine::Node* node) {
    if (!node) return "nothing";
    if (!node->getName().empty()) return node->getName();
    std::string text = node->typeName();
    for (const engine::Node* above = node->getParent(); above; above = above->getParent()) {
        if (!above->getName().empty()) return text + " in " + above->getName();
        if (dynamic_cast<const VlLayer*>(above)) return text + " in " + above->typeName();
    }
    return text;
}

}  // namespace host
