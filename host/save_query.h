#pragma once
// The `save` script command: one record of the save the running app holds, printed as a line,
// so that a script can show what a launch wrote and what the next launch read back.

#include <cstdint>
#include <iosfwd>
#include <string>

class SaveData;

namespace host {

// Whole hundredths as the shortest exact decimal: 3000 "30", 1250 "12.5", -5 "-0.05".
std::string hundredthsText(int64_t hundredths);

// Reads the words after `save` and answers the record's line:
//   app MAIN SUB             -> "save app MAIN SUB = VALUE" (VALUE exact to the hundredth the save
//                               stores: "30", "12.5", "-1")
//   stage MODE LEVEL STAGE   -> "save stage MODE LEVEL STAGE: cleared C stars S score N open O"
//   win                      -> "save win = N" (the two-player wins)
// False, with the reason on `why` when there is more to say than the words not reading, for
// anything else: a code or stage outside the save's grid, words left over, or no save.
bool describeSaveRecord(const SaveData* save, std::istream& words, std::string& line, std::string& why);

// The save of the running app; null when no screen of the app runs (asking the application
// manager then would make one).
const SaveData* runningAppSave();

}  // namespace host
