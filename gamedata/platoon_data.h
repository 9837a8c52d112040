#pragma once
// A spawn group of squads ("raw/au_pl.dat"), each with its delay, in release order.

#include <string>
#include <vector>

#include "gamedata/group_member.h"
#include "gamedata/squad_data.h"

class PlatoonData {
public:
    std::string name;
    std::vector<GroupMember<SquadData>> team;  // members owned by GameRawData's squad list
};
