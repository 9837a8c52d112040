#pragma once
// One enemy kind's balance values, as "raw/en_en.dat" gives them. Fields bear the file's member
// names; the enumerated fields hold -1 when the file names nothing known.

#include <string>

#include "gamedata/enemy_kind.h"

class EnemyData {
public:
    std::string name;  // data name, the lookup key
    int kind = 0;      // Enemy_Kind of name, -1 when unknown
    int enemy_speed = 0;       // pixels per second
    int enemy_framePixel = 0;  // pixels walked per animation frame
    int enemy_hp = 0;
    int enemy_type = 0;     // EnemyType: 1 land, 2 sky, -1 none
    int enemy_skill = 0;    // EnemySkillKind 0 to 8, -1 none
    int enemy_reward = 0;   // gold for a kill
    int enemy_trigger = 0;  // EnemyTrigger 0 to 2, -1 none
    float enemy_trigger_value = 0.0f;  // hit-point threshold or period in seconds
    int enemy_heart = 0;               // life taken at a goal
    int enemy_skill_recall_enemy = -1;  // Enemy_Kind summoned by the recall skill
    int enemy_defense_name = 0;         // EnemyDefense 0 to 6, -1 none
    float enemy_skill_range_addrate = 0.0f;
    float enemy_skill_time_addrate = 0.0f;
    float enemy_skill_value_addrate = 0.0f;
};
