// Drives the JSON table loaders with arbitrary text. The first byte picks the table; the rest
// is the table's text, scrambled here as the shipped files are.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gamedata/game_raw_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static GameRawData* raw = fuzz_support::emptyTables();
    const std::string bytes = fuzz_support::scrambled(data + 1, size - 1);
    const std::span<const char* const> tables = fuzz_support::tableFiles();
    raw->loadTableFromBytes(tables[data[0] % tables.size()], bytes.data(), bytes.size());
    fuzz_support::touchTables(*raw);
    return 0;
}
