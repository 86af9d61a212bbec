// The I/O processor's output queue: messages leave in order, two when the
// queue is sent and two per run of the periodic work, within the queue's
// bounds; QueueOutputMessage writes at once.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/output/OutputQueue.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "platform/log/Log.h"
#include "platform/runloop/ManualClock.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"

namespace output_queue_test {

using vnl::fixtures::Bytes;

// Records what leaves for the unit; the unit counts as identified.
class QueueingIOProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;
    void CheckForProcessChange() override {}
    // Messages are only appended here; `sent` is never cleared, so every read of it gives
    // everything since SetUp.
    void DispatchOutputMessage(const std::uint8_t* bytes, std::size_t length) override {
        sent.emplace_back(bytes, bytes + length);
    }
    std::vector<Bytes> sent;
};

class QueueingDriver : public vnl::driver_tests::TestDriver {
  public:
    using TestDriver::TestDriver;
    // The driver owns the processor; `queueing` is a raw view of it, valid only while the driver
    // lives.
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        auto processor = std::make_unique<QueueingIOProcessor>(Context());
        queueing = processor.get();
        return processor;
    }
    QueueingIOProcessor* queueing = nullptr;
};

class OutputQueueTest : public vnl::driver_tests::DriverBench {
  protected:
    void SetUp() override {
        // The driver reads preferences from memory that point at the simulator, and it runs on the
        // test's ManualClock.
        auto made = std::make_unique<QueueingDriver>(
            host,
            std::make_unique<vnl::prefs::MemoryDomain>(
                "com.varnel.TesselQV", vnl::driver_tests::preferencesFor(sim.port())),
            nullptr, &clock);
        queueing = made.get();
        adopt(std::move(made));
        startConnected();
        // The handshake is marked as done on the driver's loop, because the queue's sending in
        // these tests needs an identified unit.
        onLoop([this] {
            io().Handshake().SetIdentityConfirmed(true);
            io().Handshake().SetHostModeSent(true);
            return 0;
        });
    }
    QueueingIOProcessor& io() { return *queueing->queueing; }
    // What left for the unit after `count` runs of the periodic work.
    std::vector<Bytes> afterRuns(int count) {
        // The periodic work runs on the driver's loop. The returned copy is the whole cumulative
        // `sent` list, not just what this call added.
        return onLoop([this, count] {
            for (int i = 0; i < count; ++i) {
                io().TimerWorkTask(nullptr);
            }
            return io().sent;
        });
    }
    bool add(const Bytes& message) {
        // Append returns false when the message does not fit within the queue's bounds.
        return onLoop([&] { return io().PacedOutput().Queue().Append(message); });
    }

    vnl::runloop::ManualClock clock;
    QueueingDriver* queueing = nullptr;
};

TEST_F(OutputQueueTest, TwoLeaveWhenSentThenTwoPerRunInOrderUntilEmpty) {
    const std::vector<Bytes> messages = {{0x90, 0x01, 0x7F},
                                         {0x90, 0x02, 0x7F},
                                         {0x90, 0x03, 0x7F},
                                         {0x90, 0x04, 0x7F},
                                         {0xF0, 0x7D, 0x7F, 0x05, 0xF7}};
    for (const Bytes& message : messages) {
        ASSERT_TRUE(add(message));
    }
    EXPECT_TRUE(afterRuns(3).empty()) << "nothing leaves before the queue is sent";

    onLoop([this] {
        io().PacedOutput().SendOutputQueue();
        return 0;
    });
    // Worked through with five messages: SendOutputQueue releases 2, the first run takes the total
    // to 4, and the second run sends the last one, giving 5.
    EXPECT_EQ(afterRuns(0), std::vector<Bytes>(messages.begin(), messages.begin() + 2));
    EXPECT_TRUE(onLoop([this] { return io().PacedOutput().Queue().Busy(); }));
    EXPECT_EQ(afterRuns(1), std::vector<Bytes>(messages.begin(), messages.begin() + 4));
    EXPECT_EQ(afterRuns(1), messages);
    EXPECT_FALSE(onLoop([this] { return io().PacedOutput().Queue().Busy(); }));
    EXPECT_EQ(afterRuns(3), messages) << "an empty queue sends nothing more";

    // A message added while the queue drains goes behind the rest, and what
    // went is never sent again.
    ASSERT_TRUE(add({0xB0, 0x01, 0x01}));
    ASSERT_TRUE(add({0xB0, 0x01, 0x02}));
    ASSERT_TRUE(add({0xB0, 0x01, 0x03}));
    // SendNextQElem sends one of the three queued messages, and the message appended right after
    // it goes behind the other two.
    onLoop([this] {
        io().PacedOutput().SendNextQElem();
        io().PacedOutput().Queue().Append(Bytes{0xB0, 0x01, 0x04});
        return 0;
    });
    const std::vector<Bytes> sent = afterRuns(2);
    // The first five entries are the earlier messages. The next four must be exactly the three
    // added here plus the one appended after them, with no repeats.
    EXPECT_EQ(std::vector<Bytes>(sent.begin() + 5, sent.end()),
              (std::vector<Bytes>{
                  {0xB0, 0x01, 0x01}, {0xB0, 0x01, 0x02}, {0xB0, 0x01, 0x03}, {0xB0, 0x01, 0x04}}));
}

TEST_F(OutputQueueTest, QueueOutputMessageWritesAtOnce) {
    const Bytes message{0x90, 0x3C, 0x7F};
    onLoop([&] {
        // QueueOutputMessage skips the queue, so the message is already in `sent` without any run
        // of the periodic work.
        io().QueueOutputMessage(message.data(), static_cast<std::uint32_t>(message.size()));
        return 0;
    });
    EXPECT_EQ(afterRuns(0), std::vector<Bytes>{message});
}

TEST_F(OutputQueueTest, PastItsBoundsAMessageIsDroppedCountedAndReported) {
    vnl::log::Capture log;
    const Bytes small{0x90, 0x01, 0x7F};
    // This fills the queue up to kMaxElements; one more Append fails and is counted as dropped.
    for (std::size_t i = 0; i < OutputQueue::kMaxElements; ++i) {
        ASSERT_TRUE(add(small)) << i;
    }
    EXPECT_FALSE(add(small));
    EXPECT_TRUE(
        log.contains("output queue: 1 message(s) for the unit dropped (the queue is full: "
                     "256 messages"))
        << log.all();
    EXPECT_EQ(onLoop([this] { return io().PacedOutput().Queue().Count(); }),
              OutputQueue::kMaxElements);

    // The byte bound holds for few large messages too.
    OutputQueue bytes;
    const std::vector<std::uint8_t> large(OutputQueue::kMaxBytes / 2, 0x01);
    EXPECT_TRUE(bytes.Append(large));
    EXPECT_TRUE(bytes.Append(large));
    EXPECT_FALSE(bytes.Append(std::vector<std::uint8_t>{0x01}));
    EXPECT_EQ(bytes.Dropped(), 1u);
    // Sending the front message into a sink that does nothing frees its kMaxBytes/2, so the one
    // byte that was refused now fits.
    bytes.SendNext([](std::span<const std::uint8_t>) {});
    EXPECT_TRUE(bytes.Append(std::vector<std::uint8_t>{0x01})) << "a sent message frees its room";
}

}  // namespace output_queue_test
