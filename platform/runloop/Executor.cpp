/*
 * Runs an asio io_context either on a thread the Executor owns (start, stop, join) or on the
 * caller's thread (run). runLoop records the running thread's id so that dispatch and
 * isCurrentThread can tell whether they are on the loop. The work guard keeps io.run() from
 * returning while idle, so only stop() ends a run, and restart() then readies the context for the
 * next one. Timers and descriptor watches are shared objects bound to the same io_context, and the
 * handles returned for them hold them.
 */
#include "platform/runloop/Executor.h"
#include "platform/runloop/ExecutorAccess.h"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/runloop/AsioFdWatch.h"
#include "platform/runloop/AsioTimer.h"

namespace vnl::runloop {

struct Executor::Impl {
    asio::io_context io;
    // Keeps run() from returning when no work is queued.
    asio::executor_work_guard<asio::io_context::executor_type> keepRunning{io.get_executor()};
    std::mutex threadMutex;
    std::thread thread;

    // Asio's own "running in this thread" test lives in per-binary statics, so
    // a plug-in with its own copy of this layer would never see the host's loop
    // as current; the loop's thread id answers the same question everywhere.
    std::atomic<std::thread::id> loopThread{};

    void runLoop() {
        loopThread = std::this_thread::get_id();
        io.run();
        // Cleared before restart so that isCurrentThread is false between runs; a default thread
        // id matches no running thread.
        loopThread = std::thread::id();
        // Ready for the next start() or run().
        io.restart();
    }
};

asio::io_context& detail::ExecutorAccess::io(Executor& executor) {
    return executor.impl_->io;
}

Executor::Executor() : impl_(std::make_unique<Impl>()) {}

Executor::~Executor() {
    stop();
    join();
}

void Executor::start() {
    std::lock_guard lock(impl_->threadMutex);
    // Under the mutex, concurrent start() calls create at most one thread; a thread still
    // joinable, even one whose loop has already returned after stop(), makes start() do nothing
    // until join() clears it.
    if (impl_->thread.joinable()) {
        return;
    }
    // Captures the raw Impl, which lives as long as the Executor; the destructor joins the thread
    // before impl_ is destroyed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->runLoop(); });
}

void Executor::stop() {
    impl_->io.stop();
}

void Executor::join() {
    std::thread thread;
    {
        std::lock_guard lock(impl_->threadMutex);
        // The thread is moved out under the lock and joined outside it, so start() on another
        // thread is not held up during the wait; a second join() finds an empty thread and returns
        // at once.
        thread = std::move(impl_->thread);
    }
    if (thread.joinable()) {
        thread.join();
    }
}

void Executor::run() {
    impl_->runLoop();
}

void Executor::post(Task task) {
    asio::post(impl_->io, std::move(task));
}

void Executor::dispatch(Task task) {
    // On the loop thread the task runs inline, before dispatch returns; from any other thread it
    // is queued behind the tasks already posted.
    if (isCurrentThread()) {
        task();
    } else {
        post(std::move(task));
    }
}

bool Executor::isCurrentThread() const {
    return impl_->loopThread.load() == std::this_thread::get_id();
}

Timer Executor::startRepeating(Duration interval, Task tick) {
    // A zero or negative interval becomes one tick of Duration, the shortest period possible.
    if (interval <= Duration::zero()) {
        interval = Duration(1);
    }
    // The interval serves as both the first delay and the period; startOneShot below passes a zero
    // period instead.
    auto timer = std::make_shared<AsioTimer>(impl_->io, interval, interval, std::move(tick));
    timer->start();
    // The cancel function holds a reference to the timer, so the timer stays alive as long as the
    // handle's function does.
    return Timer([timer] { timer->cancel(); });
}

Timer Executor::startOneShot(Duration delay, Task fire) {
    auto timer = std::make_shared<AsioTimer>(impl_->io, delay, Duration::zero(), std::move(fire));
    timer->start();
    return Timer([timer] { timer->cancel(); });
}

std::unique_ptr<FdWatcher::Watch> Executor::watchReadable(int fd,
                                                          std::function<void()> onReadable) {
    auto watch = std::make_shared<AsioFdWatch>(impl_->io, fd, AsioFdWatch::Readiness::Readable,
                                               std::move(onReadable));
    watch->start();
    return std::make_unique<AsioFdWatch::Handle>(std::move(watch));
}

std::unique_ptr<FdWatcher::Watch> Executor::watchWritable(int fd,
                                                          std::function<void()> onWritable) {
    auto watch = std::make_shared<AsioFdWatch>(impl_->io, fd, AsioFdWatch::Readiness::Writable,
                                               std::move(onWritable));
    watch->start();
    return std::make_unique<AsioFdWatch::Handle>(std::move(watch));
}

}  // namespace vnl::runloop
