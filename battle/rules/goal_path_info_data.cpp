#include "battle/rules/goal_path_info_data.h"

#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"

GoalPathInfoData::~GoalPathInfoData() {
    for (engine::Sprite* arrow : arrows) arrow->release();
}

void GoalPathInfoData::addArrows(const std::vector<RouteArrow>& placements, engine::Node* layer) {
    for (const RouteArrow& placement : placements) {
        engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("game/goal_arrowright.webp");
        if (!arrow) continue;
        if (layer) layer->addChild(arrow);
        arrow->setVisible(false);
        arrow->retain();
        arrow->setRotation(placement.rotation);
        arrow->setPosition(placement.position);
        arrows.push_back(arrow);
    }
}

bool GoalPathInfoData::canAniStart() const {
    for (const engine::Sprite* arrow : arrows)
        if (arrow->isVisible()) return false;
    return true;
}

void GoalPathInfoData::showAni() {
    for (size_t i = 0; i < arrows.size(); ++i) {
        engine::Sprite* arrow = arrows[i];
        arrow->stopAllActions();
        arrow->setOpacity(0);
        arrow->runAction(engine::Sequence::create(
            engine::DelayTime::create(static_cast<float>(i) * 0.5f),
            engine::CallFuncN::create(&GoalPathInfoData::showObject), engine::FadeTo::create(0.1f, 255),
            engine::DelayTime::create(0.15f), engine::FadeTo::create(0.5f, 0),
            engine::CallFuncN::create(&GoalPathInfoData::hideObject)));
    }
}

void GoalPathInfoData::removeArrows() {
    for (engine::Sprite* arrow : arrows) {
        arrow->stopAllActions();
        arrow->removeFromParent();
    }
}

void GoalPathInfoData::showObject(engine::Node* node) {
    if (node) node->setVisible(true);
}

void GoalPathInfoData::hideObject(engine::Node* node) {
    if (node) node->setVisible(false);
}
