#include "battle/units/skill.h"

#include "battle/rules/stage_solver.h"

Skill::Skill() = default;

Skill::~Skill() = default;

void Skill::init(int kind_, int level_, float x, float y, StageSolver* solver_, _SquareGrid* grid_,
                 engine::Node* groundLayer_, engine::Node* spriteLayer_, float stagger_) {
    kind = kind_;
    level = level_;
    solver = solver_;
    grid = grid_;
    groundLayer = groundLayer_;
    spriteLayer = spriteLayer_;
    stagger = stagger_;
    elapsed = 0.0f;
    alive = true;
    landed = false;
    hitList.clear();
    if (solver && kind >= 0 && kind < StageSolver::kSkillCount) skillRecord.setData(&solver->getHeroSkillData(kind));
    curPos = targetPoint = engine::Vec3(x, y, 0.0f);
    fallTime = skillRecord.skill_readyTime;
    initData();
    initSprite();
    initAnimationSprite();
    retain();
    autorelease();
}

void Skill::die() {
    alive = false;
    release();
}
