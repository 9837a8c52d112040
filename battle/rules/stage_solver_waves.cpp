// StageSolver: the waves of the loaded stage, read from its entry of "raw/wave.dat", and the wave
// clock that runs once per fixed step.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/stage_container.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_paths.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/scene/tower_construct_pop.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/raw_table_reader.h"
#include "gamedata/tower_hero_stone_remove_lv_up_data.h"
#include "kit/game_random.h"
#include "kit/json_text.h"
#include "platform/android/log.h"
#include "platform/engine/actions_ease.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/label.h"
#include "platform/engine/node.h"

namespace {

constexpr const char* kWaveFile = "raw/wave.dat";
// The position in this list is the level kind. buildWaves looks for m_levelIdx, plus 3 in game
// mode 2, so level 1 in that mode is kind 4, "game_level_challenge_normal". Reordering the names
// would load the wrong block.
constexpr const char* kModeNames[] = {"game_level_easy",           "game_level_normal",
                                      "game_level_hard",           "game_level_challenge_easy",
                                      "game_level_challenge_normal", "game_level_challenge_hard"};
// One bit per road-block group, so a squad's list fits in one number: groups 0 and 2 give the mask
// 5.
constexpr int kRoadBlockBits[8] = {1, 2, 4, 8, 16, 32, 64, 128};
// Longest stretch in seconds before a wave's start in which calling it early pays. A wave with a
// shorter Delay uses that Delay instead.
constexpr float kEarlyCallWindow = 30.0f;

// Members of the entry are read as the game-data tables are (raw_table_reader.h): a member of
// the wrong type, or a container that is not an object, gives the default; an integer outside
// the 32-bit range gives the default, a number past the float range is cut to it. The numbers
// that the battle multiplies or counts on are kept in their ranges below.
using raw_table::readArray;
using raw_table::readFloat;
using raw_table::readInt;

std::string readString(const Json::Value& object, const char* key) { return raw_table::readText(object, key); }

// A group's squads are ordered from "Order" x 1000 upward, one number each: the bound leaves
// that count room below the 32-bit limit, so a large order neither overflows nor wraps around
// to the front.
constexpr int kMaxGroupOrder = 2000000;
// Enemy hit points are their base value x (1 + rate): never below zero, never past a
// thousand-fold bonus, so they stay finite.
constexpr float kMinHpRate = -1.0f;
constexpr float kMaxHpRate = 1000.0f;
// Seconds to clear one hero-base stone: at most a day.
constexpr float kMaxStoneSeconds = 86400.0f;

// The stone upgrade's shares taken off the stone's price and time.
float stoneShare(float share) { return std::isfinite(share) ? std::clamp(share, 0.0f, 1.0f) : 0.0f; }

// A new list holding the wave's own point pointers. The wave still owns the points, so the list
// must not outlive it; a null wave gives an empty list.
std::list<PointWave*> pointList(const WaveData* wave) {
    return wave ? std::list<PointWave*>(wave->points.begin(), wave->points.end()) : std::list<PointWave*>();
}

// Looks at direct children only and takes the first label. When there is none, floatLabel still
// moves and fades the holder, with its text unchanged.
engine::Label* labelText(engine::Node* holder) {
    if (!holder) return nullptr;
    for (engine::Node* child : holder->getChildren()) {
        if (auto* label = dynamic_cast<engine::Label*>(child)) return label;
    }
    return nullptr;
}

// Shows "+amount" on one of the screen's floating labels at `from`, moves it to `to` while it
// fades out over 1 s, then lets the screen hide it.
void floatLabel(PlayScene* screen, engine::Node* holder, int amount, engine::Vec2 from, engine::Vec2 to, bool easeIn) {
    if (!screen || !holder) return;
    char text[24];
    std::snprintf(text, sizeof text, "+%d", amount);
    if (engine::Label* label = labelText(holder)) label->setString(text);
    // A label still floating from an earlier amount would otherwise go on moving and fading, and
    // its old hide callback would cut the new display short.
    holder->stopAllActions();
    holder->setPosition(from);
    holder->setVisible(true);
    holder->setOpacity(255);
    engine::ActionInterval* move = engine::MoveTo::create(1.0f, to);
    // With rate 2 the distance covered grows with the square of the time, so the label has gone a
    // quarter of the way after half a second.
    if (easeIn) move = engine::EaseIn::create(move, 2.0f);
    holder->runAction(engine::Sequence::create(engine::Spawn::create(move, engine::FadeTo::create(1.0f, 0)),
                                               engine::CallFuncN::create(screen, &PlayScene::hideObject)));
}

// Gives 0 when there is no manager; applyMode then works with stone level 0 and a mana limit of 0.
float appData(int main, int sub) {
    AppManager* manager = AppManager::sharedAppManager();
    return manager ? manager->saveData->getAppData(main, sub) : 0.0f;
}

}  // namespace

