// Stand-ins for the combat and skill parts of an enemy's step until those rules land: the walk
// at its full speed, no effects and no skills.

#include <algorithm>

#include "battle/units/enemy.h"

float Enemy::stepDistance(float dt) { return std::max(0.0f, speed * dt); }

void Enemy::stepEffects(float dt) { (void)dt; }

void Enemy::checkSkill(float dt) { (void)dt; }

void Enemy::runSkill() { casting = false; }

void Enemy::effectSkill(EnemySkillData* skill, float timeRate, float valueRate) {
    (void)skill;
    (void)timeRate;
    (void)valueRate;
}
