/*
 * Carries one enemy through the battle: its records, picture and health bar, the animation of its
 * state, its timed step, its death, its selection by tap and the lookup of its path. init must
 * build the picture before the offsets, the body and the health bar, because they are measured
 * from it. After that onTimer drives a live enemy, and runAni switches state and starts the
 * matching animation. One-shot animations report back through callbacks, which run the skill,
 * clear the busy flags or finish the death. die marks the enemy dead; dieEnd takes it off the
 * battle and gives up the reference kept by init.
 */
#include "battle/units/enemy.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/app_manager.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy_frame_lists.h"
#include "battle/units/enemy_picture.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_defense_data.h"
#include "gamedata/enemy_kind.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/squad_data.h"
#include "platform/engine/actions_instant.h"
#include "platform/engine/actions_interval.h"
#include "platform/engine/animation.h"
#include "platform/engine/event_listener.h"
#include "platform/engine/node.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"

namespace {

const GameRawData* rawData() {
    AppManager* manager = AppManager::sharedAppManager();
    return manager ? manager->gameRawData : nullptr;
}

// The name gets the folder and the extension here, so records hold the bare name. A frame missing
// from the cache comes back as null, which the caller checks.
engine::SpriteFrame* charFrame(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("char/" + name + ".webp");
}

// A record text placed in a printf pattern: every '%' doubled, so it prints as itself.
std::string patternSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (c == '%') out.push_back('%');
    }
    return out;
}

// The death sound of each kind; kind 46, the second part of boss 2, sounds like the first.
const char* deathSoundOf(int kind) {
    switch (kind) {
        case 0: case 1: case 3: case 4: case 5: case 17: case 18: case 20: case 22: case 23: case 29: case 30:
        case 31: return "MON_DIE_0_1_3_4_5_17_18_20_22_23_29_30_31";
        case 2: case 34: return "MON_DIE_2_34";
        case 6: case 33: return "MON_DIE_6_33";
        case 7: case 16: case 27: case 38: return "MON_DIE_7_16_27_38";
        case 8: case 9: case 11: case 41: return "MON_DIE_8_9_11_BOSS2";
        case 10: case 12: case 13: return "MON_DIE_10_12_13";
        case 14: return "MON_DIE_14";
        case 15: case 28: return "MON_DIE_15_28";
        case 19: return "MON_DIE_19";
        case 21: case 26: case 32: return "MON_DIE_21_26_32";
        case 24: case 25: return "MON_DIE_24_25";
        case 35: case 36: case 37: return "MON_DIE_35_36_37";
        case 39: return "MON_DIE_39";
        case 40: return "MON_BOSS1_DIE";
        case 42: return "MON_BOSS3_DIE";
        case 43: return "MON_BOSS4_DIE";
        case 44: return "MON_BOSS5_DIE";
        case 45: case 46: return "MON_BOSS2_2_DIE";
        // A kind without a case has no death sound, and die then skips the sound call.
        default: return nullptr;
    }
}

// The facing of a grid step; grid y grows upward on screen.
int facingOf(const engine::Vec2& step) {
    // Indexed by dx + 1 and dy + 1: the step (1, -1) reads row 2, column 0 and gives 5. Straight
    // up and every step to the right are odd, straight down and every step to the left even;
    // addEntranceAnimations relies on that split.
    static const int kFacings[3][3] = {
        // dy = -1, 0, 1
        {4, 2, 6},  // dx = -1
        {0, -1, 1},  // dx = 0
        {5, 3, 7},  // dx = 1
    };
    // Written as a negated range test so that NaN fails it too; past this line the casts to int
    // and the table index are within range.
    if (!(step.x >= -1.0f && step.x <= 1.0f && step.y >= -1.0f && step.y <= 1.0f)) return 0;
    const int dx = static_cast<int>(step.x), dy = static_cast<int>(step.y);
    // A step with a fraction, such as (0.5, 0), is no grid step and gets facing 0.
    if (static_cast<float>(dx) != step.x || static_cast<float>(dy) != step.y) return 0;
    const int facing = kFacings[dx + 1][dy + 1];
    // Standing still reads the -1 in the middle of the table and also becomes facing 0, so the
    // result can index an array of eight.
    return facing < 0 ? 0 : facing;
}

}  // namespace

