/*
 * Checks the tower, research, hero and skill records without loading any table. Prices go in and
 * out as floats but are kept as whole hundredths in each record's `costs` store, so the tests read
 * the store directly to see the exact number. setData() copies loaded data between records and
 * must leave battle bonuses alone. The damage test reseeds the game's shared random generator to
 * predict what getDamage() will draw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "gamedata/bullet_data.h"
#include "gamedata/hero_skill_data.h"
#include "gamedata/tower_basic_lv_up_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_hero_lv_up_data.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "kit/game_random.h"
#include "kit/u_var_encrypt.h"

namespace {

// Each record's price pair, reached through one setter and getter and the key it stores under.
struct PriceCase {
    const char* record;
    // Used in the failure text only; `stored` names its key again, so both have to be changed
    // together.
    const char* key;
    std::function<void(float)> set;
    std::function<float()> get;
    // Reads the stored whole number past the getter, whose division would hide how the value was
    // cut.
    std::function<int()> stored;
};

TEST(TowerRecordPrices, AreKeptAsHundredthsUnderEachRecordsKey) {
    // The lambdas below hold these records by reference, so the records have to outlive the case
    // table.
    TowerData tower;
    TowerBasicLvUpData research;
    TowerHeroLvUpData hero;
    TowerHeroStoneRemoveLvUpData stone;
    HeroSkillData skill;
    const PriceCase cases[] = {
        {"build", "TWRDT_CONSTCST", [&](float v) { tower.setConstCost(v); }, [&] { return tower.getConstCost(); },
         [&] { return tower.costs->GetVarInt32("TWRDT_CONSTCST"); }},
        {"upgrade 1", "TWRDT_UPCST1", [&](float v) { tower.setUpCost(1, v); }, [&] { return tower.getUpCost(1); },
         [&] { return tower.costs->GetVarInt32("TWRDT_UPCST1"); }},
        {"sell", "TWRDT_SLCST", [&](float v) { tower.setSelCost(v); }, [&] { return tower.getSelCost(); },
         [&] { return tower.costs->GetVarInt32("TWRDT_SLCST"); }},
        {"research 15", "TWRBSCLVDT_CST15", [&](float v) { research.setCost(15, v); }, [&] { return research.getCost(15); },
         [&] { return research.costs->GetVarInt32("TWRBSCLVDT_CST15"); }},
        {"hero 5", "TWRHROLVDT_CST5", [&](float v) { hero.setCost(5, v); }, [&] { return hero.getCost(5); },
         [&] { return hero.costs->GetVarInt32("TWRHROLVDT_CST5"); }},
        {"stone 2", "HROSTNRMVDT_CST2", [&](float v) { stone.setCost(2, v); }, [&] { return stone.getCost(2); },
         [&] { return stone.costs->GetVarInt32("HROSTNRMVDT_CST2"); }},
        {"skill 0", "SKLDT_CST0", [&](float v) { skill.setCost(0, v); }, [&] { return skill.getCost(0); },
         [&] { return skill.costs->GetVarInt32("SKLDT_CST0"); }},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.get(), 0.0f) << "absent";
        // 12.345 times 100 is about 1234.5, and the half is cut off, not rounded up: 1234 is
        // stored and 12.34 comes back.
        c.set(12.345f);
        EXPECT_EQ(c.stored(), 1234) << c.key << ": truncated to two decimals";
        EXPECT_FLOAT_EQ(c.get(), 12.34f);
        // As a float 12.7 lies slightly below 12.7. The float product rounds to 1270, while a
        // double product would be 1269.99998 and be cut to 1269.
        c.set(12.7f);
        EXPECT_EQ(c.stored(), 1270) << "the product is taken in single precision";
        // Negative prices are kept and not clamped to 0: -1.5 is stored as -150.
        c.set(-1.5f);
        EXPECT_FLOAT_EQ(c.get(), -1.5f);
        // The product, 1e14, is far past the int range, so it has to be limited before the
        // conversion, which would otherwise be undefined.
        c.set(1e12f);
        EXPECT_EQ(c.stored(), 2147483647) << "a damaged price saturates";
    }
}

TEST(TowerRecordCopies, TakeTheLoadedFieldsAndKeepTheBonuses) {
    TowerData src;
    src.name = "tower_kind_bomb";
    src.kind = tower_kind_bomb;
    src.t_kind = 1;
    src.t_type = 1;
    src.t_constructTime = 2.5f;
    src.upgradeKind1 = tower_kind_midbomb;
    src.upgradeKind2 = -1;
    src.setConstCost(70);
    src.setUpCost(0, 110);
    src.setUpCost(1, 0.29f);
    src.setSelCost(56);
    src.bullet.b_damage = 9;
    src.bullet.b_canmultishot = 0;
    src.bullet.b_poison_time = 3;
    src.bullet.attackBonus = 7;  // bonuses are battle state, not data

    TowerData copy;
    // The bonuses differ from those of the source, so a copy that took them over would show up as
    // 7 instead of 5.
    copy.bullet.attackBonus = 5;
    copy.bullet.rangeBonus = 4;
    copy.setData(&src);
    EXPECT_EQ(copy.name, "tower_kind_bomb");
    EXPECT_EQ(copy.kind, tower_kind_bomb);
    EXPECT_EQ(copy.t_type, 1);
    EXPECT_EQ(copy.upgradeKind1, tower_kind_midbomb);
    EXPECT_EQ(copy.upgradeKind2, -1);
    EXPECT_FLOAT_EQ(copy.getConstCost(), 70);
    EXPECT_FLOAT_EQ(copy.getSelCost(), 56);
    EXPECT_EQ(copy.costs->GetVarInt32("TWRDT_UPCST1"), 29) << "copied as stored, no hundredth lost";
    EXPECT_EQ(copy.bullet.b_damage, 9);
    EXPECT_EQ(copy.bullet.b_canmultishot, 0);
    EXPECT_EQ(copy.bullet.b_poison_time, 3);
    EXPECT_EQ(copy.bullet.attackBonus, 5);
    EXPECT_EQ(copy.bullet.rangeBonus, 4);
    // A null source is accepted and leaves the record as it was.
    copy.setData(nullptr);
    EXPECT_EQ(copy.name, "tower_kind_bomb");
}

TEST(TowerRecordCopies, PlayerSkillCopyTakesAllSixteenPrices) {
    HeroSkillData src;
    // Every level gets a price of its own, from 0.29 up to 150.29 at level 15, so a skipped or
    // swapped level cannot go unnoticed.
    for (int n = 0; n < HeroSkillData::kLevelCount; ++n) src.setCost(n, 10.0f * n + 0.29f);
    src.name = "skill_kind_sticky";
    src.kind = 2;
    src.skill_up[15] = 0.5f;
    src.skill_poison_time = 4;
    HeroSkillData copy;
    copy.setData(&src);
    for (int n = 0; n < HeroSkillData::kLevelCount; ++n)
        EXPECT_EQ(copy.costs->GetVarInt32(("SKLDT_CST" + std::to_string(n)).c_str()),
                  src.costs->GetVarInt32(("SKLDT_CST" + std::to_string(n)).c_str()))
            << n;
    EXPECT_EQ(copy.name, "skill_kind_sticky");
    EXPECT_EQ(copy.skill_up[15], 0.5f);
    EXPECT_EQ(copy.skill_poison_time, 4);
    EXPECT_NE(copy.costs, src.costs) << "each record owns its store";
}

TEST(BulletDamage, AddsTenthsBelowTheSpreadFromTheGamesGenerator) {
    // Without a spread the damage is the plain sum 10 + 2 + 0.5 = 12.5.
    BulletData bullet;
    bullet.b_damage = 10;
    bullet.attackBonus = 2;
    bullet.secondBonus = 0.5f;

    vlutils::srand(77);
    EXPECT_FLOAT_EQ(bullet.getDamage(), 12.5f) << "no spread";
    // Notes the first number after seeding, seeds again and calls getDamage(). If the next draw is
    // still that first number, the call took none, and the sequence for the rest of the game is
    // undisturbed.
    vlutils::srand(77);
    const uint32_t first = vlutils::rand();
    vlutils::srand(77);
    bullet.getDamage();
    EXPECT_EQ(vlutils::rand(), first) << "no spread draws no number";

    // A spread of 1 means ten tenths, so r % 10 adds 0.0 to 0.9 and never the full 1. Drawing r
    // beforehand from the same seed predicts the number getDamage() will use.
    bullet.b_damagerange = 1;
    for (uint32_t seed : {1u, 2u, 3u, 99u}) {
        vlutils::srand(seed);
        const uint32_t r = vlutils::rand();
        vlutils::srand(seed);
        EXPECT_FLOAT_EQ(bullet.getDamage(), 12.5f + static_cast<float>(r % 10) / 10.0f) << seed;
    }

    // 0.05 comes to zero whole tenths, and a remainder by zero is undefined, so this case must
    // skip the draw's modulo.
    bullet.b_damagerange = 0.05f;
    EXPECT_FLOAT_EQ(bullet.getDamage(), 12.5f) << "a spread below a tenth adds nothing";
    // Ten times 3e38 exceeds the largest float, and converting that to an integer would be
    // undefined. Only the lower bound is checked, because the amount added is not the point here.
    bullet.b_damagerange = 3e38f;
    EXPECT_GE(bullet.getDamage(), 12.5f) << "a damaged spread stays defined";
}

}  // namespace
