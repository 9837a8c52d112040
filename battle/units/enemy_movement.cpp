// Enemy movement: placement in a formation slot on the spawn cell, the waypoints along the flow
// field toward each goal, straight segments that carry the formation offset turned with the
// path, portals, and the walk off the map after the last goal.

#include <algorithm>
#include <cmath>

#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "gamedata/enemy_data.h"
#include "kit/game_random.h"
#include "platform/engine/node.h"

namespace {

// The formation slots in the order a group fills them, by the facing of its first unit: the
// corners first, then the centre, then the edges.
const int* slotOrderOf(int facing) {
    static const int kFront[9] = {6, 8, 0, 2, 4, 7, 3, 5, 1};
    static const int kBack[9] = {0, 2, 6, 8, 4, 1, 3, 5, 7};
    static const int kLeft[9] = {0, 6, 2, 8, 4, 3, 1, 7, 5};
    static const int kRight[9] = {2, 8, 0, 6, 4, 5, 1, 7, 3};
    switch (facing) {
        case 1: case 6: case 7: return kBack;
        case 2: return kLeft;
        case 3: return kRight;
        default: return kFront;
    }
}

bool isZero(const engine::Vec2& v) { return v.x == 0.0f && v.y == 0.0f; }

// The exit step when the last goal was reached without a step (spawned on it): away from the
// nearest map edges.
engine::Vec2 exitStepFallback(const GridCell& goal) {
    if (goal.x == 0.0f) return goal.y == 0.0f ? engine::Vec2(-1, -1) : engine::Vec2(-1, 0);
    if (goal.y == 0.0f) return engine::Vec2(0, -1);
    if (goal.x > goal.y) return engine::Vec2(1, 0);
    if (goal.x < goal.y) return engine::Vec2(0, 1);
    return engine::Vec2(1, 1);
}

bool isPortal(const StageData* stage, const GridCell& c) {
    if (!stage) return false;
    for (const engine::Vec2* portal : stage->portalPointList) {
        if (portal && *portal == c) return true;
    }
    return false;
}

}  // namespace

// --- pixels of the grid ------------------------------------------------------------------------

int Enemy::cellSize() const { return solver && solver->stageData ? solver->stageData->cellSize : 0; }

engine::Vec2 Enemy::cellCentre(const GridCell& c) const {
    const int cs = cellSize();
    return engine::Vec2(static_cast<float>(cs / 2) + c.x * static_cast<float>(cs),
                        static_cast<float>(cs / 2) + c.y * static_cast<float>(cs));
}

engine::Vec2 Enemy::footShift() const {
    const engine::Size size = sprite ? sprite->getContentSize() : engine::Size();
    return engine::Vec2(size.width / 2 - footOffset.x, size.height / 2 - footOffset.y);
}

GridCell Enemy::cellOfSpritePosition(const engine::Vec2& position, const engine::Vec2& offset) const {
    const int cs = cellSize();
    if (cs <= 0) return cell;
    const engine::Vec2 foot = position - offset - footShift();
    return GridCell(static_cast<float>(static_cast<int>(foot.x / static_cast<float>(cs))),
                    static_cast<float>(static_cast<int>(foot.y / static_cast<float>(cs))));
}

// --- placement ---------------------------------------------------------------------------------

void Enemy::start(float x, float y, int goalIndex_) {
    if (sprite) sprite->setVisible(true);
    goalIndex = goalIndex_;
    timeMoving = 0.0f;
    frameDistanceAccumulator = 0.0f;
    runFrame = 0;
    waypoints.clear();
    waypointIndex = 0;
    totalPathIndex = 0;
    const int cs = cellSize();
    if (cs > 0) {
        cell = GridCell(static_cast<float>(static_cast<int>(x / static_cast<float>(cs))),
                        static_cast<float>(static_cast<int>(y / static_cast<float>(cs))));
    }
    const GridCell goal = getGoalPoint();
    if (!setPath(grid, cell, goal, getWaveField())) setPortalIn(1.0f);

    // The group's formation: a lone enemy takes a random slot; a group fills the slot order of
    // its facing, again from the start for the tenth unit and later.
    SpawnFormation fallback;
    SpawnFormation& formation = solver ? solver->spawnFormation : fallback;
    if (formation.unitCount == 1) {
        formationSlot = static_cast<int>(vlutils::rand() % 9u);
    } else {
        const int placed = std::max(formation.placedCount, 0);
        formationSlot = slotOrderOf(getCharDir())[placed % SpawnFormation::kSlotCount];
    }
    formation.slots[formationSlot] = 1;
    ++formation.placedCount;

    const uint32_t draw = vlutils::rand();
    float spread = (static_cast<float>(draw % 11u) / 100.0f + 0.5f) * 35.0f;
    if (formation.unitCount == 1) spread = (static_cast<float>(draw & 15u) / 100.0f + 0.25f) * 35.0f;
    const float column = static_cast<float>(formationSlot % 3), row = static_cast<float>(formationSlot / 3);
    baseOffset = engine::Vec2(spread * (column - 1.0f), spread * (row - 1.0f));
    currentOffset = targetOffset = baseOffset;

    segmentAngle = segmentLength = segmentDistance = 0.0f;
    segmentHeading = engine::Vec2(1.0f, 0.0f);
    segmentEndCell = segmentEnd = cell;
    // An enemy without a path waits out its jump hidden, like one in a portal.
    if (sprite && !inPortal) sprite->setPosition(cellCentre(cell) + currentOffset + footShift());
    checkTurnPoint();
    runAni(4, 0, 0);
}

