#pragma once
// The host's script: one command a line, played on the phone.

#include <iosfwd>

#include "host/phone.h"

namespace host {

// Runs a script of inputs, one command a line:
//   tap X Y | tap @NAME | drag X1 Y1 X2 Y2 [SECONDS] | key back | wait SECONDS | tree | # comment
//   type TEXT | key delete | key return   (the edit box being edited; TEXT is the rest of the line)
//   pay PRODUCT | pay cancel | video ready | video reward [AMOUNT] | message JSON
//   background | foreground
//   save app MAIN SUB | save stage MODE LEVEL STAGE | kill
//   server door ANSWER | server coupon ANSWER   (the game-data server's next answer, see
//                                                game_data_server.h)
// `tap @NAME` taps the centre of the first visible node of that name in the running scene
// (see named_node.h); `save` prints a record of the running app's save (see save_query.h).
// `kill` ends the process at once, as a phone that kills the app: the host's own output is
// flushed, then the process exits with kKilledExitCode, with no further frame and no shutdown.
// Returns false, with a message on `errors`, at the first line it cannot read or carry out (a
// node that is not there, a `save` line outside the save). Once the app has ended (the director's
// end: "app ended" is reported in the frame it happens) no further line runs; the first command
// left is reported as "script: line N and after not run, the app has ended".

bool runScript(Phone& phone, std::istream& script, std::ostream& out, std::ostream& errors);

}  // namespace host
