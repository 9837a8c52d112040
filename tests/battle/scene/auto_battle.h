#pragma once
// Whole battles played by auto-play alone, as the game plays them: the battle sprite-sheet set
// loaded, the battle screen made by PlayScene::scene() and run by the director in frames of
// 1/60 s, so the screen's battle timer drives the rules and actions play the animations.
//
// Each battle starts from a fresh save and the given seed of the game's generator; the runner
// needs the packed content and a writable directory. Used by the whole-battle tests and the
// auto-play benchmark.

#include <cstdint>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "gamedata/game_raw_data.h"
#include "kit/game_random.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/gl_view.h"
#include "platform/engine/ref.h"
#include "platform/engine/scene.h"
#include "platform/engine/settings_store.h"
#include "platform/engine/sprite_frame_cache.h"

namespace auto_battle {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kStatisticCount = 16;  // the play statistics, app data (9, 0-15)

struct Outcome {
    bool ended = false;
    bool won = false;
    float life = 0.0f;
    float gold = 0.0f;
    int waveCounter = 0;
    int64_t score = 0;
    std::vector<float> statistics;  // app data (9, i)
    double battleSeconds = 0.0;     // battle time the screen's timer handed to the rules
    int frames = 0;

    // Towers built, by the statistics of the four lines.
    float towersBuilt() const {
        float n = 0.0f;
        for (int i = 1; i <= 4 && i < static_cast<int>(statistics.size()); ++i) n += statistics[static_cast<size_t>(i)];
        return n;
    }
    bool sameEnd(const Outcome& o) const {
        return ended == o.ended && won == o.won && life == o.life && gold == o.gold && waveCounter == o.waveCounter &&
               score == o.score && statistics == o.statistics;
    }
};

class Runner {
public:
    Runner(const std::string& contentDir, const std::string& writableDir) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(contentDir);
        files->setSearchPaths({contentDir + "/gfx/game/small", contentDir});
        files->setWritablePath(writableDir);
        engine::SettingsStore::destroyInstance();
        audio::AudioEngine::end();
        manager = AppManager::sharedAppManager();
        director = engine::Director::getInstance();
        director->setOpenGLView(engine::GLView::create("auto-battle"));
        // The frames of the battle set (the enciphered textures hold no pixels here anyway).
        for (const std::string& sheet : AppManager::resourceSheets(2)) {
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet + ".plist");
        }
        delete manager->gameRawData;
        manager->gameRawData = new GameRawData();
    }

    ~Runner() {
        leave();
        director->end();
        director->mainLoop(kFrame);
        engine::SettingsStore::destroyInstance();
        audio::AudioEngine::end();
    }

    // The battle set's frames are in the cache.
    bool sheetsLoaded() const {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("game/skillrange.webp") != nullptr;
    }

    // Sets up the battle of stage `stage` (stage mode) at `level` and speed index `speed`,
    // auto-play on, the first wave not called yet. False when the stage cannot be loaded.
    bool start(int stage, int level, int speed, uint32_t seed) {
        leave();
        manager->initSaveData();
        manager->setGameSpeed(speed);
        vlutils::srand(seed);
        PlayScene::m_gamemode = 0;
        PlayScene::m_stageIdx = stage;
        PlayScene::m_levelIdx = level;
        PlayScene::challenge_mission_index = 0;
        PlayScene::challenge_mission_removeTowerBackCnt = 0;
        PlayScene::stage_hard_unlimited_on = false;

        engine::Scene* root = PlayScene::scene();
        for (engine::Node* child : root->getChildren()) {
            if (auto* found = dynamic_cast<PlayScene*>(child)) screen = found;
        }
        if (!screen) return false;
        screen->retain();
        if (director->getRunningScene()) {
            director->replaceScene(root);
        } else {
            director->runWithScene(root);
        }
        director->mainLoop(kFrame);
        solver = screen->stageSolver;
        if (!solver || !screen->stageStart()) return false;
        solver->startGame();
        solver->setAuto(true);
        return true;
    }

    // One engine frame.
    void frame() {
        director->mainLoop(kFrame);
        ++frames;
    }

    // Frames until the battle ends or `maxBattleSeconds` of battle time have passed.
    Outcome playToEnd(double maxBattleSeconds) {
        const double factor = StageSolver::kSpeedFactors[manager->getGameSpeed() == 1 ? 1 : 0];
        const int maxFrames = static_cast<int>(maxBattleSeconds / factor / kFrame) + 1;
        frames = 0;
        while (!solver->ended && frames < maxFrames) frame();
        return outcome(factor);
    }

    Outcome play(int stage, int level, int speed, uint32_t seed, double maxBattleSeconds) {
        if (!start(stage, level, speed, seed)) return Outcome();
        return playToEnd(maxBattleSeconds);
    }

    AppManager* manager = nullptr;
    engine::Director* director = nullptr;
    PlayScene* screen = nullptr;  // retained while its battle is the current one
    StageSolver* solver = nullptr;
    int frames = 0;

private:
    Outcome outcome(double factor) const {
        Outcome o;
        o.ended = solver->ended != 0;
        o.won = solver->won != 0;
        o.life = solver->stageData->getLife();
        o.gold = solver->stageData->getResource();
        o.waveCounter = solver->waveCounter;
        o.score = solver->score;
        for (int i = 0; i < kStatisticCount; ++i) o.statistics.push_back(manager->saveData->getAppData(9, i));
        o.frames = frames;
        o.battleSeconds = frames * static_cast<double>(kFrame) * factor;
        return o;
    }

    // The screen of the last battle off the manager's lists, as its exit would take it off.
    void leave() {
        if (!screen) return;
        manager->removeVlPlayGameListener(screen);
        manager->inBattle = false;
        if (manager->getMainLayer() == screen) manager->setMainLayer(nullptr);
        screen->release();
        screen = nullptr;
        solver = nullptr;
    }
};

}  // namespace auto_battle
