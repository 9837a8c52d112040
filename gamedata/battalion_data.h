#pragma once
// A spawn group of companies ("raw/au_bt.dat"), each with its delay, in release order.

#include <string>
#include <vector>

#include "gamedata/company_data.h"
#include "gamedata/group_member.h"

class BattalionData {
public:
    std::string name;
    std::vector<GroupMember<CompanyData>> team;  // members owned by GameRawData's company list
};