// --- loading ------------------------------------------------------------------------------------

int StageSolver::getLevelKind(const std::string& name) {
    // Compares without regard to case and gives -1 for an unknown name. The bound must match the
    // length of kModeNames. The casts to unsigned char are needed because std::tolower is
    // undefined for negative character values.
    for (int i = 0; i < 6; ++i) {
        const std::string& wanted = kModeNames[i];
        if (wanted.size() != name.size()) continue;
        bool same = true;
        for (size_t c = 0; c < name.size() && same; ++c) {
            same = std::tolower(static_cast<unsigned char>(name[c])) == std::tolower(static_cast<unsigned char>(wanted[c]));
        }
        if (same) return i;
    }
    return -1;
}

bool StageSolver::loadWaveData() {
    const int e = stageData->waveNumber;
    std::vector<int> masks;
    bool built = false;
    const auto file = engine::FileUtils::getInstance()->getDataFromFile(kWaveFile);
    if (file) {
        const std::span<const uint8_t> bytes(file->data(), file->size());
        // waveNumber counts from 1 and the container's entries from 0, hence e - 1.
        const auto entry = containerEntry(bytes, e - 1);
        if (!entry) {
            // The container is damaged or has no entry e: nothing of the battle's paths is built.
            android::logFormat(android::LogPriority::Error, "main", "wave entry %d missing from %s", e, kWaveFile);
            return false;
        }
        std::string text(entry->begin(), entry->end());
        // Decoding works in place, so it runs on the copy in text and must come before the parse.
        GameRawData::decBytes(text.data(), text.size());
        Json::Value root;
        std::string errors;
        if (parseJsonText(text, root, &errors)) {
            built = buildWaves(root, e, masks);
        } else {
            android::logFormat(android::LogPriority::Error, "main", "wave entry %d cannot be parsed: %s", e,
                               errors.c_str());
        }
    } else {
        android::logFormat(android::LogPriority::Error, "main", "%s cannot be read", kWaveFile);
    }

    // The clock plays the waves in list order and waveCounter is used as a position in this list,
    // so it has to be sorted by No before the battle starts. Waves with the same No keep their
    // file order.
    waveList.sort(waveUpOrder);
    // Needs the masks gathered by buildWaves, so it comes after the parse. It also runs when no
    // wave could be built, unlike the early return for a missing entry, which leaves the paths
    // unbuilt.
    computeStageFlowFields(pathMap, grid, finder, *stageData, masks);
    checkTowerFirstOpen();
    if (!built) {
        android::logFormat(android::LogPriority::Error, "main", "stage wave entry %d holds no wave: no battle", e);
    }
    return built;
}

