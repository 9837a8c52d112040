/*
 * Deleting a wave frees its points and their squads; the two comparisons order waves and squads
 * ascending.
 */
#include "battle/rules/wave_data.h"

PointWave::~PointWave() {
    for (SquadData* squad : squads) delete squad;
}

WaveData::~WaveData() {
    for (PointWave* point : points) delete point;
}

bool waveUpOrder(const WaveData* a, const WaveData* b) { return a->No < b->No; }

bool squadUpOrder(const SquadData* a, const SquadData* b) { return a->order < b->order; }
