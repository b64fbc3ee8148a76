#include "engine/platform/SaveWriter.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {

struct Job {
    std::string path;
    std::shared_ptr<const std::vector<uint8_t>> data;
};

// One writer per process. Never destroyed: the atexit drain may run after
// other statics are gone, and a forked child must not join its parent's thread.
class Writer {
public:
    static Writer& get() {
        static Writer* w = [] {
            auto* writer = new Writer();
            pthread_atfork([] { get().m_.lock(); }, [] { get().m_.unlock(); }, [] { get().forkedChild(); });
            std::atexit([] { get().drain(); });
            return writer;
        }();
        return *w;
    }

    void save(const std::string& path, const void* data, size_t size) {
        auto bytes = std::make_shared<const std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                                  static_cast<const uint8_t*>(data) + size);
        std::unique_lock<std::mutex> lock(m_);
        if (!queue_.empty() && queue_.back().path == path) {
            queue_.back().data = std::move(bytes);  // superseded while still waiting
            return;
        }
        if (queue_.size() >= kMaxQueuedSaves) {
            if (!full_) log("save queue full: waiting for the disk");
            full_ = true;
            room_->wait(lock, [this] { return queue_.size() < kMaxQueuedSaves; });
            // Another thread may have saved the same file meanwhile.
            if (!queue_.empty() && queue_.back().path == path) {
                queue_.back().data = std::move(bytes);
                return;
            }
        }
        queue_.push_back(Job{path, std::move(bytes)});
        if (!running_) {
            running_ = true;
            std::thread([this] { run(); }).detach();
        }
        wake_->notify_one();
    }

    void drain() {
        std::unique_lock<std::mutex> lock(m_);
        idle_->wait(lock, [this] { return queue_.empty() && !busy_; });
    }

    bool pending(const std::string& path, std::vector<uint8_t>& out) {
        std::lock_guard<std::mutex> lock(m_);
        for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
            if (it->path == path) {
                out = *it->data;
                return true;
            }
        }
        if (busy_ && inFlight_.path == path) {
            out = *inFlight_.data;
            return true;
        }
        return false;
    }

    uint64_t failures() {
        std::lock_guard<std::mutex> lock(m_);
        return failures_;
    }

    size_t queued() {
        std::lock_guard<std::mutex> lock(m_);
        return queue_.size();
    }

    void setDiskStep(SaveDiskStep step) {
        std::lock_guard<std::mutex> lock(m_);
        step_ = std::move(step);
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_->wait(lock, [this] { return !queue_.empty(); });
            inFlight_ = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            if (queue_.size() < kMaxQueuedSaves) room_->notify_all();
            const SaveDiskStep step = step_;
            lock.unlock();
            const bool ok =
                step ? step(inFlight_.path, *inFlight_.data)
                     : writeFileAtomic(inFlight_.path, inFlight_.data->data(), inFlight_.data->size());
            lock.lock();
            if (!ok) ++failures_;
            busy_ = false;
            inFlight_ = Job();
            if (queue_.empty()) {
                full_ = false;
                idle_->notify_all();
            }
        }
    }

    // In a forked child (m_ held by the prepare handler): the parent's queue
    // and writer are the parent's.
    void forkedChild() {
        queue_.clear();
        inFlight_ = Job();
        busy_ = false;
        running_ = false;
        full_ = false;
        wake_ = new std::condition_variable();  // the old ones are left as they are
        idle_ = new std::condition_variable();
        room_ = new std::condition_variable();
        m_.unlock();
    }

    std::mutex m_;
    // Pointers, so that a forked child can start with fresh ones (the parent's
    // waiters do not exist there).
    std::condition_variable* wake_ = new std::condition_variable();
    std::condition_variable* idle_ = new std::condition_variable();
    std::condition_variable* room_ = new std::condition_variable();  // the queue fell below its bound
    std::deque<Job> queue_;
    Job inFlight_;
    bool busy_ = false;
    bool running_ = false;
    bool full_ = false;  // a save waits for room (logged once)
    uint64_t failures_ = 0;
    SaveDiskStep step_;
};

}  // namespace

void saveFileAtomic(const std::string& path, const void* data, size_t size) {
    if (path.empty()) return;  // a file of a writable directory not known yet
    Writer::get().save(path, data, size);
}

void drainSaves() {
    Writer::get().drain();
}

bool pendingSave(const std::string& path, std::vector<uint8_t>& out) {
    return Writer::get().pending(path, out);
}

uint64_t failedSaves() {
    return Writer::get().failures();
}

size_t queuedSaves() {
    return Writer::get().queued();
}

void setSaveDiskStep(SaveDiskStep step) {
    Writer::get().setDiskStep(std::move(step));
}

}  // namespace engine
