// midi-server's clients under load: a client that never reads costs the
// server no waiting, holds a bounded queue that drops its oldest MIDI (counted
// and logged a few times, not per message) and MIDI that waited too long, and
// the other clients get all of theirs. The hand-off from the drivers batches
// and stays bounded.

#include "platform/midi/server/ClientRegistry.h"
#include "platform/midi/server/ReceivedHandoff.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iterator>

#include "platform/log/Log.h"
#include "platform/midi/Protocol.h"
#include "platform/runloop/ManualClock.h"
#include "platform/runloop/ManualScheduler.h"
#include "tests/platform/ports/PortFixture.h"
#include "tests/support/Occurrences.h"

namespace vnl::midi {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using vnl::test_support::occurrences;

class ClientRegistryTest : public ports::PortFixture {
  protected:
    std::uint32_t addClient(const std::string& name) {
        auto lookup = ports::RemotePort::lookup(name);
        EXPECT_EQ(lookup.status, ports::Status::Ok) << name;
        return registry.add(name, std::move(lookup.port));
    }

    runloop::ManualClock clock;
    runloop::ManualScheduler timers{clock};
    ClientRegistry registry{timers, clock};
};

TEST_F(ClientRegistryTest, AStuckClientNeverHoldsUpTheServerOrTheOthers) {
    constexpr EndpointRef kSource = 7;
    constexpr int kMessages = 5000;
    // The stuck client's loop never runs: its port takes nothing.
    runloop::Executor stuckLoop;
    auto stuck = ports::LocalPort::create("stuck", stuckLoop, [](auto, auto) {
                     return std::optional<ports::Bytes>{};
                 }).port;
    ASSERT_TRUE(stuck);
    std::atomic<int> delivered{0};
    auto reader = open("reader", [&](std::uint32_t, std::span<const std::uint8_t>) {
        ++delivered;
        return std::optional<ports::Bytes>{};
    });
    const std::uint32_t stuckId = addClient("stuck");
    const std::uint32_t readerId = addClient("reader");
    registry.connect(stuckId, kSource);
    registry.connect(readerId, kSource);

    log::Capture capture;
    PacketList note;
    note.add(0, {0x90, 0x3C, 0x64});
    // The source sends in bursts that a reading client's queue holds even
    // while its thread waits for a CPU; the stuck client's share of the same
    // bursts overflows its queue. The clock moves on only once the reader has
    // taken all that was sent, as its retry is then due, so nothing of the
    // reader's waits long enough on this clock to age out.
    constexpr int kBurst = 500;
    auto readerTook = [&](int sent) {
        return eventually(
            [&] {
                if (delivered + registry.queuedFor(readerId) == static_cast<std::size_t>(sent))
                    timers.advance(ClientRegistry::kRetryInterval);
                return delivered == sent;
            },
            20s);
    };
    std::chrono::steady_clock::duration pushing{};
    for (int sent = 0; sent < kMessages;) {
        const auto begun = std::chrono::steady_clock::now();
        for (int i = 0; i < kBurst; ++i, ++sent)
            registry.pushReceived(kSource, note);
        pushing += std::chrono::steady_clock::now() - begun;
        ASSERT_TRUE(readerTook(sent)) << delivered << " of " << sent;
    }
    // Waiting 10 ms on the stuck client per message would take 50 s.
    EXPECT_LT(pushing, 5s);

    EXPECT_LE(registry.queuedFor(stuckId), ClientQueue::kMaxMessages);
    EXPECT_GT(registry.droppedFor(stuckId), 0u);
    const std::string lines = capture.all();
    EXPECT_GE(occurrences(lines, "\"stuck\": "), 1u) << lines;
    EXPECT_LE(occurrences(lines, "\"stuck\": "), 10u) << "a line per drop";
    EXPECT_EQ(registry.droppedFor(readerId), 0u);
    EXPECT_EQ(registry.queuedFor(readerId), 0u);
}

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                      std::filesystem::directory_iterator{}));
}

TEST_F(ClientRegistryTest, AClientThatSaysHelloAgainHoldsOneHandle) {
    auto port = open("again", [](std::uint32_t, std::span<const std::uint8_t>) {
        return std::optional<ports::Bytes>{};
    });
    std::uint32_t id = addClient("again");
    const std::size_t descriptors = openDescriptors();
    for (int i = 0; i < 100; ++i)
        id = addClient("again");
    EXPECT_EQ(registry.size(), 1u);
    EXPECT_TRUE(registry.contains(id));
    // The port's own end of each replaced connection closes on its loop.
    EXPECT_TRUE(eventually([&] { return openDescriptors() <= descriptors + 1; }))
        << openDescriptors() << " open, " << descriptors << " before";

    // The client goes: its handle goes with it at the next sweep.
    port.reset();
    EXPECT_TRUE(eventually([&] {
        registry.sweep();
        return registry.size() == 0;
    }));
}

