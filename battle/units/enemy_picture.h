#pragma once
// EnemyPicture: an enemy's picture, telling its enemy whenever the picture's position or size
// changes, so that the solver's index of enemy bodies never answers from a stale body. Every
// change of a node's position or size goes through these two setters (actions, sprite frames
// and the touch sprite's images included).

#include "kit/cc_touch_sprite.h"

class Enemy;

class EnemyPicture : public CCTouchSprite {
public:
    // A picture without images, whose taps go to the enemy; null when it cannot be initialised.
    static EnemyPicture* create(Enemy* owner);

    void setPosition(const engine::Vec2& position) override;
    void setContentSize(const engine::Size& size) override;
    using Node::setPosition;

    // The enemy ends before its picture may: the picture then tells no one.
    void forgetOwner() { owner_ = nullptr; }

private:
    Enemy* owner_ = nullptr;  // not retained: the enemy owns the picture
};
