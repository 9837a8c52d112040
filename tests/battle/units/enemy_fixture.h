#pragma once
// Enemies in a running battle screen (so their actions play on the director's virtual time),
// on a small grid drawn in text, with sprite frames registered in the sizes a test asks for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/rules/path_map.h"
#include "battle/units/enemy.h"
#include "battle/units/enemy_default.h"
#include "gamedata/enemy_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/squad_data.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/scene.h"
#include "platform/engine/sprite_frame.h"
#include "platform/engine/sprite_frame_cache.h"
#include "platform/engine/texture.h"
#include "tests/battle/rules/stage_solver_fixture.h"

namespace enemy_test {

constexpr int kCell = 35;  // the sample stages' cell size

class EnemyTest : public solver_test::SolverTest {
protected:
    void SetUp() override {
        SolverTest::SetUp();
        solver = startBattle();
        ASSERT_NE(solver, nullptr);
        manager->soundLoad();
        engine::Director* director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("test"));
        engine::Scene* stageScene = engine::Scene::create();
        stageScene->addChild(sceneOf(solver));
        director->runWithScene(stageScene);
        director->mainLoop(1.0f / 60);
        sheet = engine::Texture2D::createWithSize("enemy-sheet", 256, 256);
        sheet->retain();
    }
    void TearDown() override {
        solver->removeAllEnemy();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        sheet->release();
        engine::Director::getInstance()->end();
        SolverTest::TearDown();
    }

    void addFrame(const std::string& name, float width, float height) {
        engine::SpriteFrame* frame = engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, width, height));
        frame->setOriginalSize(engine::Size(width, height));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
    }
    // The main picture and every run, death and skill frame the kind's sprite record names.
    void addFramesOf(int kind, float width, float height) {
        const EnemySpriteData* record = spriteRecord(kind);
        ASSERT_NE(record, nullptr) << kind;
        addFrame("char/" + record->enemy_main + ".webp", width, height);
        for (int type = 0; type < 3; ++type) {
            for (int dir = 0; dir < 8; ++dir) {
                const std::vector<std::string>* names = record->getFileList(type, dir, nullptr);
                for (const std::string& name : *names) addFrame("char/" + name + ".webp", width, height);
            }
        }
    }
    const EnemySpriteData* spriteRecord(int kind) const {
        const EnemyData* data = manager->gameRawData->getEnemyData(kind);
        return data ? manager->gameRawData->getEnemySpriteData(data->name) : nullptr;
    }

    // The grid from rows of text, row y = index: '#' a wall, anything else free. Fields toward
    // every goal and portal with mask 0; the map is exactly the grid.
    void setGrid(const std::vector<std::string>& rows, const std::vector<GridCell>& goals,
                 const std::vector<GridCell>& portals = {}) {
        const int width = static_cast<int>(rows.at(0).size()), height = static_cast<int>(rows.size());
        solver->grid.init(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') solver->grid.add_rect(x, y, 1, 1);
            }
        }
        solver->pathMap.clear();
        computeFlowFields(solver->pathMap, solver->grid, solver->finder, portals, goals, {0});
        StageData& stage = *solver->stageData;
        stage.cellSize = kCell;
        stage.mapWidth = width * kCell;
        stage.mapHeight = height * kCell;
        stage.clearPortalPointData();
        for (const GridCell& portal : portals) stage.addPortalPointData(portal.x, portal.y);
    }

    // An enemy of the kind spawned on the cell by the factory, as unit 1 of a group of `group`.
    Enemy* spawn(int kind, GridCell at, const std::vector<GridCell>& goals, int group = 1, int side = 0) {
        SquadData squad;
        for (const GridCell& goal : goals) squad.goals.push_back(goal);
        solver->spawnFormation.clear();
        solver->spawnFormation.unitCount = group;
        const size_t before = solver->enemyList.size();
        solver->addEnemy(kind, -1, side, &squad, at, 0);
        if (solver->enemyList.size() == before) return nullptr;
        return solver->enemyList.back();
    }

    // Battle steps of the enemies alone.
    void walk(int steps) {
        for (int i = 0; i < steps; ++i) {
            solver->onTimerEnemy(StageSolver::kFixedStep);
            solver->checkEnemy();
        }
    }
    // The engine's virtual time (actions).
    static void run(float seconds) {
        for (float t = 0; t < seconds; t += 0.01f) engine::Director::getInstance()->mainLoop(0.01f);
    }

    static std::vector<std::string> sounds() {
        std::vector<std::string> files;
        for (const audio::CallRecord& call : audio::AudioEngine::getInstance()->findCalls("playEffect"))
            files.push_back(call.file);
        return files;
    }

    StageSolver* solver = nullptr;
    engine::Texture2D* sheet = nullptr;
};

}  // namespace enemy_test
