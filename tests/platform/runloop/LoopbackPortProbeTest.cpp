// The loopback port probe tells a taken port from a free one.

#include "platform/runloop/LoopbackPortProbe.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vnl::runloop {
namespace {

TEST(LoopbackPortProbeTest, ATakenPortIsNotFreeAndAReleasedOneIs) {
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zero-initialised port asks the kernel for any free port; getsockname then reads back
    // which one it chose.
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const auto port = ntohs(address.sin_port);

    // While a socket listens on the port the probe reports it taken; once closed, the same port
    // reports free.
    EXPECT_FALSE(isLoopbackTcpPortFree(port));
    ::close(server);
    EXPECT_TRUE(isLoopbackTcpPortFree(port));
}

}  // namespace
}  // namespace vnl::runloop
