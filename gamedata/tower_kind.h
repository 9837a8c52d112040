#pragma once
// The tower kinds and the name tables of the tower-side records: the data files name kinds,
// skills and research lines by these texts, and GameRawData turns them into the numbers here.

// The 29 tower kinds; the enumerators read as the data names do.
enum Tower_Kind {
    tower_kind_archer = 0,
    tower_kind_bowman,
    tower_kind_hunter,
    tower_kind_musket,
    tower_kind_ranger,
    tower_kind_bomb,
    tower_kind_midbomb,
    tower_kind_bigbomb,
    tower_kind_flame,
    tower_kind_multibomb,
    tower_kind_magician,
    tower_kind_mage,
    tower_kind_sorcerer,
    tower_kind_wizard,
    tower_kind_warlock,
    tower_kind_cold,
    tower_kind_ice,
    tower_kind_frozen,
    tower_kind_blizzard,
    tower_kind_alchemist,
    tower_kind_hero_1,
    tower_kind_hero_2,
    tower_kind_hero_3,
    tower_kind_hero_4,
    tower_kind_hero_5,
    tower_kind_hero_6,
    tower_kind_hero_7,
    tower_kind_hero_8,
    tower_kind_hero_9,
    tower_kind_cnt
};

inline constexpr const char* kTowerKindNames[tower_kind_cnt] = {
    "tower_kind_archer",    "tower_kind_bowman",   "tower_kind_hunter",    "tower_kind_musket",
    "tower_kind_ranger",    "tower_kind_bomb",     "tower_kind_midbomb",   "tower_kind_bigbomb",
    "tower_kind_flame",     "tower_kind_multibomb", "tower_kind_magician", "tower_kind_mage",
    "tower_kind_sorcerer",  "tower_kind_wizard",   "tower_kind_warlock",   "tower_kind_cold",
    "tower_kind_ice",       "tower_kind_frozen",   "tower_kind_blizzard",  "tower_kind_alchemist",
    "tower_kind_hero_1",    "tower_kind_hero_2",   "tower_kind_hero_3",    "tower_kind_hero_4",
    "tower_kind_hero_5",    "tower_kind_hero_6",   "tower_kind_hero_7",    "tower_kind_hero_8",
    "tower_kind_hero_9",
};

// The twelve basic tower skills, three per family, gained along the research lines.
enum Tower_Basic_Skill_Kind {
    tower_archer_1 = 0,
    tower_archer_2,
    tower_archer_3,
    tower_bomb_1,
    tower_bomb_2,
    tower_bomb_3,
    tower_magic_1,
    tower_magic_2,
    tower_magic_3,
    tower_slow_1,
    tower_slow_2,
    tower_slow_3,
    tower_basic_skill_cnt
};

inline constexpr const char* kTowerSkillKindNames[tower_basic_skill_cnt] = {
    "tower_archer_1", "tower_archer_2", "tower_archer_3", "tower_bomb_1", "tower_bomb_2", "tower_bomb_3",
    "tower_magic_1",  "tower_magic_2",  "tower_magic_3",  "tower_slow_1", "tower_slow_2", "tower_slow_3",
};

// The hero towers' skill records, hero n using "tower_skill_hero_<n>".
inline constexpr int kHeroTowerSkillKindCount = 9;
inline constexpr const char* kHeroTowerSkillKindNames[kHeroTowerSkillKindCount] = {
    "tower_skill_hero_1", "tower_skill_hero_2", "tower_skill_hero_3", "tower_skill_hero_4", "tower_skill_hero_5",
    "tower_skill_hero_6", "tower_skill_hero_7", "tower_skill_hero_8", "tower_skill_hero_9",
};

// The research lines of the four basic families (families 0 to 3).
inline constexpr int kTowerLvUpKindCount = 4;
inline constexpr const char* kTowerLvUpKindNames[kTowerLvUpKindCount] = {
    "tower_archer", "tower_bomb", "tower_magic", "tower_slow",
};

// The three player-cast skills: 0 fire, 1 meteo, 2 sticky.
inline constexpr int kHeroSkillKindCount = 3;
inline constexpr const char* kHeroSkillKindNames[kHeroSkillKindCount] = {
    "skill_kind_fire", "skill_kind_meteo", "skill_kind_sticky",
};
