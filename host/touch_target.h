#pragma once
// What a touch landed on, for the account's tap lines: asked right after the touch went down,
// while the listeners that took it still hold it.

#include <string>

namespace engine {
class Node;
}  // namespace engine

namespace host {

// The node that took the touch now down under `root`, as the dispatcher hands touches out: the
// front-most button, menu item, edit box or scroll view that claimed it, else the front-most
// screen layer whose touch listener hears it. Null when nothing took it (between two screens,
// or under a screen that refuses input).
const engine::Node* touchTaker(const engine::Node* root);

// A node as the account names it: its name, else its type and its nearest ancestor that has a
// name or is a screen or pop-up layer, by that name or type ("CCTouchSprite in chain_gift",
// "CCTouchSprite in PlayScene"); "nothing" for null.
std::string accountName(const engine::Node* node);

}  // namespace host
