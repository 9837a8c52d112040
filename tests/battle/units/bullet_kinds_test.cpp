// The basic kinds: their end animations and timings, the invisible shots, the flame's ring and
// the warlock's returning ball.

#include <cmath>

#include "battle/units/bullet_end_animations.h"
#include "battle/units/flame_bullet.h"
#include "battle/units/warlock_bullet.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/animation.h"
#include "platform/engine/particle_system.h"
#include "tests/battle/units/bullet_fixture.h"

namespace bullet_test {
namespace {

const engine::Vec2 kLaunch(200, 200);

// The end sprites on the projectile layer: everything there but the live shots' own pictures.
std::vector<engine::Sprite*> endSprites(engine::Node* layer, const std::vector<Bullet*>& shots) {
    std::vector<engine::Sprite*> found;
    for (engine::Node* child : layer->getChildren()) {
        auto* picture = dynamic_cast<engine::Sprite*>(child);
        if (!picture) continue;
        bool own = false;
        for (Bullet* shot : shots) own = own || shot->sprite == picture;
        if (!own) found.push_back(picture);
    }
    return found;
}

TEST(ArrowGround, PictureAndMirrorByRotation) {
    struct Case {
        float rotation;
        const char* frame;
        bool mirrored;
    };
    const Case cases[] = {
        {100, "tower/arrow_ground_02.webp", true}, {180, "tower/arrow_ground.webp", true},
        {70, "tower/arrow_ground.webp", false},    {250, "tower/arrow_ground.webp", true},
        {80, "tower/arrow_ground_02.webp", false}, {280, "tower/arrow_ground_02.webp", false},
        {0, "tower/arrow_ground.webp", false},     {-90, "tower/arrow_ground_02.webp", false},
        {-170, "tower/arrow_ground.webp", true},   {450, "tower/arrow_ground_02.webp", false},
    };
    for (const Case& c : cases) {
        const ArrowGroundPicture picture = arrowGroundPicture(c.rotation);
        EXPECT_STREQ(picture.frame, c.frame) << c.rotation;
        EXPECT_EQ(picture.mirrored, c.mirrored) << c.rotation;
    }
}

// A non-homing arrow ends on its aim without damage and stays there for 0.25 s at either speed.
TEST_F(BulletTest, ArrowStaysInTheGroundForAQuarterSecond) {
    for (int speed : {0, 1}) {
        solver->speedIndex = speed;
        TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(300, 200)));
        Bullet* arrow = fire(tower(tower_kind_ranger, block(0, 0)), enemy);
        flyOut(arrow);
        EXPECT_TRUE(enemy->calls.empty());
        ASSERT_EQ(arrow->endAnim, 1);
        const std::vector<engine::Sprite*> ends = endSprites(scene->bulletLayer, {arrow});
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0]->getSpriteFrame(),
                  engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                      arrowGroundPicture(arrow->sprite->getRotation()).frame));
        EXPECT_EQ(ends[0]->getPosition(), arrow->sprite->getPosition());
        EXPECT_FALSE(arrow->sprite->isVisible());
        engine::ReleasePool::instance().drain();
        EXPECT_EQ(arrow->getReferenceCount(), 2u) << "the test's and the animation's";
        run(0.2f);
        EXPECT_EQ(endSprites(scene->bulletLayer, {arrow}).size(), 1u);
        run(0.1f);
        EXPECT_TRUE(endSprites(scene->bulletLayer, {arrow}).empty());
        EXPECT_EQ(arrow->sprite->getParent(), nullptr) << "ended";
        EXPECT_EQ(arrow->getReferenceCount(), 1u) << "only the test's";
        solver->removeAllEnemy();
    }
}

// The board torn down while an end animation runs (the battle left) frees the shot with it.
TEST_F(BulletTest, EndAnimationCutShortStillFreesTheShot) {
    for (int kind : {tower_kind_archer, tower_kind_bomb, tower_kind_blizzard}) {
        Bullet* shot = fire(tower(kind, block(kind == tower_kind_bomb ? 60 : 0, 0)), nullptr);
        flyOut(shot);
        ASSERT_EQ(shot->endAnim, 1) << kind;
        const std::vector<engine::Sprite*> ends = endSprites(scene->bulletLayer, held);
        ASSERT_EQ(ends.size(), 1u) << kind;
        engine::ReleasePool::instance().drain();
        EXPECT_EQ(shot->getReferenceCount(), 2u) << kind;
        ends[0]->removeFromParentAndCleanup(true);
        EXPECT_EQ(shot->getReferenceCount(), 1u) << kind;
    }
}

