/*
 * Checks how an enemy gets from its spawn cell to the exit: the waypoints taken from a flow field,
 * the segments walked, the place in the formation, portals and the life lost at the edge of the
 * map. Each test lays a grid with setGrid, spawns through the solver, and then either calls a path
 * method directly or steps the battle until a condition holds. The grid has to come first, because
 * an enemy already has its waypoints when the spawn returns. The solver's formation, path map and
 * enemy list are shared by all spawns of a test.
 */
#include <cmath>

#include "battle/units/enemy.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_kind.h"
#include "kit/game_random.h"
#include "tests/battle/units/enemy_fixture.h"

namespace enemy_test {
namespace {

class EnemyMovementTest : public EnemyTest {
protected:
    void SetUp() override {
        EnemyTest::SetUp();
        addFramesOf(enemy_kind_orc, 64, 56);
    }
    // n enemies of one group, spawned together on the cell.
    std::vector<Enemy*> spawnGroup(int n, GridCell at, const std::vector<GridCell>& goals) {
        SquadData squad;
        for (const GridCell& goal : goals) squad.goals.push_back(goal);
        // The formation lives on the solver and outlasts one call, so it is cleared before each
        // group; otherwise a second group would go on from the slots the first one took. The unit
        // count decides between the fixed slot order of a group and the random slot of a lone
        // enemy.
        solver->spawnFormation.clear();
        solver->spawnFormation.unitCount = n;
        std::vector<Enemy*> group;
        for (int i = 0; i < n; ++i) {
            solver->addEnemy(enemy_kind_orc, -1, 0, &squad, at, 0);
            // The new enemy is read back from the end of the solver's list. The pointers returned
            // are borrowed: they dangle once the solver releases the enemy.
            group.push_back(solver->enemyList.back());
        }
        return group;
    }
    // Steps until the condition holds; the number of steps taken, or -1.
    template <class Condition>
    int walkUntil(Condition done, int limit = 3000) {
        // The condition is tested before each step, so one that already holds gives 0. A condition
        // that first holds after the very last step is not seen and gives -1.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            walk(1);
        }
        return -1;
    }
    static void expectNear(engine::Vec2 a, engine::Vec2 b, const std::string& label = "") {
        EXPECT_NEAR(a.x, b.x, 1e-3) << label;
        EXPECT_NEAR(a.y, b.y, 1e-3) << label;
    }
    // Where the sprite belongs when its foot stands on the cell: the offset is the current one, so
    // the result is only right for the moment of the call.
    engine::Vec2 spritePositionOn(Enemy* enemy, GridCell c) {
        return enemy->cellCentre(c) + enemy->currentOffset + enemy->footShift();
    }
};

// ---- waypoints ---------------------------------------------------------------------------------

TEST_F(EnemyMovementTest, ACorridorIsOneSegmentAndACornerIsCutDiagonally) {
    setGrid({"........."}, {{8, 0}});
    Enemy* straight = spawnGroup(1, {0, 0}, {{8, 0}})[0];
    EXPECT_EQ(straight->waypoints.size(), 9u);
    // All eight steps have the direction (1, 0), so the first segment runs through to the last of
    // the nine waypoints, index 8.
    EXPECT_EQ(straight->waypointIndex, 8) << "one segment";
    EXPECT_EQ(straight->segmentEndCell, GridCell(8, 0));
    EXPECT_EQ(straight->stepDir, engine::Vec2(1, 0));
    EXPECT_EQ(straight->firstStep, engine::Vec2(1, 0));

    setGrid({".....", "####.", "####."}, {{4, 2}});
    Enemy* turning = spawnGroup(1, {0, 0}, {{4, 2}})[0];
    // The path goes from (3, 0) straight to (4, 1) and leaves out (4, 0), although (3, 1) is a
    // wall. That gives three segments: along the row, the diagonal, and down to the goal.
    const std::vector<GridCell> cut = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {4, 2}};
    EXPECT_EQ(turning->waypoints, cut);
    EXPECT_EQ(turning->segmentEndCell, GridCell(3, 0));
    // Each call takes up the next segment: first the diagonal from (3, 0) to (4, 1), then the step
    // down to (4, 2), which is waypoint 5, the last of six.
    turning->checkTurnPoint();
    EXPECT_EQ(turning->stepDir, engine::Vec2(1, 1));
    EXPECT_EQ(turning->segmentEndCell, GridCell(4, 1));
    turning->checkTurnPoint();
    EXPECT_EQ(turning->stepDir, engine::Vec2(0, 1));
    EXPECT_EQ(turning->getTotalPathIndex(), 5);
}

