#pragma once
// Small helpers shared by the battle screen's source files.

#include <optional>

#include "app/app_manager.h"
#include "kit/cc_touch_sprite.h"
#include "kit/vl_layer.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

namespace play_scene {

// The stage, endless and challenge modes: the ones a battle is played in.
inline bool isBattleMode(int mode) { return mode >= 0 && mode <= 2; }

inline AppManager* appManager() { return AppManager::sharedAppManager(); }

// The click protocol's gate: nothing while a modal layer holds the screen's touches.
inline bool touchesOn(const VlLayer* screen) {
    return screen->getTouchListener() && screen->getTouchListener()->isEnabled();
}

// The click protocol's usual answers before a button acts: refused while a modal layer holds the
// screen's touches or the finger is outside, claimed at touch-down and each move. Nothing at the
// release, where the handler acts.
inline std::optional<bool> answerBeforeRelease(const VlLayer* screen, tagCLICK_EVENT_ID id, bool inside) {
    if (!touchesOn(screen) || !inside) return false;
    if (id != CLICK_EVENT_ENDED) return true;
    return std::nullopt;
}

inline void playClick() {
    if (AppManager* manager = appManager()) manager->playSoundEffect("BTN_CLICK");
}

inline engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size& size = node->getContentSize();
    return engine::Vec2(size.width / 2.0f, size.height / 2.0f);
}

// Scale 1.05 and back, forever: the wave-call buttons and what pulses like them.
inline void pulseForever(engine::Node* node) {
    if (!node) return;
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(0.35f, 1.05f),
                                                                           engine::DelayTime::create(0.01f),
                                                                           engine::ScaleTo::create(0.35f, 1.0f))));
}

// The frame's sprite at a position on the parent; null when the cache lacks the frame or there is
// no parent.
inline engine::Sprite* addSprite(engine::Node* parent, const char* frame, engine::Vec2 position, float scale = 1.0f) {
    engine::Sprite* sprite = parent ? engine::Sprite::createWithSpriteFrameName(frame) : nullptr;
    if (!sprite) return nullptr;
    sprite->setPosition(position);
    if (scale != 1.0f) sprite->setScale(scale);
    parent->addChild(sprite);
    return sprite;
}

}  // namespace play_scene
