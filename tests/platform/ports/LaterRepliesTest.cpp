// Requests a port's owner answers later, through the message's Reply: the
// port serves other connections meanwhile, and a reply dropped unsent, or
// sent after its client went, does what its client expects.

#include <future>
#include <vector>

#include "tests/fixtures/RunOn.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::ports::later_replies_test {

using namespace std::chrono_literals;

constexpr Timeout kSend = 50ms;
constexpr Timeout kReply = 5s;
constexpr std::uint32_t kSlow = fourCC("Slow");
constexpr std::uint32_t kQuick = fourCC("Qick");

// Keeps the replies to kSlow for the test to send; answers the rest at once.
class LaterRepliesTest : public PortFixture {
  protected:
    // Creates the port directly with a handler that takes a Reply. kSlow replies are kept in
    // kept_, which only the executor touches, and every other code is answered "now" at once.
    LaterRepliesTest() {
        auto created = LocalPort::create(
            "Later", executor,
            [this](std::uint32_t code, std::span<const std::uint8_t>, LocalPort::Reply reply) {
                if (code == kSlow)
                    kept_.push_back(std::move(reply));
                else
                    reply.send(bytesOf("now"));
            });
        EXPECT_EQ(created.status, Status::Ok);
        port_ = std::move(created.port);
    }
    // Kept replies are cleared on the executor, the only thread that touches kept_.
    ~LaterRepliesTest() override {
        test::runOn(executor, [this] {
            kept_.clear();
            return 0;
        });
    }

    std::size_t kept() {
        return test::runOn(executor, [this] { return kept_.size(); });
    }
    // at() throws if no reply is kept at index. The bytes, nullopt included, go straight to that
    // Reply's send.
    void sendKept(std::size_t index, std::optional<Bytes> bytes) {
        test::runOn(executor, [&] {
            kept_.at(index).send(std::move(bytes));
            return 0;
        });
    }
    void dropKept() {
        test::runOn(executor, [this] {
            kept_.clear();
            return 0;
        });
    }

    std::unique_ptr<LocalPort> port_;

  private:
    std::vector<LocalPort::Reply> kept_;
};

TEST_F(LaterRepliesTest, OtherConnectionsAreServedWhileARequestWaitsForItsReply) {
    auto waiting = find("Later");
    auto other = find("Later");
    ASSERT_TRUE(waiting && other);
    // The slow request runs on another thread because it blocks until sendKept answers it. kept()
    // == 1 confirms the request has reached the owner.
    auto slow = std::async(std::launch::async,
                           [&] { return waiting->request(kSlow, bytesOf("a"), kSend, kReply); });
    ASSERT_TRUE(eventually([&] { return kept() == 1; }));

    auto quick = other->request(kQuick, {}, kSend, kReply);
    EXPECT_EQ(quick.status, Status::Ok);
    EXPECT_EQ(quick.bytes, bytesOf("now"));
    // A one-way kSlow from the other connection is kept as well, making index 1 a reply that
    // nobody waits for.
    EXPECT_EQ(other->send(kSlow, {}, kSend), Status::Ok);
    EXPECT_TRUE(eventually([&] { return kept() == 2; }));

    sendKept(0, bytesOf("later"));
    auto answered = slow.get();
    EXPECT_EQ(answered.status, Status::Ok);
    EXPECT_EQ(answered.bytes, bytesOf("later"));
    // A one-way message's reply sends nothing: the next request's answer is
    // the next frame that client reads.
    sendKept(1, bytesOf("nobody waits"));
    EXPECT_EQ(other->request(kQuick, {}, kSend, kReply).bytes, bytesOf("now"));
}

TEST_F(LaterRepliesTest, AReplyDroppedUnsentIsNoReplyAndOneForAClientThatWentGoesNowhere) {
    auto client = find("Later");
    ASSERT_TRUE(client);
    auto dropped = std::async(std::launch::async,
                              [&] { return client->request(kSlow, {}, kSend, kReply); });
    ASSERT_TRUE(eventually([&] { return kept() == 1; }));
    // Destroying a Reply unsent must end the waiting request with NoReply, not leave it to the
    // reply timeout, so unanswered stays false.
    dropKept();
    auto answer = dropped.get();
    EXPECT_EQ(answer.status, Status::NoReply);
    EXPECT_FALSE(answer.unanswered);

    auto gone = find("Later");
    ASSERT_TRUE(gone);
    auto given = std::async(std::launch::async,
                            [&] { return gone->request(kSlow, {}, kSend, 50ms); });
    ASSERT_TRUE(eventually([&] { return kept() == 1; }));
    EXPECT_TRUE(given.get().unanswered);
    // The client disconnects before its kept reply is sent. The port must drop that reply and keep
    // serving the first client.
    gone.reset();
    sendKept(0, bytesOf("too late"));
    EXPECT_EQ(client->request(kQuick, {}, kSend, kReply).bytes, bytesOf("now"));
}

}  // namespace vnl::ports::later_replies_test
