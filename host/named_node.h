#pragma once
// Finding a node of the running screen by its name, for scripts that tap what a screen shows
// rather than where it happens to be.

#include <optional>
#include <string>

#include "platform/engine/types.h"

namespace engine {
class Node;
}  // namespace engine

namespace host {

// The first node named `name` under and including `root`, depth first in child order, that is
// visible together with every ancestor (a hidden node's subtree is never searched); null when
// there is none.
engine::Node* findVisibleNode(engine::Node* root, const std::string& name);

// The centre of `node`'s content in view coordinates (frame pixels from the top left), through
// the director's view; nullopt when there is no view or the centre lies outside its frame.
std::optional<engine::Vec2> viewCentreOf(const engine::Node& node);

}  // namespace host
