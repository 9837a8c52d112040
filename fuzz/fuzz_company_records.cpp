// Drives the company text records ("#" records of "|" fields) with arbitrary text, over a small
// fixed set of squads and platoons so that member names resolve, then expands every company.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gamedata/game_raw_data.h"

namespace {

GameRawData* tablesWithPlatoons() {
    GameRawData* raw = fuzz_support::emptyTables();
    fuzz_support::loadPlain(*raw, "raw/au_sq.dat",
                            R"({"squads":[{"name":"sq_a","team":[{"unit":"enemy_kind_orc"}]},)"
                            R"({"name":"sq_b","team":[{"unit":"enemy_kind_wolf"},{"unit":"enemy_kind_bat"}]}]})");
    fuzz_support::loadPlain(*raw, "raw/au_pl.dat",
                            R"({"platoons":[{"name":"pl_a","team":[{"unit":"sq_a","delay":1},{"unit":"sq_b","delay":2}]},)"
                            R"({"name":"pl_b","team":[{"unit":"sq_b","delay":0}]}]})");
    return raw;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static GameRawData* raw = tablesWithPlatoons();
    const std::string bytes = fuzz_support::scrambled(data, size);
    raw->loadTableFromBytes("raw/au_co_raw.dat", bytes.data(), bytes.size());
    fuzz_support::touchTables(*raw);
    return 0;
}
