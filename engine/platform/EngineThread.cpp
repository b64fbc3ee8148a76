/*
 * Hands work from other threads to the engine thread through one mutex-guarded queue, and
 * remembers which thread that is. Posting appends under the lock; runPostedTasks() empties the
 * queue and runs its tasks in order.
 */
#include "engine/platform/EngineThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_tasks;
std::atomic<std::thread::id> g_engineThread{std::thread::id()};
}  // namespace

void markEngineThread() {
    g_engineThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

bool isEngineThread() {
    const std::thread::id engine = g_engineThread.load(std::memory_order_relaxed);
    return engine == std::thread::id() || engine == std::this_thread::get_id();
}

void postToEngineThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.push_back(std::move(task));
}

bool postDroppableToEngineThread(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Checked under the lock that also covers the push, so no other post slips in between.
    if (g_tasks.size() >= kDroppableTaskBound) return false;
    g_tasks.push_back(std::move(task));
    return true;
}

size_t runPostedTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Swapped out so that tasks run without the lock: a task may post again without deadlock,
        // and its new task waits for the next call.
        tasks.swap(g_tasks);
    }
    for (auto& t : tasks) t();
    return tasks.size();
}

void clearPostedTasks() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_tasks.clear();
}

size_t postedTaskCount() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_tasks.size();
}

}  // namespace engine
