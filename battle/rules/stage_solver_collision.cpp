// StageSolver: the unit-facing range, hit and area tests, each built from the shapes of
// collision_shapes.h.

#include "battle/rules/collision_shapes.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "battle/units/skill.h"
#include "battle/units/tower.h"
#include "kit/cc_touch_sprite.h"

namespace {

// Turns towers, enemies, skills and plain coordinates into ellipses or rectangles and measures how
// deeply two of them overlap. A missing unit answers -1, which the splash code reads as a miss
// because it rejects depths below 0. The ellipse tests dereference ellipseTest without a check, so
// it must be set before they are called.
CollisionEllipse towerRange(Tower* tower) {
    return groundEllipse(tower->getCollideCheckCenter(), tower->getCollideCheckWidth());
}

CollisionEllipse towerImage(Tower* tower) {
    engine::Size size;
    // A tower without an image keeps the default size, so the picture may still be missing when
    // this is called.
    if (tower->image) size = tower->image->getContentSize();
    return boxEllipse(tower->getImageCenter(), size.width, size.height);
}

}  // namespace

bool StageSolver::checkCrossCircles(float x0, float y0, float wx0, float wy0, float x1, float y1, float wx1,
                                    float wy1) const {
    return ellipseTest->collide(x0, y0, wx0, wy0, x1, y1, wx1, wy1);
}

float StageSolver::checkCrossTowerEnemy(Tower* tower, Enemy* enemy) const {
    if (!tower || !enemy) return -1.0f;
    return crossEllipseDepth(*ellipseTest, towerRange(tower), enemy->getCollideCheckBody());
}

// The reach of the buffing tower is tested against the other tower's picture, not against that
// tower's own range.
float StageSolver::checkCrossBuffTower(Tower* buffTower, Tower* tower) const {
    if (!buffTower || !tower) return -1.0f;
    return crossEllipseDepth(*ellipseTest, towerRange(buffTower), towerImage(tower));
}

float StageSolver::checkCrossStopTower(float x, float y, float w, float h, Tower* tower) const {
    if (!tower) return -1.0f;
    return crossEllipseDepth(*ellipseTest, boxEllipse(engine::Vec2(x, y), w, h), towerImage(tower));
}

float StageSolver::checkCrossEnemyGroundExplode(float x, float y, float D, Enemy* enemy) const {
    if (!enemy) return -1.0f;
    return crossEllipseDepth(*ellipseTest, groundEllipse(engine::Vec2(x, y), D), enemy->getCollideCheckBody());
}

// The enemy goes in as centre, width and height because this test is a rectangle test and does not
// use ellipseTest.
float StageSolver::checkCrossEnemyRect(float x, float y, float w, float h, Enemy* enemy) const {
    if (!enemy) return -1.0f;
    return crossRectDepth(engine::Vec2(x, y), w, h, enemy->getCollideCheckCenter(), enemy->getCollideCheckWidth(),
                          enemy->getCollideCheckHeight());
}

// A bare point is tested here, so only the skill's centre and width matter.
float StageSolver::checkCrossGroundSkill(Skill* skill, engine::Vec2 point) const {
    if (!skill) return -1.0f;
    return crossGroundCircleDepth(skill->getCollideCheckCenter(), skill->getCollideCheckWidth(), point);
}

float StageSolver::checkCrossGroundSkill(Skill* skill, float x, float y) const {
    return checkCrossGroundSkill(skill, engine::Vec2(x, y));
}
