#include "battle/rules/enemy_body_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "battle/rules/collision_shapes.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "kit/cc_touch_sprite.h"
#include "platform/engine/sprite_frame.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

class EnemyBodyIndexTest : public solver_test::SolverTest {
protected:
    // A battle whose passes ask the index however few the enemies.
    StageSolver* startIndexedBattle() {
        StageSolver* solver = startBattle();
        if (solver) solver->enemyBodyIndexFrom = 0;
        return solver;
    }
};

// The positions after `after` that the surely-apart test does not reject, as a pass over every
// enemy would test them.
std::vector<uint32_t> bruteForce(const std::vector<Enemy*>& order, const CollisionEllipse& shape, int after) {
    std::vector<uint32_t> near;
    for (size_t i = static_cast<size_t>(after + 1); i < order.size(); ++i)
        if (!ellipsesSurelyApart(shape, order[i]->getCollideCheckBody())) near.push_back(static_cast<uint32_t>(i));
    return near;
}

// Real enemies changed the ways a battle changes them (their pictures moved by the walk and
// by actions, resized by frame changes, enemies added, killed and swept) between queries with
// random shapes, as a pass asks after each hit: every enemy the test would not reject is a
// candidate, the candidates come in the solver's order, and far ones are left out.
TEST_F(EnemyBodyIndexTest, NearEnemiesCoverTheSurelyApartTestOverRandomChanges) {
    StageSolver* solver = startIndexedBattle();
    ASSERT_NE(solver, nullptr);
    std::mt19937 random(15);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    // Positions near cell edges and beyond the grid's extent too.
    auto anywhere = [&] {
        const int mode = static_cast<int>(random() % 4);
        if (mode == 0)
            return Vec2(EnemyBodyIndex::kCellSize * static_cast<float>(random() % 20) + uniform(-1.5f, 1.5f),
                        EnemyBodyIndex::kCellSize * static_cast<float>(random() % 12) + uniform(-1.5f, 1.5f));
        if (mode == 1) return Vec2(uniform(-500.0f, 4000.0f), uniform(-500.0f, 2500.0f));
        return Vec2(uniform(0.0f, 1280.0f), uniform(0.0f, 720.0f));
    };
    for (int i = 0; i < 40; ++i) addTestEnemy(solver, "e")->sprite->setPosition(anywhere());

    size_t candidates = 0, tested = 0, expectedTotal = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<Enemy*> live(solver->enemyList.begin(), solver->enemyList.end());
        const int change = static_cast<int>(random() % 10);
        if (change <= 3 && !live.empty()) {
            live[pick(live.size())]->sprite->setPosition(anywhere());
        } else if (change == 4 && !live.empty()) {
            Enemy* e = live[pick(live.size())];
            e->sprite->setPositionX(e->sprite->getPositionX() + uniform(-70.0f, 70.0f));
        } else if (change == 5 && !live.empty()) {
            // A new frame of another size, as a stopped animation puts the first one back; at
            // times none at all.
            const float side = random() % 8 == 0 ? 0.0f : uniform(1.0f, 160.0f);
            live[pick(live.size())]->sprite->setTextureRect(Rect(0, 0, side, uniform(1.0f, 160.0f)));
        } else if (change == 6 && !live.empty()) {
            live[pick(live.size())]->sprite->setContentSize(Size(uniform(0.0f, 200.0f), uniform(0.0f, 200.0f)));
        } else if (change == 7 || live.size() < 5) {
            addTestEnemy(solver, "e")->sprite->setPosition(anywhere());
        } else if (change == 8) {
            Enemy* e = live[pick(live.size())];
            e->alive = false;
            solver->removeEnemy(e);
            if (random() % 2) solver->checkEnemy();
        } else {
            // The collision box itself, told as the enemy's set-up tells it.
            Enemy* e = live[pick(live.size())];
            e->collideRect = Rect(uniform(-20.0f, 40.0f), uniform(-20.0f, 40.0f), uniform(0.0f, 90.0f),
                                  uniform(0.0f, 90.0f));
            e->bodyChanged();
        }

        const std::vector<Enemy*>& order = solver->enemiesInOrder();
        const int after = order.empty() ? -1 : static_cast<int>(pick(order.size() + 1)) - 1;
        CollisionEllipse shape = random() % 3 == 0 ? groundEllipse(anywhere(), uniform(40.0f, 500.0f))
                                                   : boxEllipse(anywhere(), uniform(2.0f, 80.0f), uniform(2.0f, 80.0f));
        if (random() % 50 == 0) shape.halfWidth = random() % 2 ? 0.0f : std::numeric_limits<float>::quiet_NaN();
        const std::vector<uint32_t> expected = bruteForce(order, shape, after);
        const std::vector<uint32_t> got = solver->enemiesNear(shape, after);
        SCOPED_TRACE(round);
        for (size_t k = 1; k < got.size(); ++k) ASSERT_LT(got[k - 1], got[k]) << "in the solver's order, once each";
        ASSERT_TRUE(got.empty() || (static_cast<int>(got.front()) > after && got.back() < order.size()));
        ASSERT_TRUE(std::includes(got.begin(), got.end(), expected.begin(), expected.end()))
            << "an enemy the test would not reject was left out";
        candidates += got.size();
        expectedTotal += expected.size();
        tested += order.size() - static_cast<size_t>(after + 1);
    }
    EXPECT_LT(candidates, tested / 3) << "the index leaves the far enemies out";
    EXPECT_GT(expectedTotal, 100u) << "the shapes met enemies often enough to matter";
}

