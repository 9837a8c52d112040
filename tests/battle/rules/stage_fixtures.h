/*
 * Turns plain numbers into the packed big-endian format, with Bytes as the writer under the
 * builders. stageEntry and mapEntry each give one entry, and container joins entries behind a
 * header and an offset table. Values are not range-checked, so tests can also describe maps that a
 * reader must refuse.
 */
#pragma once
// Builders of stage, map and container bytes for the stage-data tests, written from the layout
// independently of the packing tool.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace stage_test {

struct Bytes {
    std::vector<uint8_t> data;
    Bytes& u8(int v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    // Only the low 16 bits are kept, high byte first: 300 becomes 0x01, 0x2C.
    Bytes& u16(int v) { return u8(v >> 8).u8(v); }
    Bytes& u32(uint32_t v) { return u8(static_cast<int>(v >> 24)).u8(static_cast<int>(v >> 16)).u16(static_cast<int>(v)); }
};

inline std::vector<uint8_t> container(const std::vector<std::vector<uint8_t>>& entries) {
    Bytes b;
    b.u32(static_cast<uint32_t>(entries.size())).u32(0).u32(0).u32(0).u32(0);
    uint32_t offset = 0;
    // Offsets count from the end of the table, so entry sizes 3, 0 and 2 give offsets 0, 3 and 3.
    for (const auto& e : entries) {
        b.u32(offset);
        offset += static_cast<uint32_t>(e.size());
    }
    for (const auto& e : entries) b.data.insert(b.data.end(), e.begin(), e.end());
    return b.data;
}

using Cell = std::pair<int, int>;

inline std::vector<uint8_t> stageEntry(int wave, int map, std::initializer_list<Cell> towers,
                                       std::initializer_list<Cell> heroes, std::initializer_list<int> words = {0, 0, 0, 0}) {
    Bytes b;
    b.u16(wave);
    // The list is written at whatever length it has, so callers must pass four words to keep the
    // map number in its place.
    for (int w : words) b.u16(w);
    b.u16(map).u16(static_cast<int>(towers.size()));
    for (const Cell& c : towers) b.u8(c.first).u8(c.second);
    b.u16(static_cast<int>(heroes.size()));
    for (const Cell& c : heroes) b.u8(c.first).u8(c.second);
    return b.data;
}

struct Rect {
    int x, y, w, h;
};

// The defaults form a valid map with a spawn in the first column and a goal in the last. Narrowing
// the grid means moving the goal too.
struct MapSpec {
    int number = 1;
    int words[6] = {11, 12, 13, 14, 15, 16};
    int cellSize = 35;
    int background = 3;
    int width = 1280, height = 720;
    int gridWidth = 37, gridHeight = 21;
    std::vector<Rect> walls;
    std::vector<Rect> groups[8];
    std::vector<Cell> spawns{{0, 10}};
    std::vector<Cell> goals{{36, 10}};
    std::vector<Cell> portals;
};

inline std::vector<uint8_t> mapEntry(const MapSpec& m) {
    Bytes b;
    b.u16(m.number);
    for (int i = 0; i < 4; ++i) b.u16(m.words[i]);
    b.u16(m.cellSize).u16(m.background).u16(m.width).u16(m.height).u16(m.gridWidth).u16(m.gridHeight);
    b.u16(m.words[4]).u16(m.words[5]);
    auto rects = [&b](const std::vector<Rect>& list) {
        b.u16(static_cast<int>(list.size()));
        for (const Rect& r : list) b.u8(r.x).u8(r.y).u8(r.w).u8(r.h);
    };
    auto points = [&b](const std::vector<Cell>& list) {
        b.u16(static_cast<int>(list.size()));
        for (const Cell& c : list) b.u8(c.first).u8(c.second);
    };
    rects(m.walls);
    // An empty group is written as a zero count, because a list can be found only by passing those
    // before it.
    for (const auto& g : m.groups) rects(g);
    points(m.spawns);
    points(m.goals);
    points(m.portals);
    return b.data;
}

}  // namespace stage_test
