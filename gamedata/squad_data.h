#pragma once
// The smallest spawn group: enemies released together at one spawn point ("raw/au_sq.dat").
// A loaded squad has only its name and units; the wave loader's copies also get their order,
// delay, route and road-block mask.

#include <string>
#include <vector>

#include "platform/engine/types.h"

class SquadData {
public:
    SquadData() = default;
    SquadData(const SquadData&) = default;  // every field: the wave loader works on copies
    SquadData& operator=(const SquadData&) = default;

    int order = 0;        // sort key among the squads of a spawn point
    std::string name;
    std::vector<int> units;  // Enemy_Kind of each enemy, in creation order
    float delay = 0.0f;      // seconds after the previous squad released at the same spawn point
    bool spawned = false;
    std::vector<engine::Point> goals;  // route: portal cells, then the goal cell
    int roadBlockMask = 0;  // bit set of the road-block groups the routes respect
};
