#pragma once
// The HTTP client: requests go out one at a time, in the order sent, on one worker thread
// (libcurl); each completion is handed to the main thread and runs the request's callback at the
// end of a later frame. Call it from the main thread only.
//
// Lifetime. The client holds a reference on every request from send() until its callback has run,
// and the response lives until the callback returns (retain it to keep it). When the director
// ends, or the client is destroyed, queued requests are dropped, the running transfer is aborted,
// the worker is joined and completions not yet delivered are dropped: no callback runs after
// that, and every held request is released. The client stays usable after the director's end;
// the worker starts again with the next send().
//
// Every sent request gets exactly one callback unless it is dropped that way, even when the
// address is malformed or uses a scheme other than http or https (those fail without traffic).
//
// Stand-in. While a stand-in is set (the host program's network, which must never reach a real
// server), send() hands each request to it in place of a transfer and nothing goes out. The
// stand-in answers through the reply it is given, at once or in a later frame, on the main
// thread; the answer is delivered like a transfer's, at the end of a later frame. A reply after
// the request was dropped (the director's end, cancelAll) or a second reply does nothing.
//
// Bodies. POST and PUT always send the request's body (possibly empty); DELETE sends it when it
// is not empty; GET never does. A request with a body is sent as
// application/x-www-form-urlencoded unless its headers name a Content-Type. "Expect:
// 100-continue" is not used (many game servers never answer it) unless the headers ask for it.
//
// Time-outs, in whole seconds; the values at send() apply to that request. The connect time-out
// bounds setting up the connection (0: libcurl's own default). The read time-out is an idle
// limit, not a total: the transfer is aborted when no byte has moved for that long, so a large
// but steady download is never cut off (0: no limit). Redirects are followed, up to 5.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {
class Scheduler;
}

namespace network {

class HttpRequest;

// What a stand-in answers for one request. Not transferred: the connection failed (the error
// text says why, else "no connection"). Transferred: the server's status and body; a status of
// 400 or above fails the response as a transfer's would.
struct StandInAnswer {
    bool transferred = true;
    long status = 200;
    std::vector<char> body;
    std::string error;
};

class HttpClient {
public:
    using StandInReply = std::function<void(StandInAnswer)>;
    using StandIn = std::function<void(const HttpRequest& request, StandInReply reply)>;

    static HttpClient* getInstance();
    // True for an address sent over HTTPS (the scheme in any case): its redirects may only go to
    // HTTPS addresses.
    static bool redirectsStaySecure(std::string_view url);
    // Stops everything as the director's end does, then deletes the client.
    static void destroyInstance();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request; null is ignored.
    void send(HttpRequest* request);

    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return timeoutForConnect_; }
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return timeoutForRead_; }

    // Requests sent whose callback has not run yet (queued, running or awaiting delivery).
    size_t getPendingRequestCount() const { return live_.size(); }

    // Drops every pending request as the director's end does.
    void cancelAll();

    // Null: real transfers again (requests already handed to the stand-in stay with it).
    void setStandIn(StandIn standIn) { standIn_ = std::move(standIn); }

private:
    struct Job;

    HttpClient();
    ~HttpClient();

    void startWorker();
    void stopWorker();
    void workerLoop();
    void perform(Job& job);
    void deliver(const std::shared_ptr<Job>& job);
    void handToStandIn(const std::shared_ptr<Job>& job);

    engine::Scheduler* scheduler_ = nullptr;
    int endHookId_ = 0;
    int timeoutForConnect_ = 30;
    int timeoutForRead_ = 60;
    StandIn standIn_;

    // Main thread only: every request sent and not yet delivered or dropped.
    std::vector<std::shared_ptr<Job>> live_;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::atomic<bool> stopping_{false};
    void* multi_ = nullptr;  // the CURLM handle the worker waits on
    std::thread worker_;
};

}  // namespace network
