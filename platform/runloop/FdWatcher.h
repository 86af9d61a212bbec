#pragma once
// Readiness of file descriptors, delivered on an event loop. Message ports use
// this to serve their sockets without knowing which loop runs them: the
// Executor implements it with Asio; a Qt program can implement it with
// QSocketNotifier on its main thread.

#include <functional>
#include <memory>

namespace vnl::runloop {

class FdWatcher {
  public:
    // Handle of one watch. Destroying it stops the watch: once the destructor
    // has returned the callback never runs again (the destructor waits for a
    // callback running on the loop thread to finish). It may be destroyed from
    // inside its own callback. Destroy it before closing the descriptor.
    class Watch {
      public:
        virtual ~Watch() = default;
    };

    virtual ~FdWatcher() = default;

    // Calls onReadable on the loop's thread whenever fd is readable (or at end
    // of file or on error), level-triggered: as long as data remains, the
    // callback comes again. The descriptor stays owned by the caller.
    virtual std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) = 0;
    // The same for room to write: onWritable comes again and again while the
    // descriptor can take data, so a caller waiting for room once ends the
    // watch in its callback.
    virtual std::unique_ptr<Watch> watchWritable(int fd, std::function<void()> onWritable) = 0;
};

}  // namespace vnl::runloop
