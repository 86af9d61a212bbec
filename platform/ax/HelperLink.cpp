/*
 * Runs the accessibility helper as a child process and talks to it over a SOCK_SEQPACKET socket
 * pair. A call sends a frame with a sequence number, a deadline and the releases waiting, then
 * polls until the reply with that sequence arrives or the deadline passes. A call that gave up is
 * kept in unanswered_: the next call first waits for its late answer, and tend() replaces the
 * helper once stuckAt passes. Frames the socket cannot take yet wait in unsent_ and released_ and
 * go first, in order, on each flush. dropHelper() clears all of this, and generation_ marks which
 * helper a handle came from. Requests left without a reply add up in unansweredRequests_ until an
 * incident ends and noReply_ logs them.
 */
#include "platform/ax/HelperLink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ax/HelperFrameReader.h"
#include "platform/ax/HelperReply.h"
#include "platform/log/Log.h"
#include "platform/runloop/SpawnSetup.h"

extern char** environ;

namespace vnl::ax {
namespace {

// Releases ride on the next call; this many go in a frame of their own.
constexpr std::size_t kMaxReleasesPerFrame = 4096;
// What one tend() reads at most, so a chatty helper cannot hold the loop.
constexpr int kMaxFramesPerTend = 64;
// A zero poll timeout: tend() takes only frames already waiting and never blocks.
constexpr int kNoWait = 0;
// A call's kind, sequence, deadline, release count and what it asks; the
// releases and its arguments come on top.
constexpr std::size_t kCallHeader =
    sizeof(std::uint8_t) * 2 + sizeof(std::uint32_t) * 2 + sizeof(std::int64_t);

// Reasons for replace(), which puts "the helper " in front, giving for instance "the helper cannot
// be written to".
const std::string kCannotWrite = "cannot be written to";
const std::string kFull = "holds as many elements as it may";
// Not used with replace(): it goes to noReply_ whole, and the helper is kept.
constexpr const char* kNoRoom = "the helper took nothing more from its socket";

using runloop::SpawnSetup;

// The helper gets the socket as kHelperSocketFd and nothing else of ours, and
// none of the signals the agent blocks for its own loop stay blocked there.
int prepare(SpawnSetup& setup, int socket) {
    // The empty mask leaves no signal blocked in the child, and every other signal goes back to
    // its default action; SIGKILL and SIGSTOP stay out of the set because their actions cannot be
    // changed.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (int error = posix_spawnattr_setsigmask(&setup.attributes, &none))
        return error;
    if (int error = posix_spawnattr_setsigdefault(&setup.attributes, &all))
        return error;
    // The mask and the defaults set above take effect only with these two flags.
    if (int error = posix_spawnattr_setflags(&setup.attributes,
                                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
        return error;
    if (int error = posix_spawn_file_actions_adddup2(&setup.actions, socket, kHelperSocketFd))
        return error;
    // Every descriptor above kHelperSocketFd is closed in the child, so at and above that number
    // it keeps only the socket.
    return posix_spawn_file_actions_addclosefrom_np(&setup.actions, kHelperSocketFd + 1);
}

// The deadline as a nanosecond count of the steady clock, which is how a call frame carries it.
std::int64_t nanoseconds(HelperLink::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// Rounds up, so 0.2 ms left gives 1 rather than 0 and a wait never ends before the deadline; a
// deadline already past gives 0.
int millisecondsUntil(HelperLink::TimePoint time) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(time - HelperLink::Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// Text for log lines; any call other than these two is logged as being about an element.
const char* callName(HelperCall call) {
    switch (call) {
        case HelperCall::Windows:
            return "the application's windows";
        case HelperCall::Changes:
            return "the changes seen";
        default:
            return "an element";
    }
}

}  // namespace

// A failed first start leaves fd_ at -1, and ensureRunning() tries again later.
HelperLink::HelperLink(std::vector<std::string> command) : command_(std::move(command)) {
    start();
}

HelperLink::~HelperLink() {
    if (fd_ >= 0)
        dropHelper();
}

bool HelperLink::start() {
    // Collects helpers killed earlier before another one is spawned.
    reap();
    int pair[2];
    // SEQPACKET keeps each frame whole, so one recv reads exactly one frame; CLOEXEC keeps both
    // ends out of other children.
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
        VNL_LOG_LIMITED(LOG_ERR, "accessibility: cannot make a socket pair for the helper: %s",
                        std::strerror(errno));
        return false;
    }
    // Above the helper's descriptor, so that the dup2 in the child is a real
    // one (it clears close-on-exec only when the numbers differ).
    int childEnd = ::fcntl(pair[1], F_DUPFD_CLOEXEC, kHelperSocketFd + 1);
    ::close(pair[1]);
    SpawnSetup setup;
    // A failed dup sets errno as the error, so the spawn is skipped and the failure is logged like
    // a failed spawn.
    int error = childEnd < 0 ? errno : prepare(setup, childEnd);
    std::vector<char*> argv;
    for (auto& argument : command_)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first word of the command must be a path to the
    // program.
    if (error == 0)
        error = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(),
                              environ);
    // The parent's copy of the child's end is closed even when the spawn worked, so recv returns 0
    // once the helper exits.
    if (childEnd >= 0)
        ::close(childEnd);
    // This is set even when the start fails, so ensureRunning() waits kRestartInterval before
    // trying again.
    startedAt_ = Clock::now();
    if (error != 0) {
        ::close(pair[0]);
        VNL_LOG_LIMITED(LOG_ERR, "accessibility: cannot start the helper %s: %s",
                        command_.front().c_str(), std::strerror(error));
        return false;
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    fd_ = pair[0];
    pid_ = pid;
    // A new helper is not ready until its Ready frame arrives.
    ready_ = false;
    // The line of a replacement's incident says that another one starts.
    if (++generation_ == 1)
        log::info("accessibility: started the helper that speaks to AT-SPI (pid %d)", pid);
    if (onStart_)
        onStart_();
    return true;
}

void HelperLink::dropHelper() {
    ::kill(pid_, SIGKILL);
    ::close(fd_);
    // With WNOHANG, waitpid may not yet see the killed process gone, so it waits in unreaped_ for
    // a later reap().
    unreaped_.push_back(pid_);
    fd_ = -1;
    pid_ = -1;
    // Everything queued here refers to this helper's sequences and handles, so none of it may
    // reach the next helper.
    unanswered_.reset();
    unsent_.clear();
    released_.clear();
    fullSince_.reset();
    reap();
}

void HelperLink::replace(const std::string& why) {
    // Kept before dropHelper() sets pid_ to -1, for the log line.
    const pid_t stuck = pid_;
    dropHelper();
    // A new helper starts at once unless one started less than kRestartInterval ago or the bus was
    // reported unavailable; the message says which happened.
    const bool started = ensureRunning();
    const std::string told =
        "the helper " + why +
        (started ? ": it was ended and another one started"
                 : ": it was ended; another one starts within a second");
    // If this incident already left requests unanswered, the line goes through noReply_ with their
    // count; otherwise a rate-limited warning is logged on its own.
    if (unansweredRequests_ > 0)
        endIncident(told);
    else
        VNL_LOG_LIMITED(LOG_WARNING, "accessibility: %s (pid %d)", told.c_str(), stuck);
}

void HelperLink::ended() {
    const pid_t gone = pid_;
    dropHelper();
    const std::string why = "the helper ended by itself; another one starts";
    if (unansweredRequests_ > 0)
        endIncident(why);
    else if (!unavailable_)  // one that could not reach the bus has said why itself
        VNL_LOG_LIMITED(LOG_WARNING, "accessibility: %s (pid %d)", why.c_str(), gone);
}

void HelperLink::endIncident(const std::string& why) {
    // The count goes back to 0 as it is handed over, so the next incident starts from nothing; for
    // example, three calls that timed out before a late answer make one entry of 3.
    noReply_.add(std::exchange(unansweredRequests_, 0), why);
}

void HelperLink::reap() {
    std::erase_if(unreaped_, [](pid_t pid) {
        int status = 0;
        pid_t result = ::waitpid(pid, &status, WNOHANG);
        // A child that has been reaped, or is no longer ours (ECHILD), leaves the list; one still
        // running stays for the next reap().
        return result == pid || (result < 0 && errno == ECHILD);
    });
}

bool HelperLink::ensureRunning() {
    if (fd_ >= 0)
        return true;
    // Once a helper has reported the bus unavailable, this path starts no other helper; otherwise
    // starts are at least kRestartInterval apart, measured from the last attempt.
    if (unavailable_ || Clock::now() - startedAt_ < kRestartInterval)
        return false;
    return start();
}

HelperLink::Read HelperLink::readFrame(int timeoutMs, std::uint32_t sequence,
                                       std::vector<std::uint8_t>& answer) {
    // The interrupt is polled only when one is set: with -1, a count of 1 leaves it out.
    pollfd watch[] = {{fd_, POLLIN, 0}, {interrupt_, POLLIN, 0}};
    int polled = ::poll(watch, interrupt_ >= 0 ? 2 : 1, timeoutMs);
    // A timeout or a signal reads as Nothing, and callers loop on the time left.
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return Read::Nothing;
    // POLLHUP or POLLERR on the socket also set revents, so a closed peer goes on to recv and
    // reads as Gone.
    if (watch[0].revents == 0)
        return watch[1].revents != 0 ? Read::Interrupted : Read::Nothing;
    ssize_t got = ::recv(fd_, received_.data(), received_.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return Read::Nothing;
    // 0 means the helper closed its end; any other error also counts as the helper gone.
    if (got <= 0)
        return Read::Gone;
    const std::span bytes(received_.data(), static_cast<std::size_t>(got));
    HelperFrameReader frame(bytes);
    // A Ready frame carries one byte, nonzero when the helper reached AT-SPI. A zero or missing
    // byte marks the helper unavailable, which stops later restarts.
    if (frame.get<std::uint8_t>() == static_cast<std::uint8_t>(HelperFrame::Kind::Ready)) {
        auto available = frame.get<std::uint8_t>();
        ready_ = available.value_or(0) != 0;
        unavailable_ = !ready_;
        return Read::Other;
    }
    // Frames that parse as neither Ready nor a reply are skipped as Other.
    auto reply = HelperReply::read(bytes);
    return reply ? readReply(*reply, sequence, answer) : Read::Other;
}

HelperLink::Read HelperLink::readReply(const HelperReply& reply, std::uint32_t sequence,
                                       std::vector<std::uint8_t>& answer) {
    // Sequences skip 0, so the 0 that tend() and awaitEarlierAnswer() pass never matches a current
    // call; those callers only see late answers, through this branch.
    if (unanswered_ && unanswered_->sequence == reply.sequence()) {
        // Its call gave up before it came: what it hands out goes back.
        const HelperCall what = unanswered_->what;
        // Handles in a late listing answer were never given to a caller, so they go back to the
        // helper with the next release.
        if (listsElements(what)) {
            auto listed = reply.listed();
            released_.insert(released_.end(), listed.begin(), listed.end());
        }
        unanswered_.reset();
        endIncident(std::string("the helper answered about ") + callName(what) +
                    " after the request's deadline");
        // A late reply that says Full still leads to the helper being replaced.
        return reply.outcome() == HelperOutcome::Full ? Read::Full : Read::Other;
    }
    // A reply for neither the current call nor the late one is dropped.
    if (reply.sequence() != sequence)
        return Read::Other;
    switch (reply.outcome()) {
        case HelperOutcome::Succeeded:
            answer.assign(reply.answer().begin(), reply.answer().end());
            return Read::Answer;
        case HelperOutcome::Full:
            return Read::Full;
        default:
            return Read::Failed;
    }
}

std::optional<std::vector<std::uint8_t>> HelperLink::call(HelperCall what,
                                                          const HelperFrame& arguments) {
    // Frames already waiting are read first, which can settle a late answer or replace a stuck
    // helper before this call goes out.
    tend();
    if (!ensureRunning())
        return std::nullopt;
    // With no deadline set, the call gets kCallLimit from now.
    auto deadline = deadline_.value_or(Clock::now() + kCallLimit);
    if (Clock::now() >= deadline)
        return std::nullopt;
    // Only one call may be outstanding: while an earlier one is unanswered, this call first waits
    // for that answer.
    if (unanswered_ && !awaitEarlierAnswer(deadline)) {
        // If it is still unanswered, this call joins the incident; if it was answered too late for
        // this call and the helper lives, one line is logged for it alone.
        if (unanswered_)
            ++unansweredRequests_;
        else if (fd_ >= 0)
            noReply_.add(1, "the helper answered an earlier call only at the request's deadline");
        return std::nullopt;
    }
    // Frames and full release frames queued earlier go first, ahead of this call's frame, which
    // keeps their order.
    switch (sendWithin(deadline, [this] { return flush(); })) {
        case Sent::Yes:
            break;
        // NoRoom here means the deadline passed or the interrupt fired while the socket was still
        // full; the helper is kept, and tend() judges it by fullSince_.
        case Sent::NoRoom:
            noReply_.add(1, kNoRoom);
            return std::nullopt;
        case Sent::Broken:
            ++unansweredRequests_;
            replace(kCannotWrite);
            return std::nullopt;
    }
    // Sequences run 1, 2, … and wrap past 0 back to 1, so 0 stays free for readers that expect no
    // current answer.
    const std::uint32_t sequence = nextSequence_++;
    if (nextSequence_ == 0)
        nextSequence_ = 1;
    // Releases ride only as far as the frame has room. With 18 header bytes and 30 bytes of
    // arguments, room is (kMaxBytes − 48) / 4 handles, also capped at 4096 and at the number
    // waiting; arguments that fill the frame leave room for 0.
    const std::size_t fixed = kCallHeader + arguments.bytes().size();
    const std::size_t room =
        fixed < HelperFrame::kMaxBytes ? (HelperFrame::kMaxBytes - fixed) / sizeof(Handle) : 0;
    const std::size_t riding = std::min({released_.size(), kMaxReleasesPerFrame, room});
    HelperFrame frame(HelperFrame::Kind::Call);
    // Layout: sequence, deadline, release count, the handles, then the call and its arguments.
    frame.put(sequence).put(nanoseconds(deadline));
    frame.put(static_cast<std::uint32_t>(riding));
    for (std::size_t i = 0; i < riding; ++i)
        frame.put(released_[i]);
    frame.put(static_cast<std::uint8_t>(what)).putBytes(arguments.bytes());
    switch (sendWithin(deadline, [&] { return sendNow(frame); })) {
        case Sent::Yes:
            break;
        case Sent::NoRoom:
            noReply_.add(1, kNoRoom);
            return std::nullopt;
        case Sent::Broken:
            ++unansweredRequests_;
            replace(kCannotWrite);
            return std::nullopt;
    }
    // Handles leave released_ only once the whole frame has gone; on NoRoom they stay for later.
    released_.erase(released_.begin(), released_.begin() + static_cast<std::ptrdiff_t>(riding));
    std::vector<std::uint8_t> answer;
    // Each pass waits for what is left before the deadline; frames for other sequences, a Ready
    // frame or a signal only shorten the wait.
    for (int left = millisecondsUntil(deadline); left > 0;) {
        switch (readFrame(left, sequence, answer)) {
            case Read::Answer:
                return answer;
            case Read::Failed:
                // The helper answered but the call failed there: this is not part of an incident.
                return std::nullopt;
            case Read::Full:
                ++unansweredRequests_;
                replace(kFull);
                return std::nullopt;
            case Read::Gone:
                ++unansweredRequests_;
                ended();
                return std::nullopt;
            case Read::Interrupted:
                // An interrupt ends the wait, but the call is still recorded as unanswered below.
                left = 0;
                break;
            case Read::Nothing:
            case Read::Other:
                left = millisecondsUntil(deadline);
                break;
        }
    }
    // A helper still setting AT-SPI up has until its start limit.
    auto stuckAt = ready_ ? deadline : std::max(deadline, startedAt_ + kStartLimit);
    // unanswered_ is empty here, because awaitEarlierAnswer() only lets a call go on once it has
    // cleared.
    unanswered_ = Unanswered{sequence, what, stuckAt + kStuckAfter};
    ++unansweredRequests_;
    return std::nullopt;
}

// A helper that answers a little late is still sound: its answer to the
// earlier call is waited for within this call's time, but never past the
// moment it counts as stuck.
bool HelperLink::awaitEarlierAnswer(TimePoint deadline) {
    std::vector<std::uint8_t> ignored;
    while (unanswered_ && fd_ >= 0) {
        // Waits until the earlier of this call's deadline and the earlier call's stuckAt; after
        // stuckAt, tend() replaces the helper instead.
        int left = millisecondsUntil(std::min(deadline, unanswered_->stuckAt));
        if (left <= 0)
            break;
        // Sequence 0 matches no current call, so here only the late answer clears unanswered_.
        auto read = readFrame(left, 0, ignored);
        // Gone or Full clear unanswered_ through dropHelper(), and with fd_ < 0 the loop ends.
        if (read == Read::Gone)
            ended();
        if (read == Read::Full)
            replace(kFull);
        if (read == Read::Interrupted)
            break;
    }
    // This replaces the helper if stuckAt has passed, or starts one where the last helper ended.
    tend();
    // True only with a live helper, no unanswered call and time still left; a late answer that
    // arrives just at the deadline gives false.
    return fd_ >= 0 && !unanswered_ && Clock::now() < deadline;
}

// The socket holds little: a helper that is reading what waits (many
// releases at once) makes room soon, and a call waits for it.
HelperLink::Sent HelperLink::sendWithin(TimePoint deadline, const std::function<Sent()>& attempt) {
    for (;;) {
        // The time left is measured after each attempt, so an attempt is always made before giving
        // up.
        const Sent sent = attempt();
        int left = millisecondsUntil(deadline);
        if (sent != Sent::NoRoom || left <= 0)
            return sent;
        pollfd watch[] = {{fd_, POLLOUT, 0}, {interrupt_, POLLIN, 0}};
        int polled = ::poll(watch, interrupt_ >= 0 ? 2 : 1, left);
        // A poll error other than a signal counts as a broken socket.
        if (polled < 0 && errno != EINTR)
            return Sent::Broken;
        // The interrupt gives up as NoRoom; what flush() had queued stays queued.
        if (interrupt_ >= 0 && watch[1].revents != 0)
            return Sent::NoRoom;
    }
}

HelperLink::Sent HelperLink::sendNow(const HelperFrame& frame) {
    const auto& bytes = frame.bytes();
    // MSG_NOSIGNAL makes a closed peer fail with EPIPE, which reads as Broken, instead of raising
    // SIGPIPE.
    ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    // A SEQPACKET send goes whole or not at all, so anything other than the full size or a
    // retryable error counts as Broken.
    if (sent == static_cast<ssize_t>(bytes.size())) {
        fullSince_.reset();
        return Sent::Yes;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        // This keeps the first moment the socket had no room, not the latest, so tend() measures
        // the whole stretch; any whole send clears it.
        if (!fullSince_)
            fullSince_ = Clock::now();
        return Sent::NoRoom;
    }
    return Sent::Broken;
}

HelperLink::Sent HelperLink::flush() {
    // With no helper nothing can go, and what waited was dropped along with the last helper.
    if (fd_ < 0)
        return Sent::Yes;
    Sent sent = Sent::Yes;
    // Queued frames go first, in order; the first one that cannot go holds back everything after
    // it.
    while (sent == Sent::Yes && !unsent_.empty()) {
        sent = sendNow(unsent_.front());
        if (sent == Sent::Yes)
            unsent_.pop_front();
    }
    // Then full frames of exactly 4096 releases; fewer wait to ride on the next call. With 9000
    // waiting, two frames go and 808 stay.
    while (sent == Sent::Yes && released_.size() >= kMaxReleasesPerFrame) {
        HelperFrame frame(HelperFrame::Kind::Release);
        frame.put(static_cast<std::uint32_t>(kMaxReleasesPerFrame));
        for (std::size_t i = 0; i < kMaxReleasesPerFrame; ++i)
            frame.put(released_[i]);
        sent = sendNow(frame);
        if (sent == Sent::Yes)
            released_.erase(released_.begin(),
                            released_.begin() + static_cast<std::ptrdiff_t>(kMaxReleasesPerFrame));
    }
    return sent;
}

void HelperLink::send(HelperFrame frame) {
    // Without a helper the frame is dropped, because it was meant for the helper that is gone.
    if (fd_ < 0)
        return;
    unsent_.push_back(std::move(frame));
    // The frame is queued first so it keeps its place behind what is waiting; a 65th waiting frame
    // means the helper is reading nothing, and it is replaced.
    if (unsent_.size() > kMaxUnsentFrames)
        replace("took none of the last frames sent to it");
    else if (flush() == Sent::Broken)
        replace(kCannotWrite);
}

void HelperLink::release(Handle handle, std::uint64_t generation) {
    // A handle from an earlier generation is dropped, because the current helper never gave it
    // out.
    if (generation != generation_ || fd_ < 0)
        return;
    released_.push_back(handle);
    // Once a frame's worth more waits: tend() tries again while it cannot go.
    if (released_.size() > kMaxReleases)
        replace("was given back more elements than it may hold");
    else if (released_.size() % kMaxReleasesPerFrame == 0 && flush() == Sent::Broken)
        replace(kCannotWrite);
}

void HelperLink::tend() {
    reap();
    // With no helper there is nothing to read: start one if a start is allowed.
    if (fd_ < 0) {
        ensureRunning();
        return;
    }
    std::vector<std::uint8_t> ignored;
    // At most 64 frames per tend(); with kNoWait, each read returns at once when nothing is there.
    for (int i = 0; i < kMaxFramesPerTend; ++i) {
        auto read = readFrame(kNoWait, 0, ignored);
        if (read == Read::Nothing || read == Read::Interrupted)
            break;
        if (read == Read::Gone) {
            ended();
            return;
        }
        if (read == Read::Full) {
            replace(kFull);
            return;
        }
    }
    // At most one replacement per tend(), checked in this order: a stuck call, a helper slow to
    // set up, too many releases, a broken write, a socket full too long.
    const auto now = Clock::now();
    if (unanswered_ && now >= unanswered_->stuckAt)
        replace(std::string("did not answer about ") + callName(unanswered_->what) +
                " within the request's time");
    else if (!ready_ && now >= startedAt_ + kStartLimit)
        replace("did not set AT-SPI up in time");
    else if (released_.size() > kMaxReleases)
        replace("was given back more elements than it may hold");
    else if (flush() == Sent::Broken)
        replace(kCannotWrite);
    else if (ready_ && fullSince_ && now - *fullSince_ >= kFullLimit)
        replace("took nothing from its socket for longer than any call may take");
}

}  // namespace vnl::ax