TEST_F(EnemyMovementTest, AMissingLinkEndsThePathAtTheGoalAndReportsIt) {
    setGrid({".#...", "##..."}, {{4, 0}});
    Enemy* enemy = spawnGroup(1, {3, 1}, {{4, 0}})[0];
    const PathData* field = findField(solver->pathMap, {4, 0}, 0);
    ASSERT_NE(field, nullptr);
    struct Case {
        GridCell from, goal;
        const PathData* field;
        bool full;
        std::vector<GridCell> waypoints;
    } cases[] = {
        {{0, 0}, {4, 0}, field, false, {{0, 0}, {4, 0}}},    // walled in: not in the field
        {{2, 0}, {4, 0}, field, true, {{2, 0}, {3, 0}, {4, 0}}},
        {{2, 0}, {4, 0}, nullptr, false, {{2, 0}, {4, 0}}},  // no field toward the goal
        {{2, 0}, {2, 1}, field, false, {{2, 0}, {3, 0}, {4, 0}, {2, 1}}},  // the field leads elsewhere
        {{4, 0}, {4, 0}, field, true, {{4, 0}}},
    };
    for (const Case& c : cases) {
        // The result is true only if the field's links lead all the way to the goal. Otherwise the
        // goal is put behind the last cell reached, so the waypoints end at the goal in both
        // cases. The same enemy serves every row, so each call must also replace the waypoints of
        // the one before.
        EXPECT_EQ(enemy->setPath(&solver->grid, c.from, c.goal, c.field), c.full) << c.from.x << "," << c.from.y;
        EXPECT_EQ(enemy->waypoints, c.waypoints) << c.from.x << "," << c.from.y;
    }
}

TEST_F(EnemyMovementTest, WithoutAPathTheEnemyJumpsToTheGoalHiddenForOneOverItsSpeed) {
    setGrid({".#....", "##...."}, {{5, 0}});
    Enemy* enemy = spawnGroup(1, {0, 0}, {{5, 0}})[0];
    EXPECT_TRUE(enemy->inPortal);
    // The missing path is treated as a portal jump over a distance of 1. The enemy's cell is the
    // goal from the start, while its sprite waits far off the map until the time is up.
    EXPECT_FLOAT_EQ(enemy->portalTime, 1.0f / enemy->speed);
    EXPECT_EQ(enemy->cell, GridCell(5, 0));
    EXPECT_EQ(enemy->sprite->getPosition(), engine::Vec2(-1000, -1000));
    const int steps = walkUntil([&] { return !enemy->inPortal; });
    EXPECT_NEAR(steps, std::ceil(1.0f / enemy->speed / StageSolver::kFixedStep), 1);
    expectNear(enemy->sprite->getPosition(), spritePositionOn(enemy, {5, 0}));
}

