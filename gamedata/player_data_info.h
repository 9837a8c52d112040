#pragma once
// A player's profile: the own one and the opponent's, kept by the application manager and
// filled from the game service.

#include <string>

#include "kit/u_var_encrypt.h"
#include "platform/engine/ref.h"

class PlayerDataInfo : public engine::Ref {
public:
    // Made by plain construction: the creator holds the first reference.
    PlayerDataInfo();
    ~PlayerDataInfo() override;

    // Clears the texts and counts. Also takes one more reference and hands it to the release
    // pool, so the object outlives the current frame with the creator's reference alone.
    bool init();
    // Copies the five texts and the three counts of another profile; nothing for null.
    void setUserInfo(const PlayerDataInfo* other);

    UVarEncrypt* store = nullptr;  // owned
    std::string realname;
    std::string name;
    std::string id;
    std::string parentId;
    std::string country;
    int winCount = 0;
    int otherCount = 0;  // draws
    int loseCount = 0;
};
