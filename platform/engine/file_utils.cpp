#include "platform/engine/file_utils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/engine/plist.h"

namespace engine {

namespace {

FileUtils* g_instance = nullptr;

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

std::string workingDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    if (error) return "/";
    return withTrailingSlash(cwd.string());
}

std::string absolutePath(const std::string& path) {
    if (FileUtils::isAbsolutePath(path)) return path;
    return workingDirectory() + path;
}

std::string defaultWritablePath() {
    const char* home = std::getenv("HOME");
    if (home && *home) return withTrailingSlash(home) + ".grendmoor/";
    std::error_code error;
    std::string temp = std::filesystem::temp_directory_path(error).string();
    if (error || temp.empty()) temp = "/tmp";
    return withTrailingSlash(temp) + "grendmoor-" + std::to_string(::getuid()) + "/";
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

FileUtils::FileUtils() : resourceRoot_(workingDirectory()) {}

// --- where resources are ---------------------------------------------------------------------

void FileUtils::setDefaultResourceRootPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = withTrailingSlash(absolutePath(path));
    rebuildSearchPaths();
}

std::string FileUtils::getDefaultResourceRootPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    requestedSearchPaths_ = paths;
    rebuildSearchPaths();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front)
        requestedSearchPaths_.insert(requestedSearchPaths_.begin(), path);
    else
        requestedSearchPaths_.push_back(path);
    rebuildSearchPaths();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

size_t FileUtils::lookupPrefixLength(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t best = 0;
    auto consider = [&](const std::string& prefix) {
        if (prefix.size() > best && path.compare(0, prefix.size(), prefix) == 0) best = prefix.size();
    };
    for (const std::string& prefix : searchPaths_) consider(prefix);
    consider(resourceRoot_);
    return best;
}

void FileUtils::rebuildSearchPaths() {
    // Relative entries follow the root, so they are resolved again whenever it moves.
    searchPaths_.clear();
    for (const std::string& path : requestedSearchPaths_)
        searchPaths_.push_back(withTrailingSlash(isAbsolutePath(path) ? path : resourceRoot_ + path));
    fullPathCache_.clear();
}

void FileUtils::purgeCachedEntries() {
    std::lock_guard<std::mutex> lock(mutex_);
    fullPathCache_.clear();
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lookUp(filename);
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A name found before answers from the cache without copying its path (sounds ask every play).
    if (!isAbsolutePath(filename) && fullPathCache_.count(filename) != 0) return true;
    return !lookUp(filename).empty();
}

std::string FileUtils::lookUp(const std::string& filename) const {
    if (filename.empty()) return {};
    if (isAbsolutePath(filename)) return isRegularFile(filename) ? filename : std::string();
    if (auto cached = fullPathCache_.find(filename); cached != fullPathCache_.end()) return cached->second;
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir + filename;
        if (isRegularFile(candidate)) {
            fullPathCache_[filename] = candidate;
            return candidate;
        }
    }
    std::string candidate = resourceRoot_ + filename;
    if (isRegularFile(candidate)) {
        fullPathCache_[filename] = candidate;
        return candidate;
    }
    return {};
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile) {
    if (isAbsolutePath(filename)) return filename;
    const size_t slash = relativeFile.rfind('/');
    if (slash == std::string::npos) return filename;
    return relativeFile.substr(0, slash + 1) + filename;
}

bool FileUtils::isDirectoryExist(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileUtils::createDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return isDirectoryExist(path);
}

// --- reading -----------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> FileUtils::readWholeFile(const std::string& fullPath) {
    if (fullPath.empty()) return std::nullopt;
    std::FILE* file = std::fopen(fullPath.c_str(), "rb");
    if (!file) return std::nullopt;
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fclose(file);
        return std::nullopt;
    }
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[64 * 1024];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        data.insert(data.end(), chunk, chunk + n);
        if (n < sizeof chunk) break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return std::nullopt;
    return data;
}

