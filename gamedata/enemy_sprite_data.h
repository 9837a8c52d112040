#pragma once
// The picture of one enemy kind ("raw/en_spr.dat"): base picture, frame-name prefix, the three
// animations and the feet offset and collision rectangle.

#include <string>
#include <vector>

#include "gamedata/enemy_ani_data.h"

class EnemySpriteData {
public:
    std::string name;  // data name, the lookup key
    int kind = 0;      // Enemy_Kind of name, -1 when unknown
    std::string enemy_main;        // base picture
    std::string enemy_img_header;  // prefix of every frame name
    _EnemyAniData runFrames;
    _EnemyAniData deadFrames;
    _EnemyAniData skillFrames;
    float eneym_run_frame_time = 0.1f;  // seconds per frame
    float eneym_dead_frame_time = 0.1f;
    float eneym_skill_frame_time = 0.1f;
    float enemy_off_x = 0.0f;  // feet in the picture; -1 when not given
    float enemy_off_y = 0.0f;
    float enemy_rect_x = 0.0f;  // collision rectangle in picture pixels; -1 when not given
    float enemy_rect_y = 0.0f;
    float enemy_rect_w = 0.0f;
    float enemy_rect_h = 0.0f;

    // The frame names of one type (0 run, 1 dead, 2 skill) and direction (0 to 7), with the
    // type's frame time in frameTime (may be null). A type outside 0 to 2 writes 0.1 and gives
    // null; a direction outside 0 to 7 writes the type's time and gives null.
    const std::vector<std::string>* getFileList(int type, int dir, float* frameTime) const;
    // The animation of a type, or null outside 0 to 2.
    const _EnemyAniData* getAniData(int type) const;
    _EnemyAniData* getAniData(int type);
};
