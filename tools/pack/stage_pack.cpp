/*
 * Turns the map, stage and wave sources into three binary containers and the decoration table.
 * packStages reads the maps first, because stage rows, bases and wave routes are checked against
 * them; each row then yields one stage entry and one wave entry. Map numbers and row numbers come
 * from list order, so reordering the sources changes the packed numbers. The row numbers also
 * serve the decorations, which come last. The first error ends the step, and the containers are
 * written only after all maps and rows have been read.
 */
#include "tools/pack/stage_pack.h"

#include <json/value.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "kit/scramble.h"
#include "tools/pack/pack_files.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

// Grid digits '0' to '7' mark these groups and a wave's "blocked" list names them. The cell test
// in readMap and the error text in readWaves spell out the 7, so they must change along with this.
constexpr int kBlockGroups = 8;
constexpr int kStageRows = 25;    // the stage mode's stages; the endless maps follow them
constexpr int kEndlessRows = 5;
// The names a wave source's modes may use. readWaves refuses others and repeats, but does not ask
// for all six.
const char* const kModeNames[] = {"game_level_easy",           "game_level_normal",
                                  "game_level_hard",           "game_level_challenge_easy",
                                  "game_level_challenge_normal", "game_level_challenge_hard"};

using Cell = std::pair<int, int>;

// Appends numbers with the high byte first: u16(1280) adds 0x05 and then 0x00. Nothing here checks
// a range, so values must be checked before they are written.
struct Writer {
    std::vector<uint8_t> bytes;
    // The cast keeps the low eight bits, which is why u16 can pass v without masking it.
    void u8(int v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void u16(int v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(static_cast<int>(v >> 16));
        u16(static_cast<int>(v & 0xFFFF));
    }
};

// A map source with what the stages and waves check against.
struct MapSource {
    // Set by packStages, like number, before readMap fills in the rest.
    std::string name;
    int number = 0;  // 1-based entry
    int width = 0;   // cells
    int height = 0;
    // Kept after reading because readCells looks up the cell under each base.
    std::vector<std::string> rows;
    // Index 0 is 'A', 'W' or 'p', and the indexes have no gaps.
    std::vector<Cell> spawns, goals, portals;  // by letter
    // The finished bytes of this map for map_all.dat.
    std::vector<uint8_t> entry;
};

// Reads an int member in [lo, hi], def when absent; false (with an error) otherwise.
bool intIn(PackContext& ctx, const std::string& where, const Json::Value& object, const char* key, int lo, int hi,
           int def, int& out) {
    // A missing member and an explicit null both read as null, so both take the default. The
    // default is not held to the range, which the mode "start" in readWaves relies on when there
    // are no waves.
    const Json::Value& v = object[key];
    if (v.isNull()) {
        out = def;
        return true;
    }
    // The type is tested first, as asInt may throw on a value that is not a number.
    if (!v.isInt() || v.asInt() < lo || v.asInt() > hi) {
        return ctx.fail(where + ": \"" + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                        std::to_string(hi));
    }
    out = v.asInt();
    return true;
}

// The horizontal runs of `mark` cells, merged downward where a run of the same columns
// continues in the next row: a few rectangles rather than one per cell.
std::vector<std::array<int, 4>> rectangles(const std::vector<std::string>& rows, char mark) {
    // For the rows "##.", "##." and "#..", the first run opens {0,0,2,1}, the second row makes it
    // {0,0,2,2}, and the third, being narrower, opens {0,2,1,1}.
    std::vector<std::array<int, 4>> rects;  // x, y, w, h
    std::map<std::pair<int, int>, size_t> open;  // (x, w) of a run in the row above -> rect
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        std::map<std::pair<int, int>, size_t> next;
        const std::string& row = rows[static_cast<size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size());) {
            if (row[static_cast<size_t>(x)] != mark) {
                ++x;
                continue;
            }
            // A run stops at 255 cells because readMap stores the width in one byte; the rest of a
            // longer run would start another rectangle.
            int w = 0;
            while (x + w < static_cast<int>(row.size()) && row[static_cast<size_t>(x + w)] == mark && w < 255) ++w;
            // Only a run with the same start and the same width continues a rectangle. One that
            // merely overlaps it opens a new one, so no marked cell is covered twice.
            const auto above = open.find({x, w});
            if (above != open.end() && rects[above->second][3] < 255) {
                ++rects[above->second][3];
                next[{x, w}] = above->second;
            } else {
                rects.push_back({x, y, w, 1});
                next[{x, w}] = rects.size() - 1;
            }
            x += w;
        }
        // Just the runs of this row stay open, so a rectangle cannot resume after a row that
        // breaks it.
        open = std::move(next);
    }
    return rects;
}

