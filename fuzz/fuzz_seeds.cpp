// fuzz_seeds PACKED_CONTENT OUT_DIR
// Turns the packed sample content into seeds, one directory per target, in the form each target
// takes: a table's unscrambled text behind the byte that picks it, the company records'
// unscrambled text, the containers as they are with the decorations' unscrambled text, the
// text of a fresh save and slot record, and for a few stages of every mode the stage, map and
// wave entry in one container. Exits non-zero when a packed file is missing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"
#include "battle/rules/stage_container.h"
#include "battle/rules/stage_loader.h"
#include "fuzz/fuzz_support.h"
#include "kit/scramble.h"

namespace fs = std::filesystem;

namespace {

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

struct Seeds {
    fs::path content;
    fs::path out;
    bool ok = true;

    // The packed file `name` ("raw/x.dat"), unscrambled when `plain`.
    std::optional<std::string> packed(const std::string& name, bool plain) {
        std::optional<std::string> bytes = readFile(content / name);
        if (!bytes) {
            std::fprintf(stderr, "fuzz_seeds: no packed file %s\n", (content / name).c_str());
            ok = false;
            return std::nullopt;
        }
        return plain ? scrambledCopy(*bytes) : *bytes;
    }
    void write(const std::string& target, const std::string& name, const std::string& bytes) {
        if (writeFile(out / target / name, bytes)) return;
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (out / target / name).c_str());
        ok = false;
    }
};

std::string baseName(const std::string& file) { return fs::path(file).stem().string(); }

// Entry `index` of a container image; empty when it has none.
std::vector<uint8_t> entryOf(const std::string& image, int index) {
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(image.data()), image.size());
    const auto entry = containerEntry(bytes, index);
    return entry ? std::vector<uint8_t>(entry->begin(), entry->end()) : std::vector<uint8_t>{};
}

int u16At(const std::vector<uint8_t>& entry, size_t at) {
    return entry.size() >= at + 2 ? (entry[at] << 8) | entry[at + 1] : 0;
}

// The stage start target's input for one stage: its stage entry, the map and the wave entry it
// names (the wave unscrambled), with the mode, level and stage in the header's unused bytes.
void writeStageStartSeeds(Seeds& seeds) {
    const auto stages = seeds.packed("raw/stage_all.dat", false);
    const auto maps = seeds.packed("raw/map_all.dat", false);
    const auto waves = seeds.packed("raw/wave.dat", false);
    if (!stages || !maps || !waves) return;
    struct Pick {
        int mode, level, stage;
    } picks[] = {{0, 0, 0}, {0, 0, 4}, {0, 1, 20}, {0, 2, 12}, {1, 0, 0}, {1, 0, 3}, {2, 1, 7}};
    for (const Pick& p : picks) {
        const std::vector<uint8_t> stage = entryOf(*stages, stageEntryIndex(p.stage, p.mode));
        const std::vector<uint8_t> map = entryOf(*maps, u16At(stage, 10) - 1);
        const std::string wave = scrambledCopy([&] {
            const std::vector<uint8_t> bytes = entryOf(*waves, u16At(stage, 0) - 1);
            return std::string(bytes.begin(), bytes.end());
        }());
        if (stage.empty() || map.empty() || wave.empty()) {
            std::fprintf(stderr, "fuzz_seeds: stage %d of mode %d has no entries\n", p.stage, p.mode);
            seeds.ok = false;
            continue;
        }
        uint8_t words[16] = {static_cast<uint8_t>(p.mode), static_cast<uint8_t>(p.level), static_cast<uint8_t>(p.stage)};
        const std::vector<uint8_t> input =
            fuzz_support::container({stage, map, std::vector<uint8_t>(wave.begin(), wave.end())}, words);
        seeds.write("stage_start", "mode" + std::to_string(p.mode) + "_stage" + std::to_string(p.stage),
                    std::string(input.begin(), input.end()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PACKED_CONTENT OUT_DIR\n", argv[0]);
        return 2;
    }
    Seeds seeds{argv[1], argv[2]};

    const std::span<const char* const> tables = fuzz_support::tableFiles();
    for (size_t pick = 0; pick < tables.size(); ++pick) {
        if (const auto text = seeds.packed(tables[pick], true))
            seeds.write("raw_tables", baseName(tables[pick]), std::string(1, static_cast<char>(pick)) + *text);
    }
    if (const auto text = seeds.packed("raw/au_co_raw.dat", true)) seeds.write("company_records", "au_co_raw", *text);
    for (const char* container : {"raw/stage_all.dat", "raw/map_all.dat"}) {
        if (const auto bytes = seeds.packed(container, false)) seeds.write("stage_containers", baseName(container), *bytes);
    }
    if (const auto text = seeds.packed("raw/gd_obj.dat", true)) seeds.write("stage_containers", "gd_obj", *text);

    writeStageStartSeeds(seeds);

    // No save ships with the content; the app's own first save stands in for one.
    seeds.write("save_file", "fresh_save", SaveData().toJsonStr());
    seeds.write("save_file", "fresh_save_info", SaveInfoData().toJsonStr());
    return seeds.ok ? 0 : 1;
}
