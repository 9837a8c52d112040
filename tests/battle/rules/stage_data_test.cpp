/*
 * Checks how stages and maps are decoded from packed bytes, from the integer helpers through the
 * container's offset table up to whole records. Most tests build bytes with the fixture builders,
 * read them into a StageData and compare its fields. For refused input a record is marked first
 * and the marks are looked for afterwards, since a failed read may not change it part way. The
 * last tests work on the record directly: its defaults, its amounts kept in hundredths and its
 * eight block groups.
 */
#include "battle/rules/stage_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "battle/rules/big_endian.h"
#include "battle/rules/stage_container.h"
#include "kit/game_random.h"
#include "tests/battle/rules/stage_fixtures.h"

using namespace stage_test;

namespace {

// Values of up to three bytes come out unsigned, while four bytes fill the 32-bit int, so four
// 0xFF bytes read as -1 although two read as 65535. Writing with a length of 3 keeps the low three
// bytes and drops the 0x0A.
TEST(BigEndian, ReadsAndWritesMostSignificantFirst) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(bytesToInt(bytes, 1), 0x12);
    EXPECT_EQ(bytesToInt(bytes, 2), 0x1234);
    EXPECT_EQ(bytesToInt(bytes, 3), 0x123456);
    EXPECT_EQ(bytesToInt(bytes, 4), 0x12345678);
    const uint8_t ones[] = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytesToInt(ones, 2), 0xFFFF);
    EXPECT_EQ(bytesToInt(ones, 4), -1);

    uint8_t out[4] = {};
    intToByte(0x0A0B0C0D, out, 3);
    EXPECT_EQ(out[0], 0x0B);
    EXPECT_EQ(out[1], 0x0C);
    EXPECT_EQ(out[2], 0x0D);
    EXPECT_EQ(bytesToInt(out, 3), 0x0B0C0D);
}

// The table holds offsets but no sizes, so an entry ends where the next one begins. With three
// entries the data starts at 20 header bytes + 3 * 4 offset bytes = 32. The empty second entry
// shares its start, 35, with the third, which gets 37 - 35 = 2 bytes.
TEST(StageContainer, LocatesEveryEntryAndTheLastRunsToTheEnd) {
    const auto bytes = container({{1, 2, 3}, {}, {4, 5}});
    const auto entries = parseContainer(bytes);
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].start, 32u);
    EXPECT_EQ((*entries)[0].size, 3u);
    EXPECT_EQ((*entries)[1].size, 0u);
    EXPECT_EQ((*entries)[2].start, 35u);
    EXPECT_EQ((*entries)[2].size, 2u);
    EXPECT_EQ(parseContainer(container({}))->size(), 0u);
}

