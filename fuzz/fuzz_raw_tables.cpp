// Drives the JSON table loaders with arbitrary text. The first byte picks the table; the rest
// is the table's text, scrambled here as the shipped files are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/rules/game_raw_data.h"
#include "fuzz/fuzz_support.h"

namespace {

const char* const kTables[] = {
    "raw/to_up.dat",  "raw/to_sk.dat", "raw/ht_up.dat", "raw/ht_sk.dat", "raw/ht_so.dat", "raw/to_to.dat",
    "raw/gd_sk.dat",  "raw/en_de.dat", "raw/en_sk.dat", "raw/en_en.dat", "raw/en_bo.dat", "raw/en_spr.dat",
    "raw/au_sq.dat",  "raw/au_pl.dat", "raw/au_bt.dat", "raw/gd_evt.dat",
};
constexpr size_t kTableCount = sizeof kTables / sizeof kTables[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static GameRawData* raw = fuzz_support::emptyTables();
    const std::string bytes = fuzz_support::scrambled(data + 1, size - 1);
    raw->loadTableFromBytes(kTables[data[0] % kTableCount], bytes.data(), bytes.size());
    fuzz_support::touchTables(*raw);
    return 0;
}
