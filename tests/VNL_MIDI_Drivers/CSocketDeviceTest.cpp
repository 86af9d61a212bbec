// The transport against the unit simulator: reconnection (closed, refused,
// new address), a peer that stops reading, a unit that resets the connection
// with bytes still on their way, a stop with bytes on their way or the
// unit's bytes unread, and garbage from the unit.

#include "VNL_MIDI_Drivers/core/driver/transport/CSocketDevice.h"

#include <algorithm>
#include <random>
#include <thread>

#include "platform/log/Log.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"
#include "tests/support/DropLines.h"

namespace vnl::driver_tests {
namespace {

// Log lines with the time they were written, to measure the back-off.
class TimedLog {
  public:
    TimedLog() {
        log::setSink([this](int, std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.push_back({std::chrono::steady_clock::now(), std::string(line)});
        });
    }
    ~TimedLog() { log::setSink({}); }

    std::vector<std::chrono::steady_clock::time_point> timesOf(std::string_view text) {
        std::lock_guard lock(mutex_);
        std::vector<std::chrono::steady_clock::time_point> times;
        for (const auto& [when, line] : lines_) {
            if (line.find(text) != std::string::npos) {
                times.push_back(when);
            }
        }
        return times;
    }
    std::size_t count(std::string_view text) { return timesOf(text).size(); }

  private:
    std::mutex mutex_;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> lines_;
};

class CSocketDeviceTest : public DriverBench {
  protected:
    // The simulator answers the identity request the connection opens with,
    // and an answer that comes before the I/O processor is made is dropped
    // (the product's processor asks again; the recorder never asks): the
    // simulator answers again until the recorder has heard it.
    bool waitForIdentification() {
        for (int attempt = 0; attempt < 50; ++attempt) {
            if (eventually([&] { return driver->recorder->identificationsSoFar() >= 1; }, 200ms)) {
                return true;
            }
            sim.send(UnitSimulator::defaultIdentityAnswer().reply);
        }
        return false;
    }

