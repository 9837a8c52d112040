#pragma once
// The frame entries of an enemy look's run, death and skill animations (eight directions each),
// made once per look in a battle and shared by every enemy of that look, so that a new enemy
// makes its animations without looking each frame up by name. A look's lists hold while the
// sprite-frame cache's generation and the look's frame names are the ones they were made from.

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/animation.h"
#include "platform/engine/ref.h"

class EnemySpriteData;

class EnemyFrameLists {
public:
    static constexpr int kAnimations = 24;  // numbers 0-23: type (number / 8), direction (number % 8)
    using Lists = std::array<engine::RefVector<engine::AnimationFrame>, kAnimations>;

    // The look's lists, made again first when they are out of date.
    const Lists& of(const EnemySpriteData& look);
    // The lists made anew, without keeping them: "char/<name>.webp" per name, missing frames left out.
    static void make(const EnemySpriteData& look, Lists& lists);

private:
    struct Names {
        bool listed = false;
        std::vector<std::string> names;
    };
    struct Entry {
        uint64_t generation = 0;
        std::array<Names, kAnimations> names;
        Lists lists;
    };
    static bool sameNames(const EnemySpriteData& look, const Entry& entry);

    std::unordered_map<const EnemySpriteData*, Entry> entries_;
};
