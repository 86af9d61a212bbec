#pragma once
// One timer of an Executor (internal to the run-loop layer).
//
// The Asio timer is touched only under the mutex, from the loop thread (when it
// fires) and from whoever cancels; the mutex is recursive so that a callback
// may cancel its own timer.

#include <asio/io_context.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace vnl::runloop {

class AsioTimer : public std::enable_shared_from_this<AsioTimer> {
  public:
    using Duration = std::chrono::steady_clock::duration;

    // interval zero: one shot after delay.
    AsioTimer(asio::io_context& io, Duration delay, Duration interval, std::function<void()> fn);

    // Once, right after construction.
    void start();
    void cancel();

  private:
    void fired(const std::error_code& error);
    void armLocked();

    std::recursive_mutex mutex_;
    asio::steady_timer timer_;
    const Duration interval_;
    std::function<void()> fn_;
    bool cancelled_ = false;
};

}  // namespace vnl::runloop