// An explosion of range 150 is drawn at scale 1 across, 31 px above the shot, for eight frames
// of 0.1 s divided by the game speed.
TEST_F(BulletTest, ExplosionScaleAndLengthAtBothSpeeds) {
    struct Case {
        int speed;
        float lasts;
    };
    for (const Case& c : {Case{0, 0.8f}, Case{1, 0.8f / 1.5f}}) {
        solver->speedIndex = c.speed;
        TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(260, 280)));
        enemy->alive = false;  // dead: the shell flies to its aim and explodes there
        Bullet* shell = fire(tower(tower_kind_midbomb, block(150, 0)), enemy);
        flyOut(shell);
        ASSERT_EQ(shell->endAnim, 1);
        const engine::Vec2 at(shell->curPos.x, shell->curPos.y);
        const std::vector<engine::Sprite*> ends = endSprites(scene->bulletLayer, {shell});
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_FLOAT_EQ(ends[0]->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(ends[0]->getScaleY(), 150.0f / 121.0f * 0.65f);
        EXPECT_FLOAT_EQ(ends[0]->getPosition().x, at.x);
        EXPECT_FLOAT_EQ(ends[0]->getPosition().y, at.y + 31.0f);
        run(c.lasts - 0.03f);
        EXPECT_EQ(endSprites(scene->bulletLayer, {shell}).size(), 1u) << c.speed;
        run(0.05f);
        EXPECT_TRUE(endSprites(scene->bulletLayer, {shell}).empty()) << c.speed;
        solver->removeAllEnemy();
    }
}

// The musket's and the blizzard's shots are never seen; the blizzard's ends in an ice spark.
TEST_F(BulletTest, InvisibleShotsAndTheIceSpark) {
    for (int kind : {tower_kind_musket, tower_kind_blizzard}) {
        TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(300, 250)), 60);
        Bullet* shot = fire(tower(kind, block(0, 1)), enemy);
        int steps = 0;
        while (shot->alive) {
            step();
            ++steps;
            if (shot->alive) {
                EXPECT_FALSE(shot->sprite->isVisible()) << kind << " step " << steps;
            }
        }
        EXPECT_EQ(enemy->calls, (std::vector<std::string>{"side", "hit"})) << kind;
        solver->removeAllEnemy();
    }
    // A homing strike has no end animation; a shot on the ground does.
    TargetEnemy* enemy = enemyAt(targetForTiltedAim(kLaunch, engine::Vec2(300, 250)));
    Bullet* shot = fire(tower(tower_kind_blizzard, block(0, 0)), enemy);
    flyOut(shot);
    ASSERT_EQ(shot->endAnim, 1);
    const std::vector<engine::Sprite*> ends = endSprites(scene->bulletLayer, {shot});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0]->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("tower/ice_attack_spark01.webp"));
    run(0.17f);
    EXPECT_EQ(endSprites(scene->bulletLayer, {shot}).size(), 1u);
    run(0.05f);
    EXPECT_TRUE(endSprites(scene->bulletLayer, {shot}).empty());
}