// Everything but '#' counts, road-block digits included, so a point behind a road block still
// passes the reachability check. The bounds are tested before the row is indexed, and rows must
// already be known to be map.width long.
bool walkable(const MapSource& map, Cell c) {
    return c.first >= 0 && c.second >= 0 && c.first < map.width && c.second < map.height &&
           map.rows[static_cast<size_t>(c.second)][static_cast<size_t>(c.first)] != '#';
}

// Checks the grid, numbers its points, proves they are connected, and then writes the entry. The
// caller must have set map.number, which goes into the entry. On failure the map is left partly
// filled and is to be dropped, as packStages does.
bool readMap(PackContext& ctx, const fs::path& file, MapSource& map) {
    Json::Value src;
    if (!readJsonSource(ctx, file, src)) return false;
    const std::string where = file.string();
    if (!src.isObject()) return ctx.fail(where + ": a map is an object");
    const Json::Value& grid = src["grid"];
    if (!grid.isArray() || grid.empty()) return ctx.fail(where + ": \"grid\" must be a list of rows");
    for (const Json::Value& row : grid) {
        if (!row.isString()) return ctx.fail(where + ": every grid row is a text");
        map.rows.push_back(row.asString());
    }
    map.height = static_cast<int>(map.rows.size());
    map.width = static_cast<int>(map.rows[0].size());
    // Point and rectangle coordinates, widths and heights are each written as one byte, hence the
    // limit of 255.
    if (map.width == 0 || map.width > 255 || map.height > 255) {
        return ctx.fail(where + ": the grid must be 1 to 255 cells each way");
    }
    // Holds every lettered cell of all three kinds, for the numbering and for the reachability
    // check.
    std::map<char, Cell> letters;
    for (int y = 0; y < map.height; ++y) {
        const std::string& row = map.rows[static_cast<size_t>(y)];
        if (static_cast<int>(row.size()) != map.width) {
            return ctx.fail(where + ": row " + std::to_string(y) + " is not " + std::to_string(map.width) + " wide");
        }
        for (int x = 0; x < map.width; ++x) {
            const char c = row[static_cast<size_t>(x)];
            if (c == '.' || c == '#' || (c >= '0' && c <= '7')) continue;
            // Case matters: 'W' is the first goal, while 'w' is the last portal.
            const bool letter = (c >= 'A' && c <= 'H') || (c >= 'W' && c <= 'Z') || (c >= 'p' && c <= 'w');
            if (!letter) return ctx.fail(where + ": unknown cell '" + std::string(1, c) + "' at " + std::to_string(x) + "," + std::to_string(y));
            if (!letters.emplace(c, Cell{x, y}).second) {
                return ctx.fail(where + ": point '" + std::string(1, c) + "' appears twice");
            }
        }
    }
    // Points are numbered by letter; a gap would shift every later index the waves use.
    auto collect = [&](char first, char last, std::vector<Cell>& out, const char* what) {
        // Set at the first absent letter; a later one that is present is then an error. Spawn
        // points A and B pass, but A and C without B fail, as C would otherwise become index 1.
        bool ended = false;
        for (char c = first; c <= last; ++c) {
            const auto it = letters.find(c);
            if (it == letters.end()) {
                ended = true;
                continue;
            }
            if (ended) return ctx.fail(where + ": " + what + " '" + std::string(1, c) + "' follows a missing letter");
            out.push_back(it->second);
        }
        return true;
    };
    if (!collect('A', 'H', map.spawns, "spawn point") || !collect('W', 'Z', map.goals, "goal") ||
        !collect('p', 'w', map.portals, "portal")) {
        return false;
    }
    // The search below starts from spawns[0], so it needs at least one spawn point.
    if (map.spawns.empty() || map.goals.empty()) return ctx.fail(where + ": a map needs a spawn point (A) and a goal (W)");

    // Every point must be reachable from the first spawn point over walkable cells.
    std::set<Cell> seen{map.spawns[0]};
    // A breadth-first search over the four direct neighbours; diagonal steps do not count.
    std::deque<Cell> queue{map.spawns[0]};
    while (!queue.empty()) {
        const Cell c = queue.front();
        queue.pop_front();
        for (const Cell& d : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
            const Cell n{c.first + d.first, c.second + d.second};
            // A cell is marked as seen when it is queued, not when it is taken out, so it enters
            // the queue once and the search ends.
            if (walkable(map, n) && seen.insert(n).second) queue.push_back(n);
        }
    }
    for (const auto& [letter, cell] : letters) {
        if (!seen.count(cell)) return ctx.fail(where + ": point '" + std::string(1, letter) + "' cannot be reached from A");
    }

    // The upper limits of 65535 match the two bytes each of these gets in the entry.
    int cellSize, background, pixelWidth, pixelHeight;
    if (!intIn(ctx, where, src, "cell_size", 1, 65535, 35, cellSize) ||
        !intIn(ctx, where, src, "background", 0, 65535, 1, background) ||
        !intIn(ctx, where, src, "width", 0, 65535, 1280, pixelWidth) ||
        !intIn(ctx, where, src, "height", 0, 65535, 720, pixelHeight)) {
        return false;
    }
    // All six stay zero when the source has no "words". The first four are written right after the
    // map number, the last two after the map size.
    int words[6] = {};
    const Json::Value& wordList = src["words"];
    if (!wordList.isNull()) {
        if (!wordList.isArray() || wordList.size() != 6) return ctx.fail(where + ": \"words\" must hold six numbers");
        for (Json::ArrayIndex i = 0; i < 6; ++i) {
            if (!wordList[i].isInt() || wordList[i].asInt() < 0 || wordList[i].asInt() > 65535) {
                return ctx.fail(where + ": \"words\" must hold numbers from 0 to 65535");
            }
            words[i] = wordList[i].asInt();
        }
    }

    // The entry has no field names, so the order of these writes is the format. Thirteen two-byte
    // numbers make a fixed head of 26 bytes, and the counted lists follow.
    Writer w;
    w.u16(map.number);
    for (int i = 0; i < 4; ++i) w.u16(words[i]);
    w.u16(cellSize);
    w.u16(background);
    w.u16(pixelWidth);
    w.u16(pixelHeight);
    w.u16(map.width);
    w.u16(map.height);
    w.u16(words[4]);
    w.u16(words[5]);
    auto writeRects = [&](char mark) {
        const auto rects = rectangles(map.rows, mark);
        // The count is written even when it is zero, so each map has the same nine rectangle
        // lists: walls, then the groups 0 to 7.
        w.u16(static_cast<int>(rects.size()));
        for (const auto& r : rects)
            for (int v : r) w.u8(v);
    };
    writeRects('#');
    for (int g = 0; g < kBlockGroups; ++g) writeRects(static_cast<char>('0' + g));
    // Spawn points, goals and portals go out in letter order, so a position in these lists is the
    // index that pointIndex gives for the waves.
    for (const std::vector<Cell>* points : {&map.spawns, &map.goals, &map.portals}) {
        w.u16(static_cast<int>(points->size()));
        for (const Cell& c : *points) {
            w.u8(c.first);
            w.u8(c.second);
        }
    }
    map.entry = std::move(w.bytes);
    return true;
}

