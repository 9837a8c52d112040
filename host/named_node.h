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

// The `ordinal`-th such node (1 is the one findVisibleNode answers), in the same order; null
// when there are fewer, or for an ordinal below 1.
engine::Node* findVisibleNode(engine::Node* root, const std::string& name, int ordinal);

// How many such nodes there are.
int countVisibleNodes(engine::Node* root, const std::string& name);

// A script's reference to a node: "NAME" or "NAME#N" (the N-th, 1 the first). Nullopt when the
// name is empty or N is not a whole number from 1.
struct NodeReference {
    std::string name;
    int ordinal = 1;
    std::string text;  // as written
};
std::optional<NodeReference> readNodeReference(const std::string& word);

// The centre of `node`'s content in view coordinates (frame pixels from the top left), through
// the director's view; nullopt when there is no view or the centre lies outside its frame.
std::optional<engine::Vec2> viewCentreOf(const engine::Node& node);

}  // namespace host
