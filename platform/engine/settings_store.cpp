#include "platform/engine/settings_store.h"

#include <cstdio>
#include <optional>

#include <zlib.h>

#include "platform/engine/file_utils.h"
#include "platform/engine/plist.h"

namespace engine {

namespace {

SettingsStore* g_instance = nullptr;
int g_batchDepth = 0;

// The last line of a store file: a CRC-32 of everything before it, so damage inside a value
// (a flipped bit in the device id) is found, not read back as a different setting. Files
// without the line, from before it was written, are taken as they parse.
constexpr const char* kCheckPrefix = "<!-- check ";
constexpr const char* kCheckSuffix = " -->\n";
constexpr size_t kCheckDigits = 8;

std::string checkLine(const std::string& text) {
    const uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
    char digits[kCheckDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(crc));
    return std::string(kCheckPrefix) + digits + kCheckSuffix;
}

// True when the text has no check line or its check line matches what precedes it.
bool checkHolds(const std::string& text) {
    const size_t at = text.rfind(std::string("\n") + kCheckPrefix);
    if (at == std::string::npos) return true;
    const size_t body = at + 1;
    return text.compare(body, std::string::npos, checkLine(text.substr(0, body))) == 0;
}

struct StoreCopy {
    bool exists = false;
    std::optional<ValueMap> values;  // nullopt: damaged
    std::string text;
};

StoreCopy readCopy(const std::string& path) {
    StoreCopy copy;
    auto data = FileUtils::readWholeFile(path);
    if (!data) return copy;
    copy.exists = true;
    copy.text.assign(data->begin(), data->end());
    if (checkHolds(copy.text)) copy.values = readPropertyListDict(copy.text.data(), copy.text.size());
    return copy;
}

}  // namespace

SettingsStore::FlushBatch::FlushBatch() { ++g_batchDepth; }

SettingsStore::FlushBatch::~FlushBatch() {
    if (--g_batchDepth == 0 && g_instance) g_instance->flush();
}

SettingsStore* SettingsStore::getInstance() {
    if (!g_instance) g_instance = new SettingsStore();
    return g_instance;
}

void SettingsStore::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void SettingsStore::ensureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    filePath_ = FileUtils::getInstance()->getWritablePath() + kFileName;
    StoreCopy main = readCopy(filePath_);
    if (main.values) {
        fileState_ = FileState::Intact;
        origin_ = Origin::File;
        values_ = std::move(*main.values);
        return;
    }
    // An empty file holds nothing worth keeping; it must not push out a damaged copy that does.
    fileState_ = main.exists && !main.text.empty() ? FileState::Damaged : FileState::Missing;
    StoreCopy backup = readCopy(filePath_ + kBackupSuffix);
    if (backup.values) {
        origin_ = Origin::Backup;
        values_ = std::move(*backup.values);
    }
}

std::string SettingsStore::getFilePath() {
    ensureLoaded();
    return filePath_;
}

SettingsStore::Origin SettingsStore::origin() {
    ensureLoaded();
    return origin_;
}

std::vector<Value> SettingsStore::valuesInOtherCopies(const std::string& key) {
    ensureLoaded();
    std::vector<std::string> paths;
    if (origin_ != Origin::Backup) paths.push_back(filePath_ + kBackupSuffix);
    if (fileState_ == FileState::Damaged) paths.push_back(filePath_);
    paths.push_back(filePath_ + kDamagedSuffix);
    std::vector<Value> found;
    for (const std::string& path : paths) {
        StoreCopy copy = readCopy(path);
        if (!copy.exists) continue;
        const ValueMap values = copy.values ? std::move(*copy.values)
                                            : salvagePropertyList(copy.text.data(), copy.text.size());
        if (auto it = values.find(key); it != values.end()) found.push_back(it->second);
    }
    return found;
}

const Value* SettingsStore::find(const std::string& key) {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void SettingsStore::set(const std::string& key, Value value) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return;
    values_[key] = std::move(value);
    changed_ = true;
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) {
    const Value* value = find(key);
    return value ? value->asBool() : defaultValue;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) {
    const Value* value = find(key);
    return value ? value->asInt() : defaultValue;
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) {
    const Value* value = find(key);
    return value ? value->asFloat() : defaultValue;
}

double SettingsStore::getDoubleForKey(const std::string& key, double defaultValue) {
    const Value* value = find(key);
    return value ? value->asDouble() : defaultValue;
}

std::string SettingsStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    const Value* value = find(key);
    return value ? value->asString() : defaultValue;
}

Value SettingsStore::getValueForKey(const std::string& key) {
    const Value* value = find(key);
    return value ? *value : Value();
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) { set(key, Value(value)); }

void SettingsStore::setIntegerForKey(const std::string& key, int value) { set(key, Value(value)); }

void SettingsStore::setFloatForKey(const std::string& key, float value) { set(key, Value(value)); }

void SettingsStore::setDoubleForKey(const std::string& key, double value) { set(key, Value(value)); }

void SettingsStore::setStringForKey(const std::string& key, const std::string& value) { set(key, Value(value)); }

bool SettingsStore::hasKey(const std::string& key) { return find(key) != nullptr; }

void SettingsStore::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key) > 0) changed_ = true;
}

bool SettingsStore::flush() {
    ensureLoaded();
    if (g_batchDepth > 0 || !changed_) return true;
    // The replaced file is kept: an intact one as the backup, a damaged one aside, where it
    // cannot push the good backup out.
    std::string previous;
    if (fileState_ == FileState::Intact) previous = filePath_ + kBackupSuffix;
    if (fileState_ == FileState::Damaged) previous = filePath_ + kDamagedSuffix;
    std::string text = writePropertyList(values_);
    text += checkLine(text);
    if (!FileUtils::writeStringAtomically(filePath_, text, previous)) return false;
    changed_ = false;
    fileState_ = FileState::Intact;
    return true;
}

}  // namespace engine
