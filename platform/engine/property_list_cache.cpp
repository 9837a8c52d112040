#include "platform/engine/property_list_cache.h"

#include <sys/stat.h>

#include "platform/engine/file_utils.h"

namespace engine {

PropertyListCache* PropertyListCache::getInstance() {
    static PropertyListCache instance;
    return &instance;
}

std::shared_ptr<const ValueMap> PropertyListCache::getValueMap(const std::string& fullPath) {
    struct stat info {};
    if (::stat(fullPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.erase(fullPath);
        return std::make_shared<const ValueMap>();
    }
    const Stamp stamp{info.st_size, info.st_mtim, info.st_ino};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(fullPath);
        if (found != entries_.end() && found->second.stamp == stamp) return found->second.dictionary;
    }
    auto dictionary = std::make_shared<const ValueMap>(FileUtils::getInstance()->getValueMapFromFile(fullPath));
    std::lock_guard<std::mutex> lock(mutex_);
    if (dictionary->empty()) {
        entries_.erase(fullPath);
    } else {
        entries_[fullPath] = Entry{stamp, dictionary};
    }
    return dictionary;
}

void PropertyListCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
}

size_t PropertyListCache::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

}  // namespace engine
