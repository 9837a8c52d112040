// Every flow field of the array search against the ordered-map search it replaced: the same
// reached cells, came-from links and costs, and the same answers from every reader, over the
// sample stages, seeded random grids and the largest grid a map may have.

#include <gtest/gtest.h>
#include <json/reader.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/rules/goal_route.h"
#include "battle/rules/paht_finder.h"
#include "battle/rules/path_map.h"
#include "battle/rules/stage_container.h"
#include "battle/rules/stage_loader.h"
#include "battle/rules/stage_paths.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"
#include "tests/battle/rules/ordered_map_flow_field.h"

namespace {

using C = GridCell;

// Gives two grids the same walls and road-block rectangles, searches one with the finder under
// test and the other with the reference search, and looks for the first cell where they disagree.
// expectSameFields does this work: it first requires the grids themselves to match, then compares
// the field of each target and mask, then the cells that count as passable for the goals. The
// three tests differ in where rectangles, targets and masks come from. Each keeps a single finder,
// so anything one search leaves behind in it would show in a later comparison. Mismatches travel
// as text that is empty while all is well.
std::string cellText(const C& c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// The grid under test and the reference grid, built from the same rectangles.
struct Grids {
    // Both grids must get the same calls in the same order, so rectangles go in through addRect
    // unless a test fills the two sides itself. The reference clips to its size when a rectangle
    // is added, so init has to come first.
    _SquareGrid grid;
    OrderedMapGrid reference;

    void init(int width, int height) {
        grid.init(width, height);
        reference.init(width, height);
    }
    // Group -1: walls.
    void addRect(int group, int x, int y, int w, int h) {
        // A group past the last one is still handed to both grids; the reference ignores it, so
        // the grid under test must do so too.
        if (group < 0) {
            grid.add_rect(x, y, w, h);
            reference.add_rect(x, y, w, h);
        } else {
            grid.add_blockRect(group, x, y, w, h);
            reference.add_blockRect(group, x, y, w, h);
        }
    }
};

// Every whole cell of the grid and the ring of cells around it.
template <class Visit>
bool forCellsAndRing(const OrderedMapGrid& grid, Visit visit) {
    // Both bounds are inclusive, so a 4 x 3 grid is visited as 6 x 5 = 30 cells. A visitor that
    // returns false ends the walk at once.
    for (int x = -1; x <= grid.width; ++x)
        for (int y = -1; y <= grid.height; ++y)
            if (!visit(C(static_cast<float>(x), static_cast<float>(y)))) return false;
    return true;
}

::testing::AssertionResult sameGrid(const Grids& g, const std::vector<int>& masks) {
    // The cell sets are compared whole, which also catches cells stored outside the ring that the
    // walk below covers.
    if (g.grid.walls != g.reference.walls) return ::testing::AssertionFailure() << "walls differ";
    for (size_t k = 0; k < g.grid.blocks.size(); ++k)
        if (g.grid.blocks[k] != g.reference.blocks[k]) return ::testing::AssertionFailure() << "group " << k << " differs";
    // The walk stops after the first cell with a difference. Within one cell a later check
    // overwrites an earlier text, so the message names the last check that failed there.
    std::string difference;
    forCellsAndRing(g.reference, [&](const C& cell) {
        if (g.grid.passable(cell) != g.reference.passable(cell)) difference = "passable at " + cellText(cell);
        // Points between cells are asked as well: cell (-1, 0) with dx 0.5 gives (-0.5, -0.5),
        // which the reference truncates to (0, 0) and takes as inside.
        for (const float dx : {-0.5f, 0.0f, 0.5f})
            if (g.grid.in_bounds(C(cell.x + dx, cell.y - dx)) != g.reference.in_bounds(C(cell.x + dx, cell.y - dx)))
                difference = "in bounds near " + cellText(cell);
        // The lists are compared in order, not as sets, because the order of neighbours decides
        // which of several equally cheap links a search keeps.
        if (g.grid.neighbors(cell) != g.reference.neighbors(cell)) difference = "neighbours of " + cellText(cell);
        for (const int mask : masks)
            if (g.grid.getCost(mask, cell) != g.reference.getCost(mask, cell))
                difference = "cost under mask " + std::to_string(mask) + " at " + cellText(cell);
        return difference.empty();
    });
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    return ::testing::AssertionSuccess();
}

// Routes are walked from every cell whose index is a multiple of the stride.
::testing::AssertionResult sameField(const OrderedMapGrid& grid, const OrderedMapField& ref, const PathData& field,
                                     const C& target, int routeStride) {
    // With equal sizes, finding each reference cell in the field is enough: an extra cell in the
    // field would have to push another one out.
    if (field.cameFrom.size() != ref.cameFrom.size() || field.cost.size() != ref.cost.size())
        return ::testing::AssertionFailure() << field.cameFrom.size() << " cells reached, the reference " << ref.cameFrom.size();
    for (const auto& [cell, from] : ref.cameFrom) {
        // Presence is tested before at(), which throws for a cell the field does not hold and
        // would end the test without naming the cell.
        if (!field.cameFrom.count(cell) || !field.cost.count(cell))
            return ::testing::AssertionFailure() << cellText(cell) << " not reached";
        if (!(field.cameFrom.at(cell) == from))
            return ::testing::AssertionFailure() << cellText(cell) << " comes from " << cellText(field.cameFrom.at(cell))
                                                 << ", in the reference from " << cellText(from);
        if (field.cost.at(cell) != ref.cost.at(cell))
            return ::testing::AssertionFailure() << cellText(cell) << " costs " << field.cost.at(cell) << ", in the reference "
                                                 << ref.cost.at(cell);
    }
    std::string difference;
    // Counts only the reached cells that get as far as the route check, since the increment sits
    // in the last condition. With a stride of 29 the routes start at reached cells 0, 29, 58 and
    // so on, so the first one is walked whatever the stride.
    int index = 0;
    int absentTried = 0;  // throwing is slow: a few absent cells show it
    forCellsAndRing(grid, [&](const C& cell) {
        // One look-up in the reference is enough, because its search writes link and cost of a
        // cell together.
        const bool reached = ref.cameFrom.count(cell) > 0;
        if ((field.cameFrom.count(cell) > 0) != reached || (field.cost.count(cell) > 0) != reached) {
            difference = "count at " + cellText(cell);
        } else if (!(getNextPoint(field, cell) == orderedMapNextPoint(ref, cell))) {
            difference = "next point of " + cellText(cell);
        } else if (!reached) {
            // Returning true goes on to the next cell. Nothing is lost by it, as an earlier
            // difference would already have ended the walk.
            if (absentTried++ >= 8) return true;
            // Links and costs must each throw on their own; if either look-up returns normally,
            // the count stays below 2.
            int thrown = 0;
            try {
                field.cameFrom.at(cell);
            } catch (const std::out_of_range&) {
                ++thrown;
            }
            try {
                field.cost.at(cell);
            } catch (const std::out_of_range&) {
                ++thrown;
            }
            if (thrown != 2) difference = "at() of the absent " + cellText(cell);
        } else if (index++ % routeStride == 0 && walkRoute(field, cell, target) != orderedMapWalkRoute(ref, cell, target)) {
            difference = "route from " + cellText(cell);
        }
        return difference.empty();
    });
    if (!difference.empty()) return ::testing::AssertionFailure() << difference;
    return ::testing::AssertionSuccess();
}

// Every field of every target and mask, searched one after the other by one finder (whose queue
// carries over), and the cells a skill may land on for the targets taken as goals.
void expectSameFields(const Grids& g, PahtFinder& finder, const std::vector<C>& targets, const std::vector<int>& masks,
                      int routeStride, const std::string& at) {
    // A failed ASSERT leaves only this function, so the calling test carries on with its next
    // grid.
    ASSERT_TRUE(sameGrid(g, masks)) << at;
    for (const C& target : targets) {
        for (const int mask : masks) {
            // A new field for each search, so that only the finder can carry anything over.
            PathData field;
            finder.breadth_first_search(g.grid, target, field, mask);
            const OrderedMapField ref = orderedMapSearch(g.reference, target, mask);
            EXPECT_TRUE(sameField(g.reference, ref, field, target, routeStride))
                << at << ", target " << cellText(target) << ", mask " << mask;
        }
    }
    PathMap pathMap;
    // The fields that getPassable reads are computed here through the path map, not taken from the
    // loop above, so this call is under test too.
    computeFlowFields(pathMap, g.grid, finder, {}, targets, {});
    std::vector<OrderedMapField> goalFields;
    // The pointers below refer to elements of this vector. Without the reserve a push_back could
    // move the elements and leave the earlier pointers dangling.
    goalFields.reserve(targets.size());
    std::vector<const OrderedMapField*> goalFieldPointers;
    for (const C& target : targets) {
        // Mask 0 makes each step cost 1; passability only asks which cells a goal's field reaches.
        goalFields.push_back(orderedMapSearch(g.reference, target, 0));
        goalFieldPointers.push_back(&goalFields.back());
    }
    forCellsAndRing(g.reference, [&](const C& cell) {
        const bool same = getPassable(pathMap, g.grid, targets, cell) == orderedMapPassable(goalFieldPointers, g.reference, cell);
        EXPECT_TRUE(same) << at << ": passable at " << cellText(cell);
        // Stopping at the first mismatch gives one failure per grid instead of one for each wrong
        // cell.
        return same;
    });
}

// No group, bits 0 to 7 together, then each group alone: group 3 gives 1 << 3 = 8.
std::vector<int> maskBitsOfEveryGroup() {
    std::vector<int> masks{0, 255};
    for (int g = 0; g < _SquareGrid::kRoadBlockGroupCount; ++g) masks.push_back(1 << g);
    return masks;
}

// A parse error is recorded as a failure and the value is still returned. ASSERT cannot be used
// here, since it needs a function that returns void.
Json::Value parseJson(const std::string& text) {
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// The road-block masks of the stage's squads, as the wave loader builds them.
std::vector<int> squadMasks(const std::vector<uint8_t>& waveFile, int waveNumber) {
    // Gives one mask per enemy entry, with zeros and repeats kept; the caller sorts out which ones
    // it needs. A wave without an entry gives an empty list.
    std::vector<int> masks;
    // Wave 1 is entry 0 of the container.
    const auto entry = containerEntry(waveFile, waveNumber - 1);
    if (!entry) return masks;
    const Json::Value root = parseJson(scrambledCopy(std::string(entry->begin(), entry->end())));
    // The values are const, so a missing key reads as null and its loop runs zero times.
    for (const Json::Value& w : root["Waves"])
        for (const Json::Value& p : w["Points"])
            for (const Json::Value& e : p["Enemies"]) {
                // Road blocks 0 and 2 give 1 | 4 = 5. A repeated number sets the same bit again,
                // and anything but an integer from 0 to 7 is skipped.
                int mask = 0;
                for (const Json::Value& b : e["RoadBlocks"])
                    if (b.isInt() && b.asInt() >= 0 && b.asInt() < 8) mask |= 1 << b.asInt();
                masks.push_back(mask);
            }
    return masks;
}

// The finder outlives the loop over the rows, so it meets grids of different stages one after the
// other.
TEST(FlowFieldComparison, EveryPortalAndGoalOfTheSampleStages) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setDefaultResourceRootPath(GRENDMOOR_CONTENT_DIR);
    files->setSearchPaths({});
    const auto waveFile = files->getDataFromFile("raw/wave.dat");
    ASSERT_TRUE(waveFile);
    PahtFinder finder;
    int squadsWithBlocks = 0;
    for (int row = 0; row < 30; ++row) {
        StageData stage;
        ASSERT_TRUE(loadStageData(stage, row, 0, nullptr)) << row;
        Grids g;
        // Only the grid under test is filled by setupPathGrid. The reference is filled by hand
        // from the same stage lists, so the grid comparison checks that function as well.
        setupPathGrid(g.grid, stage);
        g.reference.init(stage.gridWidth, stage.gridHeight);
        for (const _WallRect* r : stage.wallList)
            if (r) g.reference.add_rect(r->x, r->y, r->width, r->height);
        for (int k = 0; k < StageData::kBlockGroupCount; ++k)
            for (const _WallRect* r : stage.blockRectList[k])
                if (r) g.reference.add_blockRect(k, r->x, r->y, r->width, r->height);

        std::vector<int> masks = maskBitsOfEveryGroup();
        for (const int mask : squadMasks(*waveFile, stage.waveNumber)) {
            // Only masks with several bits are new, as zero and the single bits are in the list
            // already: 6 & 5 is 4, so 6 is added, while 4 & 3 is 0, so 4 is not.
            if (mask != 0 && (mask & (mask - 1)) != 0) masks.push_back(mask);
            squadsWithBlocks += mask != 0;
        }
        std::vector<C> targets = pointCells(stage.portalPointList);
        const std::vector<C> goals = pointCells(stage.goalPointList);
        targets.insert(targets.end(), goals.begin(), goals.end());
        expectSameFields(g, finder, targets, masks, 1, "stage row " + std::to_string(row));
    }
    // If no squad had a road block, the masks of the stage data would add nothing and the test
    // would pass without trying them.
    EXPECT_GT(squadsWithBlocks, 0) << "the sample squads walk under road blocks";
}

// Seeded grids: walls at the row's density, road-block rectangles of random groups (also ones
// that do not exist) that overlap each other, the walls and the border, and targets on free
// cells, on walls, at the corners and off the grid.
TEST(FlowFieldComparison, SeededRandomGrids) {
    struct Case {
        int width, height, wallPercent, blockRects;
        unsigned seed;
    };
    // The single-cell, single-row and single-column grids leave cells with few or no neighbours,
    // and the cases at 60 percent walls cut the grid into separate pockets.
    const Case cases[] = {
        {1, 1, 0, 1, 1},     {1, 1, 60, 0, 2},    {1, 9, 10, 2, 3},    {9, 1, 30, 2, 4},   {2, 2, 0, 3, 5},
        {3, 3, 40, 3, 6},    {5, 4, 20, 4, 7},    {7, 7, 60, 5, 8},    {8, 13, 0, 6, 9},   {16, 16, 10, 8, 10},
        {16, 16, 45, 8, 11}, {20, 11, 30, 10, 12}, {31, 17, 60, 6, 13}, {37, 21, 15, 12, 14}, {40, 40, 0, 16, 15},
        {48, 32, 25, 16, 16}, {64, 1, 20, 4, 17},  {1, 64, 0, 4, 18},  {64, 64, 5, 20, 19}, {64, 64, 35, 20, 20},
        {64, 64, 60, 12, 21}, {63, 47, 50, 24, 22},
    };
    PahtFinder finder;
    for (const Case& c : cases) {
        std::mt19937 random(c.seed);
        // Gives 0 to n - 1. n must be above 0, so the picks from the free cells and walls check
        // for an empty list first.
        const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        Grids g;
        g.init(c.width, c.height);
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y)
                if (below(100) < c.wallPercent) g.addRect(-1, x, y, 1, 1);
        // The group runs from -1, a wall, to 8. For a width of 16, x runs from -3 to 15 and the
        // rectangle's width from 1 to 11, so it may stick out on either side.
        for (int r = 0; r < c.blockRects; ++r)
            g.addRect(below(10) - 1, below(c.width + 3) - 3, below(c.height + 3) - 3, 1 + below(c.width / 2 + 3),
                      1 + below(c.height / 2 + 3));

        std::vector<C> free;
        std::vector<C> walls(g.reference.walls.begin(), g.reference.walls.end());
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y)
                if (g.reference.passable(C(x, y))) free.push_back(C(x, y));
        const float w = static_cast<float>(c.width);
        const float h = static_cast<float>(c.height);
        // (-1, 0) and (w, h - 1) lie beside the grid and can lead onto it, while (-1, -1) meets it
        // only at a corner and reaches nothing but itself. The reference takes the neighbours of
        // -0.5 as those of column 0, yet stores the target under its own coordinates.
        std::vector<C> targets{C(0, 0), C(w - 1, 0), C(0, h - 1), C(w - 1, h - 1),
                               C(-1, 0), C(w, h - 1), C(-1, -1), C(w + 3, -2), C(-0.5f, h - 1), C(-1000, -1000)};
        for (int k = 0; k < 3 && !free.empty(); ++k) targets.push_back(free[static_cast<size_t>(below(static_cast<int>(free.size())))]);
        for (int k = 0; k < 2 && !walls.empty(); ++k) targets.push_back(walls[static_cast<size_t>(below(static_cast<int>(walls.size())))]);

        // Two single groups in turn (every group over the table), two combinations, all, none and
        // negative ones, under which no road block costs more.
        const int first = static_cast<int>(c.seed % 4) * 2;
        // 1 + below(254) stays within 1 to 254 and so never repeats none or all. -128 still has
        // bit 7 set, so a grid that looked at bits before the sign would charge for group 7.
        const std::vector<int> masks{0, 1 << first, 1 << (first + 1), 1 + below(254), 1 + below(254), 255, -1, -128};
        // A 16 x 16 grid has exactly 256 cells and still walks a route from each reached cell;
        // larger ones take every 29th.
        expectSameFields(g, finder, targets, masks, c.width * c.height > 256 ? 29 : 1,
                         std::to_string(c.width) + " x " + std::to_string(c.height) + " seed " + std::to_string(c.seed));
    }
}

TEST(FlowFieldComparison, TheLargestGrid) {
    std::mt19937 random(255);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    Grids g;
    g.init(255, 255);
    // Wall strips 3 wide and 250 high stand at x = 10, 30 and so on to 230. Those at 10, 50, 90
    // start at y = 0 and leave rows 250 to 254 open, the others start at 5 and leave rows 0 to 4
    // open, so routes have to wind from end to end.
    for (int x = 10; x < 250; x += 20) g.addRect(-1, x, x % 40 == 10 ? 0 : 5, 3, 250);
    for (int r = 0; r < 400; ++r) g.addRect(-1, below(255), below(255), 1 + below(4), 1 + below(4));
    // r % 8 gives each group from 0 to 7 two rectangles.
    for (int r = 0; r < 16; ++r) g.addRect(r % 8, below(255), below(255), 1 + below(60), 1 + below(60));
    PahtFinder finder;
    // The middle mask is groups 0, 2 and 5. A stride of 997 keeps the routes to at most 66 per
    // field, out of up to 65025 cells.
    expectSameFields(g, finder, {C(0, 0), C(254, 254), C(-1, 100)}, {0, 1 | 4 | 32, 255}, 997, "255 x 255");
}

}  // namespace
