/*
 * Checks how GameRawData::getSquadList flattens a battalion, company, platoon or squad name into a
 * list of squads with delays and orders. The helpers fill the tables of `raw` from the bottom up,
 * since a group's team points at records one level below. expand() calls the function and reduces
 * its result to plain values, which expectReleases() compares one by one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gamedata/battalion_data.h"
#include "gamedata/company_data.h"
#include "gamedata/game_raw_data.h"
#include "gamedata/platoon_data.h"
#include "gamedata/squad_data.h"

namespace {

// Spawn groups built in memory: the tables own what the helpers add.
class SquadListTest : public ::testing::Test {
protected:
    // The returned pointer is for building teams and for comparing; the table keeps ownership, so
    // a test must not delete it.
    SquadData* squad(const std::string& name, std::vector<int> units = {0}) {
        auto* s = new SquadData();
        s->name = name;
        s->units = std::move(units);
        raw.squadList.push_back(s);
        return s;
    }
    // Members are pointers with a delay of their own, so one squad or platoon can sit in several
    // groups without being copied.
    PlatoonData* platoon(const std::string& name, std::vector<GroupMember<SquadData>> team) {
        auto* p = new PlatoonData();
        p->name = name;
        p->team = std::move(team);
        raw.platoonList.push_back(p);
        return p;
    }
    CompanyData* company(const std::string& name, std::vector<GroupMember<PlatoonData>> team) {
        auto* c = new CompanyData();
        c->name = name;
        c->team = std::move(team);
        raw.companyList.push_back(c);
        return c;
    }
    BattalionData* battalion(const std::string& name, std::vector<GroupMember<CompanyData>> team) {
        auto* b = new BattalionData();
        b->name = name;
        b->team = std::move(team);
        raw.battalionList.push_back(b);
        return b;
    }

    struct Released {
        std::string name;
        float delay;
        int order;
    };
    // The squads in the list belong to the caller, so their values are taken out before each one
    // is deleted.
    std::vector<Released> expand(const std::string& name, int startDelay, int firstOrder) {
        std::vector<SquadData*> list = raw.getSquadList(name, startDelay, firstOrder);
        std::vector<Released> out;
        for (SquadData* s : list) {
            out.push_back({s->name, s->delay, s->order});
            delete s;
        }
        return out;
    }
    // The size check returns from this helper at once, which keeps the loop from indexing past a
    // list that came out too short.
    static void expectReleases(const std::vector<Released>& got, const std::vector<Released>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].name, want[i].name) << i;
            EXPECT_FLOAT_EQ(got[i].delay, want[i].delay) << i;
            EXPECT_EQ(got[i].order, want[i].order) << i;
        }
    }

    GameRawData raw;
};

TEST_F(SquadListTest, BattalionCarriesTheStartDelayIntoEachFirstMember) {
    SquadData* s1 = squad("S1");
    SquadData* s2 = squad("S2");
    PlatoonData* p = platoon("P", {{s1, 0.0f}, {s2, 3.0f}});
    CompanyData* c1 = company("C1", {{p, 1.0f}});
    CompanyData* c2 = company("C2", {{p, 1.0f}});
    battalion("B", {{c1, 2.0f}, {c2, 5.0f}});

    // Delays add up along the first members: S1 gets 10 + 2 + 1 + 0 = 13. S2 is no first member
    // and keeps its own 3. The second company starts again without the start delay, 5 + 1 + 0 = 6.
    // Orders count on from 5000 across the companies.
    expectReleases(expand("B", 10, 5000),
                   {{"S1", 13.0f, 5000}, {"S2", 3.0f, 5001}, {"S1", 6.0f, 5002}, {"S2", 3.0f, 5003}});
    // Lower levels start lower with the start delay; a squad at the top is one release.
    expectReleases(expand("c1", 4, 0), {{"S1", 5.0f, 0}, {"S2", 3.0f, 1}});
    expectReleases(expand("P", 4, 7), {{"S1", 4.0f, 7}, {"S2", 3.0f, 8}});
    expectReleases(expand("S2", 9, 3), {{"S2", 9.0f, 3}});
}

TEST_F(SquadListTest, TheHighestLevelThatKnowsTheNameDecides) {
    // The name "twin" fits a squad and a platoon that contains this squad. Taking the squad would
    // give one release at 0 instead of two.
    SquadData* a = squad("A");
    SquadData* twin = squad("twin");
    platoon("TWIN", {{a, 1.0f}, {twin, 2.0f}});
    expectReleases(expand("twin", 0, 0), {{"A", 1.0f, 0}, {"twin", 2.0f, 1}});
}

TEST_F(SquadListTest, AnEmptyFirstCompanySwallowsTheStartDelay) {
    SquadData* s = squad("S");
    PlatoonData* p = platoon("P", {{s, 0.0f}});
    CompanyData* empty = company("Empty", {});
    CompanyData* c = company("C", {{p, 1.0f}});
    battalion("B", {{empty, 2.0f}, {c, 5.0f}});
    // The 10 goes to the empty company and is lost with that company's own 2, leaving 5 + 1 + 0 =
    // 6 for S.
    expectReleases(expand("B", 10, 0), {{"S", 6.0f, 0}});
}

TEST_F(SquadListTest, UnknownNamesAndUnresolvedMembersReleaseNothing) {
    SquadData* s = squad("S");
    platoon("P", {{nullptr, 7.0f}, {s, 2.0f}});
    EXPECT_TRUE(expand("nobody", 5, 0).empty());
    // A member that never resolved is no member: the next one is the first.
    expectReleases(expand("P", 5, 0), {{"S", 7.0f, 0}});
}

TEST_F(SquadListTest, CopiesAreTheCallersAndCarryEveryField) {
    SquadData* s = squad("S", {3, 4, 4});
    s->roadBlockMask = 5;
    s->goals = {{1.0f, 2.0f}};
    std::vector<SquadData*> list = raw.getSquadList("S", 2, 1);
    ASSERT_EQ(list.size(), 1u);
    // Takes over the one copy in the list, so it is freed even when an expectation fails.
    std::unique_ptr<SquadData> copy(list[0]);
    EXPECT_NE(copy.get(), s);
    EXPECT_EQ(copy->units, (std::vector<int>{3, 4, 4}));
    EXPECT_EQ(copy->roadBlockMask, 5);
    EXPECT_EQ(copy->goals.size(), 1u);
    EXPECT_FLOAT_EQ(s->delay, 0.0f);  // the table's record stays as loaded
    EXPECT_EQ(s->order, 0);
}

}  // namespace
