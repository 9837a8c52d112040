#include "host/named_node.h"

#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/node.h"

namespace host {

engine::Node* findVisibleNode(engine::Node* root, const std::string& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findVisibleNode(child, name)) return found;
    return nullptr;
}

std::optional<engine::Vec2> viewCentreOf(const engine::Node& node) {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return std::nullopt;
    const engine::Size& size = node.getContentSize();
    const engine::Vec2 world = node.convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
    const engine::Vec2 at = view->convertToUI(world);
    const engine::Size frame = view->getFrameSize();
    if (!(at.x >= 0.0f && at.x < frame.width && at.y >= 0.0f && at.y < frame.height)) return std::nullopt;
    return at;
}

}  // namespace host