// Compares the score alone: two cells with equal scores count as equivalent, whatever their
// coordinates.
bool scoreLower(const std::pair<int, GridCell>& a, const std::pair<int, GridCell>& b) { return a.first < b.first; }

Enemy::Enemy() = default;

Enemy::~Enemy() {
    // Reached with a solver only when the enemy goes without dieEnd, which clears that pointer.
    // The solver must not keep a selection that points at a destroyed enemy.
    if (solver && solver->selectedEnemy == this) {
        solver->selectedEnemy = nullptr;
        solver->refreshEnemyMainTargetInfo();
    }
    // Setting null releases the reference each slot holds.
    for (int number = 0; number < kAnimationCount; ++number) setAnimation(number, nullptr);
    // The picture was created with a pointer back to this enemy and may be held elsewhere for a
    // while, so it is told to forget its owner before the enemy is gone.
    if (ownPicture) static_cast<EnemyPicture*>(ownPicture)->forgetOwner();
    if (sprite) {
        sprite->removeFromParent();
        sprite->release();
    }
}

// --- set-up ------------------------------------------------------------------------------------

void Enemy::init(int kind_, int side, StageSolver* solver_, SquadData* squad, _SquareGrid* grid_, PathMap* flowFields_,
                 engine::Node* layer_) {
    solver = solver_;
    grid = grid_;
    flowFields = flowFields_;
    layer = layer_;
    kind = kind_;
    // The goals are appended, not replaced, so init expects to run once on a fresh enemy.
    if (squad) goals.insert(goals.end(), squad->goals.begin(), squad->goals.end());
    const GameRawData* raw = rawData();
    // The records are found in a chain: the kind gives the name, the name the enemy record, and
    // that record's name the sprite record. A missing link leaves the later pointers null, and the
    // set-up goes on with defaults.
    enemyData = raw ? raw->getEnemyData(enemyKindName(kind)) : nullptr;
    spriteData = raw && enemyData ? raw->getEnemySpriteData(enemyData->name) : nullptr;
    initSprite();

    // Read after initSprite, which sets the content size from the main frame.
    const engine::Size size = sprite ? sprite->getContentSize() : engine::Size();
    if (spriteData) {
        // In the sprite record -1 means "take it from the picture". A picture 80 wide then gives a
        // foot x of 40 and a body 80 wide; the foot y has a fixed default of 15, and the body's
        // origin defaults to 0.
        footOffset = engine::Vec2(spriteData->enemy_off_x, spriteData->enemy_off_y);
        if (spriteData->enemy_off_x == -1.0f) footOffset.x = size.width / 2;
        if (spriteData->enemy_off_y == -1.0f) footOffset.y = 15.0f;
        collideRect = engine::Rect(spriteData->enemy_rect_x, spriteData->enemy_rect_y, spriteData->enemy_rect_w,
                                   spriteData->enemy_rect_h);
        if (spriteData->enemy_rect_x == -1.0f) collideRect.origin.x = 0.0f;
        if (spriteData->enemy_rect_y == -1.0f) collideRect.origin.y = 0.0f;
        if (spriteData->enemy_rect_w == -1.0f) collideRect.size.width = size.width;
        if (spriteData->enemy_rect_h == -1.0f) collideRect.size.height = size.height;
        bodyChanged();
    }
    // The health bar is placed by the foot offset and scaled by the body width, so both must be
    // settled first.
    initSpriteHP();
    initData(side);
    // The solver's list keeps the one reference left once the frame's pool drains.
    retain();
    autorelease();
}

