#pragma once
// Parsed property lists kept by full path, for files read again and again (a particle system's
// description, read on every shot that trails one). A kept list is read again when the file's
// size, modification time or inode has changed; a file that cannot be read, or reads as an empty
// dictionary, is not kept.

#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <unordered_map>

#include "platform/engine/value.h"

namespace engine {

class PropertyListCache {
public:
    static PropertyListCache* getInstance();

    // The dictionary of the file at `fullPath`, as FileUtils::getValueMapFromFile reads it; an
    // empty one on any failure. Never null.
    std::shared_ptr<const ValueMap> getValueMap(const std::string& fullPath);
    void clear();
    size_t size() const;

private:
    struct Stamp {
        off_t size = 0;
        timespec modified{};
        ino_t inode = 0;
        bool operator==(const Stamp& other) const {
            return size == other.size && modified.tv_sec == other.modified.tv_sec &&
                   modified.tv_nsec == other.modified.tv_nsec && inode == other.inode;
        }
    };
    struct Entry {
        Stamp stamp;
        std::shared_ptr<const ValueMap> dictionary;
    };

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace engine
