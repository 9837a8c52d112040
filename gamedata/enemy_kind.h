#pragma once
// The enemy kinds. The enumerators carry the data names of the kinds, so a kind reads the same
// in code and in the data files.

enum Enemy_Kind {
    enemy_kind_orc = 0,
    enemy_kind_orc_royal,
    enemy_kind_wolf,
    enemy_kind_scout,
    enemy_kind_heavy_armor,
    enemy_kind_orc_chage,
    enemy_kind_bat,
    enemy_kind_vampire,
    enemy_kind_undead_knight,
    enemy_kind_skeleton,
    enemy_kind_orc_royal_zombie,
    enemy_kind_necromancer,
    enemy_kind_orc_zombie,
    enemy_kind_orc_chage_zombie,
    enemy_kind_big_zombie,
    enemy_kind_bird_desert,
    enemy_kind_wizard,
    enemy_kind_orc_desert,
    enemy_kind_orc_royal_desert,
    enemy_kind_wolf_desert,
    enemy_kind_orc_snow,
    enemy_kind_golem_desert,
    enemy_kind_orc_royal_snow,
    enemy_kind_orc_chage_desert,
    enemy_kind_yeti,
    enemy_kind_small_yeti,
    enemy_kind_golem_snow,
    enemy_kind_magician_desert,
    enemy_kind_bird_snow,
    enemy_kind_orc_volcano,
    enemy_kind_orc_royal_volcano,
    enemy_kind_orc_chage_volcano,
    enemy_kind_golem_volcano,
    enemy_kind_fly_devil,
    enemy_kind_wolf_volcano,
    enemy_kind_demon,
    enemy_kind_middle_fly_devil,
    enemy_kind_middle_daemon,
    enemy_kind_shield_magician,
    enemy_kind_ogre_general,
    enemy_kind_boss_1,  // 40 to 44: the five bosses
    enemy_kind_boss_2,
    enemy_kind_boss_3,
    enemy_kind_boss_4,
    enemy_kind_boss_5,
    enemy_kind_boss_2_1,  // the split of the second boss
    enemy_kind_boss_2_2,  // made as a plain enemy
    enemy_kind_cnt  // 47
};

// The data names in kind order; kEnemyKindNames[k] names kind k.
extern const char* const kEnemyKindNames[enemy_kind_cnt];

// The data name of a kind, or "" for a number outside 0 to 46.
const char* enemyKindName(int kind);

// Small enumerations of the enemy records; the data names are GameRawData's conversion tables.
enum EnemyType { EnemyType_None = -1, EnemyType_Land = 1, EnemyType_Sky = 2 };
enum EnemyDefense {
    EnemyDefense_None = 0,
    EnemyDefense_Light,
    EnemyDefense_Medium,
    EnemyDefense_Heavy,
    EnemyDefense_Magic,
    EnemyDefense_Full,
    EnemyDefense_Boss,
    EnemyDefense_Cnt
};
enum EnemyTrigger { EnemyTrigger_Hp = 0, EnemyTrigger_Time, EnemyTrigger_Die, EnemyTrigger_Cnt };
enum EnemySkillKind {
    EnemySkill_Rush = 0,
    EnemySkill_Heal,
    EnemySkill_Strengthen,
    EnemySkill_Recall,
    EnemySkill_ArcherShield,
    EnemySkill_BombShield,
    EnemySkill_MagicianShield,
    EnemySkill_TowerStop,
    EnemySkill_Invisible,
    EnemySkill_Cnt
};