TEST(ClientQueueTest, DropsTheOldestBeyondItsBounds) {
    ClientQueue queue;
    for (std::size_t i = 0; i < ClientQueue::kMaxMessages + 10; ++i)
        queue.push(1, ports::Bytes(8, static_cast<std::uint8_t>(i)));
    EXPECT_EQ(queue.size(), ClientQueue::kMaxMessages);
    EXPECT_EQ(queue.dropped(), 10u);

    ClientQueue large;
    for (int i = 0; i < 5; ++i)
        large.push(1, ports::Bytes(ClientQueue::kMaxBytes / 2, 0));
    EXPECT_LE(large.bytes(), ClientQueue::kMaxBytes);
    EXPECT_EQ(large.dropped(), 3u);
}

TEST_F(ClientRegistryTest, QueuedMidiThatWaitedTooLongGoesNoticesStay) {
    std::atomic<int> taken{0};
    auto owner = open("aging", [&](std::uint32_t, std::span<const std::uint8_t>) {
        ++taken;
        return std::optional<ports::Bytes>{};
    });
    auto port = find("aging");
    ASSERT_TRUE(port);

    using Ages = ClientQueue::Ages;
    const ClientQueue::TimePoint start{};
    ClientQueue queue;
    queue.push(protocol::kReceived, {1}, start, Ages::Yes);
    queue.push(protocol::kNotify, {2}, start, Ages::No);
    queue.push(protocol::kReceived, {3}, start + ClientQueue::kMaxAge / 2, Ages::Yes);
    queue.push(protocol::kReceived, {4}, start + ClientQueue::kMaxAge, Ages::Yes);
    // Just past the first's age limit: it goes, the notice and the rest leave.
    EXPECT_TRUE(queue.flush(*port, start + ClientQueue::kMaxAge + 1ms));
    EXPECT_EQ(queue.dropped(), 1u);
    EXPECT_EQ(queue.bytes(), 0u);
    EXPECT_TRUE(eventually([&] { return taken == 3; })) << taken;
}

TEST(ReceivedHandoffTest, BatchesBoundsAndDropsTheOldest) {
    constexpr EndpointRef kOne = 3;
    constexpr EndpointRef kOther = 4;
    PacketList note;
    note.add(1, {0x90, 0x3C, 0x64});

    ReceivedHandoff handoff;
    EXPECT_TRUE(handoff.put(kOne, note)) << "the first wakes the loop";
    EXPECT_FALSE(handoff.put(kOne, note)) << "later ones join it";
    EXPECT_FALSE(handoff.put(kOther, note));
    auto batch = handoff.take(ReceivedHandoff::kMaxBytes);
    ASSERT_EQ(batch.chunks.size(), 2u);
    EXPECT_EQ(batch.chunks[0].source, kOne);
    EXPECT_EQ(batch.chunks[0].packets.size(), 2u);
    EXPECT_EQ(batch.chunks[1].source, kOther);
    EXPECT_FALSE(batch.more);
    EXPECT_TRUE(handoff.put(kOne, note)) << "emptied: the next wakes the loop again";

    // Far more than the bound: the oldest chunks go, counted by source.
    const std::size_t puts = 2 * ReceivedHandoff::kMaxBytes / note.byteCount();
    for (std::size_t i = 0; i < puts; ++i)
        handoff.put(kOther, note);
    EXPECT_LE(handoff.bytes(), ReceivedHandoff::kMaxBytes);
    batch = handoff.take(1);
    ASSERT_EQ(batch.chunks.size(), 1u);
    EXPECT_LE(batch.chunks[0].packets.size(), ReceivedHandoff::kMaxChunkPackets);
    EXPECT_TRUE(batch.more);
    EXPECT_EQ(batch.dropped[kOne], 1u);
    EXPECT_GT(batch.dropped[kOther], puts / 3);
    EXPECT_TRUE(handoff.take(1).dropped.empty()) << "each drop is reported once";
}

}  // namespace
}  // namespace vnl::midi
