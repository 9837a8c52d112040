/*
 * Marks the boss as killed, then runs the base end of death.
 */
#include "battle/units/enemy_boss2_1.h"

#include "battle/rules/stage_solver.h"

void Enemy_Boss2_1::dieEnd() {
    if (solver) solver->bossKilled = 1;
    Enemy::dieEnd();
}
