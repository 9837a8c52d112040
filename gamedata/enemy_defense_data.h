#pragma once
// One defence class ("raw/en_de.dat"). Every value is a reduction ratio r: a value v becomes
// v - v x r, so 0 leaves it unchanged and 1 removes it.

class EnemyDefenseData {
public:
    int idx = 0;  // the class 0 to 6, key of GameRawData::getEnemyDefenseData
    float archer_damage_value = 0.0f;  // damage kinds 0 to 3 of tower projectiles
    float bomb_damage_value = 0.0f;
    float magic_damage_value = 0.0f;
    float slow_damage_value = 0.0f;
    float tower_speeddown_value = 0.0f;  // tower-projectile slows and poisons
    float tower_poison_value = 0.0f;
    float skill_damage_value = 0.0f;  // player-skill damage, slows and poisons
    float skill_speeddown_value = 0.0f;
    float skill_poison_value = 0.0f;
};
