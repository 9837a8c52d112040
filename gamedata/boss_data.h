#pragma once
// The extra timings of one boss kind ("raw/en_bo.dat").

#include <string>

class BossData {
public:
    std::string name;
    int kind = 0;  // Enemy_Kind of name, -1 when unknown
    float enemy_heal_trigger_time = 0.0f;       // seconds between heals
    float enemy_heal_value = 0.0f;
    float enemy_towerstop_trigger_time = 0.0f;  // seconds between tower stops, also their length
    float enemy_towerstop_range = 0.0f;
    float enemy_towerstop_touchcount = 0.0f;    // taps that free a stopped tower
    float enemy_shield_trigger_time = 0.0f;     // seconds between shields
    float enemy_shield_addvalurate = 0.0f;
    float enemy_shield_addtimerate = 0.0f;
};
