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

#include "platform/ax/HelperFrameReader.h"
#include "platform/log/Log.h"
#include "platform/runloop/SpawnSetup.h"

extern char** environ;

namespace vnl::ax {
namespace {

// Releases ride on the next call; this many go in a frame of their own.
constexpr std::size_t kMaxReleasesPerFrame = 4096;
// What one tend() reads at most, so a chatty helper cannot hold the loop.
constexpr int kMaxFramesPerTend = 64;
constexpr int kNoWait = 0;

using runloop::SpawnSetup;

// The helper gets the socket as kHelperSocketFd and nothing else of ours, and
// none of the signals the agent blocks for its own loop stay blocked there.
int prepare(SpawnSetup& setup, int socket) {
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    if (int error = posix_spawnattr_setsigmask(&setup.attributes, &none))
        return error;
    if (int error = posix_spawnattr_setsigdefault(&setup.attributes, &all))
        return error;
    if (int error = posix_spawnattr_setflags(&setup.attributes,
                                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
        return error;
    if (int error = posix_spawn_file_actions_adddup2(&setup.actions, socket, kHelperSocketFd))
        return error;
    return posix_spawn_file_actions_addclosefrom_np(&setup.actions, kHelperSocketFd + 1);
}

std::int64_t nanoseconds(HelperLink::TimePoint time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

int millisecondsUntil(HelperLink::TimePoint time) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(time - HelperLink::Clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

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

HelperLink::HelperLink(std::vector<std::string> command) : command_(std::move(command)) {
    start();
}

HelperLink::~HelperLink() {
    if (fd_ >= 0)
        stop(nullptr);
}

bool HelperLink::start() {
    reap();
    int pair[2];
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
    int error = childEnd < 0 ? errno : prepare(setup, childEnd);
    std::vector<char*> argv;
    for (auto& argument : command_)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (error == 0)
        error = ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(),
                              environ);
    if (childEnd >= 0)
        ::close(childEnd);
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
    ready_ = false;
    ++generation_;
    unanswered_.reset();
    released_.clear();
    VNL_LOG_LIMITED(LOG_INFO, "accessibility: started the helper that speaks to AT-SPI (pid %d)",
                    pid);
    if (onStart_)
        onStart_();
    return true;
}

void HelperLink::stop(const char* why) {
    if (why != nullptr)
        VNL_LOG_LIMITED(LOG_WARNING, "accessibility: the helper (pid %d) %s: it is ended", pid_,
                        why);
    ::kill(pid_, SIGKILL);
    ::close(fd_);
    unreaped_.push_back(pid_);
    fd_ = -1;
    pid_ = -1;
    unanswered_.reset();
    released_.clear();
    reap();
}

void HelperLink::ended() {
    // One that could not reach the bus has said why itself.
    if (!unavailable_)
        VNL_LOG_LIMITED(LOG_WARNING,
                        "accessibility: the helper (pid %d) ended by itself; another one "
                        "starts",
                        pid_);
    ::close(fd_);
    unreaped_.push_back(pid_);
    fd_ = -1;
    pid_ = -1;
    unanswered_.reset();
    released_.clear();
    reap();
}

void HelperLink::reap() {
    std::erase_if(unreaped_, [](pid_t pid) {
        int status = 0;
        pid_t result = ::waitpid(pid, &status, WNOHANG);
        return result == pid || (result < 0 && errno == ECHILD);
    });
}

bool HelperLink::ensureRunning() {
    if (fd_ >= 0)
        return true;
    if (unavailable_ || Clock::now() - startedAt_ < kRestartInterval)
        return false;
    return start();
}

HelperLink::Read HelperLink::readFrame(int timeoutMs, std::uint32_t sequence,
                                       std::vector<std::uint8_t>& answer) {
    pollfd watch[] = {{fd_, POLLIN, 0}, {interrupt_, POLLIN, 0}};
    int polled = ::poll(watch, interrupt_ >= 0 ? 2 : 1, timeoutMs);
    if (polled == 0 || (polled < 0 && errno == EINTR))
        return Read::Nothing;
    if (watch[0].revents == 0)
        return watch[1].revents != 0 ? Read::Interrupted : Read::Nothing;
    auto& buffer = received_;
    ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return Read::Nothing;
    if (got <= 0)
        return Read::Gone;
    HelperFrameReader frame(std::span(buffer.data(), static_cast<std::size_t>(got)));
    auto kind = frame.get<std::uint8_t>();
    if (kind == static_cast<std::uint8_t>(HelperFrame::Kind::Ready)) {
        auto available = frame.get<std::uint8_t>();
        ready_ = available.value_or(0) != 0;
        unavailable_ = !ready_;
        return Read::Other;
    }
    if (kind != static_cast<std::uint8_t>(HelperFrame::Kind::Reply))
        return Read::Other;
    auto replied = frame.get<std::uint32_t>();
    auto succeeded = frame.get<std::uint8_t>();
    if (!replied || !succeeded)
        return Read::Other;
    if (unanswered_ && unanswered_->sequence == *replied)
        unanswered_.reset();
    if (*replied != sequence)
        return Read::Other;
    if (*succeeded == 0)
        return Read::Failed;
    std::size_t header = sizeof(std::uint8_t) * 2 + sizeof(std::uint32_t);
    answer.assign(buffer.begin() + static_cast<std::ptrdiff_t>(header),
                  buffer.begin() + static_cast<std::ptrdiff_t>(got));
    return Read::Answer;
}

std::optional<std::vector<std::uint8_t>> HelperLink::call(HelperCall what,
                                                          const HelperFrame& arguments) {
    tend();
    if (!ensureRunning())
        return std::nullopt;
    auto deadline = deadline_.value_or(Clock::now() + kCallLimit);
    if (Clock::now() >= deadline)
        return std::nullopt;
    if (unanswered_ && !awaitEarlierAnswer(deadline)) {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "accessibility: the helper is still busy with an earlier call: the "
                        "request for %s gets no reply",
                        callName(what));
        return std::nullopt;
    }
    const std::uint32_t sequence = nextSequence_++;
    HelperFrame frame(HelperFrame::Kind::Call);
    frame.put(sequence).put(nanoseconds(deadline));
    frame.put(static_cast<std::uint32_t>(released_.size()));
    for (Handle handle : released_)
        frame.put(handle);
    released_.clear();
    frame.put(static_cast<std::uint8_t>(what)).putBytes(arguments.bytes());
    const auto& bytes = frame.bytes();
    ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent != static_cast<ssize_t>(bytes.size())) {
        if (errno == EAGAIN)
            return std::nullopt;
        stop("cannot be written to");
        return std::nullopt;
    }
    std::vector<std::uint8_t> answer;
    for (int left = millisecondsUntil(deadline); left > 0;) {
        switch (readFrame(left, sequence, answer)) {
            case Read::Answer:
                return answer;
            case Read::Failed:
                return std::nullopt;
            case Read::Gone:
                ended();
                return std::nullopt;
            case Read::Interrupted:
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
    unanswered_ = Unanswered{sequence, stuckAt + kStuckAfter};
    VNL_LOG_LIMITED(LOG_WARNING,
                    "accessibility: no answer about %s before the request's deadline: the "
                    "request gets no reply",
                    callName(what));
    return std::nullopt;
}

// A helper that answers a little late is still sound: its answer to the
// earlier call is waited for within this call's time, but never past the
// moment it counts as stuck.
bool HelperLink::awaitEarlierAnswer(TimePoint deadline) {
    std::vector<std::uint8_t> ignored;
    while (unanswered_ && fd_ >= 0) {
        int left = millisecondsUntil(std::min(deadline, unanswered_->stuckAt));
        if (left <= 0)
            break;
        auto read = readFrame(left, 0, ignored);
        if (read == Read::Gone)
            ended();
        if (read == Read::Interrupted)
            break;
    }
    tend();
    return fd_ >= 0 && !unanswered_ && Clock::now() < deadline;
}

void HelperLink::send(const HelperFrame& frame) {
    if (fd_ < 0)
        return;
    const auto& bytes = frame.bytes();
    ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

void HelperLink::release(Handle handle, std::uint64_t generation) {
    if (generation != generation_ || fd_ < 0)
        return;
    released_.push_back(handle);
    if (released_.size() < kMaxReleasesPerFrame)
        return;
    HelperFrame frame(HelperFrame::Kind::Release);
    frame.put(static_cast<std::uint32_t>(released_.size()));
    for (Handle each : released_)
        frame.put(each);
    released_.clear();
    send(frame);
}

void HelperLink::tend() {
    reap();
    if (fd_ < 0) {
        ensureRunning();
        return;
    }
    std::vector<std::uint8_t> ignored;
    for (int i = 0; i < kMaxFramesPerTend; ++i) {
        auto read = readFrame(kNoWait, 0, ignored);
        if (read == Read::Nothing || read == Read::Interrupted)
            break;
        if (read == Read::Gone) {
            ended();
            return;
        }
    }
    const auto now = Clock::now();
    if (unanswered_ && now >= unanswered_->stuckAt) {
        stop("did not answer within the request's time");
        ensureRunning();
    } else if (!ready_ && now >= startedAt_ + kStartLimit) {
        stop("did not set AT-SPI up in time");
        ensureRunning();
    }
}

}  // namespace vnl::ax
