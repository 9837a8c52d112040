#include "platform/engine/plist.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include <pugixml.hpp>

namespace engine {

namespace {

Value readNode(const pugi::xml_node& node, int depth);

ValueMap readDict(const pugi::xml_node& dict, int depth) {
    ValueMap map;
    // Children alternate <key> and value; a key without a value, or a value without a key, is
    // skipped.
    pugi::xml_node child = dict.first_child();
    while (child) {
        if (child.type() != pugi::node_element) {
            child = child.next_sibling();
            continue;
        }
        if (std::strcmp(child.name(), "key") != 0) {
            child = child.next_sibling();
            continue;
        }
        const std::string key = child.child_value();
        pugi::xml_node value = child.next_sibling();
        while (value && value.type() != pugi::node_element) value = value.next_sibling();
        if (!value) break;
        if (std::strcmp(value.name(), "key") == 0) {
            child = value;
            continue;
        }
        map[key] = readNode(value, depth + 1);
        child = value.next_sibling();
    }
    return map;
}

ValueVector readArray(const pugi::xml_node& array, int depth) {
    ValueVector items;
    for (pugi::xml_node child = array.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        items.push_back(readNode(child, depth + 1));
    }
    return items;
}

std::string withoutWhiteSpace(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') out += *p;
    return out;
}

Value readNode(const pugi::xml_node& node, int depth) {
    const char* name = node.name();
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0) return Value(node.child_value());
    if (std::strcmp(name, "integer") == 0) return Value(parseLeadingInteger(node.child_value()));
    if (std::strcmp(name, "real") == 0) return Value(parseLeadingDouble(node.child_value()));
    if (std::strcmp(name, "true") == 0) return Value(true);
    if (std::strcmp(name, "false") == 0) return Value(false);
    if (std::strcmp(name, "data") == 0) return Value(withoutWhiteSpace(node.child_value()));
    if (depth >= kMaxPropertyListDepth) return {};
    if (std::strcmp(name, "dict") == 0) return Value(readDict(node, depth));
    if (std::strcmp(name, "array") == 0) return Value(readArray(node, depth));
    return {};
}

// The first element inside <plist>, or an empty node when the document is not a property list.
pugi::xml_node rootContainer(const pugi::xml_document& doc) {
    pugi::xml_node plist = doc.document_element();
    if (!plist || std::strcmp(plist.name(), "plist") != 0) return {};
    for (pugi::xml_node child = plist.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

bool load(pugi::xml_document& doc, const char* data, size_t size) {
    if (!data || size == 0) return false;
    const pugi::xml_parse_result result =
        doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    return static_cast<bool>(result);
}

pugi::xml_node rootDict(const pugi::xml_document& doc) {
    pugi::xml_node root = rootContainer(doc);
    return root && std::strcmp(root.name(), "dict") == 0 ? root : pugi::xml_node();
}

void writeValue(pugi::xml_node parent, const Value& value);

void writeMap(pugi::xml_node dict, const ValueMap& map) {
    std::vector<const std::string*> keys;
    keys.reserve(map.size());
    for (const auto& [key, value] : map)
        if (!value.isNull()) keys.push_back(&key);
    std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
    for (const std::string* key : keys) {
        dict.append_child("key").text().set(key->c_str());
        writeValue(dict, map.at(*key));
    }
}

void writeValue(pugi::xml_node parent, const Value& value) {
    switch (value.getType()) {
        case Value::Type::Null: break;
        case Value::Type::Bool: parent.append_child(value.asBool() ? "true" : "false"); break;
        case Value::Type::Int: parent.append_child("integer").text().set(value.asString().c_str()); break;
        case Value::Type::Double: parent.append_child("real").text().set(value.asString().c_str()); break;
        case Value::Type::String: parent.append_child("string").text().set(value.asString().c_str()); break;
        case Value::Type::Vector: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& item : value.asValueVector())
                if (!item.isNull()) writeValue(array, item);
            break;
        }
        case Value::Type::Map: writeMap(parent.append_child("dict"), value.asValueMap()); break;
    }
}

}  // namespace

ValueMap parsePropertyList(const char* data, size_t size) {
    return readPropertyListDict(data, size).value_or(ValueMap());
}

std::optional<ValueMap> readPropertyListDict(const char* data, size_t size) {
    pugi::xml_document doc;
    if (!load(doc, data, size)) return std::nullopt;
    pugi::xml_node root = rootDict(doc);
    if (!root) return std::nullopt;
    return readDict(root, 1);
}

ValueMap salvagePropertyList(const char* data, size_t size) {
    if (!data || size == 0) return {};
    pugi::xml_document doc;
    // The parser keeps the nodes it read before the first error.
    doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_auto);
    pugi::xml_node root = rootDict(doc);
    return root ? readDict(root, 1) : ValueMap();
}

ValueVector parsePropertyListArray(const char* data, size_t size) {
    pugi::xml_document doc;
    if (!load(doc, data, size)) return {};
    pugi::xml_node root = rootContainer(doc);
    if (!root || std::strcmp(root.name(), "array") != 0) return {};
    return readArray(root, 1);
}

std::string writePropertyList(const ValueMap& map) {
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeMap(plist.append_child("dict"), map);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

}  // namespace engine