// Appends the checked bases of one list to out; an absent list adds none. The caller passes the
// same used set for towers and heroes, so a tower and a hero base cannot share a cell either.
bool readCells(PackContext& ctx, const std::string& where, const Json::Value& list, const MapSource& map,
               std::set<Cell>& used, std::vector<Cell>& out) {
    if (list.isNull()) return true;
    if (!list.isArray()) return ctx.fail(where + ": bases are a list of [x, y]");
    for (const Json::Value& cell : list) {
        if (!cell.isArray() || cell.size() != 2 || !cell[0].isInt() || !cell[1].isInt()) {
            return ctx.fail(where + ": a base is [x, y]");
        }
        const Cell c{cell[0].asInt(), cell[1].asInt()};
        // This must come before the grid lookup below. It also keeps both coordinates under 255,
        // so each fits the byte it is written in.
        if (c.first < 0 || c.second < 0 || c.first >= map.width || c.second >= map.height) {
            return ctx.fail(where + ": base " + std::to_string(c.first) + "," + std::to_string(c.second) +
                            " is off the map " + map.name);
        }
        const char under = map.rows[static_cast<size_t>(c.second)][static_cast<size_t>(c.first)];
        if (under != '#' && under != '.') {
            return ctx.fail(where + ": base " + std::to_string(c.first) + "," + std::to_string(c.second) +
                            " stands on a point or a road block");
        }
        if (!used.insert(c).second) {
            return ctx.fail(where + ": two bases at " + std::to_string(c.first) + "," + std::to_string(c.second));
        }
        out.push_back(c);
    }
    // The count goes into two bytes of the stage entry.
    if (out.size() > 65535) return ctx.fail(where + ": too many bases");
    return true;
}