bool StageSolver::buildWaves(const Json::Value& root, int e, std::vector<int>& masks) {
    const int wanted = PlayScene::m_levelIdx + (PlayScene::m_gamemode == 2 ? 3 : 0);
    const Json::Value* mode = nullptr;
    for (const Json::Value& block : readArray(root, "Modes")) {
        if (getLevelKind(readString(block, "name")) == wanted) {
            mode = &block;
            break;
        }
    }
    int start = 0;
    int end = 0;
    // Without a matching block the range stays 0 to 0, so just the waves numbered 0, or without a
    // readable No, are kept.
    if (mode) applyMode(*mode, e, start, end);

    AppManager* manager = AppManager::sharedAppManager();
    const GameRawData* raw = manager ? manager->gameRawData : nullptr;
    const std::vector<engine::Vec2*>& portals = stageData->portalPointList;
    const std::vector<engine::Vec2*>& goals = stageData->goalPointList;

    // An element that is not an object is no wave, point or group and is passed over.
    for (const Json::Value& waveBlock : readArray(root, "Waves")) {
        if (!waveBlock.isObject()) continue;
        const int no = readInt(waveBlock, "No", 0);
        // Both ends belong to the range: start 11 and end 20 keep ten waves.
        if (no < start || no > end) continue;
        auto* wave = new WaveData();
        wave->ID = readString(waveBlock, "ID");
        wave->Delay = static_cast<float>(readInt(waveBlock, "Delay", 0));
        wave->Reward = static_cast<float>(readInt(waveBlock, "Reward", 0));
        wave->RewardGold = static_cast<float>(readInt(waveBlock, "RewardGold", 0));
        wave->No = no;
        for (const Json::Value& pointBlock : readArray(waveBlock, "Points")) {
            if (!pointBlock.isObject()) continue;
            auto* point = new PointWave();
            point->Pos = readInt(pointBlock, "Pos", 0);
            for (const Json::Value& group : readArray(pointBlock, "Enemies")) {
                if (!group.isObject()) continue;
                std::vector<engine::Point> route;
                const Json::Value& goalList = readArray(group, "Goals");
                for (Json::ArrayIndex i = 0; i < goalList.size(); ++i) {
                    const int v = raw_table::elementInt(goalList[i], -1);
                    // The last number of "Goals" names the goal, counted on after the portals; the
                    // ones before it name portals to pass on the way. With 3 portals, the list 1,
                    // 4 gives portal 1 and then goal 4 - 3 = 1. A last number below the portal
                    // count is raised to goal 0, and one past the goals adds nothing.
                    if (i + 1 == goalList.size()) {
                        const long index = std::max<long>(static_cast<long>(v) - static_cast<long>(portals.size()), 0);
                        if (index < static_cast<long>(goals.size()) && goals[index]) route.push_back(*goals[index]);
                    } else if (v >= 0 && v < static_cast<int>(portals.size()) && portals[v]) {
                        route.push_back(*portals[v]);
                    }
                }
                // Keeps the route from being empty when none of the listed numbers was usable, as
                // long as the stage has a first goal.
                if (route.empty() && !goals.empty() && goals.front()) route.push_back(*goals.front());
                int mask = 0;
                for (const Json::Value& g : readArray(group, "RoadBlocks")) {
                    const int groupIndex = raw_table::elementInt(g, -1);
                    if (groupIndex >= 0 && groupIndex < 8) mask |= kRoadBlockBits[groupIndex];
                }
                // Without the game data a group gives no squads. Its point is still added, and a
                // wave left with nothing to spawn is ended by stageTimer.
                if (!raw) continue;
                const int order = std::clamp(readInt(group, "Order", 0), -kMaxGroupOrder, kMaxGroupOrder);
                for (SquadData* squad : raw->getSquadList(readString(group, "unit"), readInt(group, "Delay", 0), order * 1000)) {
                    squad->spawned = false;
                    squad->roadBlockMask = mask;
                    squad->goals = route;
                    point->squads.push_back(squad);
                    // One entry per squad, duplicates included; loadWaveData passes them on to the
                    // flow-field computation.
                    masks.push_back(mask);
                }
            }
            // getNowSquadData takes the first unspawned squad, so this order is the order of
            // release. Squads with equal order keep their place in the file.
            std::stable_sort(point->squads.begin(), point->squads.end(), squadUpOrder);
            wave->points.push_back(point);
        }
        waveList.push_back(wave);
        // Adds to the total without resetting it, so clearWaveList has to run before a second
        // load.
        ++waveTotal;
    }
    return !waveList.empty();
}