std::optional<std::vector<uint8_t>> FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string path = fullPathForFilename(filename);
    if (path.empty()) return std::nullopt;
    return readWholeFile(path);
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    auto data = getDataFromFile(filename);
    if (!data) return {};
    return std::string(data->begin(), data->end());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    auto data = getDataFromFile(filename);
    if (!data || data->empty()) return {};
    return parsePropertyList(reinterpret_cast<const char*>(data->data()), data->size());
}

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) { return parsePropertyList(data, size); }

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const {
    auto data = getDataFromFile(filename);
    if (!data || data->empty()) return {};
    return parsePropertyListArray(reinterpret_cast<const char*>(data->data()), data->size());
}

// --- writing -----------------------------------------------------------------------------------

std::string FileUtils::getWritablePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writablePath_.empty()) {
        writablePath_ = defaultWritablePath();
        createDirectory(writablePath_);
    }
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(absolutePath(path));
    createDirectory(writablePath_);
}

namespace {

std::atomic<uint64_t> g_durableWrites{0};
std::atomic<void (*)(const std::string&)> g_durableWriteHook{nullptr};

constexpr const char* kTempMarker = ".tmp-";
constexpr size_t kTempSuffixLength = 6;  // mkstemp's XXXXXX

// ".<name>.tmp-XXXXXX", as the atomic writes name their temp files.
bool isTempFileName(const std::string& name) {
    const size_t marker = name.rfind(kTempMarker);
    return name.size() > 1 && name[0] == '.' && marker != std::string::npos && marker > 1 &&
           name.size() == marker + std::strlen(kTempMarker) + kTempSuffixLength;
}

// The whole write behind writeDataAtomically; previousCopy (may be empty) receives the replaced file.
bool writeAtomically(const std::string& fullPath, const void* data, size_t size, const std::string& previousCopy) {
    if (fullPath.empty() || fullPath.back() == '/' || (!data && size > 0)) return false;
    const size_t slash = fullPath.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : fullPath.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);

    // A hidden name in the same directory: rename is only atomic within one file system.
    std::string temp = (slash == std::string::npos ? std::string() : dir) + "." + base + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;

    bool ok = true;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t left = size;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, bytes, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        bytes += n;
        left -= static_cast<size_t>(n);
    }
    if (ok) {
        // Keep the permissions of the file we replace; mkstemp made the temp file private.
        struct stat old {};
        const mode_t mode = ::stat(fullPath.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
        ok = ::fchmod(fd, mode) == 0;
    }
    if (ok) ok = ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    const bool keepsPrevious = ok && !previousCopy.empty() && ::rename(fullPath.c_str(), previousCopy.c_str()) == 0;
    if (ok) ok = ::rename(temp.c_str(), fullPath.c_str()) == 0;
    if (!ok) {
        if (keepsPrevious) ::rename(previousCopy.c_str(), fullPath.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // Make the renames themselves durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    ++g_durableWrites;
    if (auto* hook = g_durableWriteHook.load()) hook(fullPath);
    return true;
}

}  // namespace

bool FileUtils::writeDataAtomically(const std::string& fullPath, const void* data, size_t size) {
    return writeAtomically(fullPath, data, size, std::string());
}

bool FileUtils::writeStringAtomically(const std::string& fullPath, const std::string& text,
                                      const std::string& previousCopyPath) {
    return writeAtomically(fullPath, text.data(), text.size(), previousCopyPath);
}

uint64_t FileUtils::durableWriteCount() { return g_durableWrites.load(); }

void FileUtils::setDurableWriteHook(void (*hook)(const std::string& fullPath)) { g_durableWriteHook.store(hook); }

int FileUtils::removeStaleTempFiles(const std::string& directory) {
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        if (!isTempFileName(name) || !entry.is_regular_file(error)) continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool FileUtils::removeFile(const std::string& fullPath) {
    if (fullPath.empty() || ::unlink(fullPath.c_str()) != 0) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = fullPathCache_.begin(); it != fullPathCache_.end();) {
        if (it->second == fullPath)
            it = fullPathCache_.erase(it);
        else
            ++it;
    }
    return true;
}

}  // namespace engine
