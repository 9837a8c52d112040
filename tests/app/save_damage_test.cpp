/*
 * Checks the count of damaged members against records written by the game's own classes. A case
 * edits an undamaged JSON tree and states how many members must then count as damaged. The edited
 * tree is also loaded into a fresh record and written out again, and that text must count 0, so
 * judging and loading have to agree on types, ranges and list lengths.
 */
#include "app/save_damage.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <functional>
#include <optional>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"

namespace {

// Comments in the text are not collected. A parse failure is reported but does not stop the test,
// and the caller goes on with whatever root holds.
Json::Value parsed(const std::string& text) {
    Json::Value root;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, root, false));
    return root;
}

// The values sit where the cases strike: stage entry 1 holds the star that is turned into text,
// and amount entry 2 is main code 0, sub code 2. The counter is 5 because 0 would itself count as
// damage.
Json::Value cleanSave() {
    SaveData save;
    save.setSaveIdx(5);
    save.setWin(3);
    save.setSingleStageStarPoint(0, 0, 1, 3);
    save.setAppData(0, 2, 4321);
    return parsed(save.toJsonStr());
}

Json::Value cleanSaveInfo() {
    SaveInfoData info;
    // Code 0,0 holds the number of slots, here the same 2 as the names below; a case lowers it to
    // 1, which would cut off the second name.
    info.setAppData(0, 0, 2);
    info.setAppData(1, 0, 12);
    info.setUserIndexName(0, "Keeper");
    info.setUserIndexName(1, "Second");
    return parsed(info.toJsonStr());
}

struct DamageCase {
    const char* what;
    std::function<void(Json::Value&)> damage;
    // No value means nothing in the tree is recognised as part of the record, which differs from
    // 0, a record with nothing damaged.
    std::optional<int> damagedMembers;
};

TEST(SaveDamage, EachWrongTypeRangeCountOrRequiredMemberCountsOnce) {
    // A list and its count are judged as one member, so a missing stage list whose count is still
    // present gives 1. INT64_MAX passes as a counter and 2^63, one above it, does not. Stage 25 is
    // out of range because stages run from 0 to 24.
    const DamageCase cases[] = {
        {"clean", [](Json::Value&) {}, 0},
        {"counter missing", [](Json::Value& r) { r.removeMember("m_saveIdx"); }, 1},
        {"counter a text", [](Json::Value& r) { r["m_saveIdx"] = "5"; }, 1},
        {"counter 0", [](Json::Value& r) { r["m_saveIdx"] = 0; }, 1},
        {"counter below 0", [](Json::Value& r) { r["m_saveIdx"] = -3; }, 1},
        {"counter with a fraction", [](Json::Value& r) { r["m_saveIdx"] = 5.5; }, 1},
        {"counter past 64 bits", [](Json::Value& r) { r["m_saveIdx"] = Json::UInt64(1) << 63; }, 1},
        {"counter at the 64-bit end", [](Json::Value& r) { r["m_saveIdx"] = Json::Int64(INT64_MAX); }, 0},
        {"version missing", [](Json::Value& r) { r.removeMember("file_version"); }, 1},
        {"version from the future", [](Json::Value& r) { r["file_version"] = 9; }, 1},
        {"name not a text", [](Json::Value& r) { r["m_savename"] = 12; }, 1},
        {"service flag 2", [](Json::Value& r) { r["m_savenameon"] = 2; }, 1},
        {"service flag as 1", [](Json::Value& r) { r["m_savenameon"] = 1; }, 0},
        {"wins a text", [](Json::Value& r) { r["m_win"] = "3"; }, 1},
        {"wins past 32 bits", [](Json::Value& r) { r["m_win"] = Json::Int64(1) << 40; }, 1},
        {"wins a boolean", [](Json::Value& r) { r["m_win"] = true; }, 1},
        {"upgrade state an object", [](Json::Value& r) { r["upgradestate3"] = Json::Value(Json::objectValue); }, 1},
        {"VIP end past 64 bits", [](Json::Value& r) { r["vipendtime"] = 1e30; }, 1},
        {"quest count off by one", [](Json::Value& r) { r["questidxcnt"] = 8; }, 1},
        {"quest count a text", [](Json::Value& r) { r["questidxcnt"] = "9"; }, 1},
        {"stage list one short",
         [](Json::Value& r) {
             Json::Value removed;
             // The count is lowered to 184 along with the list, so the two agree and the shortfall
             // from 185 stages is the one thing wrong.
             r["levelStageDataList"].removeIndex(10, &removed);
             r["levelStageDataListCnt"] = r["levelStageDataList"].size();
         },
         1},
        {"stage list not a list", [](Json::Value& r) { r["levelStageDataList"] = 185; }, 1},
        {"stage list missing", [](Json::Value& r) { r.removeMember("levelStageDataList"); }, 1},
        {"a star as text", [](Json::Value& r) { r["levelStageDataList"][1]["star"] = "3"; }, 1},
        {"a stage outside the grid", [](Json::Value& r) { r["levelStageDataList"][30]["stage"] = 25; }, 1},
        {"an amount past 32 bits", [](Json::Value& r) { r["appdatalist"][2]["v"] = 1e10; }, 1},
        {"an unknown main code", [](Json::Value& r) { r["appdatalist"][0]["m"] = 15; }, 1},
        {"an entry not an object", [](Json::Value& r) { r["appdatalist"][5] = 7; }, 1},
        {"two members",
         [](Json::Value& r) {
             r.removeMember("m_saveIdx");
             r["m_lose"] = "x";
         },
         2},
        {"members an older version lacks",
         [](Json::Value& r) {
             // Version 1 excuses the missing members and the shorter list of 200, provided the
             // count says 200 too; the next case keeps the count of 249 and is damaged.
             r["file_version"] = 1;
             r.removeMember("breviewclicked");
             r.removeMember("questidxcnt");
             r.removeMember("questidxlist");
             r["appdatalist"].resize(200);
             r["appdatacnt"] = 200;
         },
         0},
        {"an older version's list with the wrong count",
         [](Json::Value& r) {
             r["file_version"] = 2;
             r["appdatalist"].resize(200);
         },
         1},
        {"nothing of a save", [](Json::Value& r) { r = Json::Value(Json::objectValue); }, std::nullopt},
        {"foreign members only",
         [](Json::Value& r) {
             r = Json::Value(Json::objectValue);
             r["score"] = 1;
         },
         std::nullopt},
    };
    for (const DamageCase& c : cases) {
        Json::Value root = cleanSave();
        c.damage(root);
        EXPECT_EQ(damagedSaveMembers(root), c.damagedMembers) << c.what;
        // Whatever the game had to take over, it writes back clean: the write after it may
        // keep the file as the backup without judging it again.
        SaveData taken;
        // The tree is handed over directly because setData takes a save only for a counter above
        // the record's, here 0, and would turn away the cases with a missing, zero or negative
        // one.
        taken.replaceWithParsed(root);
        // A counter of 0 or less is damage in itself, so it has to be raised before the text is
        // judged.
        taken.raiseSaveIdx();
        EXPECT_EQ(damagedSaveMembers(parsed(taken.toJsonStr())), 0) << c.what;
    }
}

