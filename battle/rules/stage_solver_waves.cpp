// StageSolver: the waves of the loaded stage and the wave clock.

#include "battle/rules/stage_solver.h"

bool StageSolver::loadWaveData() { return false; }
int StageSolver::getLevelKind(const std::string& name) { (void)name; return -1; }
void StageSolver::clearWaveList() {
    for (WaveData* wave : waveList) delete wave;
    waveList.clear();
    waveTotal = waveCounter = 0;
}
void StageSolver::stageTimer(float dt) { (void)dt; }
void StageSolver::stageWaveStart(float x, float y) { (void)x; (void)y; }
void StageSolver::setGame() {}
void StageSolver::resetWaveList() {}
