#pragma once
// The phone's network as the host plays it: every request the app sends goes to the HTTP
// client's stand-in, so no run reaches a real server. The game-data server's requests go to
// its stand-in (game_data_server.h); a GET whose address ends in the name of a file in one of
// the served directories gets that file ("net: served NAME (N bytes)"), whatever the address's
// host, as a download of the phone's promotion lists would; anything else fails as with no
// connection ("net: METHOD ADDRESS refused, no network"). Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "host/game_data_server.h"
#include "platform/network/http_client.h"

namespace host {

class SimulatedNetwork {
public:
    // Puts the stand-in on the app's HTTP client / takes it off (requests it holds are dropped
    // with the app's end).
    void install();
    static void uninstall();

    // Files of `dir` are served by their names (safe local names only: letters, digits, '.',
    // '_', '-'); directories added earlier are looked in first.
    void serve(const std::string& dir) { served_.push_back(dir); }
    // The bytes of the served file named by the address's last part, or nullopt.
    std::optional<std::vector<char>> servedFile(const std::string& url) const;

    GameDataServer& gameData() { return gameData_; }

private:
    void take(const network::HttpRequest& request, network::HttpClient::StandInReply reply);

    GameDataServer gameData_;
    std::vector<std::string> served_;
};

}  // namespace host
