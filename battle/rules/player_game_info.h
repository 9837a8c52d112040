#pragma once
// One player in a battle: the profile copied in at the start and the turn clock.

#include <string>

class PlayerDataInfo;

class PlayerGameInfo {
public:
    // Positions in texts, in the profile's order.
    enum { Text_Realname = 0, Text_Name, Text_Id, Text_ParentId, Text_Country, Text_Count };

    PlayerGameInfo();
    // Texts "", numbers 0, flags false.
    void init();
    // Copies the five texts and the three counts of a profile; nothing for null.
    void setUserInfo(const PlayerDataInfo* p);

    // Stops the clock and clears the used and total time.
    void initGameTime();
    // Starts a turn clock of the given length.
    void resetGameTime(float seconds);
    // Gives time back to the current turn, never below none used.
    void addGameTime(float seconds);
    // Per frame: 0 when this player's turn time has just run out, else 1.
    int checkGameTime(int turnId, float dt);
    float getRemainTime(int turnId) const;
    float getRemainTimePercent(int turnId) const;

    std::string texts[Text_Count];
    int winCount = 0;
    int otherCount = 0;  // draws
    int loseCount = 0;
    int id = 0;  // turn number, 0 or 1
    bool first = false;
    bool running = false;
    float elapsed = 0.0f;  // seconds used of the current turn
    float limit = 0.0f;    // seconds a turn may last
    float total = 0.0f;    // seconds of all this player's turns
};
