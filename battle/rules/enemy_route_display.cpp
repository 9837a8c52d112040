#include "battle/rules/enemy_route_display.h"

#include "battle/rules/stage_paths.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"

namespace {

const char* const kRefreshKey = "refreshEnemyRoute";

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

}  // namespace

EnemyRouteDisplay::~EnemyRouteDisplay() {
    unscheduleRefresh();
    for (GoalPathInfoData* route : routes) delete route;
}

void EnemyRouteDisplay::setEnemyRoute(const PathMap& pathMap, const StageData& stage, engine::Node* layer) {
    hideEnemyRoute();
    routes = buildEnemyRoutes(pathMap, stage, layer);
}

void EnemyRouteDisplay::showEnemyRoute() {
    engine::Scheduler* s = scheduler();
    if (!s) return;
    s->schedule([this](float dt) { refreshEnemyRoute(dt); }, this, kRefreshKey, 0.5f,
                engine::Scheduler::REPEAT_FOREVER, 0.0f, false);
}

void EnemyRouteDisplay::refreshEnemyRoute(float) { refreshEnemyRoutes(routes); }

void EnemyRouteDisplay::hideEnemyRoute() {
    unscheduleRefresh();
    clearEnemyRoutes(routes);
}

bool EnemyRouteDisplay::isRefreshScheduled() const {
    const engine::Scheduler* s = scheduler();
    return s && s->isScheduled(kRefreshKey, this);
}

void EnemyRouteDisplay::unscheduleRefresh() {
    if (engine::Scheduler* s = scheduler()) s->unschedule(kRefreshKey, this);
}
