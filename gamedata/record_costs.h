#pragma once
// How the tower-side records keep their prices: in their own value store, as the price x 100
// truncated toward zero (so at most two decimals), read back as that integer / 100.

#include <string>

class UVarEncrypt;

namespace record_costs {

// "KEY%d" with the index filled in.
std::string key(const char* format, int index);
// The multiplication is done in single precision, as the records hold floats: 12.7f becomes
// 1270, not the 1269 that a double product would truncate to. Values past the 32-bit range
// saturate.
void store(UVarEncrypt* costs, const std::string& key, float value);
// 0 when the key is absent.
float read(const UVarEncrypt* costs, const std::string& key);
// Copies the stored integer itself: a price read back and stored again could lose a hundredth.
void copy(const UVarEncrypt* from, UVarEncrypt* to, const std::string& key);

}  // namespace record_costs
