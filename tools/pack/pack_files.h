#pragma once
// File helpers shared by the pack steps.

#include <json/value.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/pack/pack_step.h"

namespace pack {

// Reads a JSON source file; records an error naming the file on failure.
bool readJsonSource(PackContext& ctx, const std::filesystem::path& file, Json::Value& out);

// Writes bytes, creating the parent directories; records an error on failure.
bool writeBytes(PackContext& ctx, const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
bool writeText(PackContext& ctx, const std::filesystem::path& file, const std::string& text);

// Writes the text scrambled with the game-data key, as the game's "raw/" tables are shipped.
bool writeScrambled(PackContext& ctx, const std::filesystem::path& file, const std::string& text);
// A compact JSON text of the value (what the game's tables hold).
std::string compactJson(const Json::Value& value);

// Copies a file or a whole directory tree as it stands.
bool copyTree(PackContext& ctx, const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace pack
