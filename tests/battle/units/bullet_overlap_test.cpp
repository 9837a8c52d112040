// The projectile's own overlap tests at their edges, the piercing pass and the hit sounds.

#include "platform/audio/audio_engine.h"
#include "gamedata/tower_kind.h"
#include "tests/battle/units/bullet_fixture.h"

namespace bullet_test {
namespace {

// An arrow (24 x 24) on (100, 100): the ground radius is 12 + 5.
TEST_F(BulletTest, GroundAndOverlapDepthsAtTheirEdges) {
    Bullet* arrow = fire(tower(tower_kind_archer, block(0, 0)), nullptr, engine::Vec2(100, 100));
    ASSERT_NE(arrow->sprite, nullptr);
    ASSERT_EQ(arrow->getCollideCheckWidth(), 24.0f);

    struct GroundCase {
        engine::Vec2 point;
        float depth;
    };
    for (const GroundCase& c : {GroundCase{{100, 100}, 17}, GroundCase{{110, 100}, 7}, GroundCase{{100, 83}, 0},
                                GroundCase{{117.5f, 100}, -1}, GroundCase{{-100, -100}, -1}}) {
        EXPECT_FLOAT_EQ(arrow->checkCrossGround(arrow, c.point), c.depth) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(arrow->checkCrossGround(arrow, c.point.x, c.point.y), c.depth);
    }

    // Against a 40 x 40 body the larger half-sum is 32.
    struct BodyCase {
        engine::Vec2 at;
        float depth;
    };
    for (const BodyCase& c : {BodyCase{{100, 100}, 32}, BodyCase{{120, 100}, 12}, BodyCase{{100, 131}, 1},
                              BodyCase{{133, 100}, -1}, BodyCase{{125, 125}, -1}}) {
        TargetEnemy* enemy = enemyAt(c.at);
        EXPECT_FLOAT_EQ(arrow->checkCrossBullet(arrow, enemy), c.depth) << c.at.x << "," << c.at.y;
    }
    EXPECT_FLOAT_EQ(arrow->checkCrossBullet(arrow, nullptr), -1);
}

// Each live enemy the shot touches is hit once while it stays in the hit list.
TEST_F(BulletTest, PiercingPassHitsEachEnemyOnce) {
    Bullet* ball = fire(tower(tower_kind_warlock, block(0, 0)), nullptr, engine::Vec2(100, 100));
    TargetEnemy* first = enemyAt({105, 100});
    TargetEnemy* far = enemyAt({300, 100});
    TargetEnemy* dead = enemyAt({100, 95});
    dead->alive = false;
    TargetEnemy* second = enemyAt({95, 110});
    for (int pass = 0; pass < 3; ++pass) ball->checkCrossBulletEnemy(ball);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"side", "hit"}));
    EXPECT_EQ(second->calls, (std::vector<std::string>{"side", "hit"}));
    EXPECT_TRUE(far->calls.empty());
    EXPECT_TRUE(dead->calls.empty());
    EXPECT_EQ(ball->hitList, (std::list<Enemy*>{first, second}));

    // Out of the list, it can be hit again; a hero shot's side effects go to the hero slots.
    ball->hitList.clear();
    ball->heroShot = true;
    ball->checkCrossBulletEnemy(ball);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"side", "hit", "heroSide", "hit"}));
}

TEST_F(BulletTest, HitSoundsByKind) {
    ASSERT_TRUE(manager->soundLoad());
    struct Case {
        int kind;
        const char* file;  // null: silent
    };
    const Case cases[] = {
        {tower_kind_hunter, "mfx/hit_archer_0_1_2_4_hero_7.wav"},
        {tower_kind_musket, "mfx/hit_archer_3.wav"},
        {tower_kind_multibomb, "mfx/hit_bomb_4.wav"},
        {tower_kind_flame, nullptr},
        {tower_kind_wizard, "mfx/hit_magic_3.wav"},
        {tower_kind_warlock, "mfx/hit_magic_0_1_2_4_hit_hero_3_4_5_hero_big_3_4_5.wav"},
        {tower_kind_blizzard, "mfx/hit_slow_0_1_2_3_4.wav"},
        {tower_kind_hero_2, nullptr},
        {tower_kind_hero_7, "mfx/hit_hero_6.wav"},
        {35, nullptr},
    };
    for (const Case& c : cases) {
        Bullet shot;
        shot.kind = c.kind;
        audio::AudioEngine::getInstance()->clearCallLog();
        shot.onTarget();
        const auto played = audio::AudioEngine::getInstance()->findCalls("playEffect");
        if (!c.file) {
            EXPECT_TRUE(played.empty()) << c.kind;
            continue;
        }
        ASSERT_EQ(played.size(), 1u) << c.kind;
        EXPECT_EQ(played[0].file, c.file);
    }
}

}  // namespace
}  // namespace bullet_test
