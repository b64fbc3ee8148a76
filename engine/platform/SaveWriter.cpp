#include "engine/platform/SaveWriter.h"

#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/platform/FileUtils.h"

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
        std::lock_guard<std::mutex> lock(m_);
        if (!queue_.empty() && queue_.back().path == path) {
            queue_.back().data = std::move(bytes);  // superseded while still waiting
            return;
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

private:
    void run() {
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            wake_->wait(lock, [this] { return !queue_.empty(); });
            inFlight_ = std::move(queue_.front());
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            const bool ok = writeFileAtomic(inFlight_.path, inFlight_.data->data(), inFlight_.data->size());
            lock.lock();
            if (!ok) ++failures_;
            busy_ = false;
            inFlight_ = Job();
            if (queue_.empty()) idle_->notify_all();
        }
    }

    // In a forked child (m_ held by the prepare handler): the parent's queue
    // and writer are the parent's.
    void forkedChild() {
        queue_.clear();
        inFlight_ = Job();
        busy_ = false;
        running_ = false;
        wake_ = new std::condition_variable();  // the old ones are left as they are
        idle_ = new std::condition_variable();
        m_.unlock();
    }

    std::mutex m_;
    // Pointers, so that a forked child can start with fresh ones (the parent's
    // waiters do not exist there).
    std::condition_variable* wake_ = new std::condition_variable();
    std::condition_variable* idle_ = new std::condition_variable();
    std::deque<Job> queue_;
    Job inFlight_;
    bool busy_ = false;
    bool running_ = false;
    uint64_t failures_ = 0;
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

}  // namespace engine