// One letter of a map's points: its index, or -1.
int pointIndex(const Json::Value& v, char first, size_t count) {
    // A text of any other length is refused, so "AB" does not pass as 'A'.
    if (!v.isString() || v.asString().size() != 1) return -1;
    const int i = v.asString()[0] - first;
    // With first 'A' and three spawn points, "C" gives 2 and "D" gives -1.
    return i >= 0 && static_cast<size_t>(i) < count ? i : -1;
}

// A readable wave source -> the JSON document of the wave entry (the members the game reads).
bool readWaves(PackContext& ctx, const fs::path& file, const MapSource& map, Json::Value& entry) {
    Json::Value src;
    if (!readJsonSource(ctx, file, src)) return false;
    const std::string where = file.string();
    if (!src.isObject() || !src["modes"].isArray() || !src["waves"].isArray()) {
        return ctx.fail(where + ": a wave source is an object with the lists \"modes\" and \"waves\"");
    }
    Json::Value waves(Json::arrayValue);
    // Numbers the waves from 1. After the loop it holds their count, which bounds the modes'
    // "start" and "end", so the waves have to be read before the modes.
    int no = 0;
    for (const Json::Value& wave : src["waves"]) {
        ++no;
        const std::string at = where + ": wave " + std::to_string(no);
        if (!wave.isObject() || !wave["groups"].isArray()) return ctx.fail(at + " is an object with a list \"groups\"");
        int delay, reward, gold;
        if (!intIn(ctx, at, wave, "delay", 0, 100000, 0, delay) || !intIn(ctx, at, wave, "reward", 0, 1000000, 0, reward) ||
            !intIn(ctx, at, wave, "gold", 0, 1000000, 0, gold)) {
            return false;
        }
        Json::Value out(Json::objectValue);
        out["No"] = no;
        // The third wave without a text "id" becomes "wave3".
        out["ID"] = wave["id"].isString() ? wave["id"].asString() : "wave" + std::to_string(no);
        out["Delay"] = delay;
        out["Reward"] = reward;
        out["RewardGold"] = gold;
        // Groups gather under their spawn point, in the order the points first appear.
        std::vector<int> order;
        std::map<int, Json::Value> points;
        for (const Json::Value& group : wave["groups"]) {
            if (!group.isObject()) return ctx.fail(at + ": a group is an object");
            const int pos = pointIndex(group["at"], 'A', map.spawns.size());
            if (pos < 0) return ctx.fail(at + ": \"at\" must name a spawn point of map " + map.name);
            if (!group["unit"].isString() || group["unit"].asString().empty()) {
                return ctx.fail(at + ": a group names its \"unit\"");
            }
            int groupDelay;
            if (!intIn(ctx, at, group, "delay", 0, 100000, 0, groupDelay)) return false;
            // Stays an empty list when the group has no route, as blocks does without "blocked";
            // neither member is ever left out.
            Json::Value goals(Json::arrayValue);
            const Json::Value& route = group["route"];
            if (!route.isNull()) {
                if (!route.isArray() || route.empty()) return ctx.fail(at + ": \"route\" is a list of portals and a goal");
                for (Json::ArrayIndex i = 0; i < route.size(); ++i) {
                    // The final step is looked up among the goals and the others among the
                    // portals, so a route of one step is just a goal.
                    const bool last = i + 1 == route.size();
                    const int index = last ? pointIndex(route[i], 'W', map.goals.size())
                                           : pointIndex(route[i], 'p', map.portals.size());
                    if (index < 0) {
                        return ctx.fail(at + ": the route's " + std::string(last ? "last step must be a goal" : "steps before the goal must be portals") + " of map " + map.name);
                    }
                    // The game reads the goal as an index after the portals.
                    goals.append(last ? index + static_cast<int>(map.portals.size()) : index);
                }
            }
            Json::Value blocks(Json::arrayValue);
            const Json::Value& blocked = group["blocked"];
            if (!blocked.isNull()) {
                if (!blocked.isArray()) return ctx.fail(at + ": \"blocked\" is a list of road-block groups");
                for (const Json::Value& g : blocked) {
                    if (!g.isInt() || g.asInt() < 0 || g.asInt() >= kBlockGroups) {
                        return ctx.fail(at + ": road-block groups are 0 to 7");
                    }
                    blocks.append(g.asInt());
                }
            }
            if (!points.count(pos)) {
                order.push_back(pos);
                points[pos]["Pos"] = pos;
                points[pos]["Enemies"] = Json::Value(Json::arrayValue);
            }
            Json::Value enemy(Json::objectValue);
            // Taken before the append, so it equals the enemy's index within its point, from 0.
            enemy["Order"] = static_cast<int>(points[pos]["Enemies"].size());
            enemy["Goals"] = goals;
            enemy["RoadBlocks"] = blocks;
            enemy["unit"] = group["unit"].asString();
            enemy["Delay"] = groupDelay;
            points[pos]["Enemies"].append(enemy);
        }
        Json::Value pointList(Json::arrayValue);
        for (int pos : order) pointList.append(points[pos]);
        out["Points"] = pointList;
        waves.append(out);
    }

    Json::Value modes(Json::arrayValue);
    // Catches a mode that is listed twice.
    std::set<std::string> named;
    for (const Json::Value& mode : src["modes"]) {
        if (!mode.isObject() || !mode["name"].isString()) return ctx.fail(where + ": a mode is an object with a \"name\"");
        const std::string name = mode["name"].asString();
        if (std::find(std::begin(kModeNames), std::end(kModeNames), name) == std::end(kModeNames)) {
            return ctx.fail(where + ": unknown mode \"" + name + "\"");
        }
        if (!named.insert(name).second) return ctx.fail(where + ": mode \"" + name + "\" given twice");
        int start, end;
        if (!intIn(ctx, where, mode, "start", 0, no, 1, start) || !intIn(ctx, where, mode, "end", 0, no, no, end)) {
            return false;
        }
        // Copied whole first, so the checked "start" and "end" below replace the source's values
        // while other members stay.
        Json::Value out = mode;  // the game's own member names pass through
        out["start"] = start;
        out["end"] = end;
        // Both ends count: start 3 and end 10 give 8 waves. An end before the start, or no waves
        // at all, gives 0 and not a negative number. A "wavecnt" in the source is kept.
        if (!out.isMember("wavecnt")) out["wavecnt"] = std::max(0, end - start + 1);
        modes.append(out);
    }
    entry = Json::Value(Json::objectValue);
    entry["Modes"] = modes;
    entry["Waves"] = waves;
    return true;
}

