#pragma once
// What the three hero families share: each keeps its own copy of the kind's hero skill record,
// builds the family image set and a figure from the kind's hero frame list, and prefers targets
// its projectiles have not yet slowed or poisoned when its skill slows or poisons.

#include "battle/units/tower.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"

class TowerHeroSkillData;

namespace hero_tower {

// z of the figure on the tower picture.
constexpr int kFigureZ = 30;
// The figure's idle loop, before the game-speed factor.
constexpr float kIdleFrameTime = 0.25f;
// The overlays' animations, before their playback sets the frame time.
constexpr float kChildFrameTime = 0.1f;

// A new copy of the hero skill record of a hero kind ("tower_skill_hero_1" for the first hero).
// A record the tables lack (a damaged table loads empty) gives a copy with every value 0: no
// buff, no extra damage, no slow and no poison.
TowerHeroSkillData* copySkill(int kind);
// The record of a hero kind in the game data, or null.
const TowerHeroSkillData* storedSkill(int kind);
// True when the skill slows or poisons.
bool slowsOrPoisons(const TowerHeroSkillData* skill);
// The figure: animation 0 of the frames "tower_hero/" + name + ".webp" at 0.1 s, a sprite of its
// first frame at the picture's centre. With `loop` the animation idles for ever at 0.25 s a
// frame, divided by the game-speed factor.
void createFigure(Tower& tower, const char* const* frames, int count, bool loop);
// A hidden overlay sprite of `frame` at (half the figure's width, rise + half its height) on the
// figure, retained; an empty sprite when the frame is missing.
engine::Sprite* addOverlay(Tower& tower, const char* frame, float rise);
// Plays `animation` once on `node` at `frameTime` a frame, shown while it plays, then calls
// `done` on the node; a missing node or animation plays nothing.
template <class T, class U>
void playOnce(T& tower, engine::Node* node, engine::Animation* animation, float frameTime,
              void (U::*done)(engine::Node*)) {
    if (!node) return;
    node->stopAllActions();
    if (!animation) return;
    animation->setDelayPerUnit(frameTime);
    node->setVisible(true);
    node->runAction(engine::Sequence::create(engine::Animate::create(animation),
                                             engine::CallFuncN::create(&tower, done)));
}

}  // namespace hero_tower
