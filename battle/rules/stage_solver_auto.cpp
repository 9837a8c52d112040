// Auto-play: once a second of battle time the rules play for the player. They build on the free
// base nearest the enemies' way in or out, upgrade the weakest towers that have enemies in range,
// cast a player skill on the largest group of enemies and call the next wave when few enemies
// are left. The offers come from the ring pop-up, opened and closed unseen, so auto-play buys
// exactly what the player could buy, at the same prices. Every chance is a draw of the game's
// generator, in a fixed order, so a battle from the same seed repeats draw for draw.

#include <algorithm>
#include <list>
#include <vector>

#include "app/app_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "battle/units/enemy.h"
#include "battle/units/tower.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/tower_data.h"
#include "gamedata/tower_kind.h"
#include "kit/game_random.h"
#include "platform/engine/node.h"

namespace {

constexpr float kPassInterval = 1.0f;      // seconds of battle time between two passes
constexpr int kFewEnemies = 6;             // below this many live enemies the next wave is called
constexpr float kBuildNearby = 250.0f;     // enemies and towers that count for a base
constexpr int kBusyTower = 3;              // an upgrade needs more enemies in range than this
constexpr int kLastAutoTier = 3;           // auto-play stops upgrading at this tier
constexpr int kBranchingTier = 2;          // its next kinds are two different towers
constexpr float kClusterRadius = 130.0f;
constexpr float kNoPoint = 1e7f;           // the distance when a map has no point of the kind
constexpr float kWaveCallX = 243.0f;       // where the wave-call button sits on the screen
constexpr float kWaveCallY = 687.0f;
constexpr int kSkillFire = 0;
constexpr int kSkillMeteo = 1;
constexpr int kSkillSticky = 2;
constexpr int kNoSkill = -1;

// A chance of p percent: a new draw below p.
bool chance(int percent) { return static_cast<int>(vlutils::rand() % 100) < percent; }

// The record auto-play prices a kind by; null for a kind outside the table or without one.
const TowerData* kindRecord(int kind) {
    AppManager* manager = AppManager::sharedAppManager();
    const GameRawData* raw = manager ? manager->gameRawData : nullptr;
    if (!raw || kind < 0 || kind >= tower_kind_cnt) return nullptr;
    return raw->getTowerData(kTowerKindNames[kind]);
}

// The line (0-3) of a basic tower, or -1 for a hero tower.
int basicLine(const Tower* tower) {
    const int line = tower->data ? tower->data->t_kind : tower->towerClass;
    return (line >= 0 && line < StageSolver::kLineCount) ? line : -1;
}

// A tower sold or replaced in this step is no longer on the board.
bool queued(const std::list<Tower*>& removals, const Tower* tower) {
    return std::find(removals.begin(), removals.end(), tower) != removals.end();
}

}  // namespace

// --- ranking orders ----------------------------------------------------------------------------

bool StageSolver::towerMinDistAsc(const std::pair<TowerBackGroundInfo*, int>& a,
                                  const std::pair<TowerBackGroundInfo*, int>& b) {
    return a.second < b.second;
}

bool StageSolver::towerInfoEnemyCntDes(const std::pair<TowerBackGroundInfo*, int>& a,
                                       const std::pair<TowerBackGroundInfo*, int>& b) {
    return a.second > b.second;
}

bool StageSolver::towerEnemyCntDes(const std::pair<Tower*, int>& a, const std::pair<Tower*, int>& b) {
    return a.second > b.second;
}

bool StageSolver::pointcntDes(const std::pair<engine::Vec2, int>& a, const std::pair<engine::Vec2, int>& b) {
    return a.second > b.second;
}

// --- switch and clock --------------------------------------------------------------------------

void StageSolver::setAuto(bool on) {
    if (on) {
        autoOn = 1;
        autoAllBuilt = 0;
        autoAllUpgraded = 0;
        autoAccumulator = 0.0f;
    } else {
        autoOn = 0;
    }
}

void StageSolver::onTimerAuto(float dt) {
    // A battle that ended inside this step buys and casts nothing more.
    if (!autoOn || ended) return;
    autoAccumulator += dt;
    if (autoAccumulator < kPassInterval) return;
    autoAccumulator -= kPassInterval;
    chkAutoTowerBuild();
    chkAutoTowerUp();
    chkAutoSkill();

    int alive = 0;
    for (const Enemy* enemy : enemyList) alive += enemy->alive ? 1 : 0;
    const bool callShown = owner && owner->waveButton && owner->waveButton->isVisible();
    if (alive < kFewEnemies && callShown && !earlyCall && waveStarted) stageWaveStart(kWaveCallX, kWaveCallY);
}

// --- the passes ----------------------------------------------------------------------------------