// Copies the chosen mode block into the solver and the stage data, and returns through start and
// end the range of wave numbers that buildWaves keeps. An absent member takes the default given
// here, for example a tier cap of 5 or a life of 1.
void StageSolver::applyMode(const Json::Value& mode, int e, int& start, int& end) {
    start = readInt(mode, "start", 0);
    end = readInt(mode, "end", 0);
    const char* caps[kLineCount] = {"enable_archer", "enable_bomb", "enable_mage", "enable_cold"};
    for (int l = 0; l < kLineCount; ++l) {
        lineTierCap[l] = readInt(mode, caps[l], 5);
        // A cap of 4 counts as 5, the same as an absent one.
        if (lineTierCap[l] == 4) lineTierCap[l] = 5;
    }
    hprate = std::clamp(readFloat(mode, "hprate", 0.0f), kMinHpRate, kMaxHpRate);

    const float specialTime = std::clamp(readFloat(mode, "special_time", 0.0f), 0.0f, kMaxStoneSeconds);
    const float specialCost = static_cast<float>(readInt(mode, "special_cost", 0));
    float costRate = 0.0f;
    float timeRate = 0.0f;
    AppManager* manager = AppManager::sharedAppManager();
    const TowerHeroStoneRemoveLvUpData* stone =
        (manager && manager->gameRawData) ? manager->gameRawData->heroTowerStoneRemoveLvUpData : nullptr;
    // A level outside the upgrade table leaves both rates at 0, so the stone keeps its full price
    // and time.
    const int level = static_cast<int>(appData(5, 16));
    if (stone && level >= 0 && level < TowerHeroStoneRemoveLvUpData::kLevelCount) {
        costRate = stoneShare(stone->stone_cost[level]);
        timeRate = stoneShare(stone->stone_time[level]);
    }
    // The rate is the share taken off: a cost of 200 at a rate of 0.25 becomes 150.
    setHeroBlockRemoveCost(specialCost - specialCost * costRate);
    heroStoneRemoveTime = specialTime - specialTime * timeRate;

    // In float: the VIP hearts must not overflow a life at the top of the range.
    const float life = static_cast<float>(readInt(mode, "life", 1)) + (getGameVip() ? 2.0f : 0.0f);
    float mana = static_cast<float>(readInt(mode, "mana", 1));
    const float maxMana = appData(1, 1);
    // The cap is applied before the value is stored, so the initial and the current mana start out
    // equal.
    if (mana > maxMana) mana = maxMana;
    const float gold = static_cast<float>(readInt(mode, "resource", 1));
    stageData->setInitLife(life);
    stageData->setInitMana(mana);
    stageData->setInitResource(gold);
    stageData->setLife(life);
    stageData->setMana(mana);
    stageData->setResource(gold);

    chmode = readInt(mode, "chmode", 0);
    chmissionidx = readInt(mode, "chmissionidx", 0);
    const char* stars[3] = {"star1ruby", "star2ruby", "star3ruby"};
    // chmode is part of the key under which the rubies are stored, so it must be read before this
    // loop. The stage index counts from 0 here, hence e - 1.
    for (int s = 0; s < 3; ++s) VarList::getInstance()->setClear_Challenge_Ruby(e - 1, chmode, s, readInt(mode, stars[s], 0));
}

// Deleting a wave also deletes its points and squads, so no pointer taken from this list may be
// used afterwards. The counters go back to 0 with it, since waveCounter is a position in the list.
void StageSolver::clearWaveList() {
    for (WaveData* wave : waveList) delete wave;
    waveList.clear();
    waveTotal = 0;
    waveCounter = 0;
}

// Marks every fifth stage, up to index 24, as a boss stage, in game mode 0 at level 0 only; other
// stages leave the boss flags untouched. Zeroing endlessLoopCount makes the first endless refill
// loop 1.
void StageSolver::setGame() {
    const int stage = PlayScene::m_stageIdx;
    if (PlayScene::m_gamemode == 0 && PlayScene::m_levelIdx == 0 &&
        (stage == 4 || stage == 9 || stage == 14 || stage == 19 || stage == 24)) {
        bossStage = 1;
        bossKilled = 0;
    }
    if (PlayScene::m_gamemode >= 0 && PlayScene::m_gamemode <= 2) endlessLoopCount = 0;
}

// --- the wave clock --------------------------------------------------------------------------

WaveData* StageSolver::getNowWaveData() const {
    for (WaveData* wave : waveList) {
        if (!wave->ended) return wave;
    }
    return nullptr;
}

SquadData* StageSolver::getNowSquadData(PointWave* point) const {
    if (!point) return nullptr;
    for (SquadData* squad : point->squads) {
        if (!squad->spawned) return squad;
    }
    return nullptr;
}

// True once every squad has been released, whether or not its enemies still live. A null wave, or
// one without squads, counts as finished.
bool StageSolver::getWaveDataEnd(WaveData* wave) const {
    if (!wave) return true;
    for (const PointWave* point : wave->points) {
        for (const SquadData* squad : point->squads) {
            if (!squad->spawned) return false;
        }
    }
    return true;
}

