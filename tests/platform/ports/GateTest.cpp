// Flow control through a port's gate: a one-way message the owner cannot take
// yet waits in the port, its sender is held back by the kernel, and nothing
// is lost or reordered; requests and other connections go on meanwhile.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "tests/fixtures/RunOn.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::ports::gate_test {

using namespace std::chrono_literals;

// Only kData is subject to the gate; kPing requests pass it at any time.
constexpr std::uint32_t kData = fourCC("Data");
constexpr std::uint32_t kPing = fourCC("Ping");

class GateTest : public PortFixture {
  protected:
    // The handler answers kPing and records every other payload. It runs on the loop, so taken_ is
    // guarded by mutex_ for reads from the test thread. The gate is installed on the executor and
    // admits every message except kData while open_ is false.
    GateTest() {
        port_ = open("gated",
                     [this](std::uint32_t code,
                            std::span<const std::uint8_t> payload) -> std::optional<Bytes> {
                         if (code == kPing)
                             return bytesOf("pong");
                         std::lock_guard lock(mutex_);
                         taken_.emplace_back(payload.begin(), payload.end());
                         return std::nullopt;
                     });
        test::runOn(executor, [&] {
            port_->setGate([this](std::uint32_t code, std::span<const std::uint8_t>) {
                return code != kData || open_.load();
            });
        });
    }
    // The port is destroyed on the executor, the thread its handler and gate run on.
    ~GateTest() override {
        test::runOn(executor, [&] { port_.reset(); });
    }
    std::vector<Bytes> taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }

    std::unique_ptr<LocalPort> port_;
    std::atomic<bool> open_{false};
    std::mutex mutex_;
    std::vector<Bytes> taken_;
};

TEST_F(GateTest, AHeldBackSenderLosesNothingAndTheRestGoesOn) {
    // A small send buffer makes the kernel push back after a few 1000-byte messages once the port
    // stops taking them.
    constexpr int kSmallSendBuffer = 8 * 1024;
    auto sender = find("gated", {.sendBuffer = kSmallSendBuffer});
    std::vector<Bytes> sent;
    const Bytes filler(1000, 0x55);
    for (std::uint8_t i = 0; i < 200; ++i) {
        Bytes message = filler;
        // The first byte numbers each message, so comparing taken() with sent checks order as well
        // as content.
        message.front() = i;
        const Status status = sender->send(kData, message, Timeout::zero());
        if (status == Status::TimedOut)
            break;
        ASSERT_EQ(status, Status::Ok);
        sent.push_back(std::move(message));
    }
    // Fewer than 200 accepted sends means a zero-timeout send timed out while data waited at the
    // gate.
    ASSERT_LT(sent.size(), 200u) << "the port took everything: nothing held the sender back";
    EXPECT_TRUE(taken().empty());

    // A request on another connection is answered while the data waits.
    auto other = find("gated");
    const auto reply = other->request(kPing, {}, 1s, 1s);
    EXPECT_EQ(reply.status, Status::Ok);
    EXPECT_EQ(reply.bytes, bytesOf("pong"));

    // open_ is set before retryHeld, because retryHeld asks the gate again and a closed gate would
    // keep the messages held.
    open_ = true;
    test::runOn(executor, [&] { port_->retryHeld(); });
    EXPECT_TRUE(eventually([&] { return taken().size() == sent.size(); }));
    EXPECT_EQ(taken(), sent);
    // Room again: the sender goes on where it stopped.
    EXPECT_EQ(sender->send(kData, filler, 1s), Status::Ok);
    EXPECT_TRUE(eventually([&] { return taken().size() == sent.size() + 1; }));
}

TEST_F(GateTest, TheSenderHearsOfRoomOnItsLoop) {
    auto sender = find("gated", {.sendBuffer = 8 * 1024});
    const Bytes message(1000, 0x11);
    // The connection is filled until a zero-timeout send no longer succeeds.
    while (sender->send(kData, message, Timeout::zero()) == Status::Ok) {
    }
    std::atomic<int> rooms{0};
    std::unique_ptr<runloop::FdWatcher::Watch> watch;
    test::runOn(executor, [&] {
        // The callback resets its own watch, so it counts at most one notice of room. The 100 ms
        // wait shows that no notice comes while the gate stays closed.
        watch = sender->watchRoom(executor, [&] {
            ++rooms;
            watch.reset();
        });
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(rooms.load(), 0);
    open_ = true;
    test::runOn(executor, [&] { port_->retryHeld(); });
    EXPECT_TRUE(eventually([&] { return rooms.load() == 1; }));
}

}  // namespace vnl::ports::gate_test