namespace {

// Map-pixel centre of a cell: the cell size's half in whole pixels, as the board places things.
engine::Vec2 cellCentre(float cx, float cy, int size) {
    return engine::Vec2(cx * static_cast<float>(size) + static_cast<float>(size / 2),
                        cy * static_cast<float>(size) + static_cast<float>(size / 2));
}

// Distance from p to the nearest centre of the points; kNoPoint without any.
float nearestPoint(const StageSolver& solver, engine::Vec2 p, const std::vector<engine::Vec2*>& points) {
    float best = kNoPoint;
    const int size = solver.stageData->cellSize;
    for (const engine::Vec2* point : points) {
        if (!point) continue;
        const engine::Vec2 c = cellCentre(point->x, point->y, size);
        best = std::min(best, solver.getDistance(p.x, p.y, c.x, c.y));
    }
    return best;
}

}  // namespace

void StageSolver::chkAutoTowerBuild() {
    if (autoAllBuilt || !stageData) return;
    if (autoLineCursor > 3) autoLineCursor = 0;
    const int size = stageData->cellSize;

    std::vector<std::pair<TowerBackGroundInfo*, int>> byDistance;
    for (TowerBackGroundInfo* base : stageData->towerPointList) {
        if (!base || base->built) continue;
        const engine::Vec2 c = cellCentre(base->x, base->y, size);
        const float d = std::min(nearestPoint(*this, c, stageData->wavePointList),
                                 nearestPoint(*this, c, stageData->goalPointList));
        byDistance.emplace_back(base, static_cast<int>(d));
    }
    const bool noFreeBase = byDistance.empty();
    std::stable_sort(byDistance.begin(), byDistance.end(), towerMinDistAsc);

    std::vector<std::pair<TowerBackGroundInfo*, int>> byEnemies;
    for (const auto& [base, d] : byDistance) {
        (void)d;
        const engine::Vec2 c = cellCentre(base->x, base->y, size);
        int near = 0;
        for (Enemy* enemy : enemyList) {
            if (!enemy->alive) continue;
            const engine::Vec2 foot = enemy->getBasePointCenter();
            if (getDistance(foot.x, foot.y, c.x, c.y) <= kBuildNearby) ++near;
        }
        byEnemies.emplace_back(base, near);
    }
    std::stable_sort(byEnemies.begin(), byEnemies.end(), towerInfoEnemyCntDes);

    bool bought = false;
    bool goldShort = false;
    TowerConstructPop* pop = owner ? owner->towerConstructPop : nullptr;
    if (!byEnemies.empty() && pop) {
        TowerBackGroundInfo* chosen = byEnemies.front().first;
        pop->showTowerConst(chosen, 0, false);
        pop->hideTowerConst();
        const engine::Vec2 spot = pop->buildPos;

        int lineCount[kLineCount] = {};
        for (Tower* tower : towerList) {
            const int line = basicLine(tower);
            if (line < 0 || queued(towerRemoveList, tower)) continue;
            if (getDistance(tower->imagePos.x, tower->imagePos.y, spot.x, spot.y) < kBuildNearby) ++lineCount[line];
        }
        const int wanted = kAutoLineOrder[autoLineCursor];
        bool fewest = true;
        for (int l = 0; l < kLineCount; ++l) {
            if (l != wanted && lineCount[wanted] > lineCount[l]) fewest = false;
        }
        if (fewest) {
            for (int i = 0; i < TowerConstructPop::kButtonCount; ++i) {
                const int kind = pop->offerKinds[i];
                if (kind < 0 || kind / 5 != wanted || !pop->offerEnabled[i]) continue;
                const TowerData* record = kindRecord(kind);
                // A kind without its record cannot be built; it counts as not offered.
                if (!record) continue;
                const float cost = record->getConstCost();
                const float gold = stageData->getResource();
                if (gold >= cost) {
                    stageData->setResource(gold - cost);
                    addTower(kind, spot.x, spot.y, chosen);
                    ++autoLineCursor;
                    bought = true;
                } else {
                    goldShort = true;
                }
                break;
            }
        }
    }
    if (noFreeBase) autoAllBuilt = 1;
    if (bought) return;
    // Short of gold the cursor waits for this line; otherwise it moves on.
    if (!goldShort) ++autoLineCursor;
    if (!waveStarted) stageWaveStart(kWaveCallX, kWaveCallY);
}