// Clears the spawned marks alone; the points' timers stay as they are, unlike in rewindWave.
void StageSolver::resetWaveData(WaveData* wave) {
    if (!wave) return;
    for (PointWave* point : wave->points) {
        for (SquadData* squad : point->squads) squad->spawned = false;
    }
}

void StageSolver::stageWaveStart(float x, float y) {
    if (!waveStarted) {
        waveStarted = 1;
        // The clock starts at the first wave's delay, so the first call pays no bonus.
        if (WaveData* wave = getNowWaveData()) waveClock = wave->Delay;
        hideEnemyRoute();
    }
    // Only notes the request; the next stageTimer step pays any bonus and starts the wave. Several
    // calls before that step count as one.
    earlyCall = 1;
    earlyCallPoint = engine::Vec2(x, y - 50.0f);
    if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect("WAVE_START");
}

// Runs one fixed step: it takes the first wave not ended, counts up to its Delay or jumps there on
// an early call, then releases squads until none is left and moves on. waveClock measures the wait
// before a wave, while wave->elapsed measures the time since its start.
void StageSolver::stageTimer(float dt) {
    WaveData* wave = getNowWaveData();
    if (!waveStarted) {
        if (wave) {
            // Holds the clock at the first wave's Delay until the player starts the battle, so no
            // waiting time builds up.
            waveClock = wave->Delay;
            if (owner) owner->refresh_waveInfo(1.0f, pointList(wave));
        }
        return;
    }
    waveClock += dt;

    if (!wave) {
        if (PlayScene::m_gamemode == 0 || PlayScene::m_gamemode == 2) {
            // Enemies still playing their death animation do not hold the victory back.
            if (!ended && allWavesSpawned && enemyList.empty()) endGame(true);
        } else if (PlayScene::m_gamemode == 1) {
            // Puts the last started wave back at its start with boss squads added, so the next
            // step finds a current wave again.
            resetUnlimitedWaveList();
        }
        return;
    }

    bool calledNow = false;
    if (earlyCall) {
        if (waveClock < wave->Delay) {
            const float remaining = wave->Delay - waveClock;
            // The division below cannot be by zero: this branch is reached only while the clock is
            // below Delay, so Delay, and with it the window, is above zero.
            const float window = std::min(wave->Delay, kEarlyCallWindow);
            if (remaining < window) {
                // The bonus is the Reward times the share of the window still to wait. With a
                // Delay of 20 and the clock at 15, 5 of 20 seconds remain, so a Reward of 40 pays
                // 10. With a Delay of 45 and the clock at 10, 35 seconds remain, more than the
                // window of 30, and nothing is paid.
                const float bonus = wave->Reward * (1.0f - (window - remaining) / window);
                if (bonus > 0.0f) payEarlyCallBonus(bonus);
            }
        }
        // Moving the clock to Delay makes the wave start further down in this same step; clearing
        // the request keeps it from starting the next wave as well.
        waveClock = wave->Delay;
        earlyCall = 0;
        calledNow = true;
        if (owner) owner->refresh_waveInfo(0.0f, pointList(wave));
    }

    if (waveClock < wave->Delay) {
        const float remaining = wave->Delay - waveClock;
        const float window = std::min(wave->Delay, kEarlyCallWindow);
        // The share of the window already passed: with a Delay of 40 and the clock at 25, 15 of 30
        // seconds remain and 0.5 is passed on. Before the window opens it is 0.
        if (owner) owner->refresh_waveInfo(remaining < window ? (window - remaining) / window : 0.0f, pointList(wave));
    } else {
        // An elapsed time of exactly 0 marks a wave that has not started, so this test must come
        // before dt is added, or startWave would never run.
        if (wave->elapsed == 0.0f) startWave(wave, calledNow);
        wave->elapsed += dt;
        releaseSquads(wave, dt);
    }

    if (getWaveDataEnd(wave)) {
        // A wave with nothing to spawn ends without starting; it still counts, or the last
        // wave could never be reached and the stage never won.
        if (wave->elapsed == 0.0f) waveCounter = std::min(waveCounter + 1, waveTotal);
        wave->ended = 1;
        // The next wave's Delay counts from here, the moment the last squad has left, and not from
        // the death of its enemies.
        waveClock = 0.0f;
        if (waveCounter >= waveTotal) {
            // While the boss lives, the last wave is played again after its Delay instead of
            // closing the list, so the boss keeps getting company and victory waits for its death.
            if (bossStage && bossAlive && !bossKilled) {
                rearmWave(wave);
            } else {
                allWavesSpawned = 1;
            }
        }
    }
}

