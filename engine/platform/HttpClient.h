#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    bool succeed = false;     // transfer completed and status was 2xx
    long responseCode = 0;    // HTTP status, 0 when no answer came
    std::vector<char> data;   // body (kept for non-2xx answers too)
    std::string errorBuffer;  // why it failed, when it did
    std::string tag;
    void* userData = nullptr;
};

struct HttpRequest {
    enum class Type { GET, POST };
    Type type = Type::POST;
    std::string url;                   // http:// or https:// only
    std::string requestData;           // POST body
    std::vector<std::string> headers;  // "Name: value"
    std::string tag;
    void* userData = nullptr;
    // Runs on the engine thread (through postToEngineThread), never on the worker.
    std::function<void(const HttpResponse&)> callback;
};

// Asynchronous HTTP client.
//
// One worker thread drives every transfer at once (several requests may be in
// flight); it starts with the first send(). Each completion, failures included,
// is handed to the engine thread with postToEngineThread, so callbacks run
// inside the main loop. Redirects are followed (at most 5) to http and https
// only. Bodies larger than maxResponseBytes() end the transfer as a failure.
// send(), setTimeouts() and waitIdle() may be called from any thread; a URL
// that is not http:// or https:// fails at once (completion still posted).
class HttpClient {
public:
    static HttpClient* getInstance();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request);
    // Time-outs in seconds for requests sent from now on (defaults from the
    // build settings). A value of 0 or less keeps the current one.
    void setTimeouts(long connectSeconds, long totalSeconds);
    long connectTimeoutSeconds() const;
    long totalTimeoutSeconds() const;
    // Blocks until every request sent so far has finished and its completion
    // has been posted to the engine thread (tests, shutdown).
    void waitIdle();
    // Aborts the transfers in flight (their completions are posted as failures
    // with the error "cancelled") and joins the worker. A later send() starts
    // a new worker. Called at exit by the destructor.
    void shutdown();

    static constexpr size_t maxResponseBytes() { return 16u * 1024u * 1024u; }

    // Android: the requests go through the Java helper class shipped with the
    // library (com.vantrel.engine.NativeHttp, HttpURLConnection). JNI_OnLoad
    // hands over the VM and its JNIEnv (a JavaVM* and a JNIEnv*: the class is
    // found through the loading thread's class loader). False, with a log line,
    // when the class is missing; every request then fails at once. Linux:
    // nothing to attach (false).
    static bool attachJava(void* javaVm, void* jniEnv);

private:
    HttpClient();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
