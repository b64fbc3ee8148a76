// Sections, in order: globalInitOnce, startsWithNoCase, isHttpUrl, hasLineBreak,
//  Transfer, HttpClient, ~HttpClient, getInstance, send, attachJava, setTimeouts,
//  connectTimeoutSeconds, totalTimeoutSeconds, waitIdle, shutdown.

#include "engine/platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "GameSettings.h"
#include "engine/platform/HttpCompletion.h"
#include "engine/platform/Log.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 5;
// Longest sleep of the worker when no socket is active; curl_multi_wakeup() from send() or
// shutdown() ends it early.
constexpr int kPollMilliseconds = 1000;

void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        CURLcode rc = curl_global_init(CURL_GLOBAL_DEFAULT);
        if (rc != CURLE_OK) ENGINE_LOG_ERROR("http: curl_global_init failed: %s", curl_easy_strerror(rc));
    });
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

bool isHttpUrl(const std::string& url) {
    return startsWithNoCase(url, "http://") || startsWithNoCase(url, "https://");
}

// A line break inside a header would end it and begin another: "A: 1\r\nB: 2" would go out as two
// headers.
bool hasLineBreak(const std::string& s) {
    return s.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

// One request on its way through the worker.
struct Transfer {
    // This object must stay at one address once setUp() has run, because curl keeps pointers to
    // it, to errorText and to the request body. Holding it by unique_ptr allows ownership to move
    // without moving the object.
    HttpRequest request;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};
    bool tooLarge = false;

    // The easy handle goes first because it still refers to the header list, which curl does not
    // free.
    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t onData(char* ptr, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        size_t n = size * count;
        // Checked before the insert, so the stored body never exceeds the limit. The flag lets
        // complete() name the cause, which curl reports merely as a write error.
        if (self->response.data.size() + n > HttpClient::maxResponseBytes()) {
            self->tooLarge = true;
            return 0;  // aborts the transfer
        }
        self->response.data.insert(self->response.data.end(), ptr, ptr + n);
        return n;
    }

    // Prepares the easy handle; false (with the reason) when the request cannot be sent.
    bool setUp(long connectTimeout, long totalTimeout, std::string& error) {
        for (const auto& h : request.headers) {
            if (hasLineBreak(h)) {
                error = "invalid header";
                return false;
            }
        }
        easy = curl_easy_init();
        if (!easy) {
            error = "curl_easy_init failed";
            return false;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
        // 0x075500 is 7.85.0, the release that brought the string options. The redirect setting
        // keeps a redirect from leaving http and https, which the check in send() cannot see.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
        // Keeps curl from using signals for timeouts, which are unsuitable in a process with
        // several threads.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeout);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, totalTimeout);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        if (request.type == HttpRequest::Type::POST) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // The explicit size lets the body contain NUL bytes. curl does not copy the data given
            // below, so request must stay unchanged until the transfer ends.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.requestData.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.requestData.data());
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        for (const auto& h : request.headers) {
            // On failure the old list is untouched and still held by headerList, so the destructor
            // frees it.
            curl_slist* next = curl_slist_append(headerList, h.c_str());
            if (!next) {
                error = "out of memory";
                return false;
            }
            headerList = next;
        }
        if (headerList) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        return true;
    }

    // Needs the easy handle still open. The code stays 0 when no HTTP response arrived. A
    // completed exchange outside 200 to 299 also counts as failed, so 404 gives "HTTP status 404"
    // while the received body stays in response.
    void complete(CURLcode result) {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        response.responseCode = code;
        if (result != CURLE_OK) {
            response.succeed = false;
            if (tooLarge)
                response.errorBuffer = "response too large";
            else
                response.errorBuffer = errorText[0] ? errorText : curl_easy_strerror(result);
        } else if (code < 200 || code > 299) {
            response.succeed = false;
            response.errorBuffer = "HTTP status " + std::to_string(code);
        } else {
            response.succeed = true;
        }
    }
};

// State shared between callers and the worker. The mutex guards the queue, the count, the stop
// flag and the thread object; the timeouts are atomic, so the worker reads them without it.
struct HttpClient::Impl {
    std::mutex mutex;
    std::condition_variable idle;
    std::vector<std::unique_ptr<Transfer>> pending;
    size_t outstanding = 0;  // queued or in flight, completion not yet posted
    bool stopping = false;
    std::thread worker;
    // Created and destroyed under the mutex. While the worker runs, other threads may only call
    // curl_multi_wakeup() on it, the call curl permits from any thread.
    CURLM* multi = nullptr;
    std::atomic<long> connectTimeout{settings::kHttpConnectTimeoutSeconds};
    std::atomic<long> totalTimeout{settings::kHttpTimeoutSeconds};

    // Caller holds the mutex.
    void startWorkerLocked() {
        // Not joinable means never started or already taken by shutdown(), so a send() after a
        // completed shutdown starts a new worker with a new multi handle.
        if (worker.joinable()) return;
        multi = curl_multi_init();
        stopping = false;
        worker = std::thread([this] { run(); });
    }

    // Posts first and counts down afterwards, so waitIdle() cannot return before the completion is
    // posted. The caller must not hold the mutex, and the easy handle must already be out of multi
    // because the Transfer is destroyed here.
    void finished(std::unique_ptr<Transfer> t) {
        postHttpCompletion(t->request, std::move(t->response));
        t.reset();
        std::lock_guard<std::mutex> lock(mutex);
        --outstanding;
        if (outstanding == 0) idle.notify_all();
    }

    // The worker's loop: take over the queue, start what is new, let curl work, finish what is
    // done, then sleep. The active map belongs to this thread alone and needs no lock.
    void run() {
        std::map<CURL*, std::unique_ptr<Transfer>> active;
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> incoming;
            bool stop;
            {
                std::lock_guard<std::mutex> lock(mutex);
                incoming.swap(pending);
                stop = stopping;
            }
            if (stop) {
                for (auto& t : incoming) {
                    t->response = httpFailure("cancelled");
                    finished(std::move(t));
                }
                for (auto& entry : active) {
                    // An easy handle must leave the multi handle before it is cleaned up, which
                    // finished() does by destroying the Transfer.
                    curl_multi_remove_handle(multi, entry.first);
                    entry.second->response = httpFailure("cancelled");
                    finished(std::move(entry.second));
                }
                return;
            }
            for (auto& t : incoming) {
                std::string error;
                // Timeouts are read here, so a change reaches requests still queued but not those
                // already started.
                if (!t->setUp(connectTimeout.load(), totalTimeout.load(), error)) {
                    t->response = httpFailure(error);
                    finished(std::move(t));
                    continue;
                }
                CURLMcode rc = curl_multi_add_handle(multi, t->easy);
                if (rc != CURLM_OK) {
                    t->response = httpFailure(curl_multi_strerror(rc));
                    finished(std::move(t));
                    continue;
                }
                // The key is copied out before ownership of the Transfer passes to the map.
                CURL* key = t->easy;
                active.emplace(key, std::move(t));
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                // Copied now because removing the handle below invalidates msg.
                CURLcode result = msg->data.result;
                curl_multi_remove_handle(multi, it->first);
                std::unique_ptr<Transfer> t = std::move(it->second);
                active.erase(it);
                t->complete(result);
                finished(std::move(t));
            }
            curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
        }
    }
};

