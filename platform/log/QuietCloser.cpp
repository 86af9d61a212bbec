#include "platform/log/QuietCloser.h"

#include <algorithm>

#include "platform/log/Log.h"

namespace vnl::log {

// The limiters write through the log until they go, the last of them as the
// program ends: the log's state is made first, so it is destroyed last.
QuietCloser::QuietCloser() {
    detail::keepOutputAlive();
}

QuietCloser& QuietCloser::instance() {
    static QuietCloser closer;
    return closer;
}

QuietCloser::~QuietCloser() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void QuietCloser::watch(Closable& closable, Clock::time_point due) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    due_[&closable] = due;
    if (running_) {
        wake_.notify_all();
        return;
    }
    // A thread that found nothing left has ended or is about to; it takes
    // no lock on its way out.
    if (thread_.joinable())
        thread_.join();
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

void QuietCloser::forget(Closable& closable) {
    std::lock_guard lock(mutex_);
    due_.erase(&closable);
}

void QuietCloser::run() {
    std::unique_lock lock(mutex_);
    while (!stopping_ && !due_.empty()) {
        const auto earliest =
            std::min_element(due_.begin(), due_.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->second;
        if (Clock::now() < earliest) {
            wake_.wait_until(lock, earliest);
            continue;
        }
        const auto now = Clock::now();
        for (auto it = due_.begin(); it != due_.end();) {
            if (it->second > now) {
                ++it;
                continue;
            }
            // Under the lock: forget() waits for this call to end.
            if (const auto next = it->first->closeIfQuiet(now)) {
                it->second = *next;
                ++it;
            } else {
                it = due_.erase(it);
            }
        }
    }
    running_ = false;
}

}  // namespace vnl::log
