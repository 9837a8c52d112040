#pragma once
// The records a launch keeps up: the launch counter, the device id, the slot record and the
// save of the current slot.
//
// Each launch checks what is missing rather than trusting the counter: a first launch killed
// midway is completed by the next one, and a launch whose settings were lost (a deleted or
// damaged store) goes on with the save files that are there instead of starting over.

class AppManager;

// What prepareLaunchRecords left for writeLaunchFiles.
struct LaunchFiles {
    bool saveInfo = false;  // the slot record is new
    bool save = false;      // the current slot has no readable save: a fresh one is due
};

// A readable save file in any slot beside an unreadable save-info file: rebuilds the slot
// record from the saves (each slot named after its save, the current slot the one saved last)
// and writes it. False, changing nothing, when no slot holds a readable save.
bool rebuildSlotRecord(AppManager& manager);

// The launch's settings and the records in memory: the launch counter goes up by one (it
// stops at the largest int; a lost counter comes back as at least 2 when save files are
// there), the device id is kept, found in another copy of the settings or made, and with no
// slot record the player starts fresh. The caller makes the settings durable, then writes the
// files with writeLaunchFiles.
LaunchFiles prepareLaunchRecords(AppManager& manager);
void writeLaunchFiles(AppManager& manager, const LaunchFiles& files);