void Enemy::initSprite() {
    sprite = EnemyPicture::create(this);
    ownPicture = sprite;
    if (!sprite) return;
    sprite->retain();
    // Children do not take over the sprite's opacity, so the health bar and the selection marker
    // stay fully visible when the picture is made transparent.
    sprite->setCascadeOpacityEnabled(false);
    if (spriteData) {
        if (engine::SpriteFrame* main = charFrame(spriteData->enemy_main))
            sprite->setContentSize(main->getOriginalSize());
        // In a battle the frames of a look are looked up once and shared by its enemies.
        EnemyFrameLists::Lists unkept;
        const EnemyFrameLists::Lists* lists = &unkept;
        if (solver)
            lists = &solver->enemyFrameLists.of(*spriteData);
        else
            EnemyFrameLists::make(*spriteData, unkept);
        // An animation number packs type and facing as type * 8 + facing: number 18 is type 2,
        // facing 2. getAniIndex builds its numbers in the same way, so both must change together.
        for (int number = 0; number < EnemyFrameLists::kAnimations; ++number) {
            const int type = number / 8;
            float delay = 0.1f;
            const std::vector<std::string>* names = spriteData->getFileList(type, number % 8, &delay);
            // Written so that zero, negative and NaN delays all fall back to 0.1 s.
            if (!(delay > 0.0f)) delay = 0.1f;
            // One delay is kept per type, that of facing 0. runAni uses it for every facing of the
            // type.
            if (number % 8 == 0) frameDelays[static_cast<size_t>(type)] = delay;
            if (!names) continue;
            const engine::RefVector<engine::AnimationFrame>& frames = (*lists)[static_cast<size_t>(number)];
            // The slot stays null, and playOnce then reports that there is nothing to play.
            if (frames.empty()) continue;
            setAnimation(number, engine::Animation::createWithAnimationFrames(frames, delay));
        }
        addEntranceAnimations();
    }
    sprite->setVisible(false);
    if (layer) layer->addChild(sprite);
    resetZorder();
}

// Only five kinds have an entrance of their own; the others return without loading anything.
// entranceChoice holds, for each facing, the offset that getAniIndex adds to kEntranceFrontAni, so
// the front, left and right numbers must follow one another in that order.
void Enemy::addEntranceAnimations() {
    struct Entrance {
        int number;
        const char* side;
    };
    std::vector<Entrance> entrances;
    int frameCount = 0;
    switch (kind) {
        case enemy_kind_bat:
        case enemy_kind_orc_volcano:
        case enemy_kind_middle_daemon:
            entrances = {{kEntranceFrontAni, "front"}};
            frameCount = 5;
            entranceChoice.fill(0);
            break;
        case enemy_kind_skeleton:
        case enemy_kind_small_yeti:
            entrances = {{kEntranceLeftAni, "left"}, {kEntranceRightAni, "right"}};
            frameCount = kind == enemy_kind_skeleton ? 8 : 9;
            // Odd facings enter with the right-hand pictures and even ones with the left-hand
            // pictures, following the table in facingOf.
            for (int facing = 0; facing < 8; ++facing) entranceChoice[static_cast<size_t>(facing)] = facing % 2 ? 2 : 1;
            break;
        default: return;
    }
    AppManager* manager = AppManager::sharedAppManager();
    if (!manager) return;
    // The record's header goes into a printf pattern: escaped, so a '%' in it prints as itself.
    const std::string header = patternSafe(spriteData->enemy_img_header);
    for (const Entrance& entrance : entrances) {
        // With a header "abc" and the side "front" the pattern is "char/abc_start_front%d.webp";
        // only the frame number is left for getAnimation to fill in.
        const std::string pattern = "char/" + header + "_start_" + entrance.side + "%d.webp";
        engine::RefVector<engine::SpriteFrame> frames = manager->getAnimation(pattern.c_str(), frameCount, 0);
        if (frames.empty()) continue;
        setAnimation(entrance.number, engine::Animation::createWithSpriteFrames(frames, 0.1f));
    }
}

