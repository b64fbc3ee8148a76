#pragma once

// What every HttpClient backend does with a finished request, whatever carried
// it (libcurl on Linux, the Java helper class on Android).

#include <string>

#include "engine/platform/HttpClient.h"

namespace engine {

// Hands `response`, with the request's tag and user data, to the request's
// callback on the engine thread (postToEngineThread). The callback is moved
// out of `request`; a request without one posts nothing.
void postHttpCompletion(HttpRequest& request, HttpResponse response);

// A failed response with `error` as its reason (status 0).
HttpResponse httpFailure(const std::string& error);

}  // namespace engine