// The good container is 33 bytes long: 20 of header, two offsets at 20 and 24, then 5 of data.
// setStageDataByte has to refuse the same bytes as parseContainer.
TEST(StageContainer, DamagedTablesGiveNothing) {
    const auto good = container({{1, 2, 3}, {4, 5}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    auto withWord = [&](size_t at, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int k = 0; k < 4; ++k) b[at + k] = static_cast<uint8_t>(value >> (24 - 8 * k));
        return b;
    };
    // The large values catch 32-bit arithmetic that wraps: 0x7FFFFFFF * 4 + 20 would come out as
    // 16 and 0xFFFFFFF0 + 28 as 12, both inside the 33 bytes. Offset 6 is one past the 5 data
    // bytes, and a first offset of 4 lies beyond the second, which is 3.
    const Case cases[] = {
        {"empty", {}},
        {"header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 19)},
        {"negative count", withWord(0, 0xFFFFFFFFu)},
        {"count beyond the offset table", withWord(0, 0x7FFFFFFFu)},
        {"offset table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 26)},
        {"offset past the end", withWord(24, 6)},
        {"huge offset", withWord(24, 0xFFFFFFF0u)},
        {"offsets going back", withWord(20, 4)},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parseContainer(c.bytes)) << c.what;
        StageData stage;
        EXPECT_FALSE(stage.setStageDataByte(c.bytes, 0, 0)) << c.what;
    }
}

// A stage record that shows whether a failed read touched it.
void fillMarker(StageData& s) {
    // None of these equals its default, so a read that resets the record shows up as well as one
    // that fills it. Stage and map fields are both marked, which lets one pair of functions serve
    // either kind of read.
    s.waveNumber = 77;
    s.mapNumber = 66;
    s.addTowerPointData(9, 9);
    s.addRectData(1, 1, 1, 1);
    s.backgroundNumber = 55;
}

void expectMarker(const StageData& s) {
    EXPECT_EQ(s.waveNumber, 77);
    EXPECT_EQ(s.mapNumber, 66);
    EXPECT_EQ(s.towerPointCount, 1);
    EXPECT_EQ(s.wallCount, 1);
    EXPECT_EQ(s.backgroundNumber, 55);
}

TEST(StageEntry, ReadsWaveMapWordsAndBasesInOrder) {
    // Reading index 1 makes the offset table matter; index 0 would also pass with a reader that
    // ignored it. The word 65535 shows that 16-bit fields are unsigned.
    const auto bytes = container({stageEntry(1, 1, {}, {}),
                                  stageEntry(4, 2, {{3, 4}, {5, 6}}, {{7, 8}}, {100, 200, 300, 65535})});
    StageData s;
    ASSERT_TRUE(s.setStageDataByte(bytes, 1, 0));
    EXPECT_EQ(s.waveNumber, 4);
    EXPECT_EQ(s.mapNumber, 2);
    EXPECT_EQ(s.stageWords[0], 100);
    EXPECT_EQ(s.stageWords[3], 65535);
    ASSERT_EQ(s.towerPointCount, 2);
    ASSERT_EQ(s.towerPointList.size(), 2u);
    EXPECT_EQ(s.towerPointList[1]->x, 5.0f);
    EXPECT_EQ(s.towerPointList[1]->y, 6.0f);
    EXPECT_EQ(s.towerPointList[0]->kind, TowerBackGroundInfo::kTowerBase);
    ASSERT_EQ(s.heroTowerPointCount, 1);
    EXPECT_EQ(s.heroTowerPointList[0]->kind, TowerBackGroundInfo::kHeroBase);
    EXPECT_EQ(s.heroTowerPointList[0]->x, 7.0f);
    EXPECT_EQ(s.heroTowerPointList[0]->built, 0);
    EXPECT_EQ(s.heroTowerPointList[0]->tower, nullptr);
    EXPECT_EQ(s.heroTowerPointList[0]->getBlockCost(), 0.0f);

    // A second read replaces the bases rather than adding to them.
    ASSERT_TRUE(s.setStageDataByte(bytes, 0, 0));
    EXPECT_EQ(s.towerPointCount, 0);
    EXPECT_EQ(s.heroTowerPointCount, 0);
}

TEST(StageEntry, IndexOutsideEitherEndLeavesTheRecordAlone) {
    const auto bytes = container({stageEntry(1, 1, {{1, 1}}, {})});
    for (int index : {-1, 1, 1000}) {
        StageData s;
        fillMarker(s);
        EXPECT_FALSE(s.setStageDataByte(bytes, index, 0)) << index;
        expectMarker(s);
    }
}

TEST(StageEntry, EveryTruncationFailsWithoutChange) {
    const auto entry = stageEntry(2, 3, {{1, 2}, {3, 4}}, {{5, 6}});
    // The whole entry is 22 bytes, so the cuts run from 0 to 21. A cut between two bases leaves
    // only complete values behind, so the reader has to measure the data against the announced
    // counts, and do so before it stores anything.
    for (size_t cut = 0; cut < entry.size(); ++cut) {
        StageData s;
        fillMarker(s);
        const std::vector<uint8_t> shortEntry(entry.begin(), entry.begin() + static_cast<long>(cut));
        EXPECT_FALSE(s.setStageDataByte(container({shortEntry}), 0, 0)) << cut;
        EXPECT_FALSE(s.setStageDataByteOne(shortEntry)) << cut;
        expectMarker(s);
    }
    // The uncut entry must succeed, otherwise a reader that refuses everything would pass the loop
    // above.
    StageData s;
    EXPECT_TRUE(s.setStageDataByteOne(entry));
    EXPECT_EQ(s.heroTowerPointCount, 1);
}

TEST(StageEntry, CountsLargerThanTheEntryFail) {
    // 300 tower bases announced, two given: the entry in front of the next must not be read.
    Bytes b;
    // 300 bases need 600 bytes, but only 6 are left in this entry after the count.
    b.u16(1).u16(0).u16(0).u16(0).u16(0).u16(1).u16(300).u8(1).u8(2).u8(3).u8(4).u16(0);
    const auto bytes = container({b.data, stageEntry(1, 1, {{1, 1}}, {})});
    StageData s;
    EXPECT_FALSE(s.setStageDataByte(bytes, 0, 0));
    EXPECT_TRUE(s.setStageDataByte(bytes, 1, 0));
}

TEST(StageEntry, RemovesTowerBasesAtRandomButNeverHeroBases) {
    const auto bytes = container({stageEntry(1, 1, {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}, {{8, 8}, {9, 9}})});
    struct Case {
        int removeCount;
        int towersKept;
    };
    // The removal count is limited to the bases there are: 7 of 5 removes all five, and -3 removes
    // none.
    for (const Case c : {Case{7, 0}, Case{5, 0}, Case{2, 3}, Case{0, 5}, Case{-3, 5}}) {
        // Seeding inside the loop makes the random picks repeatable and independent of the cases
        // before.
        vlutils::srand(42);
        StageData s;
        ASSERT_TRUE(s.setStageDataByte(bytes, 0, c.removeCount));
        EXPECT_EQ(s.towerPointCount, c.towersKept) << c.removeCount;
        EXPECT_EQ(static_cast<int>(s.towerPointList.size()), c.towersKept);
        EXPECT_EQ(s.heroTowerPointCount, 2) << c.removeCount;
        // The bases kept are distinct and keep the entry's order.
        for (size_t i = 1; i < s.towerPointList.size(); ++i) {
            // The entry's x values rise from 1 to 5, so a strictly rising sequence proves both the
            // order and the absence of duplicates.
            EXPECT_LT(s.towerPointList[i - 1]->x, s.towerPointList[i]->x);
        }
    }
}

// Damaged bytes anywhere in a container are refused or read within the data (the sanitizer
// build checks the reads).
TEST(StageEntry, RandomDamageIsReadSafely) {
    MapSpec m;
    m.walls = {{1, 1, 3, 3}};
    m.groups[2] = {{4, 4, 2, 2}};
    m.portals = {{6, 6}};
    const auto good = container({stageEntry(1, 1, {{1, 2}, {3, 4}}, {{5, 6}}), mapEntry(m)});
    // A local generator produces the same damage in each run and leaves the vlutils sequence
    // alone. Its overflow is well defined because the type is unsigned.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(next() % 4);
        // The lowest bits of a generator modulo 2^32 repeat after a few steps, so the byte value
        // is taken from bits 16 to 23.
        for (int f = 0; f < flips; ++f) bytes[next() % bytes.size()] = static_cast<uint8_t>(next() >> 16);
        if (next() % 3 == 0) bytes.resize(next() % bytes.size());
        StageData s;
        // Indexes -1 and 2 miss both entries of the intact table, while 0 and 1 are each read as a
        // stage and as a map. The results are not checked, because changed bytes may still form a
        // valid entry.
        for (int index = -1; index < 3; ++index) {
            s.setStageDataByte(bytes, index, static_cast<int>(next() % 4));
            s.setMapDataByte(bytes, index);
        }
        // Whatever mix of failed and successful reads came before, a count must match its list, or
        // a loop over that count would run past the end.
        EXPECT_EQ(s.towerPointCount, static_cast<int>(s.towerPointList.size()));
        EXPECT_EQ(s.wallCount, static_cast<int>(s.wallList.size()));
    }
}

TEST(MapEntry, ReadsEveryFieldAndGroup) {
    MapSpec m;
    m.number = 4;
    m.cellSize = 40;
    m.gridWidth = 32;
    m.gridHeight = 18;
    m.walls = {{0, 0, 32, 1}, {5, 5, 2, 3}};
    m.groups[0] = {{10, 4, 1, 3}};
    m.groups[7] = {{20, 2, 2, 2}, {21, 9, 1, 1}};
    m.spawns = {{0, 5}, {0, 12}};
    m.goals = {{31, 5}};
    m.portals = {{15, 1}, {15, 16}};
    // A default map goes first, so the number 4, the cell size 40 and the 32 x 18 grid must come
    // from the second entry.
    const auto bytes = container({mapEntry(MapSpec{}), mapEntry(m)});
    StageData s;
    ASSERT_TRUE(s.setMapDataByte(bytes, 1));
    EXPECT_EQ(s.mapNumber, 4);
    // The six words are not adjacent in the entry: four precede the cell size and two follow the
    // grid height. Words 0 and 5 cover both parts.
    EXPECT_EQ(s.mapWords[0], 11);
    EXPECT_EQ(s.mapWords[5], 16);
    EXPECT_EQ(s.cellSize, 40);
    EXPECT_EQ(s.backgroundNumber, 3);
    EXPECT_EQ(s.mapWidth, 1280);
    EXPECT_EQ(s.mapHeight, 720);
    EXPECT_EQ(s.gridWidth, 32);
    EXPECT_EQ(s.gridHeight, 18);
    ASSERT_EQ(s.wallCount, 2);
    EXPECT_EQ(s.wallList[1]->x, 5);
    EXPECT_EQ(s.wallList[1]->height, 3);
    EXPECT_EQ(s.blockRectCount[0], 1);
    EXPECT_EQ(s.blockRectCount[7], 2);
    // Groups without rectangles still carry a zero count in the entry; skipping one would shift
    // group 7 and the points behind it.
    for (int g = 1; g < 7; ++g) EXPECT_EQ(s.blockRectCount[g], 0) << g;
    EXPECT_EQ(s.blockRectList[7][1]->y, 9);
    ASSERT_EQ(s.wavePointCount, 2);
    EXPECT_EQ(*s.wavePointList[1], engine::Vec2(0, 12));
    EXPECT_EQ(s.goalPointCount, 1);
    ASSERT_EQ(s.portalPointCount, 2);
    EXPECT_EQ(*s.portalPointList[1], engine::Vec2(15, 16));
}

TEST(MapEntry, RectanglesAreCutToTheGrid) {
    // With 255 columns a wall at x 254 has one column left, so its width of 255 becomes 1. The sum
    // 254 + 255 = 509 does not fit in a byte, so the cut needs wider arithmetic.
    MapSpec m;
    m.gridWidth = m.gridHeight = 255;
    m.walls = {{0, 0, 255, 255}, {254, 3, 255, 2}};
    m.groups[4] = {{10, 250, 1, 255}, {7, 7, 3, 3}};
    StageData s;
    ASSERT_TRUE(s.setMapDataByteOne(mapEntry(m)));
    ASSERT_EQ(s.wallCount, 2);
    EXPECT_EQ(s.wallList[0]->width, 255);
    EXPECT_EQ(s.wallList[1]->width, 1);
    EXPECT_EQ(s.wallList[1]->height, 2);

    // The same rectangles now meet a 20 x 12 grid. The default goal in column 36 would be off it
    // and fail the read, so the goal moves to the last column, 19.
    m.gridWidth = 20;
    m.gridHeight = 12;
    m.spawns = {{0, 5}};
    m.goals = {{19, 5}};
    ASSERT_TRUE(s.setMapDataByteOne(mapEntry(m)));
    // A start beyond the grid is pulled back to the edge and loses its extent on that axis alone:
    // x 254 becomes 20 with width 0, while y 3 and height 2 stay. The rectangle keeps its place in
    // the list. These pointers come from the record's lists, so they are taken after the second
    // read.
    struct Want {
        const _WallRect* rect;
        _WallRect cut;
    } wants[] = {
        {s.wallList[0], {0, 0, 20, 12}},
        {s.wallList[1], {20, 3, 0, 2}},  // wholly off the grid: nothing is left of it
        {s.blockRectList[4][0], {10, 12, 1, 0}},
        {s.blockRectList[4][1], {7, 7, 3, 3}},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(w.rect->x, w.cut.x);
        EXPECT_EQ(w.rect->y, w.cut.y);
        EXPECT_EQ(w.rect->width, w.cut.width);
        EXPECT_EQ(w.rect->height, w.cut.height);
    }
}

TEST(MapEntry, AsManyPointsAsAPackedMapMayHaveAreRead) {
    MapSpec m;
    // The limits are inclusive: 8 spawns, 4 goals and 8 portals are accepted. Copies of one cell
    // count separately.
    m.spawns.assign(StageData::kMaxSpawnPoints, {0, 2});
    m.goals.assign(StageData::kMaxGoalPoints, {36, 2});
    m.portals.assign(StageData::kMaxPortalPoints, {9, 9});
    StageData s;
    ASSERT_TRUE(s.setMapDataByteOne(mapEntry(m)));
    EXPECT_EQ(s.wavePointCount, 8);
    EXPECT_EQ(s.goalPointCount, 4);
    EXPECT_EQ(s.portalPointCount, 8);
}

TEST(MapEntry, AnEmptyMapIsValid) {
    MapSpec m;
    // MapSpec starts with one spawn and one goal, so both are cleared here. Points are checked
    // against the grid when present, but none is required.
    m.spawns.clear();
    m.goals.clear();
    StageData s;
    ASSERT_TRUE(s.setMapDataByteOne(mapEntry(m)));
    EXPECT_EQ(s.wallCount, 0);
    EXPECT_EQ(s.portalPointCount, 0);
}

TEST(MapEntry, DamagedOrUnplayableEntriesFailWithoutChange) {
    // With walls, a group and portals filled in, and the default spawn and goal, the cuts fall
    // inside each kind of list.
    MapSpec full;
    full.walls = {{1, 1, 2, 2}};
    full.groups[3] = {{4, 4, 1, 1}};
    full.portals = {{5, 5}};
    const auto entry = mapEntry(full);
    for (size_t cut = 0; cut < entry.size(); ++cut) {
        StageData s;
        fillMarker(s);
        EXPECT_FALSE(s.setMapDataByteOne(std::vector<uint8_t>(entry.begin(), entry.begin() + static_cast<long>(cut))))
            << cut;
        expectMarker(s);
    }
    struct Case {
        const char* what;
        void (*change)(MapSpec&);
    };
    // Each change is applied to a fresh default map of 37 x 21 cells, so column 37 and row 21 are
    // the first ones outside. A width of 256 is refused although the 16-bit field can hold it,
    // while 255 is accepted in the rectangle test. Nine, five and nine points are one above their
    // limits.
    const Case cases[] = {
        {"cell size 0", [](MapSpec& m) { m.cellSize = 0; }},
        {"no columns", [](MapSpec& m) { m.gridWidth = 0; }},
        {"spawn off the grid", [](MapSpec& m) { m.spawns = {{37, 0}}; }},
        {"goal off the grid", [](MapSpec& m) { m.goals = {{0, 21}}; }},
        {"portal off the grid", [](MapSpec& m) { m.portals = {{200, 200}}; }},
        // No packed map is larger: a grid beyond that would only cost the stage start.
        {"256 columns", [](MapSpec& m) { m.gridWidth = 256; }},
        {"600 x 600", [](MapSpec& m) { m.gridWidth = m.gridHeight = 600; }},
        {"65535 rows", [](MapSpec& m) { m.gridHeight = 65535; }},
        // Each goal and portal costs a search of the grid per road-block mask.
        {"nine spawn points", [](MapSpec& m) { m.spawns.assign(9, {0, 1}); }},
        {"five goals", [](MapSpec& m) { m.goals.assign(5, {36, 1}); }},
        {"nine portals", [](MapSpec& m) { m.portals.assign(9, {5, 5}); }},
        {"3000 goals", [](MapSpec& m) { m.goals.assign(3000, {36, 1}); }},
    };
    for (const Case& c : cases) {
        MapSpec m;
        c.change(m);
        StageData s;
        fillMarker(s);
        EXPECT_FALSE(s.setMapDataByte(container({mapEntry(m)}), 0)) << c.what;
        expectMarker(s);
    }
}

TEST(StageDataRecord, DefaultsAndEconomyInHundredths) {
    StageData s;
    EXPECT_EQ(s.mapNumber, 1);
    EXPECT_EQ(s.backgroundNumber, 1);
    EXPECT_EQ(s.waveNumber, 1);
    EXPECT_EQ(s.cellSize, 35);
    EXPECT_EQ(s.gridWidth, 37);
    EXPECT_EQ(s.gridHeight, 21);
    EXPECT_EQ(s.getLife(), 1.0f);
    EXPECT_EQ(s.getInitResource(), 1.0f);

    // Amounts are kept as whole hundredths cut toward zero: 12.345 is stored as 1234 and -3.999 as
    // -399. Rounding would have turned the second into -4.00.
    s.setLife(12.345f);
    EXPECT_FLOAT_EQ(s.getLife(), 12.34f);
    s.setResource(-3.999f);
    EXPECT_FLOAT_EQ(s.getResource(), -3.99f);
    s.initStage();
    EXPECT_EQ(s.getLife(), 1.0f);
    EXPECT_EQ(s.getResource(), 1.0f);

    TowerBackGroundInfo base(2, 3, TowerBackGroundInfo::kHeroBase, 150.5f);
    EXPECT_FLOAT_EQ(base.getBlockCost(), 150.5f);
}

TEST(StageDataRecord, AmountsPastTheStoredRangeSaturateInsteadOfWrapping) {
    // Hundredths in a 32-bit int end at 2147483647, an amount of about 21474836; 3e7 would need
    // 3000000000. Converting a float outside the int range is undefined in C++, so the limit has
    // to apply before the conversion. NaN fails every ordered comparison and needs its own answer,
    // 0.
    const float top = static_cast<float>(INT32_MAX / 100.0);
    const float bottom = static_cast<float>(INT32_MIN / 100.0);
    struct Case {
        float value;
        float stored;
    };
    for (const Case& c : {Case{1e30f, top}, Case{3e7f, top}, Case{-1e30f, bottom}, Case{std::nanf(""), 0.0f}}) {
        SCOPED_TRACE(c.value);
        StageData s;
        s.setLife(c.value);
        s.setInitMana(c.value);
        s.setResource(c.value);
        EXPECT_EQ(s.getLife(), c.stored);
        EXPECT_EQ(s.getInitMana(), c.stored);
        EXPECT_EQ(s.getResource(), c.stored);
        TowerBackGroundInfo base(0, 0, TowerBackGroundInfo::kHeroBase, c.value);
        EXPECT_EQ(base.getBlockCost(), c.stored);
    }
}

TEST(StageDataRecord, GroupsOutsideTheEightAreIgnored) {
    StageData s;
    // Groups run from 0 to 7, so 8 and -1 are the nearest indexes outside them.
    s.addBlockRectData(8, 1, 1, 1, 1);
    s.addBlockRectData(-1, 1, 1, 1, 1);
    s.addBlockRectData(2, 1, 1, 1, 1);
    s.clearBlockRectData(9);
    EXPECT_EQ(s.blockRectCount[2], 1);
    s.clearBlockRectData(2);
    EXPECT_EQ(s.blockRectCount[2], 0);
}

}  // namespace