void Enemy::initSpriteHP() {
    if (!sprite) return;
    hpBarBack = engine::Sprite::createWithSpriteFrameName("game/hp_bar_largebg.webp");
    if (!hpBarBack) return;
    const engine::Size size = sprite->getContentSize();
    hpBarBack->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    hpBarBack->setPosition(engine::Vec2(footOffset.x, size.height + 2.0f));
    // The bar is drawn at half the body's width, taking it as 100 units long: a body 60 wide gives
    // a scale of 0.3. The fills are children of the back and shrink with it.
    hpBarBack->setScaleX(collideRect.size.width * 0.5f / 100.0f);
    sprite->addChild(hpBarBack);
    const float middle = hpBarBack->getContentSize().height / 2;
    hpBarFill = engine::Sprite::createWithSpriteFrameName("common/hp_bar_large0.webp");
    hpBarPoison = engine::Sprite::createWithSpriteFrameName("common/hp_bar_large1.webp");
    for (engine::Sprite* fill : {hpBarFill, hpBarPoison}) {
        if (!fill) continue;
        // Anchored at the left edge, so a shorter fill loses its right end and stays in place.
        fill->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        fill->setPosition(engine::Vec2(0.0f, middle));
        hpBarBack->addChild(fill);
    }
    if (hpBarPoison) hpBarPoison->setVisible(false);
    hpBarBack->setVisible(false);
}

// Worked out on each call, not stored: 200 points with a solver rate of 0.5 give 300. Without an
// enemy record it is 0, which refreshState has to allow for.
float Enemy::maxHitPoints() const {
    if (!enemyData) return 0.0f;
    return static_cast<float>(enemyData->enemy_hp) * (1.0f + (solver ? solver->hprate : 0.0f));
}

// Brings the bar in line with the hit points. 30 of 120 give a ratio of 0.25 and a fill 25 wide in
// white; 18 of 120 give 0.15 and a red one. At full health the bar is hidden.
void Enemy::refreshState() {
    const float maximum = maxHitPoints();
    const float ratio = maximum > 0.0f ? hitPoints / maximum : 0.0f;
    // A fill never shows more than its frame, nor a negative width after an overkill.
    const float shown = std::clamp(ratio, 0.0f, 1.0f);
    const engine::Color3B tint = ratio < 0.2f ? engine::Color3B(255, 0, 0) : engine::Color3B(255, 255, 255);
    // Both fills are updated, also the hidden one, so either can be shown at any time with the
    // right length.
    for (engine::Sprite* fill : {hpBarFill, hpBarPoison}) {
        if (!fill || !fill->getSpriteFrame()) continue;
        const engine::Rect& frame = fill->getSpriteFrame()->getRect();
        // The rectangle starts at the frame's own origin, because the frame may lie anywhere in a
        // shared texture.
        fill->setTextureRect(engine::Rect(frame.origin.x, frame.origin.y, shown * 100.0f, frame.size.height));
        if (ratio < 1.0f) fill->setColor(tint);
    }
    if (hpBarBack) hpBarBack->setVisible(ratio < 1.0f);
}

// Resets the values an enemy changes during a battle and derives its starting ones from the
// record. It reads the solver's rates, so the solver has to be set before.
void Enemy::initData(int side) {
    hitCount = 0;
    effectSlots = {};
    defenceRatios.fill(0.0f);
    const GameRawData* raw = rawData();
    const EnemyDefenseData* defence = raw && enemyData ? raw->getEnemyDefenseData(enemyData->enemy_defense_name) : nullptr;
    if (defence) {
        // The position in this list is the index by which a ratio is read later, so the order must
        // not change.
        defenceRatios = {defence->archer_damage_value,   defence->bomb_damage_value,     defence->magic_damage_value,
                         defence->slow_damage_value,     defence->tower_speeddown_value, defence->tower_poison_value,
                         defence->skill_damage_value,    defence->skill_speeddown_value, defence->skill_poison_value};
    }
    goalIndex = 0;
    state = 3;
    firstStep = engine::Vec2();
    stepDir = engine::Vec2();
    aniIndex = 0;
    alive = true;
    exiting = false;
    reachedGoal = false;
    oneShotRunning = false;
    casting = false;
    // A skill number of -1 in the record means no skill.
    hasSkill = enemyData && enemyData->enemy_skill != -1;
    skillUsed = false;
    skillTimer = 0.0f;
    hitPoints = maxHitPoints();
    speed = enemyData ? static_cast<float>(enemyData->enemy_speed) : 0.0f;
    if (PlayScene::m_gamemode == 2 && solver && solver->chmissionidx == 4) speed *= 1.3f;
    timeMoving = 0.0f;
    frameDistanceAccumulator = 0.0f;
    runFrame = 0;
    frameDistance = enemyData ? static_cast<float>(enemyData->enemy_framePixel) : 3.0f;
    baseOffset = currentOffset = targetOffset = engine::Vec2();
    roadBlockMask = 0;
    // The eight grid steps clockwise from (0, 1), begun at the start side.
    static const GridCell kSteps[8] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    // The double modulo also brings a negative side into 0 to 7. Side 2 begins at (1, 0) and goes
    // on with (1, -1); side -1 becomes 7 and begins at (-1, 1).
    for (int i = 0; i < 8; ++i) neighbourOrder[static_cast<size_t>(i)] = kSteps[(((side % 8) + 8) % 8 + i) % 8];
}

