// The executor's TCP client against a plain loopback listener.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runloop/Executor.h"
#include "platform/runloop/TcpConnection.h"

namespace vnl::runloop {
namespace {

// A blocking loopback listener on an ephemeral port.
class Listener {
  public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 4);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(fd_); }
    std::uint16_t port() const { return port_; }
    int accept() { return ::accept(fd_, nullptr, nullptr); }

  private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

struct Events {
    std::promise<std::error_code> connected;
    std::promise<std::string> data;
    std::promise<void> closed;
};

TEST(TcpConnection, ConnectsExchangesBytesAndReportsPeerClose) {
    Listener listener;
    Executor executor;
    executor.start();
    Events events;
    std::unique_ptr<TcpConnection> connection;
    TcpConnection::Handlers handlers;
    handlers.onConnect = [&](std::error_code e) { events.connected.set_value(e); };
    handlers.onData = [&](const std::uint8_t* p, std::size_t n) {
        events.data.set_value(std::string(reinterpret_cast<const char*>(p), n));
    };
    handlers.onClosed = [&](std::error_code) { events.closed.set_value(); };
    executor.post([&] {
        connection = TcpConnection::connect(executor, "127.0.0.1", listener.port(), handlers);
    });
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    EXPECT_FALSE(events.connected.get_future().get());

    std::promise<TcpConnection::WriteResult> written;
    executor.post([&] {
        const std::uint8_t bytes[] = {0xF0, 0x7E, 0xF7};
        written.set_value(connection->writeSome(bytes, sizeof bytes));
    });
    EXPECT_EQ(written.get_future().get().written, 3u);
    std::uint8_t received[3] = {};
    ASSERT_EQ(::read(peer, received, 3), 3);
    EXPECT_EQ(received[1], 0x7E);

    ASSERT_EQ(::write(peer, "abc", 3), 3);
    EXPECT_EQ(events.data.get_future().get(), "abc");
    ::close(peer);
    events.closed.get_future().wait();
    executor.post([&] { connection.reset(); });
    executor.stop();
    executor.join();
}

TEST(TcpConnection, RefusedConnectionAndBadAddress) {
    Executor executor;
    executor.start();
    std::uint16_t freePort;
    {
        Listener probe;
        freePort = probe.port();
    }  // closed: nothing listens there now
    std::promise<std::error_code> connected;
    std::unique_ptr<TcpConnection> connection;
    std::promise<bool> badAddressRefused;
    executor.post([&] {
        TcpConnection::Handlers handlers;
        handlers.onConnect = [&](std::error_code e) { connected.set_value(e); };
        connection = TcpConnection::connect(executor, "127.0.0.1", freePort, handlers);
        badAddressRefused.set_value(TcpConnection::connect(executor, "not-an-address", 23, {}) ==
                                    nullptr);
    });
    EXPECT_TRUE(badAddressRefused.get_future().get());
    EXPECT_TRUE(connected.get_future().get());
    executor.post([&] { connection.reset(); });
    executor.stop();
    executor.join();
}

// A paused connection reads nothing: the peer's bytes wait (and the end of
// the stream behind them) until it resumes, then all arrive in order.
TEST(TcpConnection, WhilePausedNothingIsReadAndNothingLost) {
    Listener listener;
    Executor executor;
    executor.start();
    std::mutex mutex;
    std::string data;
    std::promise<void> closed;
    std::unique_ptr<TcpConnection> connection;
    TcpConnection::Handlers handlers;
    handlers.onData = [&](const std::uint8_t* p, std::size_t n) {
        std::lock_guard lock(mutex);
        data.append(reinterpret_cast<const char*>(p), n);
    };
    handlers.onClosed = [&](std::error_code) { closed.set_value(); };
    executor.post([&] {
        connection = TcpConnection::connect(executor, "127.0.0.1", listener.port(), handlers);
        connection->pauseReading();
    });
    int peer = listener.accept();
    ASSERT_GE(peer, 0);
    ASSERT_EQ(::write(peer, "abc", 3), 3);
    ::close(peer);
    auto end = closed.get_future();
    EXPECT_EQ(end.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(data, "");
    }
    executor.post([&] { connection->resumeReading(); });
    end.wait();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(data, "abc");
    }
    executor.post([&] { connection.reset(); });
    executor.stop();
    executor.join();
}

TEST(TcpConnection, NoHandlerRunsAfterDestruction) {
    Listener listener;
    Executor executor;
    executor.start();
    bool called = false;
    std::promise<void> destroyed;
    executor.post([&] {
        TcpConnection::Handlers handlers;
        handlers.onConnect = [&](std::error_code) { called = true; };
        auto connection = TcpConnection::connect(executor, "127.0.0.1", listener.port(), handlers);
        connection.reset();  // before the connect completes
        destroyed.set_value();
    });
    destroyed.get_future().wait();
    int peer = listener.accept();
    std::promise<void> drained;
    executor.post([&] { drained.set_value(); });
    drained.get_future().wait();
    EXPECT_FALSE(called);
    if (peer >= 0)
        ::close(peer);
    executor.stop();
    executor.join();
}

}  // namespace
}  // namespace vnl::runloop
