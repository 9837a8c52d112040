/*
 * Frees the pictures of a story together with its record.
 */
#include "gamedata/event_data.h"

EventData::~EventData() {
    for (CutData* cut : cuts) delete cut;
}
