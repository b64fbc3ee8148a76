/*
 * Turns a finished request into a task for the engine thread, carrying the response together with
 * the callback that waits for it.
 */
#include "engine/platform/HttpCompletion.h"

#include <memory>
#include <utility>

#include "engine/platform/EngineThread.h"

namespace engine {

void postHttpCompletion(HttpRequest& request, HttpResponse response) {
    response.tag = request.tag;
    response.userData = request.userData;
    if (!request.callback) return;
    auto callback = std::move(request.callback);
    // std::function needs a copyable task; the response is shared, not copied.
    auto shared = std::make_shared<HttpResponse>(std::move(response));
    // The task owns callback and response, so it may run after the request is gone.
    postToEngineThread([callback = std::move(callback), shared] { callback(*shared); });
}

HttpResponse httpFailure(const std::string& error) {
    HttpResponse r;
    r.errorBuffer = error;
    return r;
}

}  // namespace engine
