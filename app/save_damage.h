#pragma once
// Damage in a save text that parses: the members of a parsed "vlsave<n>.sav" or "vlsi.sav" text
// that are of the wrong type, out of their stored range, listed with the wrong count, or missing
// although every version of the file carries them. The readers take such a member as its default
// without complaint, so a text that parses is not yet a sound save; the save files compare their
// copies by this count.
//
// Members that older file versions lack are not damage: the start-up migration fills them.
// Ranges are those of the stored values (32 or 64 bits, 0 or 1 for a flag, the stage and code
// grids), not the game's rules: whatever the file can carry back unchanged is not judged, so a
// damaged copy that had to be used is written back clean.

#include <optional>

#include <json/value.h>

#include "kit/flat_json.h"

// Either tree of a parsed text (a JsonCpp value, or the flat tree the save files are read into)
// is judged alike.

// The damaged members of a save text; nullopt when the object carries none of the save's
// members (not a save at all). Each bad list entry counts as one member.
std::optional<int> damagedSaveMembers(const Json::Value& root);
std::optional<int> damagedSaveMembers(const FlatJsonNode& root);

// The same for a save-info text. A slot count that disagrees with the slot names listed is
// damage too: the names past the count would be dropped.
std::optional<int> damagedSaveInfoMembers(const Json::Value& root);
std::optional<int> damagedSaveInfoMembers(const FlatJsonNode& root);