// The cheapest neighbour toward the goal: (3, 1) costs 1, (3, 0) and (3, 2) cost 2 like the cell
// itself, the cells behind more.
TEST_F(EnemyMovementTest, TheCheapestNeighbourTowardTheGoal) {
    setGrid({".....", ".....", "....."}, {{4, 1}});
    Enemy* enemy = spawnGroup(1, {0, 1}, {{4, 1}})[0];
    // The extra cost goes on each step that shares a component with dir; (5, 5) shares none, so
    // there it has no effect. With dir (1, 0) and 5, the step to (3, 1) costs 1 + 5 = 6, no longer
    // below the cell's own 2, and the field decides. With -2 and (3, 1) skipped, (3, 0) and (3, 2)
    // tie at 0.
    struct Case {
        GridCell from, dir;
        int extra;
        GridCell pick;
    } cases[] = {
        {{9, 9}, {5, 5}, 0, {3, 1}},   // strictly cheaper than the cell: only (3, 1)
        {{3, 1}, {5, 5}, 0, {3, 1}},   // the cell it came from is skipped: the field's next step
        {{9, 9}, {1, 0}, 5, {3, 1}},   // every cheaper step shares a component: the field's next step
        {{9, 9}, {1, 0}, -2, {3, 1}},  // (3, 2) at 0 first, then (3, 1) at -1
        {{3, 1}, {1, 0}, -2, {3, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enemy->getMinCostLoc(c.from, {2, 1}, c.dir, c.extra), c.pick) << c.from.x << " " << c.extra;
    }
    // Without a field there are no costs to compare, and the answer is the cell the enemy stands
    // on.
    enemy->goals = {{9, 9}};  // no field toward it
    EXPECT_EQ(enemy->getMinCostLoc({9, 9}, {2, 1}, {5, 5}, 0), GridCell(2, 1));
    EXPECT_TRUE(scoreLower({1, GridCell(9, 9)}, {2, GridCell(0, 0)}));
    // Equal scores are not lower, whatever the cells are, so the cell is no tie-breaker.
    EXPECT_FALSE(scoreLower({2, GridCell(0, 0)}, {2, GridCell(9, 9)}));
}

// ---- formation ----------------------------------------------------------------------------------

TEST_F(EnemyMovementTest, AGroupFillsCornersThenTheCentreAndTheTenthUnitStartsAgain) {
    setGrid({"..........", "..........", ".........."}, {{9, 1}});
    const std::vector<Enemy*> group = spawnGroup(12, {0, 1}, {{9, 1}});
    const int expected[12] = {6, 8, 0, 2, 4, 7, 3, 5, 1, 6, 8, 0};
    for (size_t k = 0; k < group.size(); ++k) {
        Enemy* enemy = group[k];
        EXPECT_EQ(enemy->formationSlot, expected[k]) << k;
        // Slots count through a 3 x 3 block row by row: slot 6 is column -1, row 1, so its offset
        // is (-v, v). Slot 4 is the centre with offset (0, 0), from which no spread can be read
        // back.
        const float column = static_cast<float>(enemy->formationSlot % 3 - 1);
        const float row = static_cast<float>(enemy->formationSlot / 3 - 1);
        // The spread v is the same on both axes, 17.5 to 21 pixels.
        const float v = column != 0 ? enemy->baseOffset.x / column : row != 0 ? enemy->baseOffset.y / row : 17.5f;
        EXPECT_GE(v, 17.5f) << k;
        EXPECT_LE(v, 21.0f) << k;
        EXPECT_FLOAT_EQ(enemy->baseOffset.x, v * column);
        EXPECT_FLOAT_EQ(enemy->baseOffset.y, v * row);
    }
    EXPECT_EQ(solver->spawnFormation.placedCount, 12);
    // Slots are marked, not counted: 6, 8 and 0 were handed out twice and still hold 1.
    for (uint8_t taken : solver->spawnFormation.slots) EXPECT_EQ(taken, 1);
}

TEST_F(EnemyMovementTest, ALoneEnemyTakesARandomSlotAndANarrowSpread) {
    setGrid({"..........", "..........", ".........."}, {{9, 1}});
    for (uint32_t seed : {1u, 7u, 12345u, 99u, 4242u}) {
        vlutils::srand(seed);
        // Draws the two numbers the spawn is about to draw, slot first and spread second. The
        // generator is then seeded again, so the spawn must use the same draws in the same order,
        // with none before them.
        const uint32_t slotDraw = vlutils::rand(), spreadDraw = vlutils::rand();
        const int slot = static_cast<int>(slotDraw % 9);
        // The low four bits give 0 to 15, so the factor runs from 0.25 to 0.40 and the spread from
        // 8.75 to 14.
        const float v = (static_cast<float>(spreadDraw & 15u) / 100.0f + 0.25f) * 35.0f;
        vlutils::srand(seed);
        Enemy* enemy = spawnGroup(1, {0, 1}, {{9, 1}})[0];
        EXPECT_EQ(enemy->formationSlot, slot) << seed;
        EXPECT_GE(v, 8.75f);
        EXPECT_LE(v, 14.0f);
        EXPECT_EQ(enemy->baseOffset, engine::Vec2(v * static_cast<float>(slot % 3 - 1), v * static_cast<float>(slot / 3 - 1)))
            << seed;
    }
}

TEST_F(EnemyMovementTest, TheFormationOffsetTurnsWithThePath) {
    setGrid({"....."}, {{4, 0}});
    // Two enemies, because a lone one would take a random slot; the first of a group gets slot 6.
    Enemy* enemy = spawnGroup(2, {0, 0}, {{4, 0}})[0];
    ASSERT_EQ(enemy->formationSlot, 6);
    const engine::Vec2 b = enemy->baseOffset;  // (-v, v)
    // The offset turns by the angle between the first step and the new one. With v = 20, b is
    // (-20, 20): the turn to (0, 1) gives (-20, -20), and the 45 degrees to (1, 1) give about
    // (-28.3, 0).
    struct Case {
        engine::Vec2 turn;
        engine::Vec2 offset;
    } cases[] = {
        {{1, 0}, b},                      // straight on
        {{0, 1}, {-b.y, b.x}},            // a left turn: +90 degrees
        {{0, -1}, {b.y, -b.x}},           // a right turn: -90 degrees
        {{-1, 0}, {-b.x, -b.y}},          // back
        {{1, 1}, {b.x * std::cos(0.785398f) - b.y * std::sin(0.785398f), b.y * std::cos(0.785398f) + b.x * std::sin(0.785398f)}},
    };
    for (const Case& c : cases) {
        enemy->waypoints = {{0, 0}, {1, 0}, {2, 0}, GridCell(2, 0) + c.turn};
        enemy->waypointIndex = 0;
        enemy->segmentEndCell = GridCell(0, 0);
        // With no first step stored, the next segment becomes the direction the turns are measured
        // from. The first call therefore leaves the offset alone and the second one turns it; only
        // the target changes, not the current offset.
        enemy->firstStep = engine::Vec2();
        enemy->targetOffset = b;
        enemy->checkTurnPoint();
        expectNear(enemy->targetOffset, b, "first segment");
        enemy->checkTurnPoint();
        expectNear(enemy->targetOffset, c.offset, std::to_string(c.turn.x) + "," + std::to_string(c.turn.y));
        expectNear(enemy->currentOffset, b);
    }
}

// ---- goals and the exit -------------------------------------------------------------------------

TEST_F(EnemyMovementTest, LifeIsLostOnceTheCollisionBoxIsWhollyOffTheMap) {
    setGrid({"......", "......", "......"}, {{5, 1}});
    solver->stageData->setLife(20);
    Enemy* enemy = spawnGroup(1, {2, 1}, {{5, 1}})[0];
    const int heart = enemy->enemyData->enemy_heart;
    ASSERT_GT(heart, 0);
    const float w = static_cast<float>(solver->stageData->mapWidth), h = static_cast<float>(solver->stageData->mapHeight);
    bool exited = false;
    for (int i = 0; i < 3000 && !solver->enemyList.empty(); ++i) {
        // The flag is read before the step, because the step may release the enemy, and the
        // pointer must not be used after that.
        exited = exited || enemy->exiting;
        walk(1);
        if (solver->enemyList.empty()) break;  // released
        // Still live: some of its box is on the map, and no life is lost yet.
        EXPECT_GE(solver->checkCrossEnemyRect(w / 2, h / 2, w, h, enemy), 0.0f) << i;
        EXPECT_EQ(solver->stageData->getLife(), 20.0f) << i;
    }
    EXPECT_TRUE(exited);
    EXPECT_TRUE(solver->enemyList.empty());
    EXPECT_EQ(solver->stageData->getLife(), 20.0f - static_cast<float>(heart));
    EXPECT_EQ(sceneOf(solver)->notices.lifeReduced.size(), 1u);
}

TEST_F(EnemyMovementTest, TheExitStepIsTheLastStepOrFromTheGoalCellWithoutOne) {
    // Where spawn and goal are one cell there is no last step, and the expected step points to the
    // nearest edge. From (4, 2) the column x = 5 is one cell away, which gives (1, 0); from (3, 3)
    // the right and the bottom edge are equally near, which gives (1, 1).
    struct Case {
        GridCell spawnAt, goal;
        engine::Vec2 step;
    } cases[] = {
        {{0, 0}, {0, 0}, {-1, -1}}, {{0, 3}, {0, 3}, {-1, 0}}, {{3, 0}, {3, 0}, {0, -1}},
        {{4, 2}, {4, 2}, {1, 0}},   {{2, 4}, {2, 4}, {0, 1}},   {{3, 3}, {3, 3}, {1, 1}},
        {{0, 2}, {5, 2}, {1, 0}},   {{2, 0}, {2, 5}, {0, 1}},
    };
    setGrid({"......", "......", "......", "......", "......", "......"}, {{0, 0}});
    for (const Case& c : cases) {
        // The grid was set up for the goal (0, 0) only, so each row needs a field toward its own
        // goal before the spawn.
        solver->pathMap.clear();
        computeFlowFields(solver->pathMap, solver->grid, solver->finder, {}, {c.goal}, {0});
        Enemy* enemy = spawnGroup(1, c.spawnAt, {c.goal})[0];
        EXPECT_GE(walkUntil([&] { return enemy->exiting; }), 0);
        EXPECT_EQ(enemy->exitStep, c.step) << c.goal.x << "," << c.goal.y;
        enemy->alive = false;
    }
}

// ---- portals ------------------------------------------------------------------------------------

TEST_F(EnemyMovementTest, APortalPairHidesTheEnemyForTheDistanceOverItsSpeed) {
    setGrid({".........."}, {{9, 0}}, {{2, 0}, {7, 0}});
    Enemy* enemy = spawnGroup(1, {0, 0}, {{2, 0}, {7, 0}, {9, 0}})[0];
    // The enemy is selected and has a bullet in flight before it enters, so that the portal has
    // both links to cut.
    solver->selectedEnemy = enemy;
    Bullet* bullet = addTestBullet(solver, "shot", enemy);
    ASSERT_EQ(bullet->target, enemy);
    ASSERT_GE(walkUntil([&] { return enemy->inPortal; }), 0);
    const float distance = 5.0f * kCell;
    EXPECT_FLOAT_EQ(enemy->portalTime, distance / enemy->speed);
    EXPECT_EQ(enemy->sprite->getPosition(), engine::Vec2(-1000, -1000));
    EXPECT_EQ(bullet->target, nullptr) << "projectiles drop it";
    EXPECT_EQ(solver->selectedEnemy, nullptr);
    EXPECT_EQ(enemy->cell, GridCell(7, 0));
    // The first portal cell counts as reached on entry. After the walk to the exit the index is 3,
    // one past the last of the three goals.
    EXPECT_EQ(enemy->goalIndex, 1);

    const float timeMoving = enemy->timeMoving;
    const int steps = walkUntil([&] { return !enemy->inPortal; });
    EXPECT_NEAR(steps, distance / enemy->speed / StageSolver::kFixedStep, 1.0);
    EXPECT_EQ(enemy->timeMoving, timeMoving) << "nothing else runs in the portal";
    expectNear(enemy->sprite->getPosition(), spritePositionOn(enemy, {7, 0}));
    EXPECT_GE(walkUntil([&] { return enemy->exiting; }), 0);
    EXPECT_EQ(enemy->goalIndex, 3);
}

// A damaged record's speed of 0 would hide the enemy for ever, out of every tower's reach.
TEST_F(EnemyMovementTest, AnEnemyWithoutSpeedLeavesThePortalAtTheNextStep) {
    setGrid({".........."}, {{9, 0}}, {{2, 0}, {7, 0}});
    for (float speed : {0.0f, -5.0f}) {
        Enemy* enemy = spawnGroup(1, {2, 0}, {{2, 0}, {7, 0}, {9, 0}})[0];
        // Dividing 175 by these speeds would give infinity for 0 and -35 for -5. Neither may keep
        // the enemy hidden for longer than one step.
        enemy->speed = speed;
        enemy->setPortalIn(175.0f);
        EXPECT_TRUE(enemy->inPortal);
        walk(1);
        EXPECT_FALSE(enemy->inPortal) << speed;
        enemy->alive = false;
    }
}

}  // namespace
}  // namespace enemy_test
