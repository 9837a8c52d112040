// fuzz_seeds PACKED_CONTENT OUT_DIR
// Turns the packed sample content into seeds, one directory per target, in the form each target
// takes: a table's unscrambled text behind the byte that picks it, the company records'
// unscrambled text, the containers as they are with the decorations' unscrambled text, and the
// text of a fresh save and slot record. Exits non-zero when a packed file is missing.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>

#include "app/save_data.h"
#include "app/save_info_data.h"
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

    // No save ships with the content; the app's own first save stands in for one.
    seeds.write("save_file", "fresh_save", SaveData().toJsonStr());
    seeds.write("save_file", "fresh_save_info", SaveInfoData().toJsonStr());
    return seeds.ok ? 0 : 1;
}
