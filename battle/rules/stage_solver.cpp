/*
 * Runs one battle: it turns frame time into fixed steps and, in each step, advances mana, waves,
 * enemies, towers, bullets and skills. Units stay in their live lists while a step walks them; the
 * remove methods only queue them, and sweepAll ends them once the step's walks are done. The flags
 * started, running and ended gate the timer and touches, and the start, pause, end, reset and
 * continue methods work mainly by setting them. Battle values live in stageData, while wallets,
 * levels and unlocks are read from and written to the save.
 */
#include "battle/rules/stage_solver.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>

#include "app/app_manager.h"
#include "app/bridge/platform_bridge.h"
#include "app/save_data.h"
#include "app/var_list.h"
#include "battle/rules/game_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/tower_back_ground_info.h"
#include "battle/scene/play_scene.h"
#include "battle/units/bullet.h"
#include "battle/units/enemy.h"
#include "battle/units/skill.h"
#include "battle/units/tower.h"
#include "gamedata/enemy_data.h"
#include "gamedata/game_raw_data.h"
#include "kit/bit_calc.h"
#include "kit/u_var_encrypt.h"
#include "kit/vl_zoom_scroll_view.h"
#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"

namespace {

constexpr const char* kStoneCostKey = "HRBLKRMV_CST";
constexpr const char* kVipKey = "GME_VP";
// The order matters: the position is the skill index, which setHeroSkillData also uses to pick the
// upgrade rule.
constexpr const char* kSkillRecordNames[StageSolver::kSkillCount] = {"skill_kind_fire", "skill_kind_meteo",
                                                                      "skill_kind_sticky"};

SaveData* currentSave() {
    AppManager* manager = AppManager::sharedAppManager();
    return manager ? manager->saveData.get() : nullptr;
}

// Without a save every value reads as 0, so callers need no null check of their own.
float appData(int main, int sub) {
    const SaveData* save = currentSave();
    return save ? save->getAppData(main, sub) : 0.0f;
}

// Changes the save record without asking for it to be stored; callers follow up with saveNow or
// saveAndSync where the change must be kept.
void setAppData(int main, int sub, float value) {
    if (SaveData* save = currentSave()) save->setAppData(main, sub, value);
}

void saveNow() {
    if (AppManager* manager = AppManager::sharedAppManager()) manager->saveSaveData();
}

void saveAndSync() {
    saveNow();
    AppManager::syncSavedGameData();
}

// The game-speed setting as an index into the speed table; anything but 1 plays at normal speed.
int speedSetting() {
    AppManager* manager = AppManager::sharedAppManager();
    return (manager && manager->getGameSpeed() == 1) ? 1 : 0;
}

template <class T>
bool listHas(const std::list<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

StageSolver::StageSolver(PlayScene* owner_) {
    grid = _SquareGrid();
    store = new UVarEncrypt();
    ellipseTest = new EllipseCollisionTest(5);
    owner = owner_;
    gameData = new GameData();
    stageData = new StageData();
    selectedEnemy = nullptr;
    selectedTower = nullptr;
    // init must come last, because it writes through store and fills the skill records.
    init();
}

StageSolver::~StageSolver() {
    // The scheduler must drop its callback first, or it could call into a destroyed solver.
    engine::Director::getInstance()->getScheduler()->unschedule(&StageSolver::changeTurn, this);
    routeDisplay.hideEnemyRoute();
    // Nothing is shown any more: the units end without notices to a screen that is going away.
    selectedEnemy = nullptr;
    selectedTower = nullptr;
    delete stageData;
    stageData = nullptr;
    delete gameData;
    gameData = nullptr;

    // A unit may outlive the solver (still in the release pool, or playing its end animation):
    // it forgets the solver before the solver lets go of it.
    checkEnemy();
    std::list<Enemy*> enemies;
    enemies.swap(enemyList);
    enemyListChanged();
    enemyBodies.clear();
    // checkEnemy has just moved the queued enemies to enemyDieList, so the joined list holds both
    // the living and the dying, and one loop can detach and release them.
    enemies.splice(enemies.end(), enemyDieList);
    for (Enemy* enemy : enemies) {
        enemy->solver = nullptr;
        enemy->release();
    }
    checkTower();
    for (Tower* tower : towerList) {
        // Bullets let go of the tower before it is released; this is why the towers go before the
        // bullet list is emptied.
        checkBulletTowerDie(tower);
        tower->solver = nullptr;
        tower->release();
    }
    towerList.clear();
    checkBullet();
    for (Bullet* bullet : bulletList) {
        bullet->solver = nullptr;
        bullet->release();
    }
    bulletList.clear();
    checkSkill();
    for (Skill* skill : skillList) {
        skill->solver = nullptr;
        skill->release();
    }
    skillList.clear();

    enemyPediaList.clear();
    enemyPediaShownList.clear();
    clearWaveList();
    clearGoalPathDat();
    delete store;
    delete ellipseTest;
}

// --- construction and flow -------------------------------------------------------------------

bool StageSolver::init() {
    // The VIP period counts only while its end lies ahead of the app clock.
    setGameVip(AppManager::isVipActive());

    ended = won = touchHeld = started = running = 0;
    skillArmed = 0;
    armedSkill = armedSkillValue = 0;
    autoOn = autoAllBuilt = autoAllUpgraded = 0;
    autoAccumulator = 0.0f;
    autoLineCursor = 0;
    firstOpenBits = 0;
    continueCount = 0;
    manaRefillCount = 0;
    allWavesSpawned = 0;
    selectedEnemy = nullptr;
    selectedTower = nullptr;
    score = 0;
    resultStars = resultValue1 = resultValue2 = 0;
    resultFlag = 0;
    accumulator = manaAccumulator = 0.0f;
    waveClock = 0.0f;
    waveStarted = earlyCall = 0;
    bossStage = bossAlive = bossKilled = 0;
    stonesRemoving = stonesRemoved = 0;
    setHeroBlockRemoveCost(0.0f);
    clearEnemyPedia();

    speedIndex = speedSetting();
    fixedStep = kFixedStep;
    waveTotal = waveCounter = 0;
    std::fill(std::begin(lineTierCap), std::end(lineTierCap), 5);

    // A saved value of 1 here makes checkTowerFirstOpen return without opening anything.
    firstOpenCheckOff = appData(1, 0) == 1.0f ? 1 : 0;
    manaPerSecond = appData(1, 2);
    chmissionidx = PlayScene::challenge_mission_index;
    if (chmissionidx == 0 && PlayScene::m_gamemode == 2) {
        // Challenge mission 0 leaves a twentieth of the mana income: 2 per second becomes 0.1.
        manaPerSecond = static_cast<float>(static_cast<double>(manaPerSecond) * 0.05);
    }

    for (int i = 0; i < kSkillCount; ++i) {
        skillLevel[i] = static_cast<int>(appData(1, 3 + i));
        skillCoolTimer[i] = 0.0f;
    }
    for (int l = 0; l < kLineCount; ++l) lineFirstKind[l] = 5 * l;
    loadHeroSlots();

    // Has to follow the loop that reads the skill levels, since the upgrades depend on them.
    setHeroSkillData();

    // The retain balances the release that autorelease defers, so the solver outlives the draining
    // of the pool.
    retain();
    autorelease();
    return true;
}

// The equipped heroes from the save, none of them built yet.
void StageSolver::loadHeroSlots() {
    for (int i = 0; i < 3; ++i) {
        heroSlot[i] = static_cast<int>(appData(4, i));
        heroBuiltCount[i] = 0;
    }
    heroSlot4 = static_cast<int>(appData(4, 3));
}

void StageSolver::clearEnemyPedia() {
    enemyPediaList.clear();
    enemyPediaShownList.clear();
    enemyPediaShownCnt = 0;
}

void StageSolver::setHeroSkillData() {
    AppManager* manager = AppManager::sharedAppManager();
    const GameRawData* raw = manager ? manager->gameRawData : nullptr;
    for (int i = 0; i < kSkillCount; ++i) {
        HeroSkillData& record = heroSkillData[i];
        // The raw values go in before the upgrades below, which scale whatever the record holds at
        // that point.
        if (raw) record.setData(raw->getHeroSkillData(kSkillRecordNames[i]));
        // The clamp protects the table lookup; the level 5 and 10 thresholds below still test the
        // unclamped level.
        const int level = std::clamp(skillLevel[i], 0, HeroSkillData::kLevelCount - 1);
        if (i == 0) {
            // skill_up is a fraction and the level 5 and 10 values are percentages: damage 100
            // with skill_up 0.2 becomes 120, and a mana cost of 50 with skill_lv5 20 drops to 40.
            record.skill_damage += record.skill_damage * record.skill_up[level];
            if (skillLevel[i] >= 5) record.skill_spendmana -= record.skill_spendmana * record.skill_lv5 / 100.0f;
            if (skillLevel[i] >= 10) record.skill_range += record.skill_range * record.skill_lv10 / 100.0f;
        } else if (i == 1) {
            record.skill_damage += record.skill_damage * record.skill_up[level];
            if (skillLevel[i] >= 5) record.skill_spendmana -= record.skill_spendmana * record.skill_lv5 / 100.0f;
        } else {
            // This skill grows in duration instead of damage; level 5 widens its range and level
            // 10 strengthens skill_move_reduce.
            record.skill_maintainTime += record.skill_maintainTime * record.skill_up[level];
            if (skillLevel[i] >= 5) record.skill_range += record.skill_range * record.skill_lv5 / 100.0f;
            if (skillLevel[i] >= 10) {
                record.skill_move_reduce += record.skill_move_reduce * record.skill_lv10 / 100.0f;
            }
        }
    }
}

void StageSolver::resetBattleCounters() {
    // The part of the reset that a new game, a retry and a continue share. Whatever a continue has
    // to keep, such as the wave counter and continueCount, must stay out of here; initGame and
    // resetGame clear those themselves.
    speedIndex = speedSetting();
    autoOn = autoAllBuilt = autoAllUpgraded = 0;
    autoAccumulator = 0.0f;
    autoLineCursor = 0;
    firstOpenBits = 0;
    manaRefillCount = 0;
    bulletSerial = 0;
    skillArmed = 0;
    armedSkill = armedSkillValue = 0;
    allWavesSpawned = 0;
    selectedEnemy = nullptr;
    selectedTower = nullptr;
    score = 0;
    resultStars = resultValue1 = resultValue2 = 0;
    resultFlag = 0;
    accumulator = manaAccumulator = 0.0f;
    waveStarted = earlyCall = 0;
    waveClock = 0.0f;
    bossStage = bossAlive = bossKilled = 0;
    std::fill(std::begin(skillCoolTimer), std::end(skillCoolTimer), 0.0f);
}

void StageSolver::initGame() {
    running = 0;
    ended = won = touchHeld = started = 0;
    resetBattleCounters();
    continueCount = 0;
    waveTotal = waveCounter = 0;
    fixedStep = kFixedStep;
    for (int l = 0; l < kLineCount; ++l) lineFirstKind[l] = 5 * l;
    loadHeroSlots();
    setGame();
    clearEnemyPedia();
}

void StageSolver::startGame() {
    started = 1;
    running = 1;
    ended = 0;
    won = 0;
    touchHeld = 0;
    bulletSerial = 0;
    skillArmed = 0;
    armedSkill = armedSkillValue = 0;
}

// Time left in the accumulator is kept, so a resumed battle goes on from the same fraction of a
// step.
void StageSolver::pauseGame() { running = 0; }

// After the end this does not restart the steps, because the timer also tests started and ended.
void StageSolver::resumeGame() { running = 1; }

void StageSolver::endGame(bool won_) {
    // One end per battle: a unit reaching a goal after the win (or a second loss) changes nothing.
    if (ended) return;
    // Set before the owner is told, so an endGame call made from within checkStageEvent returns at
    // the guard above.
    ended = 1;
    won = won_ ? 1 : 0;
    running = 0;
    touchHeld = 0;
    started = 0;
    clearEnemyPedia();
    // The owner is notified after won and the other flags have their final values.
    if (owner) owner->checkStageEvent();
    engine::Director::getInstance()->getScheduler()->unschedule(&StageSolver::changeTurn, this);
}

void StageSolver::stopGame() {
    // Breaks the battle off without a result: the owner's checkStageEvent is not called, and
    // because ended is set, a later endGame does nothing until a start or reset clears it.
    ended = 1;
    selectedEnemy = nullptr;
    selectedTower = nullptr;
    won = touchHeld = started = running = 0;
    clearEnemyPedia();
    engine::Director::getInstance()->getScheduler()->unschedule(&StageSolver::changeTurn, this);
}

void StageSolver::resetGame() {
    running = 0;
    ended = won = touchHeld = started = 0;
    resetBattleCounters();
    continueCount = 0;
    waveTotal = waveCounter = 0;
    fixedStep = kFixedStep;
    loadHeroSlots();
    setGame();
    // The units go before resetStageData, which then resets the bases that the removed towers
    // stood on.
    removeAllEnemy();
    removeAllTower();
    removeAllBullet();
    removeAllSkill();
    resetStageData();
    clearEnemyPedia();
    // Routes and waves are dropped and built anew, and the route is shown again as before a first
    // wave.
    clearGoalPathDat();
    clearWaveList();
    loadWaveData();
    setEnemyRoute();
    showEnemyRoute();
}

void StageSolver::continueGame() {
    running = 0;
    ended = won = touchHeld = started = 0;
    // The wave total and counter, the towers, the built-hero counts and the continue count stay.
    resetBattleCounters();
    setGame();
    // Refills life and mana and adds the bonus resource; unlike resetStageData it leaves the tower
    // bases alone, since the towers stay.
    continueStageData();
    removeAllEnemy();
    removeAllBullet();
    removeAllSkill();
    checkContinueTower();
    resetWaveList();
}

void StageSolver::stageSolverTimer(float dt) {
    if (!(started == 1 && running == 1 && ended == 0)) return;
    // Game speed scales the time fed in, not the step length, so a faster battle runs more steps
    // of the same size.
    accumulator += kSpeedFactors[speedIndex == 1 ? 1 : 0] * dt;
    const int due = static_cast<int>(std::floor(accumulator / fixedStep));
    const int steps = std::min(due, kMaxStepsPerCall);
    // Only the steps granted are paid for. If 7 were due and the cap were 5, five would run and
    // the time of the other two would wait for a later call.
    if (due >= 1) accumulator -= fixedStep * static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        // A battle that ended inside this batch takes no further step.
        if (ended) break;
        runStep();
    }
    // Once per call rather than per step, and also when no step was due.
    if (owner) owner->refreshUITick();
}

void StageSolver::runStep() {
    const float dt = fixedStep;
    // The order is part of the rules: enemies move before towers and bullets act, so those work
    // with this step's positions.
    onTimerHero(dt);
    stageTimer(dt);
    onTimerEnemy(dt);
    onTimerTower(dt);
    onTimerBullet(dt);
    onTimerSkill(dt);
    onTimerAuto(dt);
    // Must stay last. Units queued for removal during the walks are still linked in their lists,
    // which keeps the running iterators valid.
    sweepAll();
}

void StageSolver::sweepAll() {
    checkEnemy();
    checkTower();
    checkBullet();
    checkSkill();
}

void StageSolver::onTimer(float dt) { (void)dt; }

bool StageSolver::MouseDown(engine::Touch* touch, engine::Event* event, engine::Vec2 point) {
    (void)touch;
    (void)event;
    (void)point;
    if (!(started == 1 && running == 1 && ended == 0)) return false;
    touchHeld = 1;
    return true;
}

void StageSolver::MouseMove(engine::Touch* touch, engine::Event* event, engine::Vec2 point) {
    (void)touch;
    (void)event;
    (void)point;
}

void StageSolver::MouseUp(engine::Touch* touch, engine::Event* event, engine::Vec2 point) {
    (void)touch;
    (void)event;
    (void)point;
    if (started == 1 && running == 1 && ended == 0) touchHeld = 0;
}

void StageSolver::changeTurn(float dt) {
    (void)dt;
    // Unschedules itself first, so the callback fires once per scheduling.
    engine::Director::getInstance()->getScheduler()->unschedule(&StageSolver::changeTurn, this);
    running = 0;
    if (owner) {
        owner->showEffectLayer(0, 2);
        owner->refreshUI();
    }
}

void StageSolver::resetZorder() {}

// --- one step ----------------------------------------------------------------------------------

float StageSolver::savedMaxMana() {
    const SaveData* save = currentSave();
    if (!save) return 0.0f;
    // The saved maximum is read again only when the save's revision has moved, because onTimerHero
    // asks for it in every step. A change to the save that left the revision alone would go
    // unnoticed here.
    if (maxManaRead.revision != save->revision()) maxManaRead = {save->revision(), save->getAppData(1, 1)};
    return maxManaRead.value;
}

float StageSolver::battleMana() {
    // The same caching as in savedMaxMana, keyed on the stage record's revision.
    if (manaRead.revision != stageData->revision()) manaRead = {stageData->revision(), stageData->getMana()};
    return manaRead.value;
}

void StageSolver::onTimerHero(float dt) {
    // Neither mana nor skill cooldowns advance before the first wave has started.
    if (!waveStarted) return;
    bool changed = false;
    const float maxMana = savedMaxMana();
    float mana = battleMana();
    if (mana < maxMana) {
        manaAccumulator += dt;
        if (manaAccumulator > 1.0f) {
            // Subtracting one second instead of clearing keeps the remainder, so the income does
            // not drift with the step length.
            manaAccumulator -= 1.0f;
            // VIP adds a tenth: 2 mana per second becomes 2.2.
            const double gain = getGameVip() ? static_cast<double>(manaPerSecond) * 1.1 : manaPerSecond;
            mana = static_cast<float>(mana + gain);
            if (mana >= maxMana) mana = maxMana;
            stageData->setMana(mana);
        }
        changed = true;
    }
    for (int i = 0; i < kSkillCount; ++i) {
        const float full = getSkillFullCoolTime(i);
        if (skillCoolTimer[i] < full) {
            // Cooldown timers count up from 0 and stop exactly at the full time, which is what
            // getSkillTimeFull compares against.
            skillCoolTimer[i] = std::min(skillCoolTimer[i] + dt, full);
            changed = true;
        }
    }
    if (!owner) return;
    if (changed) owner->refreshUITick();
    owner->checkHeroTowerBuildBackState(dt);
    owner->checkHeroTowerBuildBackStateAutoRemove(dt);
}

void StageSolver::onTimerEnemy(float dt) {
    engine::Vec2 p;
    float z = 1.0f;
    if (owner && owner->mapView) {
        p = owner->mapView->getInnerContainerPosition();
        z = owner->mapView->getZoom();
    }
    if (!(z > 0.0f)) z = 1.0f;
    // The part of the map on screen, in map coordinates. With the container at (-200, -100) and
    // zoom 2 it starts at (100, 50) and measures 640 by 360.
    const engine::Rect visible(-p.x / z, -p.y / z, 1280.0f / z, 720.0f / z);

    bool allGoalsVisible = true;
    const int cell = stageData->cellSize;
    for (const engine::Vec2* goal : stageData->goalPointList) {
        if (!goal) continue;
        // Goals are stored as cells: cell (3, 2) with cell size 40 has its centre at (140, 100).
        const engine::Vec2 centre(goal->x * static_cast<float>(cell) + static_cast<float>(cell / 2),
                                  goal->y * static_cast<float>(cell) + static_cast<float>(cell / 2));
        if (!visible.containsPoint(centre)) {
            // One goal out of view is enough to allow a warning. With all goals on screen, or none
            // in the list, the enemies are not checked at all.
            allGoalsVisible = false;
            break;
        }
    }

    bool warned = false;
    // Enemies created during the walk are appended and visited too.
    for (auto it = enemyList.begin(); it != enemyList.end(); ++it) {
        Enemy* enemy = *it;
        enemy->onTimer(dt);
        if (!allGoalsVisible && !warned) {
            engine::Vec2 point;
            // Tested after the enemy has moved. The first match in list order supplies the
            // warning, and the rest of the walk skips the check.
            if (checkEnemyPos(enemy, visible, &point)) {
                warned = true;
                if (owner) owner->refresh_enemyWarnInfo(true, point.x, point.y);
            }
        }
    }
    if (!warned && owner) owner->refresh_enemyWarnInfo(false, 0.0f, 0.0f);
}

bool StageSolver::checkEnemyPos(Enemy* enemy, const engine::Rect& visible, engine::Vec2* point) {
    // Only a living enemy on the map that isLastPathOn accepts can raise the warning; one that is
    // leaving or inside a portal does not count.
    if (!enemy || !enemy->alive || enemy->exiting || enemy->inPortal || !enemy->isLastPathOn()) return false;
    const int maxIndex = enemy->getMaxPathIndex();
    // Without a path the enemy has covered none of it.
    if (maxIndex <= 0) return false;
    const float covered = static_cast<float>(enemy->getPathIndex()) / static_cast<float>(maxIndex);
    // Four fifths of the path must be covered: index 40 of 50 passes, index 39 does not.
    if (static_cast<double>(covered) < 0.8) return false;
    const engine::Vec2 base = enemy->getBasePointCenter();
    if (visible.containsPoint(base)) return false;
    if (point) *point = base;
    return true;
}

const std::vector<Enemy*>& StageSolver::enemiesInOrder() {
    // Size and both ends catch most list changes cheaply. The stale flag covers what they miss,
    // such as a middle entry replaced by another.
    if (enemyOrderStale || enemyOrder.size() != enemyList.size() ||
        (!enemyList.empty() && (enemyOrder.front() != enemyList.front() || enemyOrder.back() != enemyList.back()))) {
        enemyOrder.assign(enemyList.begin(), enemyList.end());
        enemyOrderStale = false;
        // The body index follows the same order, so the positions it returns are positions in
        // enemyOrder.
        enemyBodies.follow(enemyOrder);
    }
    return enemyOrder;
}

const std::vector<uint32_t>& StageSolver::enemiesNear(const CollisionEllipse& shape, int after) {
    // Answers with positions in enemyOrder greater than `after`; pass -1 to start from the first.
    // The order is used as it stands, so enemiesInOrder has to be called beforehand. The result is
    // a set of candidates, not hits: the fallback below ignores the shape and lists every later
    // enemy, so the caller still makes the exact test.
    ++enemiesNearAnswers;
    enemiesNearIndexed = enemyBodyIndexAnswers();
    if (enemiesNearIndexed) return enemyBodies.candidates(shape, after);
    allEnemiesAfter.clear();
    for (size_t i = static_cast<size_t>(after + 1); i < enemyOrder.size(); ++i)
        allEnemiesAfter.push_back(static_cast<uint32_t>(i));
    return allEnemiesAfter;
}

void StageSolver::onTimerTower(float dt) {
    // The enemies have just been advanced, so the change is announced before the towers look for
    // targets.
    enemyListChanged();
    for (auto it = towerList.begin(); it != towerList.end(); ++it) (*it)->onTimer(dt);
}

void StageSolver::onTimerBullet(float dt) {
    enemyListChanged();
    for (auto it = bulletList.begin(); it != bulletList.end(); ++it) (*it)->onTimer(dt);
}

void StageSolver::onTimerSkill(float dt) {
    for (auto it = skillList.begin(); it != skillList.end(); ++it) (*it)->onTimer(dt);
}

// --- removal -----------------------------------------------------------------------------------

namespace {

// Unlinks each queued unit from its live list and ends it. A unit that queues another while it
// ends is swept in this same pass (list iterators stay valid as the queue grows).
template <class Unit, class End>
void sweep(std::list<Unit*>& queue, std::list<Unit*>& live, End end) {
    for (Unit* unit : queue) {
        // The unit leaves the live list before it is ended, so code run by its end no longer meets
        // it there.
        live.remove(unit);
        end(unit);
    }
    // Emptied only after the loop. A unit whose removal is requested again during its own end is
    // still found in the queue by the remove methods and is not ended twice.
    queue.clear();
}

}  // namespace

void StageSolver::checkEnemy() {
    if (!enemyRemoveList.empty()) enemyListChanged();
    sweep(enemyRemoveList, enemyList, [this](Enemy* enemy) {
        // Joins the dying list before die runs, so a removeDyingEnemy call made during it finds
        // the entry.
        enemyDieList.push_back(enemy);
        enemy->die(true);
    });
}

void StageSolver::checkTower() {
    sweep(towerRemoveList, towerList, [](Tower* tower) { tower->die(); });
}

void StageSolver::checkBullet() {
    sweep(bulletRemoveList, bulletList, [](Bullet* bullet) { bullet->die(true); });
}

void StageSolver::checkSkill() {
    sweep(skillRemoveList, skillList, [](Skill* skill) { skill->die(); });
}

void StageSolver::removeEnemy(Enemy* enemy) {
    // A null or already queued enemy is ignored, so several hits in one step may each ask for its
    // removal.
    if (!enemy || listHas(enemyRemoveList, enemy)) return;
    enemyRemoveList.push_back(enemy);
    // Bullets drop the target at once, although the enemy itself stays in enemyList until the
    // sweep.
    checkBulletEnemyDie(enemy);
    if (selectedEnemy == enemy) {
        selectedEnemy = nullptr;
        refreshEnemyMainTargetInfo();
    }
}

void StageSolver::removeTower(Tower* tower) {
    if (!tower || listHas(towerRemoveList, tower)) return;
    towerRemoveList.push_back(tower);
    checkBulletTowerDie(tower);
    if (tower->base) {
        // The base is freed right away, not at the sweep, so the screen updates below already see
        // it as empty.
        tower->base->tower = nullptr;
        tower->base->built = 0;
    }
    if (owner) {
        owner->refreshUI();
        owner->checkTowerSpriteConstructed();
    }
    if (selectedTower == tower) {
        selectedTower = nullptr;
        // With the selection already cleared, this takes the branch that hides the panel.
        refreshTowerTargetInfo();
    }
}

void StageSolver::removeBullet(Bullet* bullet) {
    if (bullet && !listHas(bulletRemoveList, bullet)) bulletRemoveList.push_back(bullet);
}

void StageSolver::removeSkill(Skill* skill) {
    if (skill && !listHas(skillRemoveList, skill)) skillRemoveList.push_back(skill);
}

// Does nothing when the enemy is not in the list.
void StageSolver::removeDyingEnemy(Enemy* enemy) { enemyDieList.remove(enemy); }

void StageSolver::checkBulletEnemyDie(Enemy* enemy) {
    for (Bullet* bullet : bulletList) {
        if (bullet->target == enemy) bullet->target = nullptr;
    }
}

void StageSolver::checkBulletTowerDie(Tower* tower) {
    for (Bullet* bullet : bulletList) {
        // Unlike a lost target, a lost tower is left for the bullet itself to handle in
        // onTowerRemoved.
        if (bullet->tower == tower) bullet->onTowerRemoved();
    }
}

void StageSolver::removeAllEnemy() {
    // Already queued enemies are finished first, which puts them on enemyDieList and keeps them
    // out of the loop below.
    checkEnemy();
    std::list<Enemy*> live;
    // The live list is emptied before the enemies end, so anything their end triggers sees no
    // enemies and cannot disturb this walk.
    live.swap(enemyList);
    enemyListChanged();
    for (Enemy* enemy : live) enemy->die(false);
    // Their death animations still run; their death-triggered skills must not.
    for (Enemy* enemy : enemyDieList) enemy->skipDeathSkill = true;
    enemyDieList.clear();
}

void StageSolver::removeAllTower() {
    for (Tower* tower : towerList) {
        const int towerClass = tower->data ? tower->data->t_kind : tower->towerClass;
        // Class 4 towers take the normal removal path, which frees their base and updates the
        // screen. The rest end directly below; on a retry, resetStageData resets the base records
        // afterwards.
        if (towerClass == 4) removeTower(tower);
    }
    checkTower();
    std::list<Tower*> rest;
    rest.swap(towerList);
    for (Tower* tower : rest) {
        checkBulletTowerDie(tower);
        tower->die();
    }
}

void StageSolver::removeAllBullet() {
    // Ends the queued bullets first, so the loop below does not end them a second time.
    checkBullet();
    std::list<Bullet*> rest;
    rest.swap(bulletList);
    for (Bullet* bullet : rest) bullet->die(true);
}

void StageSolver::removeAllSkill() {
    checkSkill();
    std::list<Skill*> rest;
    rest.swap(skillList);
    for (Skill* skill : rest) skill->die();
}

// --- queries and small services ------------------------------------------------------------

bool StageSolver::getGameVip() const { return store->GetVarInt32(kVipKey) == 1; }

void StageSolver::setGameVip(bool on) { store->SetVarInt32(kVipKey, on ? 1 : 0); }

float StageSolver::getHeroBlockRemoveCost() const {
    return static_cast<float>(store->GetVarInt32(kStoneCostKey)) / 100.0f;
}

void StageSolver::setHeroBlockRemoveCost(float cost) {
    // Kept as whole hundredths: 12.5 is stored as 1250, and anything finer is cut off, so 0.129
    // comes back as 0.12.
    store->SetVarInt32(kStoneCostKey, static_cast<int32_t>(cost * 100.0f));
}

float StageSolver::getSkillRequiredMana(int i) const {
    // An unknown index costs 0, which is why getSkillManaEnough rejects such an index itself
    // instead of relying on this value.
    return (i >= 0 && i < kSkillCount) ? heroSkillData[i].skill_spendmana : 0.0f;
}

float StageSolver::getSkillFullCoolTime(int i) const {
    return (i >= 0 && i < kSkillCount) ? heroSkillData[i].skill_cooltime : 0.0f;
}

bool StageSolver::getSkillTimeFull(int i) const {
    if (i < 0 || i >= kSkillCount) return false;
    return skillCoolTimer[i] >= getSkillFullCoolTime(i);
}

bool StageSolver::getSkillManaEnough(int i) const {
    if (i < 0 || i >= kSkillCount) return false;
    return getSkillManaEnough(i, stageData->getMana());
}

bool StageSolver::getSkillManaEnough(int i, float mana) const {
    if (i < 0 || i >= kSkillCount) return false;
    // Takes the mana as an argument so a caller that already has the value can test several skills
    // without reading it again.
    return mana >= getSkillRequiredMana(i);
}

float StageSolver::getDistance(float x1, float y1, float x2, float y2) const {
    return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void StageSolver::checkGameInfoStageData(int code, float amount, bool save) {
    // Code 13 and codes outside 0 to 15 add nothing, though `save` still takes effect for them.
    if ((code >= 0 && code <= 12) || code == 14 || code == 15) {
        // The fraction of the stored total is dropped before adding: 7.9 plus 2 gives 9.
        const float saved = std::trunc(appData(9, code));
        setAppData(9, code, saved + amount);
    }
    if (save) saveAndSync();
}

bool StageSolver::manaFullFill(bool* paidInRubies, int* price) {
    const float maxMana = appData(1, 1);
    // Full mana counts as success at no cost, and the two output values are left untouched.
    if (stageData->getMana() == maxMana) return true;
    // The price step rises with each refill and stays at 4 from the fifth refill on.
    const int k = std::min(manaRefillCount, 4);
    VarList* vars = VarList::getInstance();
    const int currency = vars->getMana_RefillKindAndPrice(0, k);
    if (currency != 0 && currency != 1) return false;
    const bool rubies = currency == 1;
    const int cost = vars->getMana_RefillKindAndPrice(1, k);
    // Filled in before the wallet is checked, so a caller learns the price even when the purchase
    // fails for lack of funds.
    if (paidInRubies) *paidInRubies = rubies;
    if (price) *price = cost;
    const int walletSub = rubies ? 1 : 2;
    const int wallet = static_cast<int>(appData(0, walletSub));
    if (wallet < cost) return false;

    stageData->setMana(maxMana);
    setAppData(0, walletSub, static_cast<float>(wallet - cost));
    saveAndSync();
    // Raised only after payment, so a failed attempt does not move the next price up.
    ++manaRefillCount;

    // Reports the price step, not the count: the fifth and sixth refills both go out as
    // mana_refill_4.
    sendSpendVirtualCurrency("mana_refill_" + std::to_string(k), rubies ? "ruby" : "gold", cost);
    return true;
}

void StageSolver::checkTowerFirstOpen() {
    firstOpenBits = 0;
    if (firstOpenCheckOff) return;
    for (int line = 0; line < kLineCount; ++line) {
        // A cap outside 0-5 stays inside its own line's five kinds.
        const int cap = std::clamp(lineTierCap[line], 0, 5);
        for (int b = 5 * line; b < 5 * line + cap; ++b) {
            const float opened = appData(2, b);
            if (opened == 1.0f) {
                setAppData(12, b, 1.0f);
            } else if (opened == 0.0f) {
                // A kind still at 0 is opened here and its bit set in firstOpenBits, so the bits
                // tell which kinds were new in this call. Kinds already at 1 leave their bit
                // clear.
                setAppData(2, b, 1.0f);
                setAppData(12, b, 1.0f);
                BitCalc::setValue(&firstOpenBits, b, 1);
                saveNow();
            }
        }
    }
}

void StageSolver::refreshEnemyMainTargetInfo() {
    if (!owner) return;
    if (selectedEnemy) {
        owner->showSelectedTargetInfo(selectedEnemy);
    } else {
        owner->hideSelectedEnemyInfo();
    }
}

void StageSolver::refreshTowerTargetInfo() {
    if (!owner) return;
    if (selectedTower) {
        owner->showSelectedTargetInfo(selectedTower);
    } else {
        owner->hideSelectedTowertInfo();
    }
}

void StageSolver::refreshEnemyMainTargetHpInfo() {
    if (owner && selectedEnemy) owner->changeSelectedTargetInfo(selectedEnemy);
}

bool StageSolver::checkMonsterPedia(Enemy* enemy) {
    if (!enemy) return false;
    const int k = enemy->enemyData ? enemy->enemyData->kind : enemy->kind;
    // The save entry doubles as the "seen" mark, so a kind is queued once for the whole save, not
    // once per battle.
    if (k < 0 || k > 44 || appData(6, k) != 0.0f) return false;
    setAppData(6, k, 1.0f);
    saveNow();
    enemyPediaList.push_back(enemy->enemyData);
    return true;
}

void StageSolver::checkEnemyPediaList() {
    // Drops the shown records from the pending list and sets the index back to 0, so the first
    // record not yet shown becomes the current one.
    for (EnemyData* shown : enemyPediaShownList) enemyPediaList.remove(shown);
    enemyPediaShownList.clear();
    enemyPediaShownCnt = 0;
}

EnemyData* StageSolver::getEnemyPediaNowData() const {
    // enemyPediaShownCnt is an index into the pending list. With three records pending and the
    // first two shown, it is 2 and the third is returned; once that is shown too, the result is
    // null.
    if (enemyPediaShownCnt < 0 || enemyPediaShownCnt >= static_cast<int>(enemyPediaList.size())) return nullptr;
    auto it = enemyPediaList.begin();
    std::advance(it, enemyPediaShownCnt);
    return *it;
}

void StageSolver::addEnemyPediaRemoveData(EnemyData* data) {
    // A repeated record must not advance the index, or the next pending one would be skipped.
    if (listHas(enemyPediaShownList, data)) return;
    enemyPediaShownList.push_back(data);
    ++enemyPediaShownCnt;
}

void StageSolver::resetStageData() {
    stageData->setLife(stageData->getInitLife());
    stageData->setMana(stageData->getInitMana());
    stageData->setResource(stageData->getInitResource());
    manaRefillCount = 0;
    for (TowerBackGroundInfo* base : stageData->towerPointList) {
        if (base) base->resetBuildState();
    }
    for (TowerBackGroundInfo* base : stageData->heroTowerPointList) {
        if (base) base->resetBuildState();
    }
    if (owner) {
        // The screen is updated after the values and bases are reset, so it draws the new state.
        owner->refreshUI();
        owner->checkTowerSpriteConstructed();
        owner->setHeroTowerBuildBackState();
    }
}

void StageSolver::continueStageData() {
    if (PlayScene::m_gamemode >= 0 && PlayScene::m_gamemode <= 2) stageData->setLife(stageData->getInitLife());
    // A continue fills mana to the saved maximum, while a retry goes back to the stage's initial
    // mana.
    stageData->setMana(appData(1, 1));
    // The bonus depends on the level and on how often the player has continued; from a count of 9
    // on, the same entry is used.
    const int bonus = VarList::getInstance()->getContinueAddRes(PlayScene::m_levelIdx, std::min(continueCount, 9));
    // Added to what the player still has, since the resource is not reset on a continue.
    stageData->setResource(stageData->getResource() + static_cast<float>(bonus));
}

void StageSolver::checkContinueTower() {
    // Runs over the towers that a continue leaves standing.
    for (Tower* tower : towerList) tower->setStopEndEnd(nullptr);
}
