#pragma once
// The app's Java side as the host plays it: answers for the static calls the game makes whose
// neutral answer would not do (device language, country and id, pending payments, the rewarded
// video's state), installed as android::JavaHandlers. The store's purchase and confirmation
// calls are answered too and reported as "store: ..." lines. Every other call stays unanswered, so the
// game gets the neutral result it has on a phone without that service; the handlers' call log
// still records it for the host to print.

#include <cstdint>
#include <string>
#include <vector>

#include "host/simulated_store.h"

namespace host {

// The promotion lists the Java side hands the app at the activity's start, each served from a
// local directory (see SimulatedNetwork): the more-games catalogue is the directory's
// "more.json", handed through the library's more-games entry with the catalogue's address; the
// cross-promotion list is its "cross.json" (a "notilist" of {"url", "id"} entries), handed to
// the cross-promotion manager with its download channel on, as the list's download does; the
// pictures both name are then downloaded from the directories.
struct PromotionLists {
    static constexpr const char* kMoreCatalogue = "more.json";
    static constexpr const char* kCrossList = "cross.json";
    // Where the app is told the catalogue lies: a name that never resolves, so nothing but the
    // host's stand-in can answer it.
    static constexpr const char* kMoreAddress = "https://promotion.host.invalid/more.json";
    static constexpr const char* kOwnPackage = "com.velotan.grendmoor";

    std::string moreDir;   // empty: no catalogue
    std::string crossDir;  // empty: no list
    std::string imageType = "webp";  // "webp" or "png": the pictures' extension
    bool moreRowLayout = false;      // the catalogue's screen layout: row, else column
    // The games the phone has installed, reported after the catalogue through the library's
    // installed-package entry (the more-games screen marks them).
    std::vector<std::string> installed;
};

struct DeviceProfile {
    std::string language = "en";
    std::string country = "US";
    std::string uuid = "host-0000-0000-0000-000000000001";
};

class SimulatedJava {
public:
    // Installs the handlers (replacing any set before) and empties the call log.
    void install(const DeviceProfile& device);
    // Removes every handler and the call log.
    static void uninstall();

    // The store reports a completed purchase of `productId` until the game confirms it;
    // answers the payment's id (0: the store's ids are used up, nothing paid).
    int32_t pay(const std::string& productId);
    // The player backed out of the store's dialog: nothing is pending any more.
    void cancelPayments();
    size_t pendingPayments() const { return store_.pending().size(); }
    // The store from now on is the one kept in `path` (see SimulatedStore::open).
    bool openStore(const std::string& path) { return store_.open(path); }
    const SimulatedStore& store() const { return store_; }

    // Hands the app the lists set (reported as "java: ... handed" lines); the cross list's work
    // runs in the next frame, as the library's entries queue theirs.
    void setPromotions(const PromotionLists& lists) { promotions_ = lists; }
    void handPromotions();

    void setVideoReady(bool ready) { videoReady_ = ready; }
    bool videoReady() const { return videoReady_; }

private:
    DeviceProfile device_;
    SimulatedStore store_;
    PromotionLists promotions_;
    bool videoReady_ = false;
};

}  // namespace host
