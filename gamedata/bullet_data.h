#pragma once
// The damage and flight block of a tower kind, copied by each projectile when it is fired.
// The bonus fields are written by the hero buffs and special shots, never loaded.

class BulletData {
public:
    // The damage of one hit: the base damage with both bonuses, plus a random number of tenths
    // below the spread when there is one.
    float getDamage() const;

    float b_damage = 0.0f;
    float attackBonus = 0.0f;
    float secondBonus = 0.0f;
    float b_damagerange = 0.0f;  // random spread of a hit
    float b_shootrange = 0.0f;   // width of the range ellipse
    float rangeBonus = 0.0f;
    float b_targettime = 0.0f;   // flight time, seconds
    float b_reloadtime = 0.0f;   // seconds between triggers
    float reloadReduction = 0.0f;
    int b_enemyfollow = 0;       // 1: the projectile homes
    int b_kind = 0;              // damage kind: 0 archer, 1 bomb, 2 magic, 3 slow
    float b_gravity = 0.0f;
    int b_effectrange = 0;       // splash range, 0 single target
    int b_onwshotcnt = 0;        // shots per trigger
    int b_canmultishot = 1;      // 1: the shots of a trigger leave together
    float b_move_reduce = 0.0f;
    float b_move_reduce_time = 0.0f;
    float b_poison = 0.0f;
    float b_poison_interval = 0.0f;
    float b_poison_time = 0.0f;
};