    const Bytes request = UnitSimulator::identityRequest();
};

// For what follows at once on an idle machine (the identity request on a new
// connection) but can take seconds on a loaded one; the waits end as soon as
// it happens.
constexpr auto kPatience = vnl::test::kEventBound;

TEST_F(CSocketDeviceTest, AClosedConnectionReopensAtOnceAndTheUnitIsAskedAgain) {
    buildDriver();
    startConnected();
    ASSERT_TRUE(sim.waitForSequence(request, ::vnl::test::kEventBound));
    ASSERT_TRUE(waitForIdentification());

    sim.closeConnection();
    ASSERT_TRUE(sim.waitForConnections(2, 800ms)) << "no immediate reconnection";
    EXPECT_TRUE(sim.waitForSequence(request, 2s, 2)) << "the unit was not identified again";
    EXPECT_TRUE(eventually([&] { return offline() == 0; }));
}

TEST_F(CSocketDeviceTest, RefusedAttemptsBackOffFromOneSecondAndConnectWhenTheUnitListens) {
    TimedLog log;
    buildDriver();
    startConnected();
    // Closed after the unit was identified: the first attempt follows at once.
    ASSERT_TRUE(waitForIdentification());

    sim.refuseConnections();
    sim.closeConnection();
    // Attempts right after the close, 1 s later, then 2 s after that.
    ASSERT_TRUE(eventually([&] { return log.count("HandleConnect-  error") >= 3; }, 8000ms));
    const auto failures = log.timesOf("HandleConnect-  error");
    const auto first = failures[1] - failures[0];
    const auto second = failures[2] - failures[1];
    // Lower bounds are the back-off itself; upper bounds only leave room for a loaded machine.
    EXPECT_GE(first, 950ms);
    EXPECT_LT(first, 2500ms);
    EXPECT_GE(second, 1950ms);
    EXPECT_LT(second, 4000ms);
    // Waits of 1, 2 and 4 s were scheduled; the one after the next failure is 8 s.
    EXPECT_EQ(onLoop([&] { return driver->Transport()->RetryDelay(); }), 8s);
    EXPECT_EQ(offline(), 1);

    ASSERT_TRUE(sim.acceptConnections());
    ASSERT_TRUE(sim.waitForConnections(2, 8s)) << "the attempt 4 s after the last failure";
    EXPECT_TRUE(sim.waitForSequence(request, kPatience, 2));
    EXPECT_TRUE(eventually([&] { return offline() == 0; }, kPatience));
    EXPECT_TRUE(eventually(
        [&] { return onLoop([&] { return driver->Transport()->RetryDelay(); }) == 1s; },
        kPatience))
        << "the identified unit did not start the waits over";
    EXPECT_TRUE(log.count("cannot connect to 127.0.0.1:") >= 3);
    EXPECT_TRUE(log.count(", retrying in 2 s") >= 1);
}

// A unit in a restart loop accepts and closes at once, before it answers the
// identity request: each such connection counts as a failed attempt.
TEST_F(CSocketDeviceTest, AUnitThatClosesBeforeItIsIdentifiedIsNotHammered) {
    TimedLog log;
    sim.setIdentityReply({});
    buildDriver();
    start();
    std::vector<std::chrono::steady_clock::time_point> accepted;
    for (std::size_t n = 1; n <= 3; ++n) {
        ASSERT_TRUE(sim.waitForConnections(n, 8s)) << "connection " << n;
        accepted.push_back(std::chrono::steady_clock::now());
        sim.closeConnection();
    }
    EXPECT_GE(accepted[1] - accepted[0], 900ms);
    EXPECT_GE(accepted[2] - accepted[1], 1900ms);
    EXPECT_GE(log.count("ended before the unit was identified"), 2u);

    // An identified unit is a good session: its connection is reopened at once.
    sim.setIdentityReply(UnitSimulator::defaultIdentityAnswer().reply);
    ASSERT_TRUE(sim.waitForConnections(4, 8s));
    ASSERT_TRUE(eventually([&] { return driver->recorder->identificationsSoFar() >= 1; }, 4000ms));
    sim.closeConnection();
    ASSERT_TRUE(sim.waitForConnections(5, 800ms)) << "no immediate reconnection";
    EXPECT_EQ(onLoop([&] { return driver->Transport()->RetryDelay(); }), 1s);
}

TEST_F(CSocketDeviceTest, ResetSocketMovesToTheNewAddressAtOnce) {
    buildDriver();
    startConnected();
    UnitSimulator other;

    onLoop([&] { driver->ResetSocket("127.0.0.1", other.port()); });
    EXPECT_TRUE(sim.waitForDisconnect(2s));
    ASSERT_TRUE(other.waitForConnections(1, ::vnl::test::kEventBound));
    EXPECT_TRUE(other.waitForSequence(request, ::vnl::test::kEventBound));
    EXPECT_TRUE(eventually([&] { return offline() == 0; }));
    std::string address;
    std::uint32_t port = 0;
    onLoop([&] { driver->GetAddressAndPort(address, port); });
    EXPECT_EQ(address, "127.0.0.1");
    EXPECT_EQ(port, other.port());
}

TEST_F(CSocketDeviceTest, AnAddressOrPortThatCannotBeDialledIsLoggedAndNotTried) {
    struct Case {
        std::string address;
        std::uint32_t port;
        std::string said;
    };
    for (const Case& bad :
         {Case{"tessel.local", 23, "'tessel.local' in VNLIPAdr is not an IPv4 address"},
          Case{"127.0.0.1", 112538, "VNLEnetPrt 112538 is not a port (1\u201365535)"},
          Case{"127.0.0.1", 0, "VNLEnetPrt 0 is not a port"}}) {
        log::Capture capture;
        buildDriver();
        start();
        // Once the whole preferences are read: the address they name would
        // otherwise replace the one given here (as it replaces one met early
        // in the file). The I/O processor is made then.
        ASSERT_TRUE(eventually(
            [&] { return onLoop([&] { return driver->IOProcessor() != nullptr; }); }, kPatience));
        onLoop([&] { driver->ResetSocket(bad.address, bad.port); });
        EXPECT_TRUE(capture.contains("cfaddress == NULL!!!")) << bad.address << ":" << bad.port;
        EXPECT_TRUE(capture.contains(bad.said)) << capture.all();
        EXPECT_EQ(offline(), 1);
        destroyDriver();
    }
}

// The unit stops reading: writes queue in the ring, what does not fit is
// dropped whole, counted and logged, the executor never blocks, and
// everything queued leaves once the unit reads again, without another write
// to push it.
TEST_F(CSocketDeviceTest, APeerThatStopsReadingNeverBlocksAndLosesOnlyWhatWasRefused) {
    buildDriver();
    startConnected();
    ASSERT_TRUE(sim.waitForSequence(request, ::vnl::test::kEventBound));
    sim.clearReceived();
    sim.pauseReading();

    constexpr std::size_t kChunk = 1000;
    constexpr std::size_t kChunks = 600;
    log::Capture capture;
    const auto begun = std::chrono::steady_clock::now();
    onLoop([&] {
        for (std::size_t i = 0; i < kChunks; ++i) {
            // Seven-bit data bytes: the chunk's number, then its low bits as filler.
            Bytes chunk(kChunk, static_cast<std::uint8_t>(i & 0x7F));
            chunk[0] = static_cast<std::uint8_t>(i >> 7);
            driver->Output(chunk.data(), chunk.size());
        }
    });
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 5s);
    const std::uint64_t dropped = onLoop([&] { return driver->OutputDropped(); });
    ASSERT_EQ(dropped % kChunk, 0u) << "a chunk was cut";
    const std::size_t refused = dropped / kChunk;
    const std::string lines = capture.all();
    EXPECT_NE(lines.find("output to the unit: " + std::to_string(kChunk) + " byte(s) dropped"),
              std::string::npos)
        << lines;
    EXPECT_LE(std::count(lines.begin(), lines.end(), '\n'), 20)
        << "the refusals flood the log";
    ASSERT_GT(refused, 0u) << "the peer's buffers took everything; the test proves nothing";
    EXPECT_TRUE(onLoop([] { return true; })) << "the executor still runs tasks";

