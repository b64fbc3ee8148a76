#include "engine/platform/EngineThread.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
}  // namespace

void postToEngineThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

size_t runPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        tasks.swap(g_tasks);
    }
    for (auto& t : tasks) t();
    return tasks.size();
}

void clearPostedTasks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.clear();
}

}  // namespace engine
