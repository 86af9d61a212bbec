#pragma once
// Ends the episodes of rate-limited lines (internal to the log layer). A
// limiter that holds back lines or counts registers here; once it has been
// quiet long enough it writes its closing line, so what it held back is told
// even when nothing else happens at its place again.
//
// The closings run on the closer's own thread, which exists only while
// something is registered and touches nothing but the limiters it asks and the
// log. A limiter asked to close is never asked again once forget() returns.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

namespace vnl::log {

class Closable {
  public:
    using Clock = std::chrono::steady_clock;

    // Writes the closing line and answers nothing when the limiter has been
    // quiet long enough at now; otherwise when to ask again.
    virtual std::optional<Clock::time_point> closeIfQuiet(Clock::time_point now) = 0;

  protected:
    ~Closable() = default;
};

class QuietCloser {
  public:
    using Clock = Closable::Clock;

    // The program's closer. A limiter touches it in its constructor, so the
    // closer outlives every limiter, static ones included.
    static QuietCloser& instance();

    ~QuietCloser();
    QuietCloser(const QuietCloser&) = delete;
    QuietCloser& operator=(const QuietCloser&) = delete;

    // Asks closable at due (and then when it says); call it without holding
    // the closable's own lock.
    void watch(Closable& closable, Clock::time_point due);
    // Waits for a closing of closable in progress; it is never asked again.
    void forget(Closable& closable);

  private:
    QuietCloser();
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<Closable*, Clock::time_point> due_;
    std::thread thread_;
    bool running_ = false;
    bool stopping_ = false;
};

}  // namespace vnl::log