// --- waypoints ---------------------------------------------------------------------------------

bool Enemy::setPath(const _SquareGrid* pathGrid, const GridCell& from, const GridCell& goal, const PathData* field) {
    waypoints.clear();
    waypoints.push_back(from);
    if (!field || !field->cameFrom.count(goal)) {
        waypoints.push_back(goal);
        return false;
    }
    const auto& cameFrom = field->cameFrom;
    auto isNeighbour = [&](const GridCell& a, const GridCell& b) {
        if (pathGrid && !pathGrid->dirs8.empty()) {
            for (const GridCell& d : pathGrid->dirs8) {
                if (a + d == b) return true;
            }
            return false;
        }
        const float dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y);
        return dx <= 1.0f && dy <= 1.0f && (dx > 0.0f || dy > 0.0f);
    };
    bool full = true;
    // A field always leads to its target; the bound only stops a damaged one that loops.
    const size_t limit = cameFrom.size() + 1;
    GridCell cur = from;
    while (!(cur == goal)) {
        GridCell next = goal;
        // A cell that leads to itself is another field's target: the link to this goal is missing.
        if (!cameFrom.count(cur) || cameFrom.at(cur) == cur || waypoints.size() > limit) {
            full = false;
        } else {
            next = cameFrom.at(cur);
            if (cameFrom.count(next) && isNeighbour(cur, cameFrom.at(next))) next = cameFrom.at(next);
        }
        waypoints.push_back(next);
        cur = next;
    }
    return full;
}

void Enemy::checkTurnPoint() {
    GridCell end = segmentEndCell;
    engine::Vec2 step;
    while (static_cast<size_t>(waypointIndex) + 1 < waypoints.size()) {
        const GridCell& next = waypoints[static_cast<size_t>(waypointIndex) + 1];
        const engine::Vec2 d = next - end;
        if (isZero(firstStep)) firstStep = d;
        if (isZero(step)) step = d;
        if (!(d == step)) break;
        ++waypointIndex;
        ++totalPathIndex;
        end = next;
    }
    if (isZero(step)) step = stepDir;
    stepDir = step;
    cell = segmentEndCell;
    segmentEndCell = segmentEnd = end;
    currentOffset = targetOffset;

    // The formation keeps its shape turned with the path, relative to the first step.
    float angle = 0.0f;
    const float lengths = step.length() * firstStep.length();
    if (!(step == firstStep) && lengths > 0.0f) {
        const float cosine = std::clamp((step.x * firstStep.x + step.y * firstStep.y) / lengths, -1.0f, 1.0f);
        angle = std::acos(cosine);
        if (firstStep.x * step.y - firstStep.y * step.x < 0.0f) angle = -angle;
    }
    const float c = std::cos(angle), s = std::sin(angle);
    targetOffset = engine::Vec2(baseOffset.x * c - baseOffset.y * s, baseOffset.y * c + baseOffset.x * s);

    const engine::Vec2 from = cellCentre(cell) + currentOffset;
    const engine::Vec2 to = cellCentre(end) + targetOffset;
    segmentLength = solver ? solver->getDistance(from.x, from.y, to.x, to.y) : from.distance(to);
    segmentAngle = std::atan2(to.y - from.y, to.x - from.x);
    segmentHeading = engine::Vec2(std::cos(segmentAngle), std::sin(segmentAngle));
}

void Enemy::clearPathCost() {
    waypoints.clear();
    waypointIndex = 0;
}

