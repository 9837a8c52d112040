#pragma once
// The engine's key-value settings store.
//
// The store lives in memory; flush() writes all of it to kFileName in the writable directory
// (a property list ending in a check line, through FileUtils), and the file it replaces, when
// that one was intact, becomes "<file>.bak". The file is read on first access, from the
// writable directory in force then; a missing or damaged file is replaced by its backup, and
// when neither reads the store starts empty. A damaged file is renamed "<file>.damaged" by the
// next flush rather than overwritten. A missing key gives the caller's default; a value stored
// with another type is converted (see Value). destroyInstance() does not flush: what was not
// flushed is lost, as in a crash.

#include <string>
#include <vector>

#include "platform/engine/value.h"

namespace engine {

class SettingsStore {
public:
    static constexpr const char* kFileName = "settings.plist";
    static constexpr const char* kBackupSuffix = ".bak";
    static constexpr const char* kDamagedSuffix = ".damaged";

    // Where the values in memory came from when the store was read.
    enum class Origin { File, Backup, Nothing };

    // Holds the store's writes back while settings that belong together change: while one is
    // alive, flush() writes nothing, and the end of the last one writes the store once if
    // anything changed. Main thread only.
    class FlushBatch {
    public:
        FlushBatch();
        ~FlushBatch();
        FlushBatch(const FlushBatch&) = delete;
        FlushBatch& operator=(const FlushBatch&) = delete;
    };

    static SettingsStore* getInstance();
    static void destroyInstance();

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    // The value as stored, of its own type; Null when the key is missing.
    Value getValueForKey(const std::string& key);

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key);
    void deleteValueForKey(const std::string& key);

    // Writes the whole store when anything changed since it was read or last written (true
    // when nothing had to be written); false when the file could not be written (the old file
    // stays). Inside a FlushBatch it only leaves the write to the batch's end.
    bool flush();

    Origin origin();
    // The stored values of `key` that the copies the store was not read from still hold: the
    // backup, then what can be read of a damaged store file. For a caller whose own value went
    // missing or is unusable.
    std::vector<Value> valuesInOtherCopies(const std::string& key);

    // Where the store is read from and flushed to.
    std::string getFilePath();

private:
    // How a store file was found on the disk.
    enum class FileState { Missing, Damaged, Intact };

    SettingsStore() = default;

    void ensureLoaded();
    const Value* find(const std::string& key);
    void set(const std::string& key, Value value);

    bool loaded_ = false;
    bool changed_ = false;
    FileState fileState_ = FileState::Missing;
    Origin origin_ = Origin::Nothing;
    std::string filePath_;
    ValueMap values_;
};

}  // namespace engine
