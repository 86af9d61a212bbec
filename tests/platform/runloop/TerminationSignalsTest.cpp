// Termination requests arrive as a readable descriptor, not as a signal
// handler; the loopback port probe tells a taken port from a free one.

#include "platform/runloop/TerminationSignals.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/runloop/LoopbackPortProbe.h"

namespace vnl::runloop {
namespace {

// Waits up to 2000ms for this one descriptor to have data to read; a timeout or error returns
// false.
bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 2000) == 1;
}

TEST(TerminationSignalsTest, SigtermAndSighupBecomeReadableInsteadOfEndingTheProcess) {
    auto signals = TerminationSignals::open();
    ASSERT_NE(signals, nullptr);
    // With no signal sent yet, take() has nothing to return.
    EXPECT_EQ(signals->take(), std::nullopt);

    // The process survives SIGTERM sent to itself; the signal shows up only as readable data on
    // fd().
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(readable(signals->fd()));
    EXPECT_EQ(signals->take(), SIGTERM);

    ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
    ASSERT_TRUE(readable(signals->fd()));
    EXPECT_EQ(signals->take(), SIGHUP);
    // Each take() consumes one signal, so after SIGTERM and SIGHUP have both been taken, nothing
    // is left.
    EXPECT_EQ(signals->take(), std::nullopt);
}

TEST(LoopbackPortProbeTest, ATakenPortIsNotFreeAndAReleasedOneIs) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port field is left at zero, so the kernel picks a free port; getsockname reads back
    // which one.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto port = ntohs(address.sin_port);

    // The port counts as taken while this socket listens on it, and as free once the socket is
    // closed.
    EXPECT_FALSE(isLoopbackTcpPortFree(port));
    ::close(server);
    EXPECT_TRUE(isLoopbackTcpPortFree(port));
}

}  // namespace
}  // namespace vnl::runloop
