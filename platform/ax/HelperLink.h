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
// Every element handle the helper hands out is given back: an element's
// release rides on the next call (many at once go in a frame of their own),
// and the handles in an answer that arrives after its call gave up are
// released as the answer is read. The socket holds only a few frames; what
// it cannot take at once waits here, in order, and goes first once it has
// room, so nothing sent is lost. A helper that takes nothing for too long,
// or says it holds as many elements as it may, is replaced.
//
// What the helper leaves unanswered costs one log line per incident, when
// the incident ends (the late answer came, or the helper was replaced):
// rate-limited, with a closing total, since a hung application in front can
// make every request one.
//
// One thread: make, use and destroy it on the thread of its Accessibility.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ax/HelperFrame.h"
#include "platform/ax/HelperReply.h"
#include "platform/log/DropReport.h"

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
    // How long a set-up helper may leave its socket full: longer than any
    // call it can be busy with.
    static constexpr std::chrono::milliseconds kFullLimit = kCallLimit + kStuckAfter;
    // Frames other than calls and releases that may wait for room; more,
    // and the helper reads nothing: it is replaced.
    static constexpr std::size_t kMaxUnsentFrames = 64;
    // Releases that may wait: one for each element a helper can hold.
    static constexpr std::size_t kMaxReleases = 65536;

    // command: the helper program and its arguments; it finds its end of the
    // socket pair as descriptor kHelperSocketFd. The first helper starts at
    // once.
    explicit HelperLink(std::vector<std::string> command);
    ~HelperLink();
    HelperLink(const HelperLink&) = delete;
    HelperLink& operator=(const HelperLink&) = delete;

    void setDeadline(std::optional<TimePoint> deadline) { deadline_ = deadline; }
    std::optional<TimePoint> deadline() const { return deadline_; }

    // The answer to a call (what follows the call's sequence and outcome in
    // the reply), nothing when it failed in the helper, the deadline passed
    // (also while waiting) or the helper is busy with an earlier call.
    std::optional<std::vector<std::uint8_t>> call(HelperCall what, const HelperFrame& arguments);
    // A frame without an answer, sent in order with the others; dropped
    // only with the helper it was meant for.
    void send(HelperFrame frame);

    // Handles are the helper's: each helper starts with none.
    std::uint64_t generation() const { return generation_; }
    // The helper forgets the element.
    void release(Handle handle, std::uint64_t generation);
    // A descriptor whose readability ends a call's wait at once (its owner
    // is ending); -1: none.
    void setInterrupt(int descriptor) { interrupt_ = descriptor; }
    // Called after a new helper starts (before any call reaches it).
    void setStartHandler(std::function<void()> handler) { onStart_ = std::move(handler); }

    // Reads what the helper sent meanwhile, sends what waits, replaces a
    // stuck helper and starts one where none runs; for the owner's timer, so
    // that this happens also while no call comes.
    void tend();

    // The running helper's process id; -1 when none runs.
    pid_t pid() const { return pid_; }

  private:
    struct Unanswered {
        std::uint32_t sequence;
        HelperCall what;
        TimePoint stuckAt;
    };
    enum class Read { Nothing, Answer, Failed, Full, Other, Gone, Interrupted };
    enum class Sent { Yes, NoRoom, Broken };

    bool start();
    // Ends the helper and starts another one when one may start; one line
    // says why, with the requests the incident left unanswered.
    void replace(const std::string& why);
    void ended();
    // Kills the helper and forgets what was meant for it.
    void dropHelper();
    void reap();
    bool ensureRunning();
    // Reads one frame within the time; the reply's answer when it is the one
    // for `sequence`.
    Read readFrame(int timeoutMs, std::uint32_t sequence, std::vector<std::uint8_t>& answer);
    Read readReply(const HelperReply& reply, std::uint32_t sequence,
                   std::vector<std::uint8_t>& answer);
    bool awaitEarlierAnswer(TimePoint deadline);
    // Sends what waits, in order: Yes once nothing does (a few releases
    // aside, which ride on the next call).
    Sent flush();
    Sent sendNow(const HelperFrame& frame);
    // Makes the attempt again as the socket has room, until the deadline.
    Sent sendWithin(TimePoint deadline, const std::function<Sent()>& attempt);
    // The incident under way ends: one line with what it cost.
    void endIncident(const std::string& why);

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
    // Requests the incident under way left without a reply.
    std::uint64_t unansweredRequests_ = 0;
    std::deque<HelperFrame> unsent_;
    std::vector<Handle> released_;
    // Since when the socket has had no room for what waits.
    std::optional<TimePoint> fullSince_;
    std::vector<std::uint8_t> received_ = std::vector<std::uint8_t>(HelperFrame::kMaxBytes);
    std::vector<pid_t> unreaped_;
    std::function<void()> onStart_;
    log::DropReport noReply_{LOG_WARNING, "accessibility", "request(s)", {},
                             {"got no reply", "unanswered requests"}};
};

}  // namespace vnl::ax
