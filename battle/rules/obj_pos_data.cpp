#include "battle/rules/obj_pos_data.h"

#include <json/value.h>

#include "kit/json_text.h"

namespace {

// JsonCpp aborts on a member of the wrong type; a decoration reads its default instead.
int intMember(const Json::Value& object, const char* key, int def) {
    const Json::Value& v = object[key];
    if (v.isBool()) return v.asBool() ? 1 : 0;
    if (!v.isNumeric()) return def;
    if (v.isDouble()) {
        const double d = v.asDouble();
        if (!(d >= -2147483648.0 && d <= 2147483647.0)) return def;
        return static_cast<int>(d);
    }
    return v.isInt() ? v.asInt() : def;
}

float floatMember(const Json::Value& object, const char* key, float def) {
    const Json::Value& v = object[key];
    if (v.isBool()) return v.asBool() ? 1.0f : 0.0f;
    return v.isNumeric() ? v.asFloat() : def;
}

std::string textMember(const Json::Value& object, const char* key) {
    const Json::Value& v = object[key];
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::vector<ObjPosData> parseObjPosData(std::string_view json) {
    std::vector<ObjPosData> out;
    Json::Value root;
    if (!parseJsonText(json, root) || !root.isObject()) return out;
    const Json::Value& kinds = root["objs"];
    if (!kinds.isArray()) return out;
    for (const Json::Value& kind : kinds) {
        if (!kind.isObject()) continue;
        ObjPosData base;
        base.name = textMember(kind, "name");
        base.count = intMember(kind, "count", 1);
        base.start = intMember(kind, "start", 0);
        base.secframe = floatMember(kind, "secframe", 0.1f);
        base.delaytime = floatMember(kind, "delaytime", 0.0f);
        const Json::Value& layout = kind["layout"];
        if (!layout.isArray()) continue;
        for (const Json::Value& place : layout) {
            if (!place.isObject()) continue;
            ObjPosData obj = base;
            obj.x = floatMember(place, "x", 0.0f);
            obj.y = floatMember(place, "y", 0.0f);
            obj.stage = intMember(place, "stage", 0);
            obj.over = intMember(place, "over", 0) == 1;
            out.push_back(std::move(obj));
        }
    }
    return out;
}