// R 300, T 0.5: the front runs 300 px a second to 150 px; the ring burns each enemy of the
// final range ellipse once and nobody outside it.
TEST_F(BulletTest, FlameRingGrowsToTheRangeAndBurnsEachEnemyOnce) {
    BulletData b = block(0, 0);
    b.b_shootrange = 300;
    b.b_targettime = 0.5f;
    TargetEnemy* near = enemyAt({kLaunch.x + 30, kLaunch.y}, 20);
    TargetEnemy* edge = enemyAt({kLaunch.x - 140, kLaunch.y}, 20);
    TargetEnemy* low = enemyAt({kLaunch.x, kLaunch.y - 90}, 20);
    TargetEnemy* outside = enemyAt({kLaunch.x, kLaunch.y + 130}, 20);
    auto* flame = dynamic_cast<FlameBullet*>(fire(tower(tower_kind_flame, b), near));
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->speed, 300);
    EXPECT_FLOAT_EQ(flame->flightTime, 0.5f);
    ASSERT_NE(flame->fireSprite, nullptr);
    EXPECT_FLOAT_EQ(flame->fireSprite->getScaleX(), 300.0f / 475.0f);
    EXPECT_FLOAT_EQ(flame->fireSprite->getScaleY(), 300.0f / 475.0f * 0.65f);

    const int steps = flyOut(flame);
    EXPECT_FALSE(flame->alive);
    EXPECT_EQ(flame->endAnim, 1) << "the ring completed";
    EXPECT_LE(flame->elapsed, 0.5f);
    EXPECT_GE(steps, 27);  // (150 - 10) / 300 s
    EXPECT_LE(std::fabs(flame->curPos.x - flame->aimPoint.x), 10.0f);
    for (TargetEnemy* enemy : {near, edge, low})
        EXPECT_EQ(enemy->calls, (std::vector<std::string>{"side", "hit"})) << enemy->sprite->getPosition().x;
    EXPECT_TRUE(outside->calls.empty());
    EXPECT_EQ(flame->fireSprite->getParent(), nullptr);

    // Its fire frames last T / 5 each, divided by the game speed.
    solver->speedIndex = 1;
    auto* fast = dynamic_cast<FlameBullet*>(fire(tower(tower_kind_flame, b), near));
    step();
    ASSERT_NE(fast->getAnimation(0), nullptr);
    EXPECT_FLOAT_EQ(fast->getAnimation(0)->getDelayPerUnit(), 0.5f / 5.0f / 1.5f);
    EXPECT_TRUE(fast->fireSprite->isVisible());
}

// The ball homes on its target, turns at its aim point, pierces both ways and is home well
// before 2 T; one whose target runs off turns after T and is gone by 2 T.
TEST_F(BulletTest, WarlockBallTurnsHomesAndComesBack) {
    BulletData b = block(0, 1);
    const engine::Vec2 aim(300, 200);
    TargetEnemy* target = enemyAt(targetForTiltedAim(kLaunch, aim), 30);
    TargetEnemy* onTheWay = enemyAt({250, 196}, 30);
    auto* ball = dynamic_cast<WarlockBullet*>(fire(tower(tower_kind_warlock, b), target));
    ASSERT_NE(ball, nullptr);
    ASSERT_NE(ball->trail, nullptr);
    EXPECT_EQ(ball->trail->getParent(), scene->bulletLayer);
    step();
    EXPECT_TRUE(ball->trail->isVisible());
    bool turned = false;
    float turnedAt = 0;
    while (ball->alive) {
        step();
        if (!turned && ball->armed) {
            turned = true;
            turnedAt = ball->elapsed;
            EXPECT_TRUE(ball->targetHit);
            EXPECT_FALSE(ball->trail->isVisible());
            EXPECT_EQ(ball->aimPoint.x, kLaunch.x);
            EXPECT_EQ(ball->aimPoint.y, kLaunch.y);
        }
    }
    EXPECT_TRUE(turned);
    EXPECT_LE(turnedAt, ball->flightTime + StageSolver::kFixedStep);
    EXPECT_EQ(ball->endAnim, 1) << "home";
    EXPECT_LT(ball->elapsed, 2.0f * ball->flightTime);
    EXPECT_EQ(target->calls.size(), 4u) << "out and back";
    EXPECT_EQ(onTheWay->calls.size(), 4u) << "out and back";
    solver->removeAllEnemy();

    TargetEnemy* runner = enemyAt(targetForTiltedAim(kLaunch, aim), 30);
    auto* chaser = dynamic_cast<WarlockBullet*>(fire(tower(tower_kind_warlock, b), runner));
    for (int i = 0; i < 20; ++i) step();
    runner->moveTo(engine::Vec2(250, 2000));
    float armedAt = -1;
    float lastY = chaser->curPos.y;
    while (chaser->alive) {
        step();
        if (armedAt < 0 && chaser->armed) armedAt = chaser->elapsed;
        // Still homing on the living target, on the way back too.
        if (chaser->elapsed > 0.65f * chaser->flightTime) {
            EXPECT_GT(chaser->curPos.y, lastY);
        }
        lastY = chaser->curPos.y;
    }
    EXPECT_FALSE(chaser->targetHit);
    EXPECT_GE(armedAt, chaser->flightTime - 1e-5f);
    EXPECT_LE(chaser->elapsed, 2.0f * chaser->flightTime + StageSolver::kFixedStep);
    EXPECT_GT(chaser->elapsed, 2.0f * chaser->flightTime);
    EXPECT_EQ(chaser->endAnim, 0);
}

}  // namespace
}  // namespace bullet_test