void StageSolver::chkAutoTowerUp() {
    // Until every base is built the gold goes to new towers first.
    if (!autoAllBuilt && vlutils::rand() % 100 < 95) return;
    if (autoAllUpgraded || !stageData) return;

    int minTier = 5;
    std::vector<std::pair<Tower*, int>> byEnemies;
    for (Tower* tower : towerList) {
        if (basicLine(tower) < 0 || queued(towerRemoveList, tower)) continue;
        minTier = std::min(minTier, tower->kind % 5);
        const float range = tower->data ? tower->data->bullet.b_shootrange : 0.0f;
        int inRange = 0;
        for (Enemy* enemy : enemyList) {
            if (!enemy->alive) continue;
            const engine::Vec2 foot = enemy->getBasePointCenter();
            if (getDistance(foot.x, foot.y, tower->imagePos.x, tower->imagePos.y) <= range) ++inRange;
        }
        byEnemies.emplace_back(tower, inRange);
    }
    std::stable_sort(byEnemies.begin(), byEnemies.end(), towerEnemyCntDes);

    if (minTier >= kLastAutoTier) {
        if (minTier != 5) autoAllUpgraded = 1;
        return;
    }
    TowerConstructPop* pop = owner ? owner->towerConstructPop : nullptr;
    if (!pop) return;
    for (const auto& [tower, inRange] : byEnemies) {
        if (!((inRange > kBusyTower || autoAllBuilt) && tower->kind % 5 == minTier)) continue;
        if (vlutils::rand() % 100 <= 29) continue;
        pop->showTowerConst(tower->base, 1, false);
        pop->hideTowerConst();
        // At the branching tier a draw picks whether the first choice is looked at.
        bool considered[2] = {true, true};
        if (minTier == kBranchingTier) considered[0] = (vlutils::rand() & 1) != 0;
        for (int i = 0; i < 2; ++i) {
            const int kind = pop->offerKinds[i];
            if (!considered[i] || kind == -1 || !pop->offerEnabled[i]) continue;
            const TowerData* record = kindRecord(kind);
            if (!record) continue;
            const float cost = record->getConstCost();
            const float gold = stageData->getResource();
            if (gold < cost) break;  // this tower waits; the next one may be cheaper
            stageData->setResource(gold - cost);
            const engine::Vec2 at = tower->imagePos;
            TowerBackGroundInfo* base = tower->base;
            removeTower(tower);
            addTower(kind, at.x, at.y, base);
            return;
        }
    }
}

void StageSolver::chkAutoSkill() {
    if (!stageData) return;
    bool ready[kSkillCount];
    bool anyReady = false;
    for (int i = 0; i < kSkillCount; ++i) {
        ready[i] = getSkillTimeFull(i) && getSkillManaEnough(i);
        anyReady = anyReady || ready[i];
    }
    if (!anyReady) return;

    std::vector<std::pair<engine::Vec2, int>> clusters;
    for (Enemy* enemy : enemyList) {
        if (!enemy->alive) continue;
        const engine::Vec2 foot = enemy->getBasePointCenter();
        bool joined = false;
        for (auto& [point, count] : clusters) {
            if (getDistance(foot.x, foot.y, point.x, point.y) < kClusterRadius) {
                ++count;
                joined = true;
                break;
            }
        }
        if (!joined) clusters.emplace_back(foot, 1);
    }
    std::stable_sort(clusters.begin(), clusters.end(), pointcntDes);
    if (clusters.empty()) return;
    const engine::Vec2 p = clusters.front().first;
    const int n = clusters.front().second;
    const float dSpawn = nearestPoint(*this, p, stageData->wavePointList);
    const float dGoal = nearestPoint(*this, p, stageData->goalPointList);
    const bool nearGoal = dSpawn > dGoal;

    // Each rule in turn; a rule whose condition or draw fails hands on to the next.
    int skill = kNoSkill;
    if (n >= 3) {
        if (chance(50)) {
            skill = kSkillFire;
        } else if (nearGoal && dGoal <= 300.0f && chance(75)) {
            skill = kSkillFire;
        } else if (nearGoal && chance(60)) {
            skill = kSkillMeteo;
        } else if (chance(5)) {
            skill = kSkillSticky;
        }
    } else {
        if (nearGoal && dGoal <= 100.0f && chance(90)) {
            skill = kSkillFire;
        } else if (nearGoal && dGoal <= 300.0f && chance(60)) {
            skill = kSkillFire;
        } else if (nearGoal && chance(5)) {
            skill = kSkillMeteo;
        }
    }
    if (skill == kNoSkill || !ready[skill]) return;
    if (!getSkillTimeFull(skill) || !getSkillManaEnough(skill) || !waveStarted) return;
    const int size = stageData->cellSize > 0 ? stageData->cellSize : 1;
    const engine::Vec2 cell(static_cast<float>(static_cast<int>(p.x) / size),
                            static_cast<float>(static_cast<int>(p.y) / size));
    if (!getPassable(cell)) return;
    runSkill(skill, engine::Vec2(static_cast<float>(static_cast<int>(p.x)), static_cast<float>(static_cast<int>(p.y))));
}
