/*
 * Packs balance tables from JSON into scrambled data files. packTables sorts the sources, looks
 * each file's stem up in tableMembers to learn which array it must hold, and has checkRecords
 * confirm that array before the compact document is written. The company table takes another path:
 * companyText flattens it into separator-based text and so checks its names for separators first.
 * A bad file is reported and skipped while the rest are still packed, and the step then ends in
 * failure.
 */
#include "tools/pack/table_pack.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "tools/pack/pack_files.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

// The top-level array member each table file is read through; the game ignores anything else.
const std::map<std::string, std::string>& tableMembers() {
    // The key is the source file's stem and, except for au_co, also the output name. A new table
    // needs an entry here, or packTables refuses its file.
    static const std::map<std::string, std::string> members = {
        {"to_up", "lvupdatas"}, {"to_sk", "tskilldatas"}, {"ht_up", "lvupdatas"}, {"ht_sk", "htowerskills"},
        {"ht_so", "stoneup"},   {"to_to", "Towers"},      {"gd_sk", "skills"},    {"en_de", "Datas"},
        {"en_sk", "skills"},    {"en_en", "Enemies"},     {"en_bo", "Bosses"},    {"en_spr", "Enemies"},
        {"au_sq", "squads"},    {"au_pl", "platoons"},    {"au_bt", "battalions"}, {"gd_evt", "Events"},
        {"au_co", "companies"},
    };
    return members;
}

// The array `member` of `source`, every element an object; otherwise an error naming the element.
bool checkRecords(const Json::Value& source, const std::string& member, std::string& error) {
    // The object test has to come first, since JsonCpp's isMember must not be called on an array
    // or a plain value. An empty array passes; the fields inside a record are not looked at.
    if (!source.isObject() || !source.isMember(member)) {
        error = "no top-level member \"" + member + "\"";
        return false;
    }
    const Json::Value& records = source[member];
    if (!records.isArray()) {
        error = "\"" + member + "\" is not an array";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < records.size(); ++i) {
        if (!records[i].isObject()) {
            error = "element " + std::to_string(i) + " of \"" + member + "\" is not an object";
            return false;
        }
    }
    return true;
}

// A name fits the company text when it splits nowhere: no field or record separator, no line break.
bool plainName(const std::string& name) {
    // The text format has no escaping, so a unit called "a|b" would read as two fields.
    return !name.empty() && name.find_first_of("#|\r\n") == std::string::npos;
}

// Gives 3.0 as "3" and 2.5 as "2.5". The 1e9 bound keeps the cast to long long in range; larger
// values use the double overload, whose shortest exact text also fits the 32 characters.
std::string delayText(double delay) {
    char buffer[32];
    // Whole seconds are what the game keeps (it truncates); write integers without a fraction.
    if (std::floor(delay) == delay && std::fabs(delay) < 1e9) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(delay));
        return std::string(buffer, end);
    }
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, delay);
    return std::string(buffer, end);
}

}  // namespace

bool companyText(const Json::Value& source, std::string& text, std::string& error) {
    if (!checkRecords(source, "companies", error)) return false;
    // Records are appended in place, so a failure further down leaves the finished ones in text;
    // use it only when the result is true.
    text.clear();
    const Json::Value& companies = source["companies"];
    for (Json::ArrayIndex i = 0; i < companies.size(); ++i) {
        const Json::Value& company = companies[i];
        const std::string where = "company " + std::to_string(i);
        const Json::Value& name = company["name"];
        if (!name.isString() || !plainName(name.asString())) {
            error = where + ": \"name\" must be a text without '#', '|' or line breaks";
            return false;
        }
        // The name is followed by a unit and a delay per team member: company A with u1 at 2 and
        // u2 without a delay gives "A|u1|2|u2|0#".
        std::string record = name.asString();
        const Json::Value& team = company["team"];
        // A missing team reads as null, whose size is 0, so the company becomes a record with just
        // its name.
        if (!team.isNull() && !team.isArray()) {
            error = where + " (" + name.asString() + "): \"team\" is not an array";
            return false;
        }
        for (Json::ArrayIndex k = 0; k < team.size(); ++k) {
            const Json::Value& member = team[k];
            const std::string at = where + " (" + name.asString() + "), team element " + std::to_string(k);
            if (!member.isObject() || !member["unit"].isString() || !plainName(member["unit"].asString())) {
                error = at + ": needs a \"unit\" text without '#', '|' or line breaks";
                return false;
            }
            const Json::Value& delay = member.get("delay", 0);
            if (!delay.isNumeric()) {
                error = at + ": \"delay\" is not a number";
                return false;
            }
            record.append("|").append(member["unit"].asString()).append("|").append(delayText(delay.asDouble()));
        }
        // One record a line; the game drops the line breaks.
        text += record + "#\n";
    }
    return true;
}

bool packTables(PackContext& ctx) {
    const fs::path dir = ctx.source / "tables";
    if (!fs::is_directory(dir)) return true;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.is_regular_file() && entry.path().extension() == ".json") sources.push_back(entry.path());
    }
    // Directory iteration has no defined order; sorting keeps messages and writes in the same
    // order on every run.
    std::sort(sources.begin(), sources.end());

    bool ok = true;
    for (const fs::path& file : sources) {
        const std::string name = file.stem().string();
        const auto member = tableMembers().find(name);
        if (member == tableMembers().end()) {
            ok = ctx.fail(file.string() + ": no game table is named \"" + name + "\"");
            continue;
        }
        Json::Value source;
        if (!readJsonSource(ctx, file, source)) {
            ok = false;
            continue;
        }
        std::string error;
        if (name == "au_co") {
            std::string text;
            if (!companyText(source, text, error)) {
                ok = ctx.fail(file.string() + ": " + error);
                continue;
            }
            if (!writeScrambled(ctx, ctx.out / "raw" / "au_co_raw.dat", text)) ok = false;
            continue;
        }
        if (!checkRecords(source, member->second, error)) {
            ok = ctx.fail(file.string() + ": " + error);
            continue;
        }
        if (!writeScrambled(ctx, ctx.out / "raw" / (name + ".dat"), compactJson(source))) ok = false;
    }
    return ok;
}

namespace {
const PackStepRegistrar tablesStep("tables", packTables);
}  // namespace

}  // namespace pack
