/*
 * Creates an enemy's picture and passes each position or size change on to the enemy once the base
 * class has applied it.
 */
#include "battle/units/enemy_picture.h"

#include "battle/units/enemy.h"
#include "platform/engine/ref.h"

EnemyPicture* EnemyPicture::create(Enemy* owner) {
    EnemyPicture* picture = engine::createAutoreleasedWith<EnemyPicture>([&](EnemyPicture* p) {
        return p->initWithNormalImageFrameName(nullptr, nullptr, nullptr, owner, clickHandler(&Enemy::OnClick_enemy));
    });
    // Set only after initialisation, so setter calls during it find no owner.
    if (picture) picture->owner_ = owner;
    return picture;
}

void EnemyPicture::setPosition(const engine::Vec2& position) {
    CCTouchSprite::setPosition(position);
    if (owner_) owner_->bodyChanged();
}

void EnemyPicture::setContentSize(const engine::Size& size) {
    CCTouchSprite::setContentSize(size);
    if (owner_) owner_->bodyChanged();
}
