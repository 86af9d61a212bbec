/*
 * Runs posted tasks one at a time, in the order posted, on a single thread. The queue and flags
 * live in a Shared that the thread co-owns, so a detached thread still has valid state. Replies
 * reach the home executor and are dropped once the owner is gone.
 */
#include "platform/midi/server/JackWorker.h"

#include "platform/log/Log.h"

namespace vnl::midi {

JackWorker::JackWorker(runloop::Executor& home) : shared_(std::make_shared<Shared>()) {
    shared_->home = &home;
    thread_ = std::thread([shared = shared_] { serve(shared); });
}

JackWorker::~JackWorker() {
    std::unique_lock lock(shared_->mutex);
    shared_->home = nullptr;
    shared_->ownerGone = true;
    shared_->ending = true;
    shared_->wake.notify_all();
    // Waits at most kFinishLimit (3 s) for serve to drain the queue and set done. Detaching
    // otherwise works because the thread holds its own reference to Shared.
    const bool finished =
        shared_->wake.wait_for(lock, kFinishLimit, [this] { return shared_->done; });
    lock.unlock();
    if (finished) {
        thread_.join();
        return;
    }
    log::error(
        "JACK bridge: the JACK server has not answered for %lld s; its clients are left "
        "unclosed",
        static_cast<long long>(kFinishLimit.count()));
    thread_.detach();
}

void JackWorker::post(Task task) {
    std::lock_guard lock(shared_->mutex);
    shared_->tasks.push_back(std::move(task));
    shared_->wake.notify_all();
}

void JackWorker::reply(const std::shared_ptr<Shared>& shared, std::function<void()> then) {
    std::lock_guard lock(shared->mutex);
    // The destructor clears home under this mutex, so a reply is either posted before that or not
    // at all. ownerGone then drops replies that were already posted.
    if (!shared->home)
        return;
    shared->home->post([shared, then = std::move(then)] {
        if (!shared->ownerGone.load())
            then();
    });
}

void JackWorker::serve(const std::shared_ptr<Shared>& shared) {
    const Reply replyHome = [shared](std::function<void()> then) { reply(shared, std::move(then)); };
    std::unique_lock lock(shared->mutex);
    for (;;) {
        shared->wake.wait(lock, [&] { return !shared->tasks.empty() || shared->ending; });
        // Queued tasks still run after ending is set. The loop exits only once the queue is empty.
        if (shared->tasks.empty())
            break;
        Task task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        lock.unlock();
        task(replyHome);
        task = nullptr;  // what it held goes here, off the lock
        lock.lock();
    }
    shared->done = true;
    shared->wake.notify_all();
}

}  // namespace vnl::midi
