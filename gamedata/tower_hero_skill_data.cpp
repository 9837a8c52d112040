#include "gamedata/tower_hero_skill_data.h"

void TowerHeroSkillData::setData(const TowerHeroSkillData* src) {
    if (src && src != this) *this = *src;
}
