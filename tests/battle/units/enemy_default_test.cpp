#include "battle/units/enemy_default.h"

#include "gamedata/enemy_kind.h"
#include "tests/battle/units/enemy_fixture.h"

namespace enemy_test {
namespace {

using EnemyFactoryTest = EnemyTest;

// The bosses 40-45 get classes of their own; every other kind, the second part of boss 2
// among them, is a plain enemy with the base's rules.
TEST_F(EnemyFactoryTest, EveryKindButTheBossesIsAPlainEnemy) {
    setGrid({"....."}, {{4, 0}});
    for (int kind = 0; kind < enemy_kind_cnt; ++kind) {
        if (kind >= enemy_kind_boss_1 && kind <= enemy_kind_boss_2_1) continue;
        Enemy* enemy = spawn(kind, {0, 0}, {{4, 0}});
        ASSERT_NE(enemy, nullptr) << kind;
        EXPECT_NE(dynamic_cast<Enemy_Default*>(enemy), nullptr) << kind;
        EXPECT_EQ(enemy->func(), enemy) << kind;
        EXPECT_EQ(enemy->kind, kind);
        ASSERT_NE(enemy->enemyData, nullptr) << kind;
        EXPECT_EQ(enemy->enemyData->kind, kind);
        ASSERT_NE(enemy->spriteData, nullptr) << kind;
    }
}

}  // namespace
}  // namespace enemy_test