TEST(SaveDamage, ASlotCountThatDropsNamesIsDamageInTheSaveInfo) {
    const DamageCase cases[] = {
        {"clean", [](Json::Value&) {}, 0},
        {"slot count below the names", [](Json::Value& r) { r["saveidcnt"] = 1; }, 1},
        {"slot count a text", [](Json::Value& r) { r["saveidcnt"] = "2"; }, 1},
        {"slot code below the names", [](Json::Value& r) { r["appdatalist"][0]["value"] = 1.0; }, 1},
        {"slot code past 32 bits", [](Json::Value& r) { r["appdatalist"][0]["value"] = 1e12; }, 1},
        {"a name not a text", [](Json::Value& r) { r["saveidnamelist"][1]["uname"] = 3; }, 1},
        {"a slot past the last", [](Json::Value& r) { r["saveidnamelist"][1]["uid"] = SaveInfoData::kMaxSlots; }, 1},
        {"code count off", [](Json::Value& r) { r["appdatacnt"] = 58; }, 1},
        {"codes missing",
         [](Json::Value& r) {
             r.removeMember("appdatacnt");
             r.removeMember("appdatalist");
         },
         1},
        {"an unknown code", [](Json::Value& r) { r["appdatalist"][4]["maincode"] = 4; }, 1},
        {"nothing of a save-info record", [](Json::Value& r) { r = Json::Value(Json::objectValue); }, std::nullopt},
    };
    for (const DamageCase& c : cases) {
        Json::Value root = cleanSaveInfo();
        c.damage(root);
        EXPECT_EQ(damagedSaveInfoMembers(root), c.damagedMembers) << c.what;
        SaveInfoData taken;
        // This record's setData compares no save counter, so the text can go in the usual way.
        taken.setData(root.toStyledString());
        EXPECT_EQ(damagedSaveInfoMembers(parsed(taken.toJsonStr())), 0) << c.what;
    }
}

}  // namespace
