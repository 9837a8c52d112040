#pragma once
// Player skills on a running battle screen: the packed sample content's battle pictures and
// sounds, a battle started on an empty stage (no wave is ever called), probe enemies that
// record what the skills do to them, and a clock that steps the engine in frames of 1/60 s, so
// the screen's battle timer and the animations run as in the game.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy.h"
#include "battle/units/skill.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/hero_skill_data.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite.h"
#include "platform/engine/sprite_frame_cache.h"
#include "tests/app/app_manager_fixture.h"

namespace skill_test {

constexpr int kFire = 0, kMeteo = 1, kSticky = 2;
constexpr float kFrame = 1.0f / 60.0f;

// An enemy that records, stamped with the battle time, what the skill areas give it.
class ProbeEnemy : public Enemy {
public:
    Enemy* func() override { return this; }
    struct Hit {
        bool damage;  // false: the side effects (slow, poison)
        float at;
    };
    // Without a sprite the collision box is in map pixels: a small square on `centre`.
    ProbeEnemy(engine::Vec2 centre, const float* clock_) : clock(clock_) {
        alive = true;
        collideRect = engine::Rect(centre.x - 1, centre.y - 1, 2, 2);
    }
    void setDamage(Skill* skill, HeroSkillData* data, float mul) override {
        (void)skill;
        (void)data;
        (void)mul;
        hits.push_back({true, *clock});
    }
    void setSubSkillDamage(Skill* skill) override {
        (void)skill;
        hits.push_back({false, *clock});
    }
    int count(bool damage) const {
        int n = 0;
        for (const Hit& hit : hits) n += hit.damage == damage ? 1 : 0;
        return n;
    }

    const float* clock;
    std::vector<Hit> hits;
};

class SkillTest : public app_test::AppManagerTest {
protected:
    void SetUp() override {
        AppManagerTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GRENDMOOR_CONTENT_DIR) + "/gfx/game/small", GRENDMOOR_CONTENT_DIR});
        forgetSounds();
        ASSERT_TRUE(manager->soundLoad());
        savedRaw_ = manager->gameRawData;
        manager->gameRawData = new GameRawData();  // the skill records are set by each test
        manager->saveData = std::make_unique<SaveData>();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        loadBattlePictures();

        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        scene = PlayScene::create();
        scene->retain();
        engine::Scene* stageScene = engine::Scene::create();
        stageScene->addChild(scene);
        director->runWithScene(stageScene);
        director->mainLoop(kFrame);
        engine::ReleasePool::instance().drain();
        solver = scene->stageSolver;
        ASSERT_NE(solver, nullptr);
        solver->startGame();
        scene->schedule(&PlayScene::onBattleTimer, 0.02f);
        for (int i = 0; i < StageSolver::kSkillCount; ++i) setRecord(i, 0.5f, 0.0f, 1.0f);
        audio::AudioEngine::getInstance()->clearCallLog();
    }

    void TearDown() override {
        solver->removeAllSkill();
        releaseHeld();
        solver->removeAllEnemy();
        engine::Director::getInstance()->end();
        scene->release();
        engine::ReleasePool::instance().drain();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        delete manager->gameRawData;
        manager->gameRawData = savedRaw_;
        AppManagerTest::TearDown();
    }

    void loadBattlePictures() {
        for (const char* list : {"effect.plist", "game.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(list);
    }

    // The battle's record of skill `kind`: range 100 with the given fall time, lasting time and
    // effect tick.
    void setRecord(int kind, float readyTime, float maintainTime, float damageTick) {
        HeroSkillData& r = solver->heroSkillData[kind];
        r.skill_range = 100;
        r.skill_readyTime = readyTime;
        r.skill_maintainTime = maintainTime;
        r.skill_damagetick = damageTick;
    }

    // Casts skill `kind` through the factory at `at`; the test holds a reference of its own, so
    // the skill can still be inspected once the sweep has ended it.
    Skill* cast(int kind, engine::Vec2 at = engine::Vec2(300, 200), float stagger = 0.0f) {
        solver->addSkill(kind, at, stagger);
        Skill* skill = solver->skillList.back();
        skill->retain();
        held.push_back(skill);
        return skill;
    }
    void releaseHeld() {
        for (Skill* skill : held) skill->release();
        held.clear();
    }

    ProbeEnemy* probeAt(engine::Vec2 centre = engine::Vec2(300, 200)) {
        auto* enemy = new ProbeEnemy(centre, &battleTime);
        solver->enemyList.push_back(enemy);
        return enemy;
    }

    // One engine frame: the screen's battle timer and the animations move on.
    void frame() {
        engine::Director::getInstance()->mainLoop(kFrame);
        engine::ReleasePool::instance().drain();
        realTime += kFrame;
        battleTime = realTime * StageSolver::kSpeedFactors[solver->speedIndex];
    }
    // Frames for `seconds` of battle time.
    void run(float seconds) {
        const float until = battleTime + seconds;
        while (battleTime < until - 1e-4f) frame();
    }
    // Frames until `done` holds, at most `limit` seconds of battle time; the battle time it
    // took, or -1 when it never held.
    float runUntil(const std::function<bool()>& done, float limit = 10.0f) {
        const float start = battleTime;
        while (!done()) {
            if (battleTime - start > limit) return -1.0f;
            frame();
        }
        return battleTime - start;
    }
    bool ended(Skill* skill) const {
        for (Skill* live : solver->skillList)
            if (live == skill) return false;
        return true;
    }
    size_t soundsPlayed(const std::string& file) const {
        return audio::AudioEngine::getInstance()->findCalls("playEffect", "mfx/" + file).size();
    }

    PlayScene* scene = nullptr;
    StageSolver* solver = nullptr;
    std::vector<Skill*> held;
    float realTime = 0.0f;
    float battleTime = 0.0f;

private:
    GameRawData* savedRaw_ = nullptr;
};

}  // namespace skill_test
