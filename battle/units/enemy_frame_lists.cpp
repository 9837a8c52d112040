/*
 * Turns a look's frame names into animation frames and keeps them per look. of() finds or adds the
 * entry, compares its generation and names with the current ones, and has make() refill it when
 * either differs.
 */
#include "battle/units/enemy_frame_lists.h"

#include "gamedata/enemy_sprite_data.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

const std::vector<std::string>* namesOf(const EnemySpriteData& look, int number) {
    // Number 13, for example, is type 1, direction 5.
    return look.getFileList(number / 8, number % 8, nullptr);
}

}  // namespace

void EnemyFrameLists::make(const EnemySpriteData& look, Lists& lists) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    for (int number = 0; number < kAnimations; ++number) {
        engine::RefVector<engine::AnimationFrame>& list = lists[static_cast<size_t>(number)];
        // Cleared first because of() refills existing lists in place; an animation without names
        // stays empty.
        list.clear();
        const std::vector<std::string>* names = namesOf(look, number);
        if (!names) continue;
        for (const std::string& name : *names) {
            if (engine::SpriteFrame* frame = cache->getSpriteFrameByName("char/" + name + ".webp"))
                list.pushBack(engine::AnimationFrame::create(frame, 1.0f));
        }
    }
}

bool EnemyFrameLists::sameNames(const EnemySpriteData& look, const Entry& entry) {
    for (int number = 0; number < kAnimations; ++number) {
        const std::vector<std::string>* names = namesOf(look, number);
        const Names& kept = entry.names[static_cast<size_t>(number)];
        // An animation with no list and one with an empty list count as different, which is why
        // listed is kept beside the names.
        if ((names != nullptr) != kept.listed || (names && *names != kept.names)) return false;
    }
    return true;
}

const EnemyFrameLists::Lists& EnemyFrameLists::of(const EnemySpriteData& look) {
    const uint64_t generation = engine::SpriteFrameCache::getGeneration();
    auto [it, added] = entries_.try_emplace(&look);
    Entry& entry = it->second;
    // Entries are keyed by address, so the name check also catches a different look placed where
    // an earlier one was.
    if (added || entry.generation != generation || !sameNames(look, entry)) {
        for (int number = 0; number < kAnimations; ++number) {
            const std::vector<std::string>* names = namesOf(look, number);
            Names& kept = entry.names[static_cast<size_t>(number)];
            kept.listed = names != nullptr;
            // Copied, not pointed to, so that later changes in the look can be noticed.
            kept.names = names ? *names : std::vector<std::string>();
        }
        make(look, entry.lists);
        entry.generation = generation;
    }
    return entry.lists;
}
