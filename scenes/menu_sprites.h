#pragma once
// Small building steps the menu's panels share.

#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

namespace menu_sprites {

// A sprite from a frame on a parent; null (nothing added) when the frame is missing.
inline engine::Sprite* addSprite(engine::Node* parent, const char* frame, engine::Vec2 position, int z = 0) {
    if (!parent) return nullptr;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    parent->addChild(sprite, z);
    return sprite;
}

}  // namespace menu_sprites
