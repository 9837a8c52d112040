#include "host/simulated_store.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

namespace host {

namespace {

constexpr long long kLastId = std::numeric_limits<int32_t>::max();
// "next" of a store whose ids are used up.
constexpr long long kNoMoreIds = kLastId + 1;

// Decimal digits only, from 1 to `largest`.
bool readNumber(const std::string& word, long long largest, long long& number) {
    if (word.empty() || word.size() > 10) return false;
    long long value = 0;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > largest) return false;
    number = value;
    return true;
}

// A payment id: 1 to the largest int32.
bool readId(const std::string& word, int32_t& id) {
    long long value = 0;
    if (!readNumber(word, kLastId, value)) return false;
    id = static_cast<int32_t>(value);
    return true;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

bool SimulatedStore::isProductId(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    return std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
    });
}

bool SimulatedStore::parse(const std::string& text, std::deque<StorePayment>& pending, long long& nextId) {
    pending.clear();
    nextId = 1;
    bool damaged = false;
    bool sawNext = false;
    long long after = 1;  // the first id no readable line has used
    std::set<int32_t> ids;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1) {
            if (line == kHeader) continue;
            damaged = true;  // and the line may still hold an id
        }
        const std::vector<std::string> words = wordsOf(line);
        int32_t id = 0;
        long long next = 0;
        if (words.size() == 2 && words[0] == "next" && readNumber(words[1], kNoMoreIds, next)) {
            if (sawNext) damaged = true;
            sawNext = true;
            after = std::max(after, next);
            nextId = next;
        } else if (words.size() == 2 && readId(words[0], id) && isProductId(words[1])) {
            if (!ids.insert(id).second) damaged = true;
            after = std::max<long long>(after, static_cast<long long>(id) + 1);
            pending.push_back({id, words[1]});
        } else {
            // An id at the head of a line that does not read still counts as used.
            if (!words.empty() && readId(words[0], id))
                after = std::max<long long>(after, static_cast<long long>(id) + 1);
            damaged = true;
        }
    }
    if (number == 0 || !sawNext) damaged = true;
    for (const StorePayment& payment : pending)
        if (payment.id >= nextId) damaged = true;
    if (!damaged) return true;
    pending.clear();
    nextId = after;
    return false;
}

bool SimulatedStore::open(const std::string& path) {
    path_ = path;
    pending_.clear();
    nextId_ = 1;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), pending_, nextId_);
}

int32_t SimulatedStore::pay(const std::string& productId) {
    // Past the last id the store is used up: it refuses rather than repeat an id.
    if (nextId_ > kLastId) return 0;
    const auto id = static_cast<int32_t>(nextId_);
    pending_.push_back({id, productId});
    ++nextId_;
    write();
    return id;
}

void SimulatedStore::cancel() {
    pending_.clear();
    write();
}

bool SimulatedStore::confirm(int32_t id, std::string* productId) {
    const auto it = std::find_if(pending_.begin(), pending_.end(), [&](const StorePayment& p) { return p.id == id; });
    if (it == pending_.end()) return false;
    if (productId) *productId = it->productId;
    pending_.erase(it);
    write();
    return true;
}

std::string SimulatedStore::text() const {
    std::string text = std::string(kHeader) + "\n";
    text += "next " + std::to_string(nextId_) + "\n";
    for (const StorePayment& payment : pending_) text += std::to_string(payment.id) + " " + payment.productId + "\n";
    return text;
}

void SimulatedStore::write() {
    if (path_.empty()) return;
    // Written beside the file and renamed over it, so a kill never leaves half a store.
    const std::string temp = path_ + ".tmp";
    bool ok = false;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text();
        out.flush();
        ok = static_cast<bool>(out);
    }
    std::error_code ec;
    if (ok) std::filesystem::rename(temp, path_, ec);
    lastWriteOk_ = ok && !ec;
    if (!lastWriteOk_) std::filesystem::remove(temp, ec);
}

}  // namespace host
