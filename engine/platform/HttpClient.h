#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    bool succeed = false;       // transfer completed and status was 2xx
    long responseCode = 0;      // HTTP status, 0 when no answer came
    std::vector<char> data;     // body
    std::string errorBuffer;    // why it failed, when it did
    std::string tag;
    void* userData = nullptr;
};

struct HttpRequest {
    enum class Type { GET, POST };
    Type type = Type::POST;
    std::string url;
    std::string requestData;           // POST body
    std::vector<std::string> headers;  // "Name: value"
    std::string tag;
    void* userData = nullptr;
    // Runs on the engine thread (through postToEngineThread), never on the worker.
    std::function<void(const HttpResponse&)> callback;
};

// Asynchronous HTTP client: each request runs on a worker thread; its
// completion is delivered on the engine thread.
class HttpClient {
public:
    static HttpClient* getInstance();
    void send(HttpRequest request);
    // Time-outs in seconds (defaults from the build settings).
    void setTimeouts(long connectSeconds, long totalSeconds);
    // Blocks until every request sent so far has completed (tests, shutdown).
    void waitIdle();

private:
    HttpClient();
    struct Impl;
    Impl* impl_;
};

}  // namespace engine
