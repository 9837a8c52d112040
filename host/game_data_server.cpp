/*
 * Pairs the app's requests with given answers through two queues per kind: held requests and
 * waiting answers. take() holds a request only when no answer waits, and give() stores an answer
 * only when no request is held, so at most one of a kind's two queues has entries. Held requests
 * fail by time-out only when expire() is called with the current virtual time.
 */
#include "host/game_data_server.h"

#include <istream>
#include <sstream>
#include <utility>

#include "app/app_manager.h"
#include "host/phone.h"

namespace host {

namespace {

// The path of "scheme://host:port/path?query", or "" when the address has no path.
std::string pathOf(const std::string& url) {
    const size_t scheme = url.find("://");
    const size_t start = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (start == std::string::npos) return "";
    // Without a query or fragment find_first_of gives npos, and substr cuts the huge count down to
    // the rest of the text.
    return url.substr(start, url.find_first_of("?#", start) - start);
}

std::string trimmed(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    return text.substr(begin, text.find_last_not_of(" \t\r") - begin + 1);
}

}  // namespace

std::optional<GameDataServer::Kind> GameDataServer::kindOf(const std::string& url) {
    const std::string path = pathOf(url);
    if (path == AppManager::kDoorRewardPath) return Kind::Door;
    if (path == AppManager::kCouponCheckPath) return Kind::Coupon;
    return std::nullopt;
}

const char* GameDataServer::nameOf(Kind kind) { return kind == Kind::Door ? "door" : "coupon"; }

bool GameDataServer::readAnswer(const std::string& line, Kind& kind, Answer& answer) {
    std::istringstream words(line);
    std::string name;
    if (!(words >> name)) return false;
    if (name == "door") kind = Kind::Door;
    else if (name == "coupon") kind = Kind::Coupon;
    else return false;
    std::string rest;
    std::getline(words, rest);
    rest = trimmed(rest);
    // Only the exact word fails: "door fail" is a lost connection, "door fail 1" has the body
    // "fail 1".
    answer.fails = rest == "fail";
    answer.body = answer.fails ? "" : rest;
    return true;
}

bool GameDataServer::giveAnswers(std::istream& in, std::string& why) {
    std::string line;
    // Skipped lines are counted too, so the number matches the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#') continue;
        Kind kind;
        Answer given;
        if (!readAnswer(text, kind, given)) {
            why = "line " + std::to_string(number) + " is not \"door ANSWER\" or \"coupon ANSWER\": " + text;
            return false;
        }
        give(kind, std::move(given));
    }
    return true;
}

void GameDataServer::take(Kind kind, const std::string& body, network::HttpClient::StandInReply reply) {
    report(std::string("server: ") + nameOf(kind) + " request " + body);
    Queues& queue = queues(kind);
    if (queue.answers.empty()) {
        // The time-out is read now and kept with the request; a later change of the client's
        // setting does not touch it.
        const int timeOut = network::HttpClient::getInstance()->getTimeoutForRead();
        queue.held.push_back({std::move(reply), phoneTime(), static_cast<double>(timeOut)});
        return;
    }
    // Taken off the queue before the reply runs, so that a request made from inside the reply
    // would not get the same answer again.
    const Answer next = std::move(queue.answers.front());
    queue.answers.pop_front();
    answer(kind, next, reply);
}

void GameDataServer::give(Kind kind, Answer given) {
    Queues& queue = queues(kind);
    if (queue.held.empty()) {
        queue.answers.push_back(std::move(given));
        return;
    }
    const network::HttpClient::StandInReply reply = std::move(queue.held.front().reply);
    queue.held.pop_front();
    answer(kind, given, reply);
}

void GameDataServer::expire(double now) {
    for (Kind kind : {Kind::Door, Kind::Coupon}) {
        std::deque<Held>& held = queues(kind).held;
        for (auto it = held.begin(); it != held.end();) {
            // Held since 10 with a time-out of 30, a request stays at 39 and fails at 40; with a
            // time-out of 0 it waits on.
            if (it->timeOut <= 0.0 || now - it->since < it->timeOut) {
                ++it;
                continue;
            }
            // Moved out first, as erase destroys the entry that holds it.
            const network::HttpClient::StandInReply reply = std::move(it->reply);
            it = held.erase(it);
            report(std::string("server: ") + nameOf(kind) + " request timed out");
            network::StandInAnswer failed;
            failed.transferred = false;
            failed.error = "timed out";
            reply(std::move(failed));
        }
    }
}

void GameDataServer::answer(Kind kind, const Answer& given, const network::HttpClient::StandInReply& reply) {
    report(std::string("server: ") + nameOf(kind) + " answer " + (given.fails ? "fail (no connection)" : given.body));
    network::StandInAnswer out;
    if (given.fails) {
        out.transferred = false;
        out.error = "no connection";
    } else {
        out.body.assign(given.body.begin(), given.body.end());
    }
    reply(std::move(out));
}

}  // namespace host