// --- states and animations -----------------------------------------------------------------------

void Enemy::idle() {
    // This also drops a running one-shot animation together with the callback at its end.
    if (sprite) sprite->stopAllActions();
}

float Enemy::speedFactor() const {
    const int index = solver ? solver->speedIndex : 0;
    return StageSolver::kSpeedFactors[index == 1 ? 1 : 0];
}

engine::Animation* Enemy::getAnimation(int number) const {
    if (number < 0 || number >= kAnimationCount) return nullptr;
    return animations[static_cast<size_t>(number)];
}

void Enemy::setAnimation(int number, engine::Animation* animation) {
    if (number < 0 || number >= kAnimationCount) return;
    engine::Animation*& slot = animations[static_cast<size_t>(number)];
    // The new animation is retained before the old one is released, so setting the one already in
    // the slot does not destroy it.
    if (animation) animation->retain();
    if (slot) slot->release();
    slot = animation;
}

int Enemy::getCharDir() const { return facingOf(stepDir); }

// Run, death and skill pictures start at 0, 8 and 16. getShownDir replaces the real facing by one
// that has pictures; without a sprite record the first of the group is used.
int Enemy::getAniIndex() const {
    const int facing = getCharDir();
    auto shown = [&](const _EnemyAniData* frames) { return frames ? frames->getShownDir(facing) : 0; };
    switch (state) {
        case 0: return shown(spriteData ? &spriteData->runFrames : nullptr);
        case 1: return 8 + shown(spriteData ? &spriteData->deadFrames : nullptr);
        case 2: return 16 + shown(spriteData ? &spriteData->skillFrames : nullptr);
        case 3: return kOtherAni;
        case 4: return kEntranceFrontAni + entranceChoice[static_cast<size_t>(facing)];
        default: return shown(spriteData ? &spriteData->runFrames : nullptr);
    }
}

// Plays the animation once and then calls the given method. The result is null when the slot is
// empty, which playOnce rules out before it calls.
engine::FiniteTimeAction* Enemy::getActionFunc(int number, void (Enemy::*then)()) {
    engine::Animation* animation = getAnimation(number);
    if (!animation) return nullptr;
    // Not the retaining member form: dieEnd drops the last reference from inside this call.
    engine::FiniteTimeAction* call = engine::CallFunc::create([this, then] { (this->*then)(); });
    return engine::Sequence::create(engine::Animate::create(animation), call, nullptr);
}

engine::Action* Enemy::getAction(int number) {
    engine::Animation* animation = getAnimation(number);
    if (!animation) return nullptr;
    engine::Action* action = engine::RepeatForever::create(engine::Animate::create(animation));
    // The tag lets the endless loop be found and stopped without touching the sprite's other
    // actions.
    action->setTag(kLoopActionTag);
    return action;
}

// Returns false when nothing can be played. The callback then does not come, and the caller has to
// do its work itself, as the death and skill cases in runAni do.
bool Enemy::playOnce(int number, float delay, void (Enemy::*then)()) {
    engine::Animation* animation = getAnimation(number);
    if (!sprite || !animation || animation->getFrames().empty()) return false;
    // Set before the action is built, because an Animate takes its duration from the animation
    // when it is created. At a speed factor of 1.5 a delay of 0.1 s becomes about 0.067 s.
    animation->setDelayPerUnit(delay / speedFactor());
    sprite->runAction(getActionFunc(number, then));
    return true;
}

