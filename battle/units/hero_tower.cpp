/*
 * Finds a hero kind's skill record, copies it, and builds the figure and the overlay sprites on a
 * hero tower. A kind outside the hero range or a missing manager yields a null record, which
 * copySkill passes on to a fresh copy. createFigure has to run before addOverlay, because an
 * overlay takes its place from the figure's size and becomes its child.
 */
#include "battle/units/hero_tower.h"

#include <cstdio>

#include "app/app_manager.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_hero_skill_data.h"
#include "gamedata/tower_kind.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"

namespace hero_tower {

namespace {

AppManager* manager() { return AppManager::sharedAppManager(); }

}  // namespace

// The record name counts from 1 while the offset counts from 0, so tower_kind_hero_1 gives hero 0
// and "tower_skill_hero_1".
const TowerHeroSkillData* storedSkill(int kind) {
    const int hero = kind - tower_kind_hero_1;
    AppManager* app = manager();
    if (!app || !app->gameRawData || hero < 0 || hero > tower_kind_hero_9 - tower_kind_hero_1) return nullptr;
    char name[32];
    std::snprintf(name, sizeof name, "tower_skill_hero_%d", hero + 1);
    return app->gameRawData->getHeroTowerSkillData(name);
}

TowerHeroSkillData* copySkill(int kind) {
    auto* copy = new TowerHeroSkillData();
    copy->setData(storedSkill(kind));
    return copy;
}

bool slowsOrPoisons(const TowerHeroSkillData* skill) {
    return skill && (skill->b_attack_move_reduce > 0.0f || skill->b_attack_poison > 0.0f);
}

void createFigure(Tower& tower, const char* const* frames, int count, bool loop) {
    engine::RefVector<engine::SpriteFrame> list;
    char name[128];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "tower_hero/%s.webp", frames[i]);
        if (AppManager* app = manager()) {
            for (engine::SpriteFrame* frame : app->getAnimation(name, 1, 0)) list.pushBack(frame);
        }
    }
    engine::Animation* animation = engine::Animation::createWithSpriteFrames(list, kChildFrameTime);
    animation->retain();
    // The map owns one reference to its animation, so the old one is given up before its slot is
    // overwritten.
    if (auto found = tower.animations.find(0); found != tower.animations.end()) found->second->release();
    tower.animations[0] = animation;
    tower.createFigure(0, nullptr, kFigureZ);
    if (!loop || list.empty() || !tower.figure) return;
    // At a speed factor of 2 a frame lasts 0.125 s instead of 0.25 s.
    animation->setDelayPerUnit(kIdleFrameTime / tower.speedFactor());
    tower.figure->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
}

engine::Sprite* addOverlay(Tower& tower, const char* frame, float rise) {
    engine::Sprite* overlay = Tower::spriteOf(frame);
    // This reference goes to the caller, who must release it even when there is no figure to
    // attach to.
    overlay->retain();
    overlay->setVisible(false);
    if (tower.figure) {
        const engine::Size size = tower.figure->getContentSize();
        overlay->setPosition(engine::Vec2(size.width / 2, rise + size.height / 2));
        tower.figure->addChild(overlay);
    }
    return overlay;
}

}  // namespace hero_tower
