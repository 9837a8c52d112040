#pragma once
// Shared pieces of the fuzz targets.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class GameRawData;

namespace fuzz_support {

// The JSON tables of the table target, in the order its first input byte picks them.
std::span<const char* const> tableFiles();

// Game-data tables with nothing loaded (no data files are on the search paths).
GameRawData* emptyTables();
// The bytes scrambled as a shipped data file.
std::string scrambled(const uint8_t* data, size_t size);
// Loads one table from its plain text.
void loadPlain(GameRawData& raw, const char* file, const std::string& text);
// A big-endian container of the entries, as the stage, map and wave files are packed; `words`
// fill the header's four unused words.
std::vector<uint8_t> container(const std::vector<std::vector<uint8_t>>& entries, const uint8_t (&words)[16] = {});
// Reads what a load left behind the way the game does: every lookup, frame list and expansion.
void touchTables(const GameRawData& raw);

}  // namespace fuzz_support
