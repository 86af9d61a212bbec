#pragma once
// The agent's side of the accessibility helper (internal to this layer): the
// helper process that owns libatspi, the socket pair to it, and the deadline
// of the request in progress.
//
// libatspi can block for good inside a call (a re-entrant D-Bus dispatch
// waiting on itself), out of reach of any time-out, and it cannot be set up
// twice in one process; so it runs in a process of its own that is ended and
// replaced when it is stuck. A call waits for the helper's answer until the
// request's deadline and no longer: the caller gets nothing and goes on. A
// helper that still has not answered a while after that deadline is killed
// and another one started at once (at most one a second), so the next
// request finds it set up.
//
// One thread: make, use and destroy it on the thread of its Accessibility.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ax/HelperFrame.h"

namespace vnl::ax {

class HelperLink {
  public:
    using Clock = std::chrono::steady_clock;
    using TimePoint = Clock::time_point;
    using Handle = std::uint32_t;

    // A call made without a deadline still gives up after this long.
    static constexpr std::chrono::milliseconds kCallLimit{1000};
    // How long after a call's deadline an unanswered helper counts as stuck.
    static constexpr std::chrono::milliseconds kStuckAfter{250};
    // How long a new helper may take to set AT-SPI up before it counts as
    // stuck.
    static constexpr std::chrono::seconds kStartLimit{5};
    // Helpers are started at most this often.
    static constexpr std::chrono::seconds kRestartInterval{1};

    // command: the helper program and its arguments; it finds its end of the
    // socket pair as descriptor kHelperSocketFd. The first helper starts at
    // once.
    explicit HelperLink(std::vector<std::string> command);
    ~HelperLink();
    HelperLink(const HelperLink&) = delete;
    HelperLink& operator=(const HelperLink&) = delete;

    void setDeadline(std::optional<TimePoint> deadline) { deadline_ = deadline; }
    std::optional<TimePoint> deadline() const { return deadline_; }

    // The answer to a call (what follows the call's sequence and success in
    // the reply), nothing when it failed in the helper, the deadline passed
    // (also while waiting) or the helper is busy with an earlier call.
    std::optional<std::vector<std::uint8_t>> call(HelperCall what, const HelperFrame& arguments);
    // A frame without an answer; dropped when the helper cannot take it now
    // (then it is stuck and is replaced, and what it held goes with it).
    void send(const HelperFrame& frame);

    // Handles are the helper's: each helper starts with none.
    std::uint64_t generation() const { return generation_; }
    // The helper forgets the element at its next call.
    void release(Handle handle, std::uint64_t generation);
    // A descriptor whose readability ends a call's wait at once (a signal
    // for the caller's loop); -1: none.
    void setInterrupt(int descriptor) { interrupt_ = descriptor; }
    // Called after a new helper starts (before any call reaches it).
    void setStartHandler(std::function<void()> handler) { onStart_ = std::move(handler); }

    // Reads what the helper sent meanwhile, replaces a stuck helper and
    // starts one where none runs; for the owner's timer, so that this
    // happens also while no call comes.
    void tend();

    // The running helper's process id; -1 when none runs.
    pid_t pid() const { return pid_; }

  private:
    struct Unanswered {
        std::uint32_t sequence;
        TimePoint stuckAt;
    };

    bool start();
    void stop(const char* why);
    void ended();
    void reap();
    // Reads one frame within the time; the reply's answer when it is the one
    // for `sequence`. Sets `gone` when the helper closed its end.
    enum class Read { Nothing, Answer, Failed, Other, Gone, Interrupted };
    Read readFrame(int timeoutMs, std::uint32_t sequence, std::vector<std::uint8_t>& answer);
    bool ensureRunning();
    bool awaitEarlierAnswer(TimePoint deadline);

    std::vector<std::string> command_;
    std::optional<TimePoint> deadline_;
    pid_t pid_ = -1;
    int fd_ = -1;
    int interrupt_ = -1;
    bool ready_ = false;
    bool unavailable_ = false;
    TimePoint startedAt_{};
    std::uint64_t generation_ = 0;
    std::uint32_t nextSequence_ = 1;
    std::optional<Unanswered> unanswered_;
    std::vector<Handle> released_;
    std::vector<std::uint8_t> received_ = std::vector<std::uint8_t>(HelperFrame::kMaxBytes);
    std::vector<pid_t> unreaped_;
    std::function<void()> onStart_;
};

}  // namespace vnl::ax
