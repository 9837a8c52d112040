#pragma once
// The "tables" step: every readable balance table content/tables/<name>.json becomes the game's
// raw/<name>.dat (compact JSON, scrambled); the company table becomes the "#"/"|" text file
// raw/au_co_raw.dat, scrambled.

#include <json/value.h>

#include <string>

#include "tools/pack/pack_step.h"

namespace pack {

// Packs every table source under ctx.source / "tables"; a missing directory packs nothing.
bool packTables(PackContext& ctx);

// The company text of a parsed au_co source ({"companies": [{"name", "team": [{"unit", "delay"}]}]}).
// False with a message naming the element when the source cannot be written in that form.
bool companyText(const Json::Value& source, std::string& text, std::string& error);

}  // namespace pack
