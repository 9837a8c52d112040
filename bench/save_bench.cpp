// Parsing one full save: the text that every launch and every cloud delivery goes through.

#include <benchmark/benchmark.h>

#include <string>

#include "app/save_data.h"
#include "kit/scramble.h"

namespace {

// A save well into the game: every stage played, every code set, large amounts.
std::string fullSave() {
    SaveData save;
    save.setSaveName("A Player Name From The Service");
    save.setSaveSvrNameOn(true);
    save.setSaveIdx(123456);
    for (int slot = 0; slot < SaveData::kUpgradeSlotCount; ++slot) {
        save.setUpgradeState(slot, 1);
        save.setUpgradeEndTime(slot, 1700000000000 + slot * 60000);
    }
    save.setVipEndTime(1800000000000);
    for (int mode = 0; mode < SaveData::kModeCount; ++mode)
        for (int level = 0; level < SaveData::kLevelCount; ++level) {
            save.setQuestIndex(mode, level, 12);
            for (int stage = 0; stage < SaveData::stageCount(mode, level); ++stage) {
                save.setSingleStageStarPoint(mode, level, stage, 3);
                save.setSingleStageScore(mode, level, stage, 987654321 + stage);
                save.setSingleStageLocked(mode, level, stage, 1);
                save.setSingleStageCleared(mode, level, stage, 1);
            }
        }
    for (int main = 0; main < SaveData::kAppDataMainCount; ++main)
        for (int sub = 0; sub < SaveData::appDataSubCount(main); ++sub)
            save.setAppDataHundredths(main, sub, 1234567 + main * 100 + sub);
    return scrambledCopy(save.toJsonStr());
}

void BM_ParseFullSave(benchmark::State& state) {
    const std::string file = fullSave();
    for (auto _ : state) {
        std::string text = scrambledCopy(file);
        SaveData save;
        benchmark::DoNotOptimize(save.setData(text));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_ParseFullSave);

void BM_WriteFullSaveText(benchmark::State& state) {
    SaveData save;
    save.setSaveIdx(1);
    save.setData(scrambledCopy(fullSave()));
    for (auto _ : state) benchmark::DoNotOptimize(save.toJsonStr());
}
BENCHMARK(BM_WriteFullSaveText);

}  // namespace
