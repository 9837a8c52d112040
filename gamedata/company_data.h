#pragma once
// A spawn group of platoons ("raw/au_co_raw.dat"), each with its delay, in release order.

#include <string>
#include <vector>

#include "gamedata/group_member.h"
#include "gamedata/platoon_data.h"

class CompanyData {
public:
    std::string name;
    std::vector<GroupMember<PlatoonData>> team;  // members owned by GameRawData's platoon list
};
