#pragma once
// Turning the bytes of a save file ("vlsave<n>.sav", "vlsi.sav" and their backups) into the save
// text the save records take over. The manager's save block reads its files through this.

#include <optional>
#include <string>

#include "kit/flat_json.h"

// The JSON text of a save file as it lies on the disk: unscrambled and cut at the first zero
// byte; nullopt when that text is not a JSON object (a damaged or foreign file).
std::optional<std::string> readableSaveText(std::string fileBytes);

enum class SaveFileKind { Save, SaveInfo };

struct SaveText {
    std::string text;
    FlatJson parsed;         // the text parsed, so that taking it over needs no second parse
    int damagedMembers = 0;  // see save_damage.h; 0 for a clean text
};

// The same, judged as a file of that kind: nullopt also for an object that carries none of
// its members.
std::optional<SaveText> readSaveText(std::string fileBytes, SaveFileKind kind);
