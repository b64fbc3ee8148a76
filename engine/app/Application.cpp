/*
 * Keeps a pointer to the latest Application and runs each object's launch handler at most once.
 */
#include "engine/app/Application.h"

#include "engine/platform/EngineThread.h"

namespace engine {

namespace {
Application* g_instance = nullptr;
}

Application::Application() {
    g_instance = this;
}

Application::~Application() {
    // A newer application may have taken the slot, which must then stay.
    if (g_instance == this) g_instance = nullptr;
}

Application* Application::getInstance() {
    return g_instance;
}

bool Application::run() {
    if (launched_) return true;
    launched_ = true;
    markEngineThread();
    return applicationDidFinishLaunching();
}

}  // namespace engine
