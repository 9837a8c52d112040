// grendmoor_host: runs the game's code on a simulated phone, headless, in virtual time.
//
//   grendmoor_host [--content DIR] [--writable DIR] [--language CODE] [--country CODE]
//                  [--clock "YYYY-MM-DD HH:MM:SS"] [--timezone TZ] [--store FILE] [--server FILE]
//                  [--more DIR] [--cross DIR] [--promotion-images webp|png] [--more-layout row|col]
//                  [--installed PACKAGE]... [--script FILE] [--seconds S] [--tree]
//                  [--java-polls] [--no-wall-time] [--log]
//
// --content  the packed content (default: this build's)
// --writable where the game saves (default: the engine's)
// --language, --country  what the phone reports (default en, US)
// --clock    the device clock at start (UTC); it runs on with virtual time
// --timezone the phone's time zone (default UTC): its local day and weekday
// --store    the phone store's own file: its unconfirmed payments and next payment id across runs
// --server   the game-data server's answers, "door ANSWER" or "coupon ANSWER" a line, given in order
// --more     a directory serving the more-games catalogue (more.json) and its pictures
// --cross    a directory serving the cross-promotion list (cross.json) and its pictures
// --promotion-images  the promotion pictures' type (default webp)
// --more-layout       the catalogue's layout (default col)
// --installed         a game the phone has installed (with --more; may repeat)
// --script   a file of inputs (see host/script_runner.h); "-" reads standard input
// --seconds  virtual seconds to run after the script (default 1)
// --tree     print the scene tree at the end
// --java-polls    also report the Java calls the app polls with (the store's payment, ...)
// --no-wall-time  leave the wall-time line out of the summary (the rest of the account is the
//                 same for the same run)
// --log           echo the app's log lines to standard error, as logcat would show them
//
// A second run with the same writable directory continues the saved game.

#include <iostream>
#include <string>
#include <vector>

#include "host/host_run.h"

int main(int argc, char** argv) {
    host::HostOptions options;
    options.contentDir = GRENDMOOR_CONTENT_DIR;
    if (!host::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, std::cerr)) {
        std::cerr << "usage: grendmoor_host [--content DIR] [--writable DIR] [--language CODE] [--country CODE]\n"
                     "                      [--clock \"YYYY-MM-DD HH:MM:SS\"] [--timezone TZ] [--store FILE]\n"
                     "                      [--server FILE] [--more DIR] [--cross DIR]\n"
                     "                      [--promotion-images webp|png] [--more-layout row|col]\n"
                     "                      [--installed PACKAGE]... [--script FILE] [--seconds S] [--tree]\n"
                     "                      [--java-polls] [--no-wall-time]\n";
        return 2;
    }
    return host::runHost(options, std::cout, std::cerr);
}
