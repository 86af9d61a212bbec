// The executor's TCP listener and the connections it hands over, against
// plain loopback clients.

#include "platform/runloop/TcpListener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <vector>

#include "platform/runloop/TcpConnection.h"
#include "platform/runloop/TcpPeerOwner.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"

namespace vnl::runloop {
namespace {

using test::LoopbackClient;
using test::runOn;
using Bytes = LoopbackClient::Bytes;

// A listener on the executor that serves each accepted connection: what
// arrives is kept, and the newest connection can be written to or closed.
class ServedListener {
  public:
    // Port 0 by default; port() reports the port the listener actually got, which other tests pass
    // back in to reuse it. Listening runs on the executor, so every handler and every member is
    // touched only from that thread.
    explicit ServedListener(Executor& executor, std::uint16_t port = 0) : executor_(executor) {
        runOn(executor_, [&] {
            // Each accepted socket goes to serve(), which replaces connection_. Only the newest
            // connection is kept; assigning over the old unique_ptr destroys the one before it.
            auto listening = TcpListener::listen(executor_, "127.0.0.1", port,
                                                 [this](AcceptedSocket s) { serve(std::move(s)); });
            error_ = listening.error;
            listener_ = std::move(listening.listener);
        });
    }
    ~ServedListener() {
        // The connection is reset before the listener, on the loop thread, so no handler runs
        // after the members it writes to are gone.
        runOn(executor_, [&] {
            connection_.reset();
            listener_.reset();
        });
    }

    std::error_code error() const { return error_; }
    std::uint16_t port() const { return listener_->port(); }
    // Becomes true once serve() has adopted a connection, and stays true until close() resets it.
    bool accepted() {
        return runOn(executor_, [&] { return connection_ != nullptr; });
    }
    bool peerWasThisUser() {
        return runOn(executor_, [&] { return peerIsThisUser_; });
    }
    Bytes received() {
        return runOn(executor_, [&] { return received_; });
    }
    TcpConnection::WriteResult write(const Bytes& bytes) {
        return runOn(executor_, [&] { return connection_->writeSome(bytes.data(), bytes.size()); });
    }
    bool closedByPeer() {
        return runOn(executor_, [&] { return closed_; });
    }
    void close() {
        runOn(executor_, [&] { connection_.reset(); });
    }
    void pause() {
        runOn(executor_, [&] { listener_->pauseAccepting(); });
    }
    void resume() {
        runOn(executor_, [&] { listener_->resumeAccepting(); });
    }
    // What each connection waiting to be accepted has sent, taken from it.
    std::vector<std::size_t> takeWaiting() {
        return runOn(executor_, [&] {
            std::vector<std::size_t> unread;
            // Connections taken this way never reach serve(), so accepted() stays false for them.
            // Only their count of unread bytes is reported.
            for (const AcceptedSocket& socket : listener_->takeWaiting())
                unread.push_back(socket.unreadBytes());
            return unread;
        });
    }

  private:
    void serve(AcceptedSocket socket) {
        // Read before the socket is moved into adopt(), because the socket is not used again after
        // the move.
        peerIsThisUser_ = socket.peerIsThisUser();
        TcpConnection::Handlers handlers;
        handlers.onData = [this](const std::uint8_t* bytes, std::size_t n) {
            received_.insert(received_.end(), bytes, bytes + n);
        };
        handlers.onClosed = [this](std::error_code) { closed_ = true; };
        std::error_code error;
        connection_ = TcpConnection::adopt(executor_, std::move(socket), handlers, error);
        // Runs on the executor thread. A failed adopt marks the test as failed but leaves
        // connection_ null.
        EXPECT_FALSE(error) << error.message();
    }

