#pragma once
// A spawn group of companies ("raw/au_bt.dat"), each with its delay, in release order.

#include <string>
#include <vector>

#include "battle/rules/group_member.h"
#include "battle/rules/company_data.h"

class BattalionData {
public:
    std::string name;
    std::vector<GroupMember<CompanyData>> team;  // members owned by GameRawData's company list
};
