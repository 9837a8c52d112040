#include "gamedata/record_costs.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "kit/u_var_encrypt.h"

namespace record_costs {

std::string key(const char* format, int index) {
    char text[64];
    std::snprintf(text, sizeof text, format, index);
    return text;
}

void store(UVarEncrypt* costs, const std::string& key, float value) {
    const float hundredths = value * 100.0f;
    int32_t stored = 0;
    if (std::isnan(hundredths)) stored = 0;
    else if (hundredths >= 2147483647.0f) stored = INT32_MAX;
    else if (hundredths <= -2147483648.0f) stored = INT32_MIN;
    else stored = static_cast<int32_t>(hundredths);
    costs->SetVarInt32(key.c_str(), stored);
}

float read(const UVarEncrypt* costs, const std::string& key) {
    return static_cast<float>(costs->GetVarInt32(key.c_str())) / 100.0f;
}

void copy(const UVarEncrypt* from, UVarEncrypt* to, const std::string& key) {
    to->SetVarInt32(key.c_str(), from->GetVarInt32(key.c_str()));
}

}  // namespace record_costs