    Executor& executor_;
    std::unique_ptr<TcpListener> listener_;
    std::unique_ptr<TcpConnection> connection_;
    std::error_code error_;
    Bytes received_;
    bool peerIsThisUser_ = false;
    bool closed_ = false;
};

class TcpListenerTest : public ::testing::Test {
  protected:
    TcpListenerTest() { executor.start(); }
    ~TcpListenerTest() override {
        executor.stop();
        executor.join();
    }
    Executor executor;
};

TEST_F(TcpListenerTest, AcceptsAndServesAConnectionBothWays) {
    ServedListener server(executor);
    ASSERT_FALSE(server.error());
    LoopbackClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(test::eventually([&] { return server.accepted(); }));
    // The loopback client is opened by this same process, so its far end belongs to the same user.
    EXPECT_TRUE(server.peerWasThisUser());

    EXPECT_TRUE(client.send({0x90, 0x3C, 0x7F}));
    EXPECT_TRUE(test::eventually([&] { return server.received() == Bytes{0x90, 0x3C, 0x7F}; }));
    EXPECT_EQ(server.write({0xF8}).written, 1u);
    EXPECT_EQ(client.receive(1), Bytes{0xF8});
}

// An owner that pauses leaves new connections in the kernel's queue with
// what they sent: resumed, it is handed them; or it takes them at once,
// without the handler, each still holding its bytes unread.
TEST_F(TcpListenerTest, WhilePausedConnectionsWaitWithWhatTheySent) {
    ServedListener server(executor);
    server.pause();
    LoopbackClient taken(server.port());
    ASSERT_TRUE(taken.send({0x90, 0x3C, 0x7F}));
    // The client must have no unacknowledged bytes before takeWaiting() runs; until then its 3
    // bytes may not yet be in the server's kernel queue to be counted.
    ASSERT_TRUE(test::eventually([&] { return taken.unacknowledged() == 0; }));
    // One connection was waiting, holding the 3 bytes it sent, which no handler has read.
    EXPECT_EQ(server.takeWaiting(), std::vector<std::size_t>{3});
    EXPECT_FALSE(server.accepted());

    // Connects while accepting is still paused. After resume() it goes through serve(), so its
    // byte reaches received().
    LoopbackClient served(server.port());
    ASSERT_TRUE(served.send({0xF8}));
    server.resume();
    ASSERT_TRUE(test::eventually([&] { return server.accepted(); }));
    EXPECT_TRUE(test::eventually([&] { return server.received() == Bytes{0xF8}; }));
}

TEST_F(TcpListenerTest, APortInUseIsRefused) {
    ServedListener first(executor);
    // Binding the first listener's port again fails, and the error is reported through error()
    // instead of a listener.
    ServedListener second(executor, first.port());
    EXPECT_EQ(second.error(), std::errc::address_in_use);
}

TEST_F(TcpListenerTest, ThePortIsFreeAgainAtOnceAfterTheServerClosedAConnection) {
    std::uint16_t port = 0;
    {
        ServedListener server(executor);
        port = server.port();
        LoopbackClient client(port);
        ASSERT_TRUE(test::eventually([&] { return server.accepted(); }));
        server.close();  // our side closes first and keeps the port in TIME_WAIT
        EXPECT_TRUE(client.closedByPeer());
    }
    // A listener on the same port must succeed here even though the server side closed first.
    ServedListener again(executor, port);
    EXPECT_FALSE(again.error()) << again.error().message();
}

TEST_F(TcpListenerTest, WritingToAGoneClientIsAnErrorNotASignal) {
    ServedListener server(executor);
    {
        // The client is destroyed at the end of this block, which closes it from the client side.
        LoopbackClient client(server.port());
        ASSERT_TRUE(test::eventually([&] { return server.accepted(); }));
    }
    ASSERT_TRUE(test::eventually([&] { return server.closedByPeer(); }));
    // The first write may still be taken; a later one meets the reset.
    const Bytes bytes(1024, 0x01);
    std::error_code error;
    // Up to 100 writes of 1024 bytes each, stopping at the first error.
    for (int attempt = 0; attempt < 100 && !error; ++attempt)
        error = server.write(bytes).error;
    // Only an error code counts as a pass. A SIGPIPE with its default action would end the whole
    // test process instead.
    EXPECT_TRUE(error == std::errc::broken_pipe || error == std::errc::connection_reset)
        << error.message();
}

TEST(TcpPeerOwnerTest, FindsTheOwnerOfTheFarEndInTheListing) {
    // Rows 1 and 2 are the two ends of one connection, each owned by a different uid. Row 0 shares
    // row 1's local endpoint but has a zero remote, so it matches neither pair.
    const char* listing =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:C350 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000 "
        "       0 1 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:C350 0100007F:D431 01 00000000:00000000 00:00000000 00000000  1000 "
        "       0 2 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 0100007F:D431 0100007F:C350 01 00000000:00000000 00:00000000 00000000  1234 "
        "       0 3 1 0000000000000000 20 4 30 10 -1\n";
    const std::uint32_t loopback = htonl(INADDR_LOOPBACK);
    const TcpPeerOwner::Endpoint server{loopback, 0xC350}, client{loopback, 0xD431};
    // find() matches the first endpoint against the local_address column: the client's own row is
    // row 2, owned by 1234.
    EXPECT_EQ(TcpPeerOwner::find(listing, client, server), 1234u);
    EXPECT_EQ(TcpPeerOwner::find(listing, server, client), 1000u);
    // No row has that remote endpoint.
    EXPECT_EQ(TcpPeerOwner::find(listing, client, {loopback, 0x1111}), std::nullopt);
    // Lines that do not parse are skipped, never matched.
    EXPECT_EQ(TcpPeerOwner::find("garbage\n1: zz:yy 0:0\n", client, server), std::nullopt);
}

}  // namespace
}  // namespace vnl::runloop
