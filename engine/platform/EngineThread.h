#pragma once

#include <cstddef>
#include <functional>

namespace engine {

// Work handed from other threads (HTTP completions, ...) to the engine thread.
// post() may be called from any thread; the director runs the queued tasks at
// the start of each frame, in the order they were posted.
void postToEngineThread(std::function<void()> task);
// The same for work the engine thread can do without (a state that a newer
// one replaces, a courtesy answer): refused, with false, while the queue
// already holds kDroppableTaskBound tasks. Tasks posted the plain way are
// always queued.
constexpr size_t kDroppableTaskBound = 4096;
[[nodiscard]] bool postDroppableToEngineThread(std::function<void()> task);
// Runs every task queued so far; returns how many ran. Engine thread only.
size_t runPostedTasks();
// Drops queued tasks without running them (tests, shutdown).
void clearPostedTasks();
// Tasks queued and not yet run.
size_t postedTaskCount();

// Marks the calling thread as the engine thread (the director does on every
// frame, the application when it launches).
void markEngineThread();
// True on the engine thread, and on any thread while none has been marked yet
// (before the first frame everything runs on the thread that launches).
bool isEngineThread();

}  // namespace engine
