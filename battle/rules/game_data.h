#pragma once
// The phases of one battle as the battle screen runs them: a state code with a changed flag that
// the screen polls, the end and win flags, and the two players with their turn clocks.

#include "battle/rules/player_game_info.h"

class GameData {
public:
    // State codes (1 and 7 are unused).
    enum {
        State_New = 0,
        State_OppData = 2,
        State_Ready = 3,
        State_StartEffect = 4,
        State_Playing = 5,
        State_Paused = 6,
        State_GivenUp = 8,
        State_Over = 9,
        State_Lost = 10,
        State_AfterGiveUp = 11,
        State_Result = 12,
        State_Finished = 13,
    };

    GameData();
    ~GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    // Makes both players anew and clears every field.
    void init();
    void destroy() {}

    // For a new battle, a retry or a continue: state 0, not started, not finished. The end, win,
    // give-up and retry flags stay.
    void resetGameData();
    // The battle runs. False when, in the battle modes 0 to 2, it is the opponent's turn. The
    // mode is the battle screen's (PlayScene::m_gamemode), passed in by the caller.
    bool gameStart(int gameMode);
    // The battle has ended: stops both clocks and returns win.
    bool gameEnd();
    bool isMyturn() const;
    bool changeTurn();

    PlayerGameInfo* myPlayer = nullptr;   // owned
    PlayerGameInfo* oppPlayer = nullptr;  // owned
    bool changed = false;  // set with every change of state; the battle screen clears it
    int state = State_New;
    int savedState = 0;  // the state to return to after a pause
    int turn = 0;        // compared with the players' id
    bool ended = false;
    bool win = false;
    bool started = false;
    bool finished = false;
    bool giveUp = false;
    bool myRetry = false;
    bool oppRetry = false;
    bool invited = false;  // an invitation arrived during the battle; only construction clears it
};
