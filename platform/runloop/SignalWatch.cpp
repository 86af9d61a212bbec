/*
 * Turns blocked signals into reads on a signalfd. create() blocks the set in the calling thread,
 * opens a non-blocking signalfd for the same set and watches it on the loop, and drain() passes
 * each queued signal number to the handler. The destructor drops the watch before closing the
 * descriptor, so drain() never runs on a closed descriptor.
 */
#include "platform/runloop/SignalWatch.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/log/Log.h"

namespace vnl::runloop {

namespace {

sigset_t setOf(std::initializer_list<int> signalNumbers) {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : signalNumbers)
        sigaddset(&set, signal);
    return set;
}

}  // namespace

void SignalWatch::block(std::initializer_list<int> signalNumbers) {
    const sigset_t set = setOf(signalNumbers);
    // The signals must be blocked for them to queue on the signalfd instead of taking their
    // default action; the previous mask is not kept.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

std::unique_ptr<SignalWatch> SignalWatch::create(FdWatcher& loop,
                                                 std::initializer_list<int> signalNumbers,
                                                 Handler handler) {
    block(signalNumbers);
    const sigset_t set = setOf(signalNumbers);
    int fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd < 0) {
        log::error("cannot watch signals: %s", std::strerror(errno));
        return nullptr;
    }
    // The constructor is private, hence new instead of make_unique; the raw pointer captured below
    // stays valid because the object owns the watch and its destructor resets the watch first.
    std::unique_ptr<SignalWatch> watch(new SignalWatch(fd, std::move(handler)));
    watch->watch_ = loop.watchReadable(fd, [raw = watch.get()] { raw->drain(); });
    return watch;
}

SignalWatch::SignalWatch(int fd, Handler handler) : fd_(fd), handler_(std::move(handler)) {}

SignalWatch::~SignalWatch() {
    watch_.reset();
    ::close(fd_);
}

void SignalWatch::drain() {
    signalfd_siginfo info{};
    // Reads until a read fails (the descriptor is non-blocking), so several signals waiting at
    // once all reach the handler in one callback.
    while (::read(fd_, &info, sizeof info) == sizeof info)
        handler_(static_cast<int>(info.ssi_signo));
}

}  // namespace vnl::runloop
