#pragma once
// Small helpers shared by the stage-select screen's source files.

#include <cstdio>
#include <string>

#include "kit/cc_touch_sprite.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

namespace stage_scene {

inline constexpr float kScreenWidth = 1280.0f;
inline constexpr float kScreenHeight = 720.0f;

// The frame's sprite at a position on the parent, or an empty node of no size in its place when
// the cache lacks the frame, so what is placed on it still has a parent.
inline engine::Node* spriteOrNode(engine::Node* parent, const char* frame, engine::Vec2 position) {
    engine::Node* node = engine::Sprite::createWithSpriteFrameName(frame);
    if (!node) node = engine::Node::create();
    node->setPosition(position);
    parent->addChild(node);
    return node;
}

// A button with a pressed image made from its normal one, named for scripts and tests; null
// when the frame is missing (nothing is added then).
template <class Target>
CCTouchSprite* addButton(engine::Node* parent, const char* frame, engine::Vec2 position, Target* target,
                         bool (Target::*handler)(engine::Ref*, engine::Touch*, tagCLICK_EVENT_ID, int, bool),
                         const char* name) {
    if (!parent || !engine::Sprite::createWithSpriteFrameName(frame)) return nullptr;
    CCTouchSprite* button = CCTouchSprite::createWithSpriteFrameName(frame, nullptr, nullptr, target, handler);
    if (!button) return nullptr;
    button->setSelectedImageAutoCreate();
    button->setPosition(position);
    button->setName(name);
    parent->addChild(button);
    return button;
}

// A bitmap-font label; a plain label when the font is missing, so the values still show.
inline engine::Label* addLabel(engine::Node* parent, const char* font, const std::string& text,
                               engine::Vec2 position) {
    engine::Label* label = engine::Label::createWithBMFont(font, text);
    if (!label) {
        label = engine::Label::create();
        if (!label) return nullptr;
        label->setString(text);
    }
    label->setPosition(position);
    if (parent) parent->addChild(label);
    return label;
}

inline std::string mapPictureFile(int background) {
    char file[32];
    std::snprintf(file, sizeof file, "bg/map%d.webp", background);
    return file;
}

}  // namespace stage_scene
