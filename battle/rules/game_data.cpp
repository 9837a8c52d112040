#include "battle/rules/game_data.h"

GameData::GameData() { init(); }

GameData::~GameData() {
    delete myPlayer;
    delete oppPlayer;
}

void GameData::init() {
    delete myPlayer;
    delete oppPlayer;
    myPlayer = new PlayerGameInfo();
    oppPlayer = new PlayerGameInfo();
    changed = false;
    state = State_New;
    savedState = 0;
    turn = 0;
    ended = win = started = finished = false;
    giveUp = myRetry = oppRetry = false;
    invited = false;
}

void GameData::resetGameData() {
    state = State_New;
    started = false;
    finished = false;
}

bool GameData::gameStart(int gameMode) {
    started = true;
    finished = false;
    giveUp = myRetry = oppRetry = false;
    return !(gameMode >= 0 && gameMode <= 2 && turn == oppPlayer->id);
}

bool GameData::gameEnd() {
    ended = true;
    started = false;
    finished = true;
    giveUp = myRetry = oppRetry = false;
    myPlayer->initGameTime();
    oppPlayer->initGameTime();
    return win;
}

bool GameData::isMyturn() const { return turn == myPlayer->id; }

bool GameData::changeTurn() {
    turn ^= 1;
    return true;
}