    sim.resumeReading();
    const std::size_t expected = (kChunks - refused) * kChunk;
    ASSERT_TRUE(sim.waitForBytes([&](const Bytes& b) { return b.size() >= expected; },
                                 ::vnl::test::kEventBound))
        << sim.received().size() << " of " << expected;
    const Bytes all = sim.received();
    ASSERT_EQ(all.size(), expected);
    // Whole chunks in increasing order: none torn, repeated or overwritten.
    int previous = -1;
    for (std::size_t at = 0; at < all.size(); at += kChunk) {
        const std::uint8_t low = all[at + 1];
        const int number = all[at] * 128 + low;
        ASSERT_TRUE(std::all_of(all.begin() + at + 1, all.begin() + at + kChunk,
                                [&](std::uint8_t b) { return b == low; }))
            << "chunk " << number << " is not whole";
        ASSERT_GT(number, previous);
        previous = number;
    }
}

// What the lines of the connection to the unit name as not known to have arrived.
std::uint64_t NotKnownAsLogged(const std::string& lines) {
    return test_support::CountedAsLogged(lines, "the connection to the unit", "byte(s) written",
                                         "not known to have arrived", "these");
}

// A unit that holds little: what the driver writes while it does not read
// waits in the driver's own socket.
class SmallUnitTest : public DriverBench {
  protected:
    static constexpr int kUnitBuffer = 4096;
    static constexpr std::size_t kChunk = 1000;
    SmallUnitTest() : DriverBench({.receiveBufferBytes = kUnitBuffer}) {}

