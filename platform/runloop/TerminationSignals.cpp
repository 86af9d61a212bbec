/*
 * Turns SIGTERM, SIGINT and SIGHUP into a readable descriptor. open() blocks the three signals for
 * the calling thread and opens a nonblocking signalfd on the same set. take() reads one pending
 * signal from that descriptor, and the destructor closes it.
 */
#include "platform/runloop/TerminationSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::runloop {

namespace {

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

}  // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::open() {
    const sigset_t set = terminationSet();
    if (const int error = pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
        vnl::log::error("termination signals: cannot block them: %s", std::strerror(error));
        return nullptr;
    }
    const int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        vnl::log::error("termination signals: no signal descriptor: %s", std::strerror(errno));
        // Lifts the block again, so that without a descriptor the signals keep their default
        // action.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        return nullptr;
    }
    return std::unique_ptr<TerminationSignals>(new TerminationSignals(fd));
}

TerminationSignals::~TerminationSignals() {
    ::close(fd_);
}

std::optional<int> TerminationSignals::take() {
    signalfd_siginfo info{};
    const ssize_t n = ::read(fd_, &info, sizeof info);
    // The descriptor is nonblocking, so with nothing pending the read fails (EAGAIN) and this
    // returns nothing. Each successful read takes exactly one signal.
    if (n != static_cast<ssize_t>(sizeof info)) {
        return std::nullopt;
    }
    return static_cast<int>(info.ssi_signo);
}

}  // namespace vnl::runloop
