#pragma once
// Handle of a timer started on an Executor. The timer runs until the handle is
// cancelled or destroyed; after either returns, the callback never runs again
// (a callback already running on the loop thread is waited for). A handle may
// be cancelled or destroyed from inside its own callback. The handle itself is
// a plain value: use it from one thread at a time.
//
// Timers are deliberately plain: code that must be stepped in tests (the
// driver's master timer) keeps its work in an ordinary tick() operation that a
// repeating Timer calls and a test calls directly.

#include <functional>

namespace vnl::runloop {

class Timer {
  public:
    // An inactive handle.
    Timer() = default;
    // Made by the Executor: cancel stops the underlying timer.
    explicit Timer(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Timer() { cancel(); }

    Timer(Timer&& other) noexcept : cancel_(std::move(other.cancel_)) { other.cancel_ = nullptr; }
    Timer& operator=(Timer&& other) noexcept {
        if (this != &other) {
            cancel();
            cancel_ = std::move(other.cancel_);
            other.cancel_ = nullptr;
        }
        return *this;
    }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // False for a default-made, cancelled or moved-from handle. A one-shot
    // timer that has fired stays "active" until cancelled; cancelling it is
    // harmless.
    bool active() const { return static_cast<bool>(cancel_); }

    void cancel() {
        if (cancel_) {
            auto c = std::move(cancel_);
            cancel_ = nullptr;
            c();
        }
    }

  private:
    std::function<void()> cancel_;
};

}  // namespace vnl::runloop
