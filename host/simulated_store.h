#pragma once
// The phone's store as the host plays it: the payments it has taken and the game has not
// confirmed yet, oldest first, and the id the next payment gets.
//
// Kept in memory, or in a file of its own (outside the app's writable directory), written whole
// and atomically at every change: a payment then outlives a killed app, as a phone's store keeps
// it, and ids never repeat across runs. The file is text:
//
//   grendmoor store 1
//   next 4
//   2 td_shop_ruby_2
//   3 td_big_chance
//
// A file that does not read that way (a wrong first line, a line that does not read, an id
// repeated or not below "next") is damaged: it reads as an empty store whose ids start after
// every id it can still read, so a damaged file never brings an id back.

#include <cstdint>
#include <deque>
#include <string>

namespace host {

struct StorePayment {
    int32_t id = 0;
    std::string productId;
};

class SimulatedStore {
public:
    static constexpr const char* kHeader = "grendmoor store 1";

    // Reads the store kept in `path` (none there: an empty store) and keeps it there from now
    // on. False when the file was damaged; the store is then empty, ids going on after it.
    bool open(const std::string& path);
    const std::string& path() const { return path_; }

    // A completed purchase of `productId`; answers its id, or 0 when the ids are used up.
    int32_t pay(const std::string& productId);
    // The player backed out of the store's dialog: nothing is pending any more.
    void cancel();
    // The game confirmed payment `id`; false when no such payment is pending.
    bool confirm(int32_t id, std::string* productId = nullptr);

    const std::deque<StorePayment>& pending() const { return pending_; }
    // Up to 2^31: the ids are used up.
    long long nextId() const { return nextId_; }
    // False when the last write of the file failed (the store goes on in memory).
    bool lastWriteOk() const { return lastWriteOk_; }

    // The file's text for this store.
    std::string text() const;
    // Reads a store's text into pending and nextId; false when damaged, with the two left as a
    // damaged file reads.
    static bool parse(const std::string& text, std::deque<StorePayment>& pending, long long& nextId);
    // Product ids the store keeps: 1 to 64 letters, digits, '_' and '.'.
    static bool isProductId(const std::string& text);

private:
    void write();

    std::string path_;
    std::deque<StorePayment> pending_;
    long long nextId_ = 1;
    bool lastWriteOk_ = true;
};

}  // namespace host
