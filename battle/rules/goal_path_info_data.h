#pragma once
// One displayed route: the arrow sprites on a goal's last cells, lit one after another toward
// the goal. The record retains its arrows and releases them when it is deleted.

#include <vector>

#include "battle/rules/goal_route.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"

class GoalPathInfoData {
public:
    GoalPathInfoData() = default;
    ~GoalPathInfoData();
    GoalPathInfoData(const GoalPathInfoData&) = delete;
    GoalPathInfoData& operator=(const GoalPathInfoData&) = delete;

    // Makes one hidden arrow per entry from the frame "game/goal_arrowright.webp" on `layer`, in
    // the order given (farthest from the goal first). An arrow whose frame is missing is left out.
    void addArrows(const std::vector<RouteArrow>& arrows, engine::Node* layer);

    // True when none of the arrows is visible: the route may light up again.
    bool canAniStart() const;
    // Arrow i waits i x 0.5 s, shows, fades in over 0.1 s, holds 0.15 s, fades out over 0.5 s, hides.
    void showAni();
    // Removes every arrow from its parent (the route display is over).
    void removeArrows();

    // End-of-action callbacks; nothing for null.
    static void showObject(engine::Node* node);
    static void hideObject(engine::Node* node);

    const std::vector<engine::Sprite*>& getArrows() const { return arrows; }

private:
    std::vector<engine::Sprite*> arrows;  // retained
};
