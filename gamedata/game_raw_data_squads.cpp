// The expansion of a spawn-group name into the squads a wave releases.

#include "gamedata/battalion_data.h"
#include "gamedata/company_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/squad_data.h"

namespace {

// Walks a group depth-first. The delay carried in adds to the first member's own delay only,
// so a group's delay moves the group as a whole and the gaps inside it stay as the data give.
class SquadExpansion {
public:
    explicit SquadExpansion(int firstOrder) : order_(firstOrder) {}

    void squad(const SquadData& squad, float delay) {
        auto* copy = new SquadData(squad);
        copy->order = order_++;
        copy->delay = delay;
        result_.push_back(copy);
    }

    template <typename Member, typename Walk>
    void team(const std::vector<GroupMember<Member>>& members, float carried, Walk walk) {
        bool first = true;
        for (const GroupMember<Member>& member : members) {
            if (!member.unit) continue;  // a member that never resolved is no member
            walk(*member.unit, member.delay + (first ? carried : 0.0f));
            first = false;
        }
    }

    void platoon(const PlatoonData& platoon, float carried) {
        team(platoon.team, carried, [this](const SquadData& s, float d) { squad(s, d); });
    }

    void company(const CompanyData& company, float carried) {
        team(company.team, carried, [this](const PlatoonData& p, float d) { platoon(p, d); });
    }

    void battalion(const BattalionData& battalion, float carried) {
        team(battalion.team, carried, [this](const CompanyData& c, float d) { company(c, d); });
    }

    std::vector<SquadData*> take() { return std::move(result_); }

private:
    int order_;
    std::vector<SquadData*> result_;
};

}  // namespace

std::vector<SquadData*> GameRawData::getSquadList(const std::string& name, int startDelay, int firstOrder) const {
    SquadExpansion expansion(firstOrder);
    const float start = static_cast<float>(startDelay);
    // The highest level that knows the name decides; the lower ones are not asked.
    if (const BattalionData* battalion = getBattalionData(name)) {
        expansion.battalion(*battalion, start);
    } else if (const CompanyData* company = getCompanyData(name)) {
        expansion.company(*company, start);
    } else if (const PlatoonData* platoon = getPlatoonData(name)) {
        expansion.platoon(*platoon, start);
    } else if (const SquadData* squad = getSquadData(name)) {
        expansion.squad(*squad, start);
    }
    return expansion.take();
}
