#pragma once
// One descriptor watch of an Executor (internal to the run-loop layer).
//
// The Asio descriptor is touched only under the mutex, from the loop thread
// (when it becomes ready) and from the destructor of the handle; the mutex is
// recursive so that a callback may end its own watch. Stopping releases the
// descriptor from the reactor without closing it: the caller owns the fd.

#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <functional>
#include <memory>
#include <mutex>

#include "platform/runloop/FdWatcher.h"

namespace vnl::runloop {

class AsioFdWatch : public std::enable_shared_from_this<AsioFdWatch> {
  public:
    enum class Readiness { Readable, Writable };

    AsioFdWatch(asio::io_context& io, int fd, Readiness readiness, std::function<void()> onReady);
    ~AsioFdWatch();

    // Once, right after construction.
    void start();
    void stop();

    // The handle given to the caller: stops the watch when destroyed.
    class Handle : public FdWatcher::Watch {
      public:
        explicit Handle(std::shared_ptr<AsioFdWatch> watch) : watch_(std::move(watch)) {}
        ~Handle() override { watch_->stop(); }

      private:
        std::shared_ptr<AsioFdWatch> watch_;
    };

  private:
    void ready(const std::error_code& error);
    void armLocked();

    std::recursive_mutex mutex_;
    asio::posix::stream_descriptor descriptor_;
    const Readiness readiness_;
    std::function<void()> onReady_;
    bool stopped_ = false;
};

}  // namespace vnl::runloop
