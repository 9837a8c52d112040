/*
 * Checks the path from a direction name to the frames shown for it: setAniIndex turns a list of
 * names into a map from facing to direction, getShownDir reads that map, and getFrames takes the
 * direction it returns. EnemySpriteData holds such maps and frame lists for three types, and
 * getFileList picks among them by number. Bad names, facings and types have to end in a default,
 * -1 or null.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_sprite_data.h"

namespace {

Json::Value textArray(std::initializer_list<const char*> names) {
    Json::Value array(Json::arrayValue);
    for (const char* name : names) array.append(name);
    return array;
}

TEST(EnemyKindTest, NamesRunInKindOrderAndOutsideGiveNothing) {
    EXPECT_STREQ(enemyKindName(enemy_kind_orc), "enemy_kind_orc");
    EXPECT_STREQ(enemyKindName(enemy_kind_ogre_general), "enemy_kind_ogre_general");
    EXPECT_STREQ(enemyKindName(enemy_kind_boss_1), "enemy_kind_boss_1");
    EXPECT_STREQ(enemyKindName(enemy_kind_boss_2_2), "enemy_kind_boss_2_2");
    // The count is also the first index past the names, so adding a kind changes this number and
    // moves the out-of-range check below with it.
    EXPECT_EQ(enemy_kind_cnt, 47);
    EXPECT_STREQ(enemyKindName(-1), "");
    EXPECT_STREQ(enemyKindName(enemy_kind_cnt), "");
}

// Case is ignored but the whole name has to match, so a trailing space gives -1. Run, dead and
// skill names share the same direction numbers.
TEST(EnemyAniDataTest, DirectionNamesOfEveryTypeAndAnyCase) {
    struct Case {
        const char* name;
        int dir;
    } cases[] = {
        {"enemy_run_front", 0},         {"enemy_run_back_right", 7},  {"ENEMY_DEAD_BACK", 1},
        {"enemy_dead_front_left", 4},   {"Enemy_Skill_Right", 3},     {"enemy_skill_back_left", 6},
        {"enemy_run_front_right", 5},   {"enemy_walk_front", -1},     {"enemy_run_front ", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(_EnemyAniData::getAniIndex(c.name), c.dir) << c.name;
}

TEST(EnemyAniDataTest, SetAniIndexClearsThenFillsAtMostEight) {
    _EnemyAniData ani;
    // Entries 2 to 7 would still hold 5 if the call wrote only the names it was given.
    for (int& d : ani.dirIndex) d = 5;
    ani.setAniIndex(textArray({"enemy_run_back", "enemy_dead_left"}));
    const int firstTwo[8] = {1, 2, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ani.dirIndex[i], firstTwo[i]) << i;

    // Nine names for eight entries: the last one must be dropped, as storing it would run past the
    // array.
    ani.setAniIndex(textArray({"enemy_run_front", "enemy_run_back", "enemy_run_left", "enemy_run_right",
                               "enemy_run_front_left", "enemy_run_front_right", "enemy_run_back_left",
                               "enemy_run_back_right", "enemy_run_back"}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ani.dirIndex[i], i) << i;

    // Damaged maps: a value that is no array clears; elements that are no direction store -1.
    ani.setAniIndex(Json::Value("enemy_run_back"));
    for (int d : ani.dirIndex) EXPECT_EQ(d, 0);
    Json::Value mixed = textArray({"nowhere"});
    mixed.append(3);
    ani.setAniIndex(mixed);
    EXPECT_EQ(ani.dirIndex[0], -1);
    EXPECT_EQ(ani.dirIndex[1], -1);
}

TEST(EnemyAniDataTest, ShownDirectionStaysInRangeForBadEntriesAndFacings) {
    _EnemyAniData ani;
    ani.setAniIndex(textArray({"enemy_run_left", "nowhere"}));
    ani.dirIndex[2] = 99;  // as a damaged record could hold
    EXPECT_EQ(ani.getShownDir(0), 2);
    EXPECT_EQ(ani.getShownDir(1), 0);  // -1 falls back to the front
    EXPECT_EQ(ani.getShownDir(2), 0);
    EXPECT_EQ(ani.getShownDir(-1), 0);
    EXPECT_EQ(ani.getShownDir(8), 0);
    // No frames were loaded here, yet a direction in range still gives a non-null result.
    ASSERT_NE(ani.getFrames(ani.getShownDir(1)), nullptr);
    EXPECT_EQ(ani.getFrames(-1), nullptr);
    EXPECT_EQ(ani.getFrames(8), nullptr);
}

TEST(EnemySpriteDataTest, FileListGivesTheTypesTimeAndNullOutsideTheRanges) {
    EnemySpriteData sprite;
    sprite.eneym_run_frame_time = 0.05f;
    sprite.eneym_dead_frame_time = 0.2f;
    sprite.eneym_skill_frame_time = 0.3f;
    sprite.runFrames.frameNames[3] = {"h_run_right0", "h_run_right1"};
    sprite.skillFrames.frameNames[7] = {"h_skill_back_right0"};

    float t = -1.0f;
    // The direction is used as given. dirIndex is all zero here, so going through the map would
    // pick the empty front list instead.
    const std::vector<std::string>* list = sprite.getFileList(0, 3, &t);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<std::string>{"h_run_right0", "h_run_right1"}));
    EXPECT_FLOAT_EQ(t, 0.05f);
    list = sprite.getFileList(2, 7, &t);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->size(), 1u);
    EXPECT_FLOAT_EQ(t, 0.3f);

    EXPECT_EQ(sprite.getFileList(3, 0, &t), nullptr);
    EXPECT_FLOAT_EQ(t, 0.1f);
    EXPECT_EQ(sprite.getFileList(-1, 0, &t), nullptr);
    EXPECT_FLOAT_EQ(t, 0.1f);
    // A good type with a bad direction still sets that type's time, 0.2, while a bad type sets
    // 0.1.
    EXPECT_EQ(sprite.getFileList(1, 9, &t), nullptr);
    EXPECT_FLOAT_EQ(t, 0.2f);
    EXPECT_EQ(sprite.getFileList(1, -1, nullptr), nullptr);
}

TEST(EnemySpriteDataTest, ConstructionDefaults) {
    EnemySpriteData sprite;
    EXPECT_FLOAT_EQ(sprite.eneym_run_frame_time, 0.1f);
    EXPECT_FLOAT_EQ(sprite.eneym_dead_frame_time, 0.1f);
    EXPECT_FLOAT_EQ(sprite.eneym_skill_frame_time, 0.1f);
    for (int d : sprite.deadFrames.dirIndex) EXPECT_EQ(d, 0);
}

}  // namespace
