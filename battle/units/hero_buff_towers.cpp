#include "battle/units/hero_buff_towers.h"

#include <algorithm>
#include <cmath>

#include "app/game_definitions.h"
#include "battle/rules/stage_solver.h"
#include "battle/units/hero_tower.h"
#include "gamedata/tower_hero_skill_data.h"

namespace {

constexpr float kFamilyShotTime = 0.5f;
constexpr float kKindShotTime = 0.2f;
constexpr float kLaunchY = 48.0f;

bool isBasicClass(int towerClass) { return towerClass >= 0 && towerClass <= 3; }

// The buff type of a record: the whole part of its value, 0 (none) when it does not fit.
int buffType(float value) {
    if (!std::isfinite(value) || value < -1e9f || value > 1e9f) return 0;
    return static_cast<int>(value);
}

}  // namespace

HeroBuffBase::~HeroBuffBase() { delete heroSkill; }

void HeroBuffBase::initSprite() { initFamilySprites(); }

void HeroBuffBase::initFigure() {
    aniFrames = frameCount_;
    hero_tower::createFigure(*this, frames_, frameCount_, true);
}

void HeroBuffBase::initData() {
    aniDuration = releaseDelay = kFamilyShotTime;
    delete heroSkill;
    heroSkill = hero_tower::copySkill(kind);
}

void HeroBuffBase::constructEnd() {
    Tower::constructEnd();
    // Only the animated figure shows; the picture stays the touch button.
    if (image) image->setOpacity(0);
}

bool HeroBuffBase::isBulletExtraSkill() { return hero_tower::slowsOrPoisons(heroSkill); }

void HeroBuffBase::pulse(int type, float factor) {
    if (!solver) return;
    for (Tower* tower : solver->towerList) {
        if (!isBasicClass(tower->towerClass)) continue;
        if (solver->checkCrossBuffTower(this, tower) < 0.0f) continue;
        tower->setBuff(type, factor);
    }
}

void HeroBuffBase::die() {
    // The bonuses this hero gave end with it; a hero whose record is gone gave none.
    if (const TowerHeroSkillData* skill = hero_tower::storedSkill(kind)) pulse(buffType(skill->b_buffkind), 0.0f);
    Tower::die();
}

void HeroBuffBase::onTimer(float dt) {
    if (!active) return;
    if (!built) {
        buildElapsed += dt;
        if (data && buildElapsed >= data->t_constructTime) {
            buildElapsed = 0.0f;
            constructEnd();
        } else {
            constructing();
        }
        return;
    }
    if (stopped) {
        stopTimeLeft -= dt;
        if (stopTimeLeft <= 0.0f) setStopEnd();
        return;
    }
    if (!data) return;
    reloadElapsed += dt;
    // One pulse a step at most: a period below the step (only a damaged record gets there) must
    // not leave the surplus to pile up.
    const float period = getReloadThreshold();
    if (reloadElapsed < period) return;
    reloadElapsed -= period;
    reloadElapsed = std::min(reloadElapsed, period);
    if (const TowerHeroSkillData* skill = hero_tower::storedSkill(kind)) pulse(buffType(skill->b_buffkind), skill->b_buff);
}

HeroBuffAttack::HeroBuffAttack() : HeroBuffBase(g_heroRageFrames, 5) {}
HeroBuffRange::HeroBuffRange() : HeroBuffBase(g_heroRangeFrames, 8) {}
HeroBuffSpeed::HeroBuffSpeed() : HeroBuffBase(g_heroRapidFrames, 5) {}

void HeroBuffAttack::initData() {
    HeroBuffBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroBuffRange::initData() {
    HeroBuffBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

void HeroBuffSpeed::initData() {
    HeroBuffBase::initData();
    aniDuration = releaseDelay = kKindShotTime;
}

float HeroBuffAttack::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

float HeroBuffRange::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}

float HeroBuffSpeed::getOffsetY(int dir) {
    (void)dir;
    return kLaunchY;
}