// Bodies the bounds cannot judge are candidates of every query: pictures other than the
// enemy's own (their changes go untold), no size, and positions that are not finite.
TEST_F(EnemyBodyIndexTest, BodiesTheBoundsCannotJudgeAreAlwaysCandidates) {
    StageSolver* solver = startIndexedBattle();
    ASSERT_NE(solver, nullptr);
    Enemy* far = addTestEnemy(solver, "far");
    far->sprite->setPosition(Vec2(2000.0f, 2000.0f));
    // A plain picture, moved next to the shape after the index has seen it far away.
    auto* foreign = new solver_test::TestEnemy(nullptr, "foreign");
    foreign->alive = true;
    CCTouchSprite* plain = CCTouchSprite::createWithSpriteFrameName(nullptr, nullptr, nullptr, nullptr, nullptr);
    plain->retain();
    plain->setContentSize(Size(20.0f, 20.0f));
    plain->setPosition(Vec2(3000.0f, 3000.0f));
    foreign->sprite = plain;
    foreign->collideRect = Rect(0, 0, 20.0f, 20.0f);
    solver->enemyList.push_back(foreign);
    Enemy* empty = addTestEnemy(solver, "empty");
    Enemy* lost = addTestEnemy(solver, "lost");
    empty->sprite->setPosition(Vec2(2500.0f, 100.0f));
    empty->collideRect = Rect(0, 0, 0, 30);
    empty->bodyChanged();
    lost->sprite->setPosition(Vec2(std::numeric_limits<float>::infinity(), 10.0f));

    const CollisionEllipse shape = boxEllipse(Vec2(100.0f, 100.0f), 30.0f, 30.0f);
    solver->enemiesInOrder();
    EXPECT_EQ(solver->enemiesNear(shape, -1), (std::vector<uint32_t>{1, 2, 3}));
    plain->setPosition(Vec2(100.0f, 100.0f));
    EXPECT_EQ(solver->enemiesNear(shape, -1), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(solver->enemiesNear(shape, 1), (std::vector<uint32_t>{2, 3}));
    // Moved next to the shape, the far one joins at its place in the order.
    far->sprite->setPosition(Vec2(110.0f, 95.0f));
    EXPECT_EQ(solver->enemiesNear(shape, -1), (std::vector<uint32_t>{0, 1, 2, 3}));
    // Without the index, or with fewer enemies than it is used from, every enemy after the
    // given one is a candidate.
    far->sprite->setPosition(Vec2(2000.0f, 2000.0f));
    EXPECT_EQ(solver->enemiesNear(shape, -1), (std::vector<uint32_t>{1, 2, 3}));
    solver->enemyBodyIndexFrom = 5;
    EXPECT_EQ(solver->enemiesNear(shape, 0), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(solver->enemiesNear(shape, -1), (std::vector<uint32_t>{0, 1, 2, 3}));
    solver->enemyBodyIndexFrom = 0;
    solver->useEnemyBodyIndex = false;
    EXPECT_EQ(solver->enemiesNear(shape, 0), (std::vector<uint32_t>{1, 2, 3}));
}

}  // namespace
