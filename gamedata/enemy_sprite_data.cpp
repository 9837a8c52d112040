/*
 * Picks one of a sprite's three animations by type number and hands out its frame names and frame
 * time, so both follow the same numbering of run, dead and skill.
 */
#include "gamedata/enemy_sprite_data.h"

const _EnemyAniData* EnemySpriteData::getAniData(int type) const {
    switch (type) {
        case 0: return &runFrames;
        case 1: return &deadFrames;
        case 2: return &skillFrames;
        default: return nullptr;
    }
}

_EnemyAniData* EnemySpriteData::getAniData(int type) {
    return const_cast<_EnemyAniData*>(static_cast<const EnemySpriteData*>(this)->getAniData(type));
}

const std::vector<std::string>* EnemySpriteData::getFileList(int type, int dir, float* frameTime) const {
    float time = 0.1f;
    switch (type) {
        case 0: time = eneym_run_frame_time; break;
        case 1: time = eneym_dead_frame_time; break;
        case 2: time = eneym_skill_frame_time; break;
        default: break;
    }
    // Written before the lookup, so the caller gets a time even when the result is null.
    if (frameTime) *frameTime = time;
    const _EnemyAniData* ani = getAniData(type);
    return ani ? ani->getFrames(dir) : nullptr;
}
