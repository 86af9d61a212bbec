#pragma once
// Processes a bus connection on a loop, as sd-bus asks of a program with a
// loop of its own: what arrives is dispatched as it comes, what could not be
// written yet goes once there is room, and the deadlines of calls made
// without waiting (BusConnection::callAsync) are kept by a timer, so their
// handlers hear of a silent peer in time.

#include <functional>
#include <memory>

#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"
#include "platform/runloop/Timer.h"

namespace vnl::gnome {

class BusConnection;

class BusWatch {
  public:
    // processed: after each processing (replies and signals handled); the
    // owner checks there whether the connection is still there. The
    // connection and the loop outlive the watch.
    BusWatch(BusConnection& bus, runloop::FdWatcher& loop, runloop::Scheduler& scheduler,
             std::function<void()> processed);
    ~BusWatch();
    BusWatch(const BusWatch&) = delete;
    BusWatch& operator=(const BusWatch&) = delete;

    // After sending: what waits to be written, and the new deadlines, are
    // looked at again; what a waiting call took off the connection is
    // dispatched soon.
    void sent();

  private:
    void process();
    void arm();

    BusConnection& bus_;
    runloop::FdWatcher& loop_;
    runloop::Scheduler& scheduler_;
    std::function<void()> processed_;
    // A loop watches each descriptor once: room to write is waited for on
    // a duplicate of the connection's.
    int writeFd_;
    std::unique_ptr<runloop::FdWatcher::Watch> reading_;
    std::unique_ptr<runloop::FdWatcher::Watch> writing_;
    runloop::Timer deadline_;
    runloop::Timer soon_;
};

}  // namespace vnl::gnome
