#include "battle/units/bullet.h"

#include "battle/rules/stage_solver.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"

Bullet::Bullet() = default;

Bullet::~Bullet() = default;

void Bullet::init(int kind_, float x, float y, StageSolver* solver_, _SquareGrid* grid_, Tower* tower_, Enemy* enemy,
                  engine::Node* layer_, float delay) {
    solver = solver_;
    tower = tower_;
    grid = grid_;
    layer = layer_;
    kind = kind_;
    target = (enemy && enemy->alive) ? enemy : nullptr;
    hitList.clear();
    alive = true;
    fired = false;
    launchDelay = delay;
    skillShot = false;
    heroShot = false;
    if (tower && tower->data) data = tower->data->bullet;
    if (solver) serial = solver->bulletSerial;
    endAnim = 0;
    startPos = engine::Vec3(x, y, 25.0f);
    curPos = engine::Vec3(x, y, 0.0f);
    initData();
    initSprite();
    retain();
    autorelease();
}

void Bullet::shootEnd(float unused) {
    (void)unused;
    fired = true;
}

void Bullet::die(bool withAnimation) {
    alive = false;
    if (withAnimation && endAnim == 1) {
        dieAni();
    } else {
        dieEnd();
    }
}

void Bullet::dieEnd() { release(); }