HttpClient::HttpClient() : impl_(new Impl) {
    globalInitOnce();
}

HttpClient::~HttpClient() {
    // Joins the worker before impl_ is deleted, since run() uses it until it returns; destroying a
    // joinable std::thread would also end the process.
    shutdown();
    delete impl_;
}

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

void HttpClient::send(HttpRequest request) {
    if (!isHttpUrl(request.url)) {
        ENGINE_LOG_ERROR("http: refused URL that is not http or https");
        postHttpCompletion(request, httpFailure("unsupported URL"));
        return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // Refusing here keeps a second worker from starting while the first one is still being joined.
    if (impl_->stopping) {  // shutdown() is joining the worker
        lock.unlock();
        postHttpCompletion(t->request, httpFailure("cancelled"));
        return;
    }
    impl_->pending.push_back(std::move(t));
    ++impl_->outstanding;
    impl_->startWorkerLocked();
    // Called after the push and under the mutex: the woken worker finds the request, and
    // shutdown() cannot clean up multi meanwhile. A wake-up sent just before the worker polls is
    // not lost; that poll returns at once.
    curl_multi_wakeup(impl_->multi);
}

// Requests go through libcurl here, so there is no Java side to attach and both arguments are
// ignored.
bool HttpClient::attachJava(void*, void*) {
    return false;
}

// A value of zero or less leaves that limit as it was: setTimeouts(0, 30) changes the total alone.
// This also keeps 0 from reaching curl, where it would mean no total limit.
void HttpClient::setTimeouts(long connectSeconds, long totalSeconds) {
    if (connectSeconds > 0) impl_->connectTimeout = connectSeconds;
    if (totalSeconds > 0) impl_->totalTimeout = totalSeconds;
}

long HttpClient::connectTimeoutSeconds() const {
    return impl_->connectTimeout.load();
}
long HttpClient::totalTimeoutSeconds() const {
    return impl_->totalTimeout.load();
}

// Returns at once when nothing is outstanding. It waits for completions to be posted, not for
// their handlers to have run, and requests that send() refuses are not counted.
void HttpClient::waitIdle() {
    std::unique_lock<std::mutex> lock(impl_->mutex);
    impl_->idle.wait(lock, [this] { return impl_->outstanding == 0; });
}

void HttpClient::shutdown() {
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (!impl_->worker.joinable()) return;
        impl_->stopping = true;
        curl_multi_wakeup(impl_->multi);
        // Moving the thread out makes a second shutdown() return at once, without waiting for this
        // one.
        worker = std::move(impl_->worker);
    }
    // Joined without the mutex, which the worker needs in order to cancel its remaining transfers;
    // holding it would deadlock.
    worker.join();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // By now run() has removed its easy handles and no longer uses multi. Clearing stopping last
    // lets send() start a fresh worker.
    curl_multi_cleanup(impl_->multi);
    impl_->multi = nullptr;
    impl_->stopping = false;
}

}  // namespace engine
