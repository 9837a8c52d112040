#pragma once
// The host's script: one command a line, played on the phone.

#include <iosfwd>

#include "host/phone.h"

namespace host {

// Runs a script of inputs, one command a line:
//   tap X Y | tap @NAME[#N] | drag X1 Y1 X2 Y2 [SECONDS] | key back | wait SECONDS | tree | # comment
//   type TEXT | key delete | key return   (the edit box being edited; TEXT is the rest of the line)
//   pay PRODUCT | pay cancel | video ready | video reward [AMOUNT] | message JSON
//   background | foreground
//   save app MAIN SUB | save stage MODE LEVEL STAGE | kill
//   server door ANSWER | server coupon ANSWER   (the game-data server's next answer, see
//                                                game_data_server.h)
//   until scene NAME [SECONDS] | until @NAME[#N] [SECONDS]
//   expect label @NAME[#N] TEXT | expect save MAIN SUB VALUE | expect scene NAME
// `tap @NAME` taps the centre of the first visible node of that name in the running scene, and
// `tap @NAME#N` the N-th (1 the first; see named_node.h); `save` prints a record of the running
// app's save (see save_query.h). A comment starts at a '#' that begins a word.
// `until` steps one frame at a time, for at most SECONDS (default 30) of virtual time, until the
// scene the host reports is NAME (see sceneNameMatches) or the node is visible; it fails the line
// when the bound passes or the app ends first. `expect` checks the running app (see
// script_expectations.h): a failed expectation is printed on `errors` ("expect: line N: label
// @menu_gold is "380", expected "400"") and the script goes on.
// `kill` ends the process at once, as a phone that kills the app: the host's own output is
// flushed, then the process exits with kKilledExitCode, with no further frame and no shutdown.
// The script stops, with a message on `errors`, at the first line it cannot read or carry out (a
// node that is not there, a `save` line outside the save, an `until` not met). Once the app has
// ended (the director's end: "app ended" is reported in the frame it happens) no further line
// runs; the first command left is reported as "script: line N and after not run, the app has
// ended".

struct ScriptOutcome {
    bool completed = true;       // no line stopped the script
    int expectations = 0;        // `expect` lines checked
    int failedExpectations = 0;  // of those, the ones that did not hold
    bool allHeld() const { return completed && failedExpectations == 0; }
    // A caller that only asks whether the script went well reads the outcome as a bool.
    operator bool() const { return allHeld(); }
};

ScriptOutcome runScript(Phone& phone, std::istream& script, std::ostream& out, std::ostream& errors);

}  // namespace host
