#include "platform/network/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/engine/director.h"
#include "platform/engine/scheduler.h"
#include "platform/network/http_request.h"
#include "platform/network/http_response.h"

namespace network {

// One request's life in the client. The main thread owns `request` and `dropped`; the worker
// reads the copy taken at send() and writes the result before posting the completion, which the
// scheduler's queue lock orders before the main thread reads it.
struct HttpClient::Job {
    HttpRequest* request = nullptr;  // retained
    bool dropped = false;            // delivered or cancelled: the completion must do nothing

    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    long connectTimeout = 0;
    long readTimeout = 0;

    bool transferred = false;
    long status = -1;
    std::vector<char> data;
    std::vector<char> header;
    std::string error;
};

namespace {

HttpClient* instance = nullptr;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

bool hasHeader(const std::vector<std::string>& headers, std::string_view lowerName) {
    return std::any_of(headers.begin(), headers.end(), [&](const std::string& line) {
        std::string_view view(line);
        const size_t start = view.find_first_not_of(" \t");
        if (start == std::string_view::npos) return false;
        view.remove_prefix(start);
        return startsWithNoCase(view, lowerName) && view.size() > lowerName.size() &&
               (view[lowerName.size()] == ':' || view[lowerName.size()] == ' ');
    });
}

// The write callbacks run inside curl's C code, so nothing may throw through them: returning a
// short count makes curl fail the transfer instead.
size_t appendBody(char* data, size_t size, size_t count, void* user) try {
    auto* out = static_cast<std::vector<char>*>(user);
    out->insert(out->end(), data, data + size * count);
    return size * count;
} catch (...) {
    return 0;
}

size_t appendHeader(char* data, size_t size, size_t count, void* user) try {
    auto* out = static_cast<std::vector<char>*>(user);
    const size_t length = size * count;
    // Keep only the final response's headers when redirects or interim replies came first.
    if (startsWithNoCase(std::string_view(data, length), "http/")) out->clear();
    out->insert(out->end(), data, data + length);
    return length;
} catch (...) {
    return 0;
}

int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

bool HttpClient::redirectsStaySecure(std::string_view url) {
    constexpr std::string_view kSecure = "https://";
    if (url.size() < kSecure.size()) return false;
    for (size_t i = 0; i < kSecure.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != kSecure[i]) return false;
    }
    return true;
}

HttpClient* HttpClient::getInstance() {
    if (!instance) instance = new HttpClient();
    return instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = instance;
    instance = nullptr;
    delete client;
}

HttpClient::HttpClient() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    engine::Director* director = engine::Director::getInstance();
    scheduler_ = director->getScheduler();
    endHookId_ = director->addEndHook([this] { cancelAll(); });
}

HttpClient::~HttpClient() {
    engine::Director::getInstance()->removeEndHook(endHookId_);
    cancelAll();
    curl_global_cleanup();
}

void HttpClient::setTimeoutForConnect(int seconds) { timeoutForConnect_ = std::max(0, seconds); }

void HttpClient::setTimeoutForRead(int seconds) { timeoutForRead_ = std::max(0, seconds); }

void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto job = std::make_shared<Job>();
    request->retain();
    job->request = request;
    job->type = request->getRequestType();
    job->url = request->getUrl();
    job->body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());
    job->headers = request->getHeaders();
    job->connectTimeout = timeoutForConnect_;
    job->readTimeout = timeoutForRead_;
    live_.push_back(job);
    if (standIn_) {
        handToStandIn(job);
        return;
    }

    if (!worker_.joinable()) startWorker();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void HttpClient::handToStandIn(const std::shared_ptr<Job>& job) {
    // Copied: the stand-in may replace itself while it answers.
    const StandIn standIn = standIn_;
    auto answered = std::make_shared<bool>(false);
    standIn(*job->request, [this, job, answered](StandInAnswer answer) {
        // A dropped job's client may be gone: nothing of it is touched then.
        if (job->dropped || *answered) return;
        *answered = true;
        job->transferred = answer.transferred;
        job->status = answer.transferred ? answer.status : -1;
        job->data = std::move(answer.body);
        job->error = std::move(answer.error);
        if (!job->transferred && job->error.empty()) job->error = "no connection";
        if (job->transferred && job->status >= 400 && job->error.empty())
            job->error = "HTTP status " + std::to_string(job->status);
        scheduler_->performFunctionInMainThread([this, job] {
            if (!job->dropped) deliver(job);
        });
    });
}

