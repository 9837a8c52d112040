#include "host/named_node.h"

#include <string>

#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/node.h"

namespace host {

namespace {

// Counts down `left` over the visible nodes named `name`, in depth-first child order; answers
// the node at which it reaches 0.
engine::Node* countDownVisible(engine::Node* root, const std::string& name, int& left) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->getName() == name && --left == 0) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = countDownVisible(child, name, left)) return found;
    return nullptr;
}

}  // namespace

engine::Node* findVisibleNode(engine::Node* root, const std::string& name) { return findVisibleNode(root, name, 1); }

engine::Node* findVisibleNode(engine::Node* root, const std::string& name, int ordinal) {
    if (ordinal < 1) return nullptr;
    int left = ordinal;
    return countDownVisible(root, name, left);
}

int countVisibleNodes(engine::Node* root, const std::string& name) {
    // Counting down from 0 never reaches 0 again: every match is passed over and counted.
    int left = 0;
    countDownVisible(root, name, left);
    return -left;
}

std::optional<NodeReference> readNodeReference(const std::string& word) {
    NodeReference reference;
    reference.text = word;
    const size_t hash = word.rfind('#');
    reference.name = word.substr(0, hash);
    if (hash != std::string::npos) {
        const std::string digits = word.substr(hash + 1);
        // At most six digits: no ordinal past the int, and no screen holds a million nodes.
        if (digits.empty() || digits.size() > 6 || digits[0] == '0' ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        reference.ordinal = std::stoi(digits);
    }
    if (reference.name.empty()) return std::nullopt;
    return reference;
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
