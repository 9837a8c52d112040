#pragma once
// The game-data server as the host plays it, so that no run reaches the real one: the reward
// ("door") and coupon requests the app posts are answered with what the script or an answer
// file gives. Answers and requests of a kind pair up in order: an answer waits for the next
// request of its kind, a request without an answer is held until one comes (a late answer, as
// from a slow server) or until the HTTP client's read time-out (as set when it came) has passed
// in virtual time without one: it then fails as a real transfer would ("server: door request
// timed out"). Held requests are dropped with the app's end, as a transfer would be. Every
// request and answer is reported ("server: door request idx=...", "server: door answer 25").
// Main thread only.

#include <cstddef>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/network/http_client.h"

namespace host {

class GameDataServer {
public:
    enum class Kind { Door, Coupon };

    // What one request gets: the body text, or no connection at all.
    struct Answer {
        bool fails = false;
        std::string body;
    };

    // The request an address makes of this server, by its path (whatever the scheme, host and
    // port the app is set to); nullopt for another address.
    static std::optional<Kind> kindOf(const std::string& url);
    static const char* nameOf(Kind kind);

    // Reads "door ANSWER" or "coupon ANSWER": ANSWER is "fail" (no connection) or the body, the
    // rest of the line without its outer blanks (possibly empty). False when it does not read.
    static bool readAnswer(const std::string& line, Kind& kind, Answer& answer);
    // Gives each answer line of the file in order ('#' starts a comment line, blank lines are
    // skipped). False, with the line's number on `why`, at a line that does not read; the
    // lines before it are given.
    bool giveAnswers(std::istream& in, std::string& why);

    // A request of `kind` with its form body: answered now when an answer waits, else held.
    void take(Kind kind, const std::string& body, network::HttpClient::StandInReply reply);
    // The oldest held request of the kind gets the answer, else it waits for the next request.
    void give(Kind kind, Answer answer);
    // Fails the held requests whose time-out has passed by `now` (phoneTime()).
    void expire(double now);

    size_t heldRequests(Kind kind) const { return queues(kind).held.size(); }
    size_t waitingAnswers(Kind kind) const { return queues(kind).answers.size(); }

private:
    struct Held {
        network::HttpClient::StandInReply reply;
        double since = 0.0;      // phoneTime() when it came
        double timeOut = 0.0;    // seconds; 0: none
    };
    struct Queues {
        std::deque<Held> held;
        std::deque<Answer> answers;
    };
    Queues& queues(Kind kind) { return kind == Kind::Door ? door_ : coupon_; }
    const Queues& queues(Kind kind) const { return kind == Kind::Door ? door_ : coupon_; }
    static void answer(Kind kind, const Answer& answer, const network::HttpClient::StandInReply& reply);

    Queues door_;
    Queues coupon_;
};

}  // namespace host