// Replaces each stage name with its number inside the parsed document and writes that document
// out, so other members pass through unchanged. It needs the finished stageRows, and so runs after
// all rows are read.
bool packDecorations(PackContext& ctx, const std::map<std::string, int>& stageRows) {
    const fs::path file = ctx.source / "stages" / "decorations.json";
    if (!fs::exists(file)) return true;
    Json::Value src;
    if (!readJsonSource(ctx, file, src)) return false;
    if (!src.isObject() || !src["objs"].isArray()) return ctx.fail(file.string() + ": decorations are a list \"objs\"");
    for (Json::Value& kind : src["objs"]) {
        if (!kind.isObject() || !kind["layout"].isArray()) {
            return ctx.fail(file.string() + ": a decoration kind has a \"layout\" list");
        }
        for (Json::Value& place : kind["layout"]) {
            // The game numbers decorations by stage entry + 1; the source names the stage.
            const Json::Value& stage = place["stage"];
            // Anything but a text counts as not found, so a stage number in the source is refused
            // too.
            const auto row = stage.isString() ? stageRows.find(stage.asString()) : stageRows.end();
            if (row == stageRows.end()) return ctx.fail(file.string() + ": a decoration names a stage of stages.json");
            // The first row, 0, becomes stage 1, the same number its stage entry starts with.
            place["stage"] = row->second + 1;
        }
    }
    return writeScrambled(ctx, ctx.out / "raw" / "gd_obj.dat", compactJson(src));
}

