#pragma once
// The scene trees a script printed (`tree` lines), read back: each node's line with its depth
// and whether it shows (it and every ancestor visible).

#include <sstream>
#include <string>
#include <vector>

namespace printed_trees {

struct TreeLine {
    size_t depth = 0;
    bool shown = false;
    std::string text;
};
using Tree = std::vector<TreeLine>;

inline std::vector<Tree> treesOf(const std::string& printed) {
    std::vector<Tree> trees;
    std::vector<bool> shownAbove;  // by depth
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) {
        // The reports between the trees carry a time stamp; a tree's root (a scene or a
        // transition) is not indented.
        if (line.empty() || line[0] == '[') continue;
        const size_t depth = line.find_first_not_of(' ');
        if (depth == std::string::npos) continue;
        if (depth == 0) trees.emplace_back();
        if (trees.empty()) continue;
        const std::string own = line.substr(0, line.find(" text=\""));
        shownAbove.resize(depth / 2);
        const bool shown = (shownAbove.empty() || shownAbove.back()) && own.find(" hidden") == std::string::npos;
        shownAbove.push_back(shown);
        trees.back().push_back({depth, shown, line});
    }
    return trees;
}

inline size_t findShown(const Tree& tree, const std::string& part) {
    for (size_t i = 0; i < tree.size(); ++i)
        if (tree[i].shown && tree[i].text.find(part) != std::string::npos) return i;
    return tree.size();
}

inline bool shows(const Tree& tree, const std::string& name) {
    return findShown(tree, " name=" + name + " ") < tree.size();
}

}  // namespace printed_trees
