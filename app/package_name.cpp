#include "app/package_name.h"

#include <cstddef>

namespace {

// Longer than any store allows.
constexpr size_t kLongestName = 255;

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool isWellFormedPackageName(const std::string& name) {
    if (name.empty() || name.size() > kLongestName) return false;
    bool partEmpty = true;
    for (const char c : name) {
        if (c == '.') {
            if (partEmpty) return false;
            partEmpty = true;
        } else if (isNameCharacter(c)) {
            partEmpty = false;
        } else {
            return false;
        }
    }
    return !partEmpty;
}
