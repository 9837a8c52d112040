#pragma once
// The "stages" pack step: content/stages/ (maps as ASCII grids, the stage list, waves per
// stage, decorations; see content/stages/README.md) -> "raw/stage_all.dat", "raw/map_all.dat",
// "raw/wave.dat" and "raw/gd_obj.dat".

#include <cstdint>
#include <vector>

#include "tools/pack/pack_step.h"

namespace pack {

// A container image of the entries: count, four zero words, offsets relative to the end of
// the offset table, then the entries back to back.
std::vector<uint8_t> packContainer(const std::vector<std::vector<uint8_t>>& entries);

// The step itself (registered as "stages").
bool packStages(PackContext& ctx);

}  // namespace pack
