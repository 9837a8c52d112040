#pragma once
// Finding, reading and writing files.
//
// Resources are looked up by name: first in each search path in order, then in the resource
// root itself; the first regular file that exists wins. Relative search paths are taken under
// the resource root. Found names are cached until the search paths or the root change (files
// that were not found are looked up again every time, so a file written later is found).
//
// The writable directory holds what the game saves. Writes go through writeDataAtomically, so a
// crash or a full disk leaves either the old file or the new one, never a mix.
//
// The lookup state is guarded by a mutex, so a loader thread may resolve and read files too.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // --- where resources are -----------------------------------------------------------------
    // An absolute directory (a relative one is taken from the working directory); stored with a
    // trailing '/'. Defaults to the working directory at start.
    void setDefaultResourceRootPath(const std::string& path);
    std::string getDefaultResourceRootPath() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    // The search paths as looked up: absolute, each ending with '/'.
    std::vector<std::string> getSearchPaths() const;
    // The length of the longest search path or resource root that `path` starts with, 0 for none.
    size_t lookupPrefixLength(const std::string& path) const;

    // "" when not found. An absolute name is returned as it is when that file exists.
    std::string fullPathForFilename(const std::string& filename) const;
    // `filename` in the directory of `relativeFile` ("sheets/a.plist" + "a.png" ->
    // "sheets/a.png"); an absolute filename is returned unchanged.
    static std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    bool isFileExist(const std::string& filename) const;
    static bool isAbsolutePath(const std::string& path) { return !path.empty() && path.front() == '/'; }
    // Whether `path` (absolute, or relative to the working directory) is a directory.
    static bool isDirectoryExist(const std::string& path);
    // Creates the directory and its missing parents; true when it exists afterwards.
    static bool createDirectory(const std::string& path);
    void purgeCachedEntries();

    // --- reading -------------------------------------------------------------------------------
    // nullopt when the file is missing or cannot be read; an empty file gives an empty vector.
    std::optional<std::vector<uint8_t>> getDataFromFile(const std::string& filename) const;
    // "" when missing.
    std::string getStringFromFile(const std::string& filename) const;
    // Reads a file by its path, not looked up (what a loader thread uses).
    static std::optional<std::vector<uint8_t>> readWholeFile(const std::string& fullPath);

    // Property lists; empty on any failure.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    static ValueMap getValueMapFromData(const char* data, size_t size);
    ValueVector getValueVectorFromFile(const std::string& filename) const;

    // --- writing -------------------------------------------------------------------------------
    // Ends with '/'. Defaults to $HOME/.grendmoor/ (the system temp directory's grendmoor-<uid>/
    // without a home), created on first use.
    std::string getWritablePath();
    // Adds the trailing '/' and creates the directory when missing.
    void setWritablePath(const std::string& path);

    // Writes a temp file beside the target, checks every write, flushes it to the disk and
    // renames it over the target. On any failure the old file is untouched, the temp file is
    // removed and false returned.
    static bool writeDataAtomically(const std::string& fullPath, const void* data, size_t size);
    static bool writeStringAtomically(const std::string& fullPath, const std::string& text) {
        return writeDataAtomically(fullPath, text.data(), text.size());
    }
    // The same, and the file it replaces, when there is one, is renamed to previousCopyPath (in
    // the same directory) just before the new file takes its place: the previous version is
    // kept without a second write. Between the two renames the target is briefly missing.
    static bool writeStringAtomically(const std::string& fullPath, const std::string& text,
                                      const std::string& previousCopyPath);
    // How many atomic writes this process has completed (each one durable on the disk).
    static uint64_t durableWriteCount();
    // Called after each completed atomic write with the file's path (null: none). Lets a test
    // stop the process at that point, as a kill would.
    static void setDurableWriteHook(void (*hook)(const std::string& fullPath));
    // Removes the temp files that writes killed midway left in `directory` (".<name>.tmp-XXXXXX");
    // answers how many. Only safe while nothing is being written there.
    static int removeStaleTempFiles(const std::string& directory);
    // True when the file was removed.
    bool removeFile(const std::string& fullPath);

private:
    FileUtils();

    std::string lookUp(const std::string& filename) const;
    void rebuildSearchPaths();

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::vector<std::string> requestedSearchPaths_;  // as given
    std::vector<std::string> searchPaths_;           // resolved, each ending with '/'
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
    std::string writablePath_;
};

}  // namespace engine
