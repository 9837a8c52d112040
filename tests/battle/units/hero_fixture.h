#pragma once
// Hero towers on the tower fixture's battle: every hero kind has a skill record of the test's
// own (all values 0 until a test writes them), and towers stand on bases of their own at any
// cell so that ranges can meet or miss.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "gamedata/tower_hero_skill_data.h"
#include "platform/audio/audio_engine.h"
#include "tests/battle/units/tower_fixture.h"

namespace hero_test {

class HeroTest : public tower_test::TowerTest {
protected:
    void SetUp() override {
        TowerTest::SetUp();
        for (int hero = 1; hero <= 9; ++hero) {
            auto* record = new TowerHeroSkillData();
            char name[32];
            std::snprintf(name, sizeof name, "tower_skill_hero_%d", hero);
            record->name = name;
            manager->gameRawData->heroTowerSkillList.push_back(record);
        }
    }

    TowerHeroSkillData* skill(int kind) const {
        char name[32];
        std::snprintf(name, sizeof name, "tower_skill_hero_%d", kind - tower_kind_hero_1 + 1);
        return manager->gameRawData->getHeroTowerSkillData(name);
    }

    // A tower of the kind on its own base at cell (cx, cy), its picture on the cell's centre;
    // hero kinds stand on hero bases. Built unless told otherwise.
    template <class T = Tower>
    T* buildAt(int kind, int cx, int cy, bool finish = true) {
        const int baseKind = kind >= tower_kind_hero_1 ? TowerBackGroundInfo::kHeroBase : TowerBackGroundInfo::kTowerBase;
        bases.push_back(std::make_unique<TowerBackGroundInfo>(cx, cy, baseKind, 0));
        solver->addTower(kind, 17.0f + 35.0f * cx, 17.0f + 35.0f * cy, bases.back().get());
        if (bases.back()->tower == nullptr) return nullptr;
        Tower* tower = solver->towerList.back();
        engine::ReleasePool::instance().drain();
        if (finish) tower->constructEnd();
        return dynamic_cast<T*>(tower);
    }

    // The projectiles fired so far, held by the test until takeBullets or the end.
    std::vector<Bullet*> bullets() const { return {solver->bulletList.begin(), solver->bulletList.end()}; }

    // One trigger now: the reload clock is brought to its end and the tower ticks once.
    static void triggerNow(Tower* tower) {
        tower->reloadElapsed = tower->getReloadThreshold();
        tower->onTimer(0.0f);
    }

    // The sound files played since the last call.
    static std::vector<std::string> takeSounds() {
        std::vector<std::string> files;
        for (const auto& call : audio::AudioEngine::getInstance()->findCalls("playEffect")) files.push_back(call.file);
        audio::AudioEngine::getInstance()->clearCallLog();
        return files;
    }
};

}  // namespace hero_test