void Enemy::showRunFrame(engine::Animation* animation, int frame) {
    if (!sprite || !animation) return;
    const auto& frames = animation->getFrames();
    if (frame < 0 || static_cast<size_t>(frame) >= frames.size()) return;
    sprite->setSpriteFrame(frames.at(static_cast<size_t>(frame))->getSpriteFrame());
}

// Enters a state, or carries on a walk by the distance and time of one step. Death, skill, state 3
// and entrance start a one-shot and return; only walking reaches the frame counting at the end.
void Enemy::runAni(Enemy_State state_, float dist, float dt) {
    state = state_;
    // A walk shows the same animation until the step direction turns: worked out once per turn.
    int number = 0;
    if (state == 0 && walkAniValid && stepDir == walkAniStep && spriteData == walkAniSprite) {
        number = walkAniNumber;
    } else {
        number = getAniIndex();
        walkAniValid = state == 0;
        walkAniStep = stepDir;
        walkAniSprite = spriteData;
        walkAniNumber = number;
    }
    const bool changed = number != aniIndex;
    aniIndex = number;
    timeMoving += dt;
    frameDistanceAccumulator += dist;
    const float delay = state >= 0 && state < static_cast<int>(frameDelays.size()) ? frameDelays[static_cast<size_t>(state)] : 0.1f;
    engine::Animation* animation = getAnimation(number);

    switch (state) {
        case 1:
            // Stops a cast or an entrance first, so that its callback cannot fire on a dying
            // enemy.
            if (sprite) sprite->stopAllActions();
            // Without an animation dieEnd runs inside this call and may destroy the enemy, so no
            // member may be used after it.
            if (!playOnce(number, delay, &Enemy::dieEnd)) dieEnd();
            return;
        case 2: {
            const size_t frames = animation ? animation->getFrames().size() : 0;
            if (frames > 0 && sprite) {
                casting = true;
                playOnce(number, delay, &Enemy::runSkill);
                // The effect is given the length of the whole cast: 8 frames of 0.1 s at a factor
                // of 1.5 last about 0.53 s. Without frames it gets a single frame delay and the
                // skill runs at once.
                runSkillEffectAni(static_cast<float>(frames) * delay / speedFactor());
            } else {
                runSkillEffectAni(delay);
                runSkill();
            }
            return;
        }
        case 3:
        case 4:
            // The flag is raised only if something plays, because otherAniEnd, which clears it, is
            // called from that animation.
            if (playOnce(number, delay, &Enemy::otherAniEnd)) oneShotRunning = true;
            return;
        default: break;
    }

    // Walking: the run frames follow the distance walked, not the time.
    if (changed) {
        // A turn starts the new walk at its first frame, and the distance gathered so far is
        // dropped.
        frameDistanceAccumulator = 0.0f;
        runFrame = 0;
        runFrameCount = animation ? static_cast<int>(animation->getFrames().size()) : 0;
        showRunFrame(animation, 0);
        return;
    }
    // A distance of zero or less would never use up the accumulator, and the loop below would not
    // end.
    if (!(frameDistance > 0.0f)) return;
    const int count = runFrameCount;
    const int before = runFrame;
    // A damaged record's tiny frame distance would take a long loop: the frames are counted at once.
    if (frameDistanceAccumulator > frameDistance * 64.0f) {
        // One frame fewer than fits is taken here and the loop does the rest. With a frame
        // distance of 3 and 200 gathered, floor(66.7) - 1 = 65 frames leave 5, and the loop takes
        // one more and leaves 2.
        const float whole = std::floor(frameDistanceAccumulator / frameDistance) - 1.0f;
        frameDistanceAccumulator -= whole * frameDistance;
        if (count > 0) runFrame = static_cast<int>((static_cast<long long>(runFrame) + static_cast<long long>(whole)) % count);
    }
    while (frameDistanceAccumulator > frameDistance) {
        frameDistanceAccumulator -= frameDistance;
        if (count > 0) runFrame = (runFrame + 1) % count;
    }
    if (runFrame != before) showRunFrame(animation, runFrame);
}

