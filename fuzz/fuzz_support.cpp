/*
 * Builds the inputs the fuzz targets feed to the game's loaders, then walks whatever a load left
 * in the tables. Plain text is scrambled before it reaches loadTableFromBytes, and raw entries are
 * packed into a container image. After a load, touchTables follows the records by kind, name and
 * stage, so a bad link left by damaged text is hit here.
 */
#include "fuzz/fuzz_support.h"

#include <vector>

#include "gamedata/battalion_data.h"
#include "gamedata/company_data.h"
#include "gamedata/enemy_sprite_data.h"
#include "gamedata/event_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/squad_data.h"
#include "kit/scramble.h"

namespace fuzz_support {

namespace {

// A table's position is the value that picks it: the target takes its first byte modulo 16, so 19
// picks entry 3, "raw/ht_sk.dat". Reordering the list makes saved inputs load other tables.
const char* const kTables[] = {
    "raw/to_up.dat",  "raw/to_sk.dat", "raw/ht_up.dat", "raw/ht_sk.dat", "raw/ht_so.dat", "raw/to_to.dat",
    "raw/gd_sk.dat",  "raw/en_de.dat", "raw/en_sk.dat", "raw/en_en.dat", "raw/en_bo.dat", "raw/en_spr.dat",
    "raw/au_sq.dat",  "raw/au_pl.dat", "raw/au_bt.dat", "raw/gd_evt.dat",
};

}  // namespace

std::span<const char* const> tableFiles() { return kTables; }

GameRawData* emptyTables() { return new GameRawData(); }

std::string scrambled(const uint8_t* data, size_t size) {
    return scrambledCopy(std::string(reinterpret_cast<const char*>(data), size));
}

void loadPlain(GameRawData& raw, const char* file, const std::string& text) {
    const std::string bytes = scrambledCopy(text);
    raw.loadTableFromBytes(file, bytes.data(), bytes.size());
}

std::vector<uint8_t> container(const std::vector<std::vector<uint8_t>>& entries, const uint8_t (&words)[16]) {
    std::vector<uint8_t> out;
    const auto u32 = [&out](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
    };
    u32(static_cast<uint32_t>(entries.size()));
    out.insert(out.end(), std::begin(words), std::end(words));
    // Offsets count from the end of the offset table, not from the start of the image. Entries of
    // 3 and 5 bytes get offsets 0 and 3 behind a 28-byte head (4 + 16 + 2 * 4), 36 bytes in all.
    uint32_t offset = 0;
    for (const std::vector<uint8_t>& entry : entries) {
        u32(offset);
        offset += static_cast<uint32_t>(entry.size());
    }
    for (const std::vector<uint8_t>& entry : entries) out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

namespace {

// The squads getSquadList returns belong to the caller, so each is counted and then deleted.
size_t expand(const GameRawData& raw, const std::string& name) {
    std::vector<SquadData*> list = raw.getSquadList(name, 3, 1000);
    size_t units = 0;
    for (SquadData* squad : list) {
        units += squad->units.size();
        delete squad;
    }
    return units;
}

}  // namespace

void touchTables(const GameRawData& raw) {
    // Volatile, so the compiler cannot drop the reads whose results go nowhere else.
    volatile size_t sink = 0;
    for (const EnemySpriteData* sprite : raw.enemySpriteList) {
        for (int type = -1; type <= 3; ++type) {
            const _EnemyAniData* ani = sprite->getAniData(type);
            for (int facing = -1; facing <= 8; ++facing) {
                float time = 0.0f;
                if (const std::vector<std::string>* frames = sprite->getFileList(type, facing, &time))
                    sink = sink + frames->size();
                if (ani) sink = sink + ani->getFrames(ani->getShownDir(facing))->size();
            }
        }
    }
    for (const SquadData* squad : raw.squadList) sink = sink + expand(raw, squad->name);
    for (const PlatoonData* platoon : raw.platoonList) sink = sink + expand(raw, platoon->name);
    for (const CompanyData* company : raw.companyList) sink = sink + expand(raw, company->name);
    for (const BattalionData* battalion : raw.battalionList) sink = sink + expand(raw, battalion->name);
    // Starts at -1, the kind a record holds when its name is unknown.
    for (int kind = -1; kind <= 47; ++kind) {
        sink = sink + (raw.getEnemyData(kind) != nullptr) + (raw.getBossData(kind) != nullptr);
        sink = sink + (raw.getEnemyDefenseData(kind) != nullptr);
    }
    for (const EventData* event : raw.eventList)
        if (const EventData* found = raw.getEventData(event->stage)) sink = sink + found->cuts.size();
}

}  // namespace fuzz_support