void StageSolver::payEarlyCallBonus(float bonus) {
    // The whole bonus is added, while the label shows it without its fraction: 12.75 gold appears
    // as "+12".
    stageData->setResource(stageData->getResource() + bonus);
    if (owner) {
        owner->refreshUI();
        if (owner->towerConstructPop) owner->towerConstructPop->changeTowerConstState();
        // earlyCallPoint lies 50 below the point given to stageWaveStart, so the label rises from
        // 5 below that point to 45 above it.
        const engine::Vec2 at = earlyCallPoint;
        floatLabel(owner, owner->earlyBonusLabel, static_cast<int>(bonus), engine::Vec2(at.x, at.y + 45.0f),
                   engine::Vec2(at.x, at.y + 95.0f), true);
    }
    checkGameInfoStageData(8, 1, true);
    if (owner) owner->sendSingleAchievement(0);
}

void StageSolver::startWave(WaveData* wave, bool calledNow) {
    // Capped because a rearmed last wave starts again without having lowered the counter.
    waveCounter = std::min(waveCounter + 1, waveTotal);
    if (owner) {
        owner->refresh_waveInfo(0.0f, pointList(wave));
        owner->refreshUI();
    }
    if (wave->RewardGold <= 0.0f) return;
    AppManager* manager = AppManager::sharedAppManager();
    if (manager) {
        // Any fraction in the saved gold is dropped before the reward is added, and the result is
        // saved at once. This runs on each start, so a wave that was rearmed or rewound adds its
        // RewardGold again.
        const float saved = std::trunc(manager->saveData->getAppData(0, 2));
        manager->saveData->setAppData(0, 2, saved + wave->RewardGold);
        manager->saveSaveData();
        AppManager::syncSavedGameData();
    }
    if (owner) {
        const int amount = static_cast<int>(wave->RewardGold);
        // A called wave shows its gold where the player called it; one that started by its own
        // clock uses a fixed place on the screen.
        if (calledNow) {
            floatLabel(owner, owner->waveGoldLabel, amount, earlyCallPoint,
                       engine::Vec2(earlyCallPoint.x, earlyCallPoint.y + 50.0f), false);
        } else {
            floatLabel(owner, owner->waveGoldLabel, amount, engine::Vec2(249.0f, 713.0f), engine::Vec2(249.0f, 763.0f),
                       false);
        }
        owner->refreshUI();
    }
}

// Each point runs its own timer and releases at most one squad per step. A squad's delay counts
// from the previous release at the same point: with delays 0 and 3, the first leaves in the wave's
// first step and the second 3 seconds later.
void StageSolver::releaseSquads(WaveData* wave, float dt) {
    for (PointWave* point : wave->points) {
        point->timer += dt;
        SquadData* squad = getNowSquadData(point);
        if (!squad) continue;
        if (point->Pos < 0 || point->Pos >= static_cast<int>(stageData->wavePointList.size())) {
            // No such spawn point: the squad is passed over so the wave can still end.
            squad->spawned = true;
            continue;
        }
        if (squad->delay > point->timer) continue;
        squad->spawned = true;
        point->timer = 0.0f;
        // Drawn once per squad, so all its units get the same value from 0 to 7.
        const uint32_t r = vlutils::rand();
        // The formation state belongs to one squad. It must be emptied and given its unit count
        // before the first addEnemy, or the units would be placed by the previous squad's slots.
        spawnFormation.clear();
        spawnFormation.unitCount = static_cast<int>(squad->units.size());
        for (int kind : squad->units) addEnemy(kind, point->Pos, static_cast<int>(r & 7), squad, engine::Vec2(0, 0), 0);
    }
}

// Makes an ended wave current again for the boss stage. Unlike rewindWave it leaves the points'
// timers alone, and unlike resetWaveList it does not lower waveCounter.
void StageSolver::rearmWave(WaveData* wave) {
    wave->elapsed = 0.0f;
    wave->ended = 0;
    resetWaveData(wave);
}

// --- continue and the endless refill -----------------------------------------------------------