GridCell Enemy::getMinCostLoc(const GridCell& from, const GridCell& at, const GridCell& dir, int extra) const {
    const PathData* field = getWaveField();
    if (!field) return at;
    auto costOf = [&](const GridCell& c) { return field->cost.count(c) ? field->cost.at(c) : 0; };
    const int atCost = costOf(at);
    bool found = false;
    int bestCost = 0;
    GridCell best = at;
    for (const GridCell& d : neighbourOrder) {
        const GridCell c = at + d;
        if (!grid || !grid->in_bounds(c) || !grid->passable(c) || !field->cameFrom.count(c) || c == from) continue;
        int score = costOf(c);
        if (d.x == dir.x || d.y == dir.y) score += extra;
        if (score < atCost && (!found || score < bestCost)) {
            found = true;
            bestCost = score;
            best = c;
        }
    }
    if (found) return best;
    return field->cameFrom.count(at) ? field->cameFrom.at(at) : at;
}

// --- walking -----------------------------------------------------------------------------------

void Enemy::onMove(float dt, float dist) {
    if (oneShotRunning || casting || !sprite) return;
    if (!exiting) {
        const GridCell previous = cell;
        const engine::Vec2 position =
            sprite->getPosition() + segmentHeading * dist;
        sprite->setPosition(position);
        segmentDistance += dist;
        cell = cellOfSpritePosition(position, targetOffset);
        // The overshoot carries into the next segment.
        if (segmentDistance >= segmentLength) {
            segmentDistance -= segmentLength;
            checkTurnPoint();
        }
        const GridCell goal = getGoalPoint();
        if (cell == goal) {
            ++goalIndex;
            if (static_cast<size_t>(goalIndex) < goals.size()) {
                waypoints.clear();
                waypointIndex = 0;
                const float portalDistance = checkPortalPos();
                if (portalDistance > 0.0f) {
                    setPortalIn(portalDistance);
                } else if (setPath(grid, cell, getGoalPoint(), getWaveField())) {
                    checkTurnPoint();
                } else {
                    setPortalIn(1.0f);
                }
            } else {
                exiting = true;
                exitCell = goal;
                exitStep = engine::Vec2(static_cast<float>(static_cast<int>(goal.x - previous.x)),
                                        static_cast<float>(static_cast<int>(goal.y - previous.y)));
                if (isZero(exitStep)) exitStep = exitStepFallback(goal);
            }
        }
        runAni(0, dist, dt);
        return;
    }

    // Past the last goal: always aim one cell ahead in the exit direction.
    const engine::Vec2 target = cellCentre(exitCell + exitStep);
    const engine::Vec2 foot = sprite->getPosition() - targetOffset - footShift();
    const float angle = std::atan2(target.y - foot.y, target.x - foot.x);
    const engine::Vec2 position = sprite->getPosition() + engine::Vec2(std::cos(angle), std::sin(angle)) * dist;
    sprite->setPosition(position);
    if (cellOfSpritePosition(position, targetOffset) == exitCell) exitCell = exitCell + exitStep;
    runAni(0, dist, dt);
    if (!solver || !solver->stageData) return;
    const int width = solver->stageData->mapWidth, height = solver->stageData->mapHeight;
    // Life is lost only once the whole collision box has left the map.
    if (solver->checkCrossEnemyRect(static_cast<float>(width / 2), static_cast<float>(height / 2),
                                    static_cast<float>(width), static_cast<float>(height), this) < 0.0f) {
        alive = false;
        reachedGoal = true;
        solver->onGoalEnemy(this);
        solver->removeEnemy(this);
    }
}

// --- portals -----------------------------------------------------------------------------------

float Enemy::checkPortalPos() {
    const GridCell goal = getGoalPoint();
    const StageData* stage = solver ? solver->stageData : nullptr;
    if (!isPortal(stage, cell) || !isPortal(stage, goal)) return 0.0f;
    const float cs = static_cast<float>(cellSize());
    return solver->getDistance(cell.x * cs, cell.y * cs, goal.x * cs, goal.y * cs);
}

void Enemy::setPortalIn(float distance) {
    inPortal = true;
    // A damaged record's speed of 0 or less would hide the enemy for ever: it leaves at once.
    portalTime = speed > 0.0f ? distance / speed : 0.0f;
    if (sprite) sprite->setPosition(engine::Vec2(-1000.0f, -1000.0f));
    const GridCell goal = getGoalPoint();
    // The path to the exit is only counted: the enemy has passed all of it when it comes out.
    setPath(grid, cell, goal, getWaveField());
    waypointIndex = static_cast<int>(waypoints.size());
    totalPathIndex += waypointIndex;
    cell = segmentEndCell = segmentEnd = goal;
    segmentDistance = 0.0f;
    checkTurnPoint();
    if (solver) solver->checkBulletEnemyDie(this);
    deselect();
}

void Enemy::protalCheck(float dt) {
    portalTime -= dt;
    if (portalTime > 0.0f) return;
    portalTime = 0.0f;
    inPortal = false;
    if (sprite) sprite->setPosition(cellCentre(cell) + currentOffset + footShift());
}
