#include "gamedata/raw_table_reader.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "kit/json_text.h"
#include "kit/scramble.h"
#include "platform/engine/file_utils.h"

namespace raw_table {

namespace {

const Json::Value& member(const Json::Value& object, const char* name) {
    static const Json::Value kNull;
    if (!object.isObject()) return kNull;
    const Json::Value* found = object.find(name, name + std::strlen(name));
    return found ? *found : kNull;
}

}  // namespace

std::string descramble(const void* data, size_t size) {
    std::string bytes(static_cast<const char*>(data), size);
    if (!bytes.empty()) scrambleBytes(bytes.data(), bytes.size());
    const size_t end = bytes.find('\0');
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

std::optional<std::string> readFile(const std::string& file) {
    const auto data = engine::FileUtils::getInstance()->getDataFromFile(file);
    if (!data) return std::nullopt;
    return descramble(data->data(), data->size());
}

std::optional<Json::Value> parseTable(const std::string& text, const char* table) {
    Json::Value root;
    if (!parseJsonText(text, root) || !root.isObject()) return std::nullopt;
    // Taken out of the parsed text, not copied: the tables are most of the data files' bytes.
    Json::Value list;
    root.removeMember(table, &list);
    if (list.isNull()) return Json::Value(Json::arrayValue);
    if (!list.isArray()) return std::nullopt;
    return list;
}

float elementFloat(const Json::Value& value, float def) {
    if (value.isBool()) return value.asBool() ? 1.0f : 0.0f;
    if (!value.isNumeric()) return def;
    const double number = value.asDouble();
    if (std::isnan(number)) return def;
    if (number > FLT_MAX) return FLT_MAX;
    if (number < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(number);
}

int elementInt(const Json::Value& value, int def) {
    if (value.isBool()) return value.asBool() ? 1 : 0;
    if (value.isInt()) return value.asInt();
    if (!value.isNumeric()) return def;
    const double number = value.asDouble();
    if (!(number > -2147483649.0 && number < 2147483648.0)) return def;
    return static_cast<int>(number);
}

float readFloat(const Json::Value& object, const char* name, float def) { return elementFloat(member(object, name), def); }

int readInt(const Json::Value& object, const char* name, int def) { return elementInt(member(object, name), def); }

std::string readText(const Json::Value& object, const char* name, const std::string& def) {
    const Json::Value& value = member(object, name);
    return value.isString() ? value.asString() : def;
}

const Json::Value& readArray(const Json::Value& object, const char* name) {
    static const Json::Value kEmpty(Json::arrayValue);
    const Json::Value& value = member(object, name);
    return value.isArray() ? value : kEmpty;
}

}  // namespace raw_table