void Enemy::otherAniEnd() {
    oneShotRunning = false;
    casting = false;
}

// --- one step ----------------------------------------------------------------------------------

void Enemy::onTimer(float dt) {
    if (!alive) return;
    if (inPortal) {
        protalCheck(dt);
        return;
    }
    onMove(dt, stepDistance(dt));
    stepEffects(dt);
    resetZorder();
}

void Enemy::resetZorder() {
    if (!sprite) return;
    const float footY = getBasePointCenter().y;
    const bool sky = enemyData && enemyData->enemy_type == EnemyType_Sky;
    // Enemies lower on the screen are drawn in front: feet at y = 200 give 1848, feet at 300 give
    // 1748. Flying ones get a bonus on top.
    const int z = static_cast<int>(2048.0f - footY) + (sky ? kSkyZBonus : 0);
    // Reordering moves the sprite among all the layer's children: only when the order changes.
    if (sprite->getLocalZOrder() != z || !sprite->getParent()) sprite->setLocalZOrder(z);
}

// --- death -------------------------------------------------------------------------------------

void Enemy::deselect() {
    if (!solver || solver->selectedEnemy != this) return;
    setMainTarget(false);
    solver->selectedEnemy = nullptr;
    solver->refreshEnemyMainTargetInfo();
}

// An enemy that reached its goal, or that is removed without being killed, leaves at once with no
// death animation, no kill count and no death skill. A killed one is counted and then plays its
// death, with dieEnd at the end.
void Enemy::die(bool killed) {
    if (const char* sound = deathSoundOf(kind)) {
        if (AppManager* manager = AppManager::sharedAppManager()) manager->playSoundEffect(sound);
    }
    deselect();
    // A skill triggered by death is only prepared here. The checkSkill call in dieEnd follows once
    // the animation is over, unless skipDeathSkill is set.
    if (hasSkill && !skillUsed && enemyData && enemyData->enemy_trigger == EnemyTrigger_Die) {
        skillUsed = true;
        skillTimer = 1.0f;
    }
    alive = false;
    if (reachedGoal || !killed) {
        skipDeathSkill = true;
        dieEnd();
        return;
    }
    // Counted first: without a death animation the enemy is gone once runAni returns.
    if (solver) solver->checkGameInfoStageData(0, 1, false);
    runAni(1, 0, 0);
}

// The order matters: checkSkill still finds the solver, the sprite leaves the board next, and the
// release comes last because it may destroy the enemy.
void Enemy::dieEnd() {
    if (solver) solver->removeDyingEnemy(this);
    if (!skipDeathSkill) checkSkill(0);
    if (sprite) sprite->removeFromParent();
    // Off every list of the battle now; the last reference may go after the battle is gone.
    solver = nullptr;
    release();
}

// --- selection ---------------------------------------------------------------------------------

bool Enemy::OnClick_enemy(engine::Ref* sender, engine::Touch* touch, tagCLICK_EVENT_ID id, int tag, bool inside) {
    (void)sender;
    (void)touch;
    (void)tag;
    PlayScene* screen = solver ? solver->owner : nullptr;
    // While the battle screen has its touch listener switched off, enemies refuse taps as well.
    if (screen && screen->getTouchListener() && !screen->getTouchListener()->isEnabled()) return false;
    // A finger lifted outside the enemy selects nothing.
    if (!inside || !solver) return false;
    switch (id) {
        case CLICK_EVENT_BEGAN: {
            // The tap that a waiting player skill takes goes to the map, also while the battle's
            // tutorial holds the battle still for the fireball's target, pointing at this enemy.
            const bool tutorialTarget =
                screen && screen->tutorRunning && screen->tutorMode == 0 && screen->tutorStep == 13;
            // False lets the tap pass on to what lies below. With a skill armed in a running
            // battle the enemy therefore refuses the tap; otherwise it keeps it and is selected
            // when the finger is lifted.
            return !((solver->running || tutorialTarget) && solver->skillArmed);
        }
        case CLICK_EVENT_MOVED: return true;
        case CLICK_EVENT_ENDED:
            // The earlier enemy loses its marker before the pointer moves on, so just one enemy is
            // marked.
            if (solver->selectedEnemy && solver->selectedEnemy != this) solver->selectedEnemy->setMainTarget(false);
            solver->selectedEnemy = this;
            setMainTarget(true);
            solver->refreshEnemyMainTargetInfo();
            return true;
        default: return false;
    }
}

