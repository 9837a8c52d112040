/*
 * Times and carries out the special abilities of bosses. Each step advances an ability's timer,
 * and when its period is full the ability is cast by a living boss or run directly for a dead one.
 * A cast plays the skill animation first and calls the ability at its end. The casting flag ties
 * the parts together: while it is set, neither timer moves. The tower stop itself walks the
 * solver's tower list and halts towers in reach.
 */
#include "battle/units/boss_abilities.h"

#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "battle/units/record_count.h"
#include "battle/units/tower.h"
#include "gamedata/boss_data.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/sprite_frame.h"

namespace {

constexpr float kCastFrameTime = 0.1f;
// Time of the cast picture when there is no cast animation.
constexpr float kNoCastTime = 0.15f;
constexpr float kReachHeightShare = 0.65f;

}  // namespace

bool bossAbilityDue(float& timer, float dt, float period) {
    // A period that is not positive (a damaged record) would fire in every step.
    if (!(period > 0.0f)) return false;
    timer += dt;
    if (timer < period) return false;
    // The surplus is kept, so the rhythm does not drift: with period 5, a timer of 4.9 and a step
    // of 0.3 reach 5.2, fire and leave 0.2.
    timer -= period;
    return true;
}

namespace {

void fireBossAbility(Enemy* boss, const BossAbility& ability) {
    if (boss->alive) {
        ability.cast();
    } else {
        boss->runSkillEffectAni(kNoCastTime);
        ability.run();
    }
}

}  // namespace

void stepBossAbilities(Enemy* boss, float dt, const BossAbility& first, const BossAbility& towerStop) {
    if (boss->exiting || boss->inPortal || boss->casting || boss->oneShotRunning) return;
    if (bossAbilityDue(first.timer, dt, first.period)) fireBossAbility(boss, first);
    // Asked again because the first ability may just have begun a cast; the tower stop's timer
    // then waits.
    if (boss->exiting || boss->inPortal || boss->casting) return;
    if (bossAbilityDue(towerStop.timer, dt, towerStop.period)) fireBossAbility(boss, towerStop);
}

void castBossAbility(Enemy* boss, const std::function<void()>& ability) {
    boss->state = 2;
    boss->aniIndex = boss->getAniIndex();
    engine::Animation* animation = boss->getAnimation(boss->aniIndex);
    // With nothing to animate, the ability takes effect at once and casting stays unset.
    if (!boss->sprite || !animation || animation->getFrames().empty()) {
        boss->runSkillEffectAni(kNoCastTime);
        ability();
        return;
    }
    // The boss casts at its own pace, not at the record's skill frame time.
    const float delay = kCastFrameTime / boss->speedFactor();
    engine::RefVector<engine::SpriteFrame> frames;
    // The frames go into a new animation, so the stored one keeps its own frame time.
    for (engine::AnimationFrame* frame : animation->getFrames()) frames.pushBack(frame->getSpriteFrame());
    engine::Animation* cast = engine::Animation::createWithSpriteFrames(frames, delay);
    boss->casting = true;
    // The ability is captured by copy, because it runs after this function has returned.
    boss->sprite->runAction(
        engine::Sequence::create(engine::Animate::create(cast), engine::CallFunc::create([ability] { ability(); })));
    // The effect lasts as long as the cast: 8 frames at speed factor 2 give 8 * 0.05 = 0.4.
    boss->runSkillEffectAni(static_cast<float>(frames.size()) * delay);
}

void stopTowersAround(Enemy* boss, const BossData& record) {
    StageSolver* solver = boss->solver;
    if (!solver) return;
    const engine::Vec2 centre = boss->getCollideCheckCenter();
    const float range = record.enemy_towerstop_range;
    const int taps = recordCount(record.enemy_towerstop_touchcount);
    for (Tower* tower : solver->towerList) {
        if (tower->towerClass < 0 || tower->towerClass > 3) continue;
        // The reach is flatter than wide: a range of 200 extends 130 vertically. A negative result
        // leaves the tower running.
        if (solver->checkCrossStopTower(centre.x, centre.y, range, kReachHeightShare * range, tower) < 0.0f) continue;
        tower->setStop(boss, record.enemy_towerstop_trigger_time, taps);
    }
}
