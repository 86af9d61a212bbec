// The executor's TCP client against a plain loopback listener, and what a
// finished connection says the peer never took.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/runloop/Executor.h"
#include "platform/runloop/TcpConnection.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/RunOn.h"

namespace vnl::runloop {
namespace {

// A blocking loopback listener on an ephemeral port.
class Listener {
  public:
    // receiveBuffer > 0: what accepted connections hold unread.
    explicit Listener(int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (receiveBuffer > 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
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

// Nothing is read ahead of the handler: bytes that arrived but were not
// handed on are still in the kernel when the owner ends the connection on the
// loop's next turn, so what unreadBytes() says then is all that is lost.
TEST(TcpConnection, WhatWasNotHandedOnIsStillUnreadWhenTheConnectionEnds) {
    constexpr std::size_t kSent = 24576;
    Listener listener;
    Executor executor;
    executor.start();
    std::atomic<std::size_t> handed{0};
    std::promise<std::error_code> connected;
    std::unique_ptr<TcpConnection> connection;
    TcpConnection::Handlers handlers;
    handlers.onConnect = [&](std::error_code e) { connected.set_value(e); };
    handlers.onData = [&](const std::uint8_t*, std::size_t n) { handed += n; };
    executor.post([&] {
        connection = TcpConnection::connect(executor, "127.0.0.1", listener.port(), handlers);
    });
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    ASSERT_FALSE(connected.get_future().get());

    std::promise<std::size_t> accounted;
    executor.post([&] {
        const std::vector<char> bytes(kSent, 0x55);
        ASSERT_EQ(::write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(kSent));
        ASSERT_TRUE(vnl::test::eventually([&] {
            int queued = 0;
            return ::ioctl(peer, SIOCOUTQ, &queued) == 0 && queued == 0;
        }));
        // The socket is readable when this returns; the owner ends the
        // connection on the turn after.
        executor.post([&] {
            accounted.set_value(handed + connection->unreadBytes());
            connection.reset();
        });
    });
    EXPECT_EQ(accounted.get_future().get(), kSent);
    ::close(peer);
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

// A connection that writes as fast as the peer's kernel takes, up to a
// total, until a write fails or it is finished; the counts are read once it
// has stopped.
class Flood {
  public:
    static constexpr std::size_t kChunk = 4096;

    Flood(Executor& executor, std::uint16_t port, std::size_t total, int sendBuffer = 0)
        : executor_(executor), total_(total) {
        TcpConnection::Handlers handlers;
        handlers.onConnect = [this, sendBuffer](std::error_code error) {
            if (error)
                return stop();
            if (sendBuffer > 0)
                connection_->setSendBufferSize(sendBuffer);
            write();
        };
        handlers.onWritable = [this] { write(); };
        handlers.onClosed = [this](std::error_code) { peerEnded_ = true; };
        test::runOn(executor_, [&] {
            connection_ = TcpConnection::connect(executor_, "127.0.0.1", port, handlers);
        });
    }
    ~Flood() {
        test::runOn(executor_, [&] { connection_.reset(); });
    }

    // True once every byte is written, or a write failed.
    bool stopped() const { return stopped_; }
    // True while the kernel takes no more.
    bool waiting() const { return waiting_; }
    bool peerEnded() const { return peerEnded_; }
    std::size_t written() const { return written_; }

    TcpConnection::Finished finish(std::chrono::steady_clock::duration limit) {
        std::promise<TcpConnection::Finished> finished;
        test::runOn(executor_, [&] {
            connection_->finish(limit,
                                [&](TcpConnection::Finished how) { finished.set_value(how); });
        });
        return finished.get_future().get();
    }

  private:
    void write() {
        waiting_ = false;
        const std::vector<std::uint8_t> chunk(kChunk, 0x5A);
        while (!stopped_ && written_ < total_) {
            const auto result =
                connection_->writeSome(chunk.data(), std::min(kChunk, total_ - written_));
            written_ += result.written;
            if (result.error)
                return stop();
            if (result.written < kChunk && written_ < total_) {
                waiting_ = true;
                return;  // onWritable comes
            }
        }
        stop();
    }
    void stop() {
        waiting_ = false;
        stopped_ = true;
    }

    Executor& executor_;
    const std::size_t total_;
    std::unique_ptr<TcpConnection> connection_;
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<bool> waiting_{false};
    std::atomic<bool> peerEnded_{false};
};

// Reads a descriptor to its end (or an error); what came, in bytes.
std::size_t readToEnd(int fd) {
    std::size_t received = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return received;
        received += static_cast<std::size_t>(n);
    }
}

std::size_t readAtLeast(int fd, std::size_t wanted) {
    std::size_t received = 0;
    std::vector<char> buffer(1 << 16);
    while (received < wanted) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
        received += static_cast<std::size_t>(n);
    }
    return received;
}

class TcpConnectionFinish : public ::testing::Test {
  protected:
    TcpConnectionFinish() { executor_.start(); }
    ~TcpConnectionFinish() override {
        executor_.stop();
        executor_.join();
    }
    Executor executor_;
};

// The peer takes part of a flood, stops reading, and then closes both ways
// at once and resets the connection: what it read and what the finished
// connection says was lost are exactly what was written.
TEST_F(TcpConnectionFinish, AfterAResetTheLostBytesAreExactlyWhatThePeerNeverTook) {
    Listener listener;
    Flood flood(executor_, listener.port(), 64 << 20);
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    std::size_t received = readAtLeast(peer, 256 << 10);
    // The writer's kernel holds what the peer has no room for.
    ASSERT_TRUE(test::eventually([&] { return flood.waiting(); }, std::chrono::seconds(30)));
    ::shutdown(peer, SHUT_RDWR);
    received += readToEnd(peer);  // what its end had taken before
    const linger reset{1, 0};
    ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(peer);
    ASSERT_TRUE(test::eventually([&] { return flood.stopped(); }, std::chrono::seconds(30)));

    const TcpConnection::Finished how = flood.finish(std::chrono::seconds(10));
    EXPECT_TRUE(how.reset);
    EXPECT_GT(how.lost, 0u);
    EXPECT_EQ(received + how.lost, flood.written());
}

// A peer that hangs up but reads on gets everything: nothing is lost.
TEST_F(TcpConnectionFinish, APeerThatReadsOnAfterHangingUpLosesNothing) {
    Listener listener;
    Flood flood(executor_, listener.port(), 4 << 20);
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    std::size_t received = readAtLeast(peer, 64 << 10);
    ::shutdown(peer, SHUT_WR);
    ASSERT_TRUE(test::eventually([&] { return flood.peerEnded(); }, std::chrono::seconds(30)));
    auto rest = std::async(std::launch::async, [&] { return readToEnd(peer); });
    ASSERT_TRUE(test::eventually([&] { return flood.stopped(); }, std::chrono::seconds(30)));

    const TcpConnection::Finished how = flood.finish(std::chrono::seconds(10));
    received += rest.get();
    ::close(peer);
    EXPECT_EQ(how.lost, 0u);
    EXPECT_EQ(received, flood.written());
}

// A peer that takes nothing more: the wait runs out, the connection is
// aborted, and what the peer's end had taken is all that ever arrives.
TEST_F(TcpConnectionFinish, APeerThatTakesNothingIsGivenUpAtTheLimit) {
    constexpr int kSmallBuffer = 4096;
    Listener listener(kSmallBuffer);
    Flood flood(executor_, listener.port(), 16 << 20, kSmallBuffer);
    const int peer = listener.accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(test::eventually([&] { return flood.waiting(); }, std::chrono::seconds(30)));

    const TcpConnection::Finished how = flood.finish(std::chrono::milliseconds(300));
    EXPECT_FALSE(how.reset);
    EXPECT_GT(how.lost, 0u);
    const std::size_t received = readToEnd(peer);
    ::close(peer);
    EXPECT_EQ(received + how.lost, flood.written());
}

}  // namespace
}  // namespace vnl::runloop