    // What the application sends, on the driver's loop: `chunks` outputs of
    // kChunk bytes of `fill`.
    void output(std::size_t chunks, std::uint8_t fill) {
        const Bytes chunk(kChunk, fill);
        for (std::size_t i = 0; i < chunks; ++i) {
            driver->Output(chunk.data(), chunk.size());
        }
    }

    // The driver connected and the unit asked who it is; then the unit
    // stops reading, having received `before`.
    void startAndPauseTheUnit() {
        buildDriver();
        startConnected();
        ASSERT_TRUE(
            sim.waitForSequence(UnitSimulator::identityRequest(), ::vnl::test::kEventBound));
        before = sim.receivedOn(0).size();
        sim.pauseReading();
    }
    // What the unit received on its first connection since it paused.
    std::size_t arrived() const { return sim.receivedOn(0).size() - before; }

    // The drop lines of that place add up to `dropped` (the last of them
    // comes once its drops have stopped).
    static bool linesAddUpTo(const log::Capture& capture, const char* subject,
                             std::uint64_t dropped) {
        return eventually(
            [&] {
                return test_support::DroppedAsLogged(capture.all(), subject, "byte(s)") == dropped;
            },
            kPatience);
    }

    std::size_t before = 0;
};

// The unit stops reading, then resets the connection: what its end had taken
// arrives, and the rest (refused by the full ring, still in the ring, still
// in the driver's socket when the reset came) is exactly what the log counts.
TEST_F(SmallUnitTest, AUnitThatResetsTheConnectionGetsAllButWhatTheLogCounts) {
    ASSERT_NO_FATAL_FAILURE(startAndPauseTheUnit());
    log::Capture capture;
    constexpr std::size_t kChunks = 300;
    onLoop([&] { output(kChunks, 0x11); });
    sim.resetConnection();

    const auto dropped = [&] { return onLoop([&] { return driver->OutputDropped(); }); };
    // Bytes on their way when the reset came may or may not have been read.
    const auto uncertain = [&] {
        return onLoop([&] { return driver->Transport()->NotKnownToHaveArrived(); });
    };
    constexpr std::size_t kSent = kChunks * kChunk;
    EXPECT_TRUE(eventually([&] { return arrived() + dropped() + uncertain() >= kSent; }, kPatience))
        << "arrived " << arrived() << ", dropped " << dropped() << "\n"
        << capture.all();
    EXPECT_LE(arrived() + dropped(), kSent) << "bytes the unit read were told as dropped";
    EXPECT_TRUE(linesAddUpTo(capture, "output to the unit", dropped())) << capture.all();
}

// The driver moves to another address while the unit, not reading, still
// holds back part of what it was sent, and then stops: what the unit's end
// had taken it reads all the same, and none of it is told as dropped; only
// bytes that never left are, and any on their way are waited for or named
// as not known to have arrived.
TEST_F(SmallUnitTest, AStopCountsAsDroppedOnlyWhatNeverLeft) {
    ASSERT_NO_FATAL_FAILURE(startAndPauseTheUnit());
    UnitSimulator other;
    log::Capture capture;
    constexpr std::size_t kChunks = 60;
    onLoop([&] {
        output(kChunks, 0x22);
        driver->ResetSocket("127.0.0.1", other.port());
    });
    ASSERT_TRUE(other.waitForConnections(1, ::vnl::test::kEventBound));
    glue->stop();
    const std::uint64_t dropped = onLoop([&] { return driver->OutputDropped(); });
    // The transport's lines are all written as it goes.
    EXPECT_TRUE(linesAddUpTo(capture, "output to the unit", dropped)) << capture.all();
    const std::string lines = capture.all();
    const std::uint64_t uncertain = NotKnownAsLogged(lines);
    EXPECT_GT(dropped, 0u) << "the unit took everything; the test proves nothing\n" << lines;

    sim.resumeReading();
    constexpr std::size_t kSent = kChunks * kChunk;
    // The unit reads its end to the end of the stream: all that arrives has.
    ASSERT_TRUE(sim.waitForDisconnect(kPatience));
    EXPECT_LE(arrived() + dropped, kSent) << "bytes the unit read were told as dropped";
    EXPECT_GE(arrived() + dropped + uncertain, kSent)
        << "arrived " << arrived() << ", dropped " << dropped << ", not known " << uncertain
        << "\n"
        << lines;
}

// The driver stops while the unit, not reading, holds back part of what it
// was sent and has sent bytes of its own that the driver has not read: the
// driver reads and counts them before it closes, so the close is an ordinary
// one and the kernel delivers what it still held for the unit. Sent =
// arrived + dropped, to the byte: nothing is lost to a reset.
TEST_F(SmallUnitTest, AStopWithUnreadInputClosesWithoutLosingWhatTheKernelHeld) {
    ASSERT_NO_FATAL_FAILURE(startAndPauseTheUnit());
    log::Capture capture;
    constexpr std::size_t kChunks = 60;
    constexpr std::size_t kInput = 16 * 1024;
    onLoop([&] { output(kChunks, 0x33); });
    // The unit's window is shut: bytes stay unsent in the driver's socket,
    // longer than a receiver delays its acknowledgements.
    const auto unsent = [&] { return onLoop([&] { return driver->Transport()->UnsentOutput(); }); };
    ASSERT_TRUE(eventually(
        [&] {
            if (unsent() == 0) {
                return false;
            }
            std::this_thread::sleep_for(100ms);
            return unsent() > 0;
        },
        kPatience))
        << "the unit took everything; the test proves nothing";
    onLoop([&] {
        // Nothing reads while this runs: the unit's bytes wait in the
        // driver's socket when it stops.
        ASSERT_TRUE(sim.send(Bytes(kInput, 0x01)));
        ASSERT_TRUE(eventually([&] { return driver->Transport()->UnreadInput() >= kInput; },
                               kPatience));
        glue->stop();
    });
    const std::uint64_t dropped = onLoop([&] { return driver->OutputDropped(); });
    EXPECT_TRUE(linesAddUpTo(capture, "input from the unit", kInput)) << capture.all();

    sim.resumeReading();
    ASSERT_TRUE(sim.waitForDisconnect(kPatience));
    constexpr std::size_t kSent = kChunks * kChunk;
    EXPECT_EQ(arrived() + dropped, kSent)
        << "arrived " << arrived() << ", dropped " << dropped << "\n"
        << capture.all();
    // What the unit had not acknowledged at the stop went all the same.
    EXPECT_GT(NotKnownAsLogged(capture.all()), 0u) << capture.all();
    EXPECT_LE(NotKnownAsLogged(capture.all()), kSent - dropped);
}

TEST_F(CSocketDeviceTest, GarbageAndHugeReadsReachTheIOProcessorWithoutHarm) {
    buildDriver();
    startConnected();
    Bytes garbage(1 << 20);
    std::mt19937 random(7);
    std::generate(garbage.begin(), garbage.end(),
                  [&] { return static_cast<std::uint8_t>(random()); });
    ASSERT_TRUE(sim.send(garbage));

    auto* recorder = onLoop([&] { return driver->recorder; });
    ASSERT_NE(recorder, nullptr);
    // The unit's identity reply may come first.
    ASSERT_TRUE(
        eventually([&] { return recorder->inputSizeSoFar() >= garbage.size(); }, 10000ms));
    const Bytes input = recorder->inputSoFar();
    EXPECT_TRUE(std::equal(garbage.rbegin(), garbage.rend(), input.rbegin()));
    EXPECT_EQ(offline(), 0);
    EXPECT_EQ(output({0x90, 0x3C, 0x7F}), 0);
    EXPECT_TRUE(sim.waitForSequence({0x90, 0x3C, 0x7F}, ::vnl::test::kEventBound));
}

}  // namespace
}  // namespace vnl::driver_tests
