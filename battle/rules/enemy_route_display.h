#pragma once
// The route arrows shown before the first wave, refreshed every 0.5 s on the engine scheduler
// until the first wave is called. The battle rules hold one and drive it at stage start, on
// retry and at the first wave.

#include <vector>

#include "battle/rules/goal_path_info_data.h"
#include "battle/rules/path_map.h"
#include "battle/rules/stage_data.h"

class EnemyRouteDisplay {
public:
    EnemyRouteDisplay() = default;
    // Stops the refresh and deletes the records; arrows still on their layer stay there with it.
    ~EnemyRouteDisplay();
    EnemyRouteDisplay(const EnemyRouteDisplay&) = delete;
    EnemyRouteDisplay& operator=(const EnemyRouteDisplay&) = delete;

    // Drops the current routes, then builds one per goal that a spawn point reaches, on `layer`.
    void setEnemyRoute(const PathMap& pathMap, const StageData& stage, engine::Node* layer);
    // (Re)schedules refreshEnemyRoute every 0.5 s, repeating.
    void showEnemyRoute();
    // Lights every route whose arrows are all dark.
    void refreshEnemyRoute(float dt);
    // Stops the refresh, removes every arrow from its layer and deletes every route.
    void hideEnemyRoute();

    const std::vector<GoalPathInfoData*>& getRoutes() const { return routes; }
    bool isRefreshScheduled() const;

private:
    void unscheduleRefresh();

    std::vector<GoalPathInfoData*> routes;  // owned
};
