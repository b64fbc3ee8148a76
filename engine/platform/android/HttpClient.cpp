// HTTP on the Android build of this tree. There is no libcurl on a device; until
// the Android HTTP backend exists (see docs/android.md) every request fails at
// once, with a log line, and its completion is still posted to the engine thread
// so callers see an ordinary failure.
#include "engine/platform/HttpClient.h"

#include <atomic>
#include <memory>
#include <utility>

#include "GameSettings.h"
#include "engine/platform/EngineThread.h"
#include "engine/platform/Log.h"

namespace engine {

struct HttpClient::Impl {
    std::atomic<long> connectTimeout{settings::kHttpConnectTimeoutSeconds};
    std::atomic<long> totalTimeout{settings::kHttpTimeoutSeconds};
};

HttpClient::HttpClient() : impl_(new Impl) {}

HttpClient::~HttpClient() {
    delete impl_;
}

HttpClient* HttpClient::getInstance() {
    static HttpClient instance;
    return &instance;
}

void HttpClient::send(HttpRequest request) {
    log("http: not available on this build");
    if (!request.callback) return;
    HttpResponse response;
    response.errorBuffer = "http not available on this build";
    response.tag = request.tag;
    response.userData = request.userData;
    auto callback = std::move(request.callback);
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    postToEngineThread([callback = std::move(callback), shared] { callback(*shared); });
}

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

void HttpClient::waitIdle() {}

void HttpClient::shutdown() {}

}  // namespace engine