// Its constructor adds the step during start-up, before main runs the steps.
const PackStepRegistrar kStagesStep("stages", packStages);

}  // namespace

// Lays out a count, four zero words, one offset per entry, and then the entries end to end. Two
// entries of 3 and 5 bytes give a head of 28 bytes with the offsets 0 and 3, then 8 bytes of data.
std::vector<uint8_t> packContainer(const std::vector<std::vector<uint8_t>>& entries) {
    Writer w;
    w.u32(static_cast<uint32_t>(entries.size()));
    for (int i = 0; i < 4; ++i) w.u32(0);
    // Offsets count from the end of the offset table, not from the start of the file, so the first
    // is 0.
    uint32_t offset = 0;
    for (const auto& e : entries) {
        w.u32(offset);
        offset += static_cast<uint32_t>(e.size());
    }
    for (const auto& e : entries) w.bytes.insert(w.bytes.end(), e.begin(), e.end());
    return w.bytes;
}

bool packStages(PackContext& ctx) {
    const fs::path dir = ctx.source / "stages";
    if (!fs::exists(dir / "stages.json")) return true;  // no stage content to pack
    Json::Value list;
    if (!readJsonSource(ctx, dir / "stages.json", list)) return false;
    const std::string where = (dir / "stages.json").string();
    if (!list.isObject() || !list["maps"].isArray() || !list["stages"].isArray() || !list["endless"].isArray()) {
        return ctx.fail(where + ": the lists \"maps\", \"stages\" and \"endless\" are needed");
    }
    // The counts are fixed because the endless maps must start at row 25 and the extra rows at row
    // 30.
    if (list["stages"].size() != kStageRows || list["endless"].size() != kEndlessRows) {
        return ctx.fail(where + ": 25 stages and 5 endless maps are needed");
    }

    std::vector<MapSource> maps;
    std::map<std::string, size_t> mapByName;
    for (const Json::Value& name : list["maps"]) {
        if (!name.isString() || mapByName.count(name.asString())) return ctx.fail(where + ": map names must be distinct texts");
        MapSource map;
        map.name = name.asString();
        // Has to be set before readMap, which writes it into the entry. Stage entries refer to
        // their map by this same number.
        map.number = static_cast<int>(maps.size()) + 1;
        if (!readMap(ctx, dir / "maps" / (map.name + ".json"), map)) return false;
        // Taken before the push, so the size is the index the map is about to get.
        mapByName[map.name] = maps.size();
        maps.push_back(std::move(map));
    }

    // Stage rows 0-24 then the endless maps 25-29; row r's waves are wave entry r + 1, which
    // is also where the stage-select screen looks for them. Extra rows (stages no screen offers,
    // played by tests and benchmarks) follow from row 30 on.
    if (list.isMember("extra") && !list["extra"].isArray()) return ctx.fail(where + ": \"extra\" must be a list");
    // These point into list, which must outlive them and keep its arrays unchanged until the loop
    // below is done.
    std::vector<const Json::Value*> rows;
    for (const Json::Value& s : list["stages"]) rows.push_back(&s);
    for (const Json::Value& s : list["endless"]) rows.push_back(&s);
    // Without an "extra" member this is a null value, and the loop takes no turns.
    for (const Json::Value& s : list["extra"]) rows.push_back(&s);
    std::vector<std::vector<uint8_t>> stageEntries, waveEntries;
    std::map<std::string, int> stageRows;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Json::Value& stage = *rows[r];
        const std::string at = where + ": row " + std::to_string(r);
        if (!stage.isObject() || !stage["name"].isString() || !stage["map"].isString() || !stage["waves"].isString()) {
            return ctx.fail(at + " needs \"name\", \"map\" and \"waves\"");
        }
        // Names must be unique because decorations find their row by name.
        if (!stageRows.emplace(stage["name"].asString(), static_cast<int>(r)).second) {
            return ctx.fail(at + ": stage name \"" + stage["name"].asString() + "\" given twice");
        }
        const auto mapIt = mapByName.find(stage["map"].asString());
        if (mapIt == mapByName.end()) return ctx.fail(at + ": unknown map \"" + stage["map"].asString() + "\"");
        const MapSource& map = maps[mapIt->second];
        std::set<Cell> used;
        std::vector<Cell> towers, heroes;
        if (!readCells(ctx, at, stage["towers"], map, used, towers) || !readCells(ctx, at, stage["heroes"], map, used, heroes)) {
            return false;
        }
        // Twelve bytes of head, then the two counted lists. Two towers and one hero base make 12 +
        // (2 + 4) + (2 + 2) = 22 bytes.
        Writer w;
        w.u16(static_cast<int>(r) + 1);
        for (int i = 0; i < 4; ++i) w.u16(0);
        w.u16(map.number);
        for (const std::vector<Cell>* bases : {&towers, &heroes}) {
            w.u16(static_cast<int>(bases->size()));
            for (const Cell& c : *bases) {
                w.u8(c.first);
                w.u8(c.second);
            }
        }
        stageEntries.push_back(std::move(w.bytes));

        Json::Value waves;
        // Waves are checked against this row's map, so rows that share a wave file each read it
        // again and get an entry of their own.
        if (!readWaves(ctx, dir / "waves" / (stage["waves"].asString() + ".json"), map, waves)) return false;
        // Each wave entry is scrambled by itself, so the container's count and offsets stay plain.
        // Stage and map entries are not scrambled.
        const std::string scrambled = scrambledCopy(compactJson(waves));
        waveEntries.emplace_back(scrambled.begin(), scrambled.end());
    }
    std::vector<std::vector<uint8_t>> mapEntries;
    for (const MapSource& map : maps) mapEntries.push_back(map.entry);

    const fs::path raw = ctx.out / "raw";
    // The chain stops at the first write that fails, and the decorations are read and checked only
    // once the three containers are written.
    return writeBytes(ctx, raw / "stage_all.dat", packContainer(stageEntries)) &&
           writeBytes(ctx, raw / "map_all.dat", packContainer(mapEntries)) &&
           writeBytes(ctx, raw / "wave.dat", packContainer(waveEntries)) && packDecorations(ctx, stageRows);
}

}  // namespace pack