// A wave back at its start: its clock, its spawn points' timers and its squads unspawned.
void StageSolver::rewindWave(WaveData& wave) {
    wave.elapsed = 0.0f;
    wave.ended = 0;
    for (PointWave* point : wave.points) {
        point->timer = 0.0f;
        for (SquadData* squad : point->squads) squad->spawned = false;
    }
}

// Takes back the wave started last. waveCounter counts started waves from 1: at 3, the wave at
// position 2 is rewound and the counter drops to 2, so that startWave brings it to 3 again.
// Nothing happens before the first wave.
void StageSolver::resetWaveList() {
    if (waveCounter <= 0) return;
    if (waveCounter <= static_cast<int>(waveList.size())) {
        auto it = waveList.begin();
        std::advance(it, waveCounter - 1);
        rewindWave(**it);
    }
    --waveCounter;
}

// Replays the last started wave with one more boss squad at the front of each point that has
// squads. The bosses of earlier loops stay, so the third refill has three per point.
void StageSolver::resetUnlimitedWaveList() {
    if (waveCounter <= 0 || waveCounter > static_cast<int>(waveList.size())) return;
    const int loop = ++endlessLoopCount;
    auto it = waveList.begin();
    std::advance(it, waveCounter - 1);
    WaveData* wave = *it;
    rewindWave(*wave);
    for (PointWave* point : wave->points) {
        if (point->squads.empty()) continue;
        const SquadData* last = point->squads.back();
        // The first loops bring the bosses in turn, later ones draw at random from the stage's
        // set. At stage index 3, loops 1 to 3 give bosses 1 to 3, and from loop 4 on the draw is 1
        // to 4.
        int boss = loop;
        switch (PlayScene::m_stageIdx) {
            case 1:
                boss = loop >= 2 ? 1 + static_cast<int>(vlutils::rand() & 1) : loop;
                break;
            case 2:
                boss = loop > 2 ? 1 + static_cast<int>(vlutils::rand() % 3) : loop;
                break;
            case 3:
                boss = loop > 3 ? 1 + static_cast<int>(vlutils::rand() & 3) : loop;
                break;
            case 4:
                boss = loop > 4 ? 1 + static_cast<int>(vlutils::rand() % 5) : loop;
                break;
            default:
                boss = 1;
                break;
        }
        auto* squad = new SquadData();
        squad->name = "boss" + std::to_string(boss);
        // Bosses 1 to 5 are the unit kinds 40 to 44.
        squad->units.push_back(39 + boss);
        // Bosses come sooner with each loop, down to 1 second: loop 1 waits 10 seconds, loop 9
        // waits 2, and loop 10 and later wait 1.
        squad->delay = 11 - loop < 2 ? 1.0f : static_cast<float>(std::max(11 - loop, 1));
        // Route and mask are copied from a squad that was loaded with the stage, so no mask
        // appears that the flow fields were not computed with.
        squad->goals = last->goals;
        squad->roadBlockMask = last->roadBlockMask;
        point->squads.insert(point->squads.begin(), squad);
    }
    --waveCounter;
}

float StageSolver::getCoolWaveMinTime(float t) { return std::min(t, 30.0f); }

void StageSolver::test_addEnemy() { addTestSquads(false); }

void StageSolver::test_allEnemy() { addTestSquads(true); }

// Puts 45 one-unit squads before the first wave's own at each point that has squads. With allKinds
// they run from kind 44 down to 0, 3 seconds apart; otherwise all are kind 0, 60 seconds apart.
// The point owns the new squads and deletes them with its own.
void StageSolver::addTestSquads(bool allKinds) {
    if (waveList.empty()) return;
    WaveData* wave = waveList.front();
    for (PointWave* point : wave->points) {
        point->timer = 0.0f;
        if (point->squads.empty()) continue;
        SquadData* first = point->squads.front();
        first->spawned = false;
        const std::vector<engine::Point> route = first->goals;
        const int mask = first->roadBlockMask;
        std::vector<SquadData*> extra;
        for (int i = 0; i < 45; ++i) {
            auto* squad = new SquadData();
            squad->name = "enemyTest";
            squad->goals = route;
            squad->roadBlockMask = mask;
            squad->delay = allKinds ? 3.0f : 60.0f;
            squad->units.push_back(allKinds ? 44 - i : 0);
            extra.push_back(squad);
        }
        point->squads.insert(point->squads.begin(), extra.begin(), extra.end());
    }
}
