#pragma once
// The Qt main thread as the loop of the layers below the application:
// descriptor watches through QSocketNotifier (the application's message port
// is served this way) and one-shot timers through QTimer. Everything runs on
// the thread that made the QtRunLoop, between Qt's events.

#include <QObject>

#include "platform/runloop/FdWatcher.h"
#include "platform/runloop/Scheduler.h"

namespace vnl::shell {

class QtRunLoop final : public runloop::FdWatcher, public runloop::Scheduler {
  public:
    explicit QtRunLoop(QObject* parent);

    std::unique_ptr<Watch> watchReadable(int fd, std::function<void()> onReadable) override;
    std::unique_ptr<Watch> watchWritable(int fd, std::function<void()> onWritable) override;
    [[nodiscard]] runloop::Timer startOneShot(Duration delay, Task fire) override;

  private:
    QObject* parent_;
};

}  // namespace vnl::shell
