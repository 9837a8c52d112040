#pragma once
// One animated map decoration of "raw/gd_obj.dat".

#include <string>
#include <string_view>
#include <vector>

struct ObjPosData {
    std::string name;
    int stage = 0;  // 1-based stage entry
    int count = 1;  // frames
    int start = 0;  // first frame
    float secframe = 0.1f;   // seconds per frame
    float delaytime = 0.0f;  // seconds
    float x = 0.0f;
    float y = 0.0f;
    bool over = false;
};

// Every decoration of the unscrambled JSON table, in file order; empty when the text does not
// parse. Members of the wrong type read as their defaults.
std::vector<ObjPosData> parseObjPosData(std::string_view json);
