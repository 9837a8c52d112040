#pragma once
// The story shown between stages: one EventData per stage that has a story, made of pictures
// shown one after another.

#include <string>
#include <vector>

struct CutData {
    int order = 0;
    std::string name;  // the picture
    float delaytime = 0.0f;  // seconds
    float x = 0.0f;
    float y = 0.0f;
};

class EventData {
public:
    EventData() = default;
    ~EventData();
    EventData(const EventData&) = delete;
    EventData& operator=(const EventData&) = delete;

    std::vector<CutData*> cuts;  // owned, in file order
    int stage = 0;               // the stage whose story this is
};
