/*
 * Adapts Qt's main-thread event loop to the run-loop interfaces of the lower layers. Readable and
 * writable descriptor watches become QSocketNotifiers, and one-shot delays become single-shot
 * QTimers, all parented to the QObject given at construction. The caller owns each watch through
 * the returned handle, and destroying the handle disables its notifier and deletes it later. Each
 * timer schedules its own deletion when it fires. The returned Timer stops and deletes a timer
 * that has not fired yet, and its QPointer turns that cancel into a no-op once the timer is gone.
 */
#include "app/shell/QtRunLoop.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>

namespace vnl::shell {

namespace {

// A notifier may be stopped from inside its own callback: it is switched off
// at once (no further callback, and the descriptor may be closed) and deleted
// once Qt is done delivering.
class NotifierWatch final : public runloop::FdWatcher::Watch {
  public:
    NotifierWatch(int fd, QSocketNotifier::Type type, QObject* parent,
                  std::function<void()> onReady)
        : notifier_(new QSocketNotifier(fd, type, parent)) {
        // The notifier is the connection's context object, so the callback cannot run once the
        // notifier has been deleted.
        QObject::connect(notifier_, &QSocketNotifier::activated, notifier_,
                         [callback = std::move(onReady)] { callback(); });
    }
    ~NotifierWatch() override {
        if (notifier_) {
            // Disabling stops further activations at once. deleteLater defers the deletion, so a
            // watch destroyed inside its own callback does not delete the notifier that Qt is
            // still delivering from.
            notifier_->setEnabled(false);
            notifier_->deleteLater();
        }
    }
    NotifierWatch(const NotifierWatch&) = delete;
    NotifierWatch& operator=(const NotifierWatch&) = delete;

  private:
    // The QPointer turns null if the parent deletes the notifier first, and the destructor then
    // does nothing.
    QPointer<QSocketNotifier> notifier_;
};

}  // namespace

QtRunLoop::QtRunLoop(QObject* parent) : parent_(parent) {}

std::unique_ptr<runloop::FdWatcher::Watch> QtRunLoop::watchReadable(
    int fd, std::function<void()> onReadable) {
    return std::make_unique<NotifierWatch>(fd, QSocketNotifier::Read, parent_,
                                           std::move(onReadable));
}

std::unique_ptr<runloop::FdWatcher::Watch> QtRunLoop::watchWritable(
    int fd, std::function<void()> onWritable) {
    return std::make_unique<NotifierWatch>(fd, QSocketNotifier::Write, parent_,
                                           std::move(onWritable));
}

runloop::Timer QtRunLoop::startOneShot(Duration delay, Task fire) {
    QPointer<QTimer> timer = new QTimer(parent_);
    timer->setSingleShot(true);
    // A precise timer keeps Qt from coarsening the delay.
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, task = std::move(fire)] {
        // Deletion is scheduled before the task runs, so the timer still goes away even if the
        // task throws or cancels it.
        timer->deleteLater();
        task();
    });
    // The delay is rounded up to whole milliseconds, so the timer never fires early: 1.2 ms
    // becomes 2 ms.
    timer->start(std::chrono::ceil<std::chrono::milliseconds>(delay));
    // After the timer has fired and been deleted, the QPointer is null and this cancel does
    // nothing.
    return runloop::Timer([timer] {
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
    });
}

}  // namespace vnl::shell
