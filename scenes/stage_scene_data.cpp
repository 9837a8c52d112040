// StageScene: what the screen shows of the stage, map and wave containers.

#include <span>
#include <string>

#include "battle/rules/stage_container.h"
#include "battle/rules/stage_data.h"
#include "battle/rules/stage_solver.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/raw_table_reader.h"
#include "kit/json_text.h"
#include "platform/engine/file_utils.h"
#include "scenes/stage_scene.h"

namespace {

// The three containers are read separately: stage data gives base counts and a map number, map
// data gives the background, wave data gives the figures of each level kind.
constexpr const char* kStageFile = "raw/stage_all.dat";
constexpr const char* kMapFile = "raw/map_all.dat";
constexpr const char* kWaveFile = "raw/wave.dat";

// The rows a mode reads: the shown stage or endless map, or every stage for the challenge list.
struct RowRange {
    int first = 0;
    int count = 0;
};

// Endless maps sit behind the stages in the same tables, so with first = 4 mode 0 reads row 4 and
// mode 1 reads row kStageCount + 4. Mode 2 ignores first.
RowRange rowsOfMode(int mode, int first) {
    if (mode == 2) return {0, StageScene::kStageCount};
    if (mode == 1) return {StageScene::kStageCount + first, 1};
    return {first, 1};
}

// The bounds check to make before a row indexes the per-row arrays.
bool isRow(int row) { return row >= 0 && row < StageScene::kRowCount; }

}  // namespace

int StageScene::getLevelKind(const std::string& name) { return StageSolver::getLevelKind(name); }

// Needs gamemode to be set, since it decides the rows. A row that fails to parse is skipped and
// keeps its earlier counts. With loadMap on, each parsed row also loads its map, so over several
// rows the last map that parses decides mapBgNo.
void StageScene::loadStageData(int first, bool loadMap) {
    const auto file = engine::FileUtils::getInstance()->getDataFromFile(kStageFile);
    if (!file) return;
    const std::span<const uint8_t> bytes(file->data(), file->size());
    const RowRange rows = rowsOfMode(gamemode, first);
    for (int row = rows.first; row < rows.first + rows.count; ++row) {
        if (!isRow(row)) continue;
        StageData entry;
        if (!entry.setStageDataByte(bytes, row, 0)) continue;
        towerBaseCnt[row] = entry.towerPointCount;
        heroBaseCnt[row] = entry.heroTowerPointCount;
        if (loadMap) loadMapData(entry.mapNumber);
    }
}

void StageScene::loadMapData(int mapNumber) {
    const auto file = engine::FileUtils::getInstance()->getDataFromFile(kMapFile);
    if (!file) return;
    StageData entry;
    // Map number 0 or less names no entry; the parser checks the index on both sides.
    if (entry.setMapDataByte(std::span<const uint8_t>(file->data(), file->size()), mapNumber - 1))
        mapBgNo = entry.backgroundNumber;
}

// Takes its rows from gamemode and stageIdx, so both must be set first. A row whose text does not
// parse is skipped without stopping the rows after it.
void StageScene::loadWaveData() {
    const auto file = engine::FileUtils::getInstance()->getDataFromFile(kWaveFile);
    if (!file) return;
    const std::span<const uint8_t> bytes(file->data(), file->size());
    const auto entries = parseContainer(bytes);
    if (!entries) return;  // a damaged offset table: every row stays 0
    const int entryCount = static_cast<int>(entries->size());
    const RowRange rows = rowsOfMode(gamemode, stageIdx);
    for (int row = rows.first; row < rows.first + rows.count; ++row) {
        if (row < 0 || !isRow(row)) continue;
        // Rows only grow, so once one lies past the last entry the rest do too.
        if (row >= entryCount) break;
        const ContainerEntry& entry = (*entries)[row];
        // The entry is copied because decBytes gets a writable buffer; the file's own bytes stay
        // as they were.
        std::string text(reinterpret_cast<const char*>(bytes.data()) + entry.start, entry.size);
        GameRawData::decBytes(text.data(), text.size());
        Json::Value root;
        if (!parseJsonText(text, root)) continue;
        for (const Json::Value& mode : raw_table::readArray(root, "Modes")) {
            const int kind = getLevelKind(raw_table::readText(mode, "name"));
            // A negative kind is a name the solver does not know; it must not become a column
            // index.
            if (kind < 0) continue;
            // The challenge list reads its three levels from columns 3 to 5 of these tables, at
            // level + 3. Life falls back to 1 where the other figures fall back to 0.
            stageWaveCnt[row][kind] = raw_table::readInt(mode, "wavecnt", 0);
            stageLife[row][kind] = raw_table::readInt(mode, "life", 1);
            stageBadge[row][kind] = raw_table::readInt(mode, "chmode", 0);
            stageMission[row][kind] = raw_table::readInt(mode, "chmissionidx", 0);
            stageRuby[row][kind] = raw_table::readInt(mode, "star1ruby", 0);
        }
    }
}