// Safe to repeat: a marker already there is found by its tag and kept, and switching off without
// one does nothing.
void Enemy::setMainTarget(bool on) {
    mainTarget = on;
    if (!sprite) return;
    engine::Node* marker = sprite->getChildByTag(kMarkerTag);
    if (!on) {
        if (marker) marker->removeFromParent();
        return;
    }
    if (marker) return;
    engine::Sprite* mark = engine::Sprite::createWithSpriteFrameName("game/monsterselect.webp");
    if (!mark) return;
    mark->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    mark->setPosition(engine::Vec2(footOffset.x, sprite->getContentSize().height));
    const float width = mark->getContentSize().width;
    // The marker takes half the body's width but is never enlarged and never goes below 0.3. For a
    // marker 50 wide, a body 40 wide gives 0.4, and one 20 wide gives 0.2, raised to 0.3.
    float scale = width > 0.0f ? std::min(1.0f, collideRect.size.width / width * 0.5f) : 1.0f;
    if (scale <= 0.3f) scale = 0.3f;
    mark->setScale(scale);
    mark->setTag(kMarkerTag);
    // The negative order draws the marker behind the enemy's own picture.
    sprite->addChild(mark, -1);
    mark->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.25f, engine::Vec2(0.0f, 4.0f)),
                                 engine::MoveBy::create(0.25f, engine::Vec2(0.0f, -4.0f)), nullptr)));
}

// --- queries -----------------------------------------------------------------------------------

void Enemy::markBodyChanged() {
    // The mark is set even without a solver; with one, the solver is told too, so that what it
    // keeps about this body can follow.
    bodyMarked = true;
    if (solver) solver->enemyBodyChanged(this);
}

engine::Vec2 Enemy::getBasePointCenter() {
    if (sprite) {
        const engine::Size& size = sprite->getContentSize();
        // The sprite's position is its centre, so the foot point is found from there. A picture of
        // 100 x 80 at (300, 200) with a foot offset of (50, 15) gives (300, 175).
        basePoint = sprite->getPosition() - (engine::Vec2(size.width / 2, size.height / 2) - footOffset);
    }
    // Without a sprite the point stored last is returned.
    return basePoint;
}

GridCell Enemy::getGoalPoint() {
    // The goal is remembered, so an index past the end of the list keeps returning the last goal
    // reached through it.
    if (goalIndex >= 0 && static_cast<size_t>(goalIndex) < goals.size()) currentGoal = goals[static_cast<size_t>(goalIndex)];
    return currentGoal;
}

// Finds the field for the current goal and the road blocks this enemy takes into account. It works
// out the goal as getGoalPoint does, but as a const method it does not store it. Null means there
// is no field, and both callers below pass that on.
const PathData* Enemy::getWaveField() const {
    if (!flowFields) return nullptr;
    GridCell goal = currentGoal;
    if (goalIndex >= 0 && static_cast<size_t>(goalIndex) < goals.size()) goal = goals[static_cast<size_t>(goalIndex)];
    return findField(*flowFields, goal, roadBlockMask);
}

const decltype(PathData::cameFrom)* Enemy::getWavePath() const {
    // The result points into the shared field and is no copy, so it is good only as long as that
    // field exists.
    const PathData* field = getWaveField();
    return field ? &field->cameFrom : nullptr;
}

const decltype(PathData::cost)* Enemy::getWaveCost() const {
    const PathData* field = getWaveField();
    return field ? &field->cost : nullptr;
}

GridCell Enemy::getNectLocation(const GridCell& at, int i) const {
    // Past the last waypoint the given cell comes back, so the caller sees no further step to
    // take.
    if (i < 0 || static_cast<size_t>(i) >= waypoints.size()) return at;
    return waypoints[static_cast<size_t>(i)];
}