void HttpClient::cancelAll() {
    stopWorker();
    // The worker is gone, so completions already posted find their job dropped.
    std::vector<std::shared_ptr<Job>> jobs;
    jobs.swap(live_);
    for (const auto& job : jobs) {
        job->dropped = true;
        job->request->release();
        job->request = nullptr;
    }
}

void HttpClient::startWorker() {
    stopping_ = false;
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { workerLoop(); });
}

void HttpClient::stopWorker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Interrupts the worker's wait on the running transfer.
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
    multi_ = nullptr;
    stopping_ = false;
}

void HttpClient::workerLoop() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_.load() || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        perform(*job);
        if (stopping_) return;
        // Only the job travels to the main thread: no engine object is touched off it.
        scheduler_->performFunctionInMainThread([this, job] {
            if (!job->dropped) deliver(job);
        });
    }
}

void HttpClient::perform(Job& job) {
    CURL* easy = curl_easy_init();
    if (!easy) {
        job.error = "cannot start a transfer";
        return;
    }
    char errorText[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    for (const std::string& line : job.headers) headers = curl_slist_append(headers, line.c_str());

    using Type = HttpRequest::Type;
    const bool withBody =
        job.type == Type::POST || job.type == Type::PUT || (job.type == Type::DELETE && !job.body.empty());
    if (withBody && !hasHeader(job.headers, "content-type"))
        headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
    if (!hasHeader(job.headers, "expect")) headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
    // A request sent over HTTPS is never redirected down to plain HTTP.
    const bool secure = HttpClient::redirectsStaySecure(job.url);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
#else
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS,
                     static_cast<long>(secure ? CURLPROTO_HTTPS : CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    // Certificates are checked (libcurl's default, stated so that no one turns it off here).
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, job.connectTimeout);
    if (job.readTimeout > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, job.readTimeout);
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job.data);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, appendHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &job.header);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &stopping_);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    static const char empty[] = "";
    const char* body = job.body.empty() ? empty : job.body.data();
    switch (job.type) {
        case Type::GET:
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            break;
        case Type::POST:
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            break;
        case Type::PUT:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
            break;
        case Type::DELETE:
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "DELETE");
            break;
    }
    if (withBody) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.body.size()));
    }

    // The multi interface lets stopWorker() wake this wait at once instead of waiting for the
    // next progress callback.
    auto* multi = static_cast<CURLM*>(multi_);
    CURLcode result = CURLE_FAILED_INIT;
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
        bool done = false;
        while (!done && !stopping_) {
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    result = message->data.result;
                    done = true;
                }
            }
            if (!done) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
    }

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    job.status = status > 0 ? status : -1;
    job.transferred = result == CURLE_OK;
    if (result != CURLE_OK) {
        job.error = errorText[0] ? errorText : curl_easy_strerror(result);
        // curl's text often ends in a newline.
        while (!job.error.empty() && (job.error.back() == '\n' || job.error.back() == '\r')) job.error.pop_back();
    } else if (job.status >= 400) {
        job.error = "HTTP status " + std::to_string(job.status);
    }

    curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
}

void HttpClient::deliver(const std::shared_ptr<Job>& job) {
    job->dropped = true;
    std::erase(live_, job);
    HttpRequest* request = job->request;
    job->request = nullptr;

    auto* response = new HttpResponse(request);
    response->setSucceed(job->transferred && job->status > 0 && job->status < 400);
    response->setResponseCode(job->status);
    response->setResponseData(std::move(job->data));
    response->setResponseHeader(std::move(job->header));
    response->setErrorBuffer(job->error);
    request->release();  // the response holds it now

    // Copied: the callback may replace itself on the request, or destroy this client.
    const HttpRequest::ResponseCallback callback = request->getResponseCallback();
    if (callback) callback(this, response);
    response->release();
}

}  // namespace network
