// Drives the stage start and the first few hundred steps of a battle with a damaged stage, map
// and wave entry, over the game data of the packed sample content.
//
// The input is a container of three entries: the stage entry, the map entry (a grid of at most
// 64 cells each way) and the wave entry's unscrambled JSON text. Bytes 4-6 of its header (words nobody reads) pick the mode,
// the level and the stage. The entries are written as the game's three files, each at the
// index the battle reads it from, into a directory searched before the packed content; then
// the stage starts and, when it loads, the battle is played with early calls and kills.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_manager.h"
#include "app/save_data.h"
#include "battle/rules/stage_container.h"
#include "battle/rules/stage_loader.h"
#include "battle/rules/stage_solver.h"
#include "battle/scene/play_scene.h"
#include "battle/units/enemy.h"
#include "fuzz/fuzz_support.h"
#include "gamedata/game_raw_data.h"
#include "kit/game_random.h"
#include "kit/scramble.h"
#include "platform/android/java_handlers.h"
#include "platform/android/log.h"
#include "platform/audio/audio_engine.h"
#include "platform/engine/director.h"
#include "platform/engine/file_utils.h"
#include "platform/engine/ref.h"
#include "platform/engine/scheduler.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 300;
// The stage start searches the whole grid once per goal, portal and road-block mask: a grid
// past the packed maps' size (37 x 21) by this much keeps every input fast, and the map
// reader's own limits are tested and fuzzed (fuzz_stage_containers) on their own.
constexpr int kMaxGridCells = 64;
// An entry number beyond this is written as a lone entry, so the load fails as for a missing one.
constexpr int kMaxPlacedIndex = 64;

struct Battlefield {
    fs::path files;  // searched first: the three files of the input
};

void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A container whose entry `index` is `entry`; the entries in front of it are empty.
std::vector<uint8_t> placedAt(std::span<const uint8_t> entry, int index) {
    std::vector<std::vector<uint8_t>> entries(static_cast<size_t>(index));
    entries.emplace_back(entry.begin(), entry.end());
    return fuzz_support::container(entries);
}

int u16At(std::span<const uint8_t> entry, size_t at) {
    return entry.size() >= at + 2 ? (entry[at] << 8) | entry[at + 1] : 0;
}

int placedIndex(int number) { return number >= 1 && number <= kMaxPlacedIndex ? number - 1 : 0; }

const Battlefield& battlefield() {
    static const Battlefield field = [] {
        Battlefield f;
        std::string pattern = (fs::temp_directory_path() / "grendmoor-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        f.files = fs::path(pattern) / "files";
        fs::create_directories(f.files / "raw");
        fs::create_directories(fs::path(pattern) / "writable");
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
        files->setSearchPaths({f.files.string() + "/", GRENDMOOR_CONTENT_DIR});
        files->setWritablePath(pattern + "/writable/");
        AppManager* manager = AppManager::sharedAppManager();
        manager->initSaveData();
        // Every tower and enemy kind met already: the battle then writes no save for them.
        for (int kind = 0; kind < 20; ++kind) manager->saveData->setAppData(2, kind, 1);
        for (int kind = 0; kind <= 44; ++kind) manager->saveData->setAppData(6, kind, 1);
        delete manager->gameRawData;
        manager->gameRawData = new GameRawData();
        return f;
    }();
    return field;
}

void play(StageSolver* solver) {
    solver->startGame();
    for (int step = 0; step < kSteps && !solver->ended; ++step) {
        if (step % 40 == 1) solver->stageWaveStart(243, 687);
        if (step % 45 == 0) {
            const std::list<Enemy*> live = solver->enemyList;
            for (Enemy* enemy : live) {
                enemy->alive = false;
                solver->removeEnemy(enemy);
            }
        }
        solver->stageSolverTimer(StageSolver::kFixedStep);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Battlefield& field = battlefield();
    const std::span<const uint8_t> bytes(data, size);
    const std::optional<std::vector<ContainerEntry>> entries = parseContainer(bytes);
    if (!entries || entries->size() != 3) return 0;
    const std::span<const uint8_t> stage = bytes.subspan((*entries)[0].start, (*entries)[0].size);
    const std::span<const uint8_t> map = bytes.subspan((*entries)[1].start, (*entries)[1].size);
    const std::span<const uint8_t> wave = bytes.subspan((*entries)[2].start, (*entries)[2].size);
    if (u16At(map, 18) > kMaxGridCells || u16At(map, 20) > kMaxGridCells) return 0;

    PlayScene::m_gamemode = data[4] % 3;
    PlayScene::m_levelIdx = data[5] % 3;
    PlayScene::m_stageIdx = data[6] % 25;
    if (PlayScene::m_gamemode == 1) PlayScene::m_stageIdx %= 5;
    PlayScene::challenge_mission_index = 0;
    PlayScene::challenge_mission_removeTowerBackCnt = 0;
    vlutils::srand(7);

    const std::string scrambledWave =
        scrambledCopy(std::string(reinterpret_cast<const char*>(wave.data()), wave.size()));
    const std::vector<uint8_t> waveBytes(scrambledWave.begin(), scrambledWave.end());
    writeFile(field.files / "raw/stage_all.dat",
              placedAt(stage, stageEntryIndex(PlayScene::m_stageIdx, PlayScene::m_gamemode)));
    writeFile(field.files / "raw/map_all.dat", placedAt(map, placedIndex(u16At(stage, 10))));
    writeFile(field.files / "raw/wave.dat", placedAt(waveBytes, placedIndex(u16At(stage, 0))));

    PlayScene* scene = PlayScene::create();
    scene->retain();
    if (scene->stageStart()) play(scene->stageSolver);
    scene->release();
    engine::ReleasePool::instance().drain();
    // The stand-ins keep what the battle did (Java calls, sounds still playing, log lines) and
    // the scheduler lets go of a released screen's timers at its next tick: with those emptied
    // a run leaves nothing behind, and libFuzzer's leak check need not scan the heap after
    // every input.
    android::JavaHandlers::instance().clearCalls();
    audio::AudioEngine::end();
    android::clearLog();
    engine::Director::getInstance()->getScheduler()->update(0.0f);
    return 0;
}
