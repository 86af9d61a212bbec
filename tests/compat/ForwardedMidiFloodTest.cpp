// midi-server with the product driver while the unit floods it with MIDI that
// the driver forwards: the server's memory stays bounded, a reading client and
// a slow one stop receiving soon after the unit stops (nothing old is handed
// on), and a device list from the server and the driver's connection status
// are answered at once all along.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/midi_flood/MidiFloodRig.h"

namespace vnl {
namespace {

using namespace std::chrono_literals;
using fixtures::MidiFloodRig;
using Clock = MidiFloodRig::Clock;

// Well beyond what the driver and server take in a sanitized build on a
// loaded machine, so the server falls behind.
constexpr double kUnitBytesPerSecond = 1'000'000;
constexpr auto kFloodTime = 4s;
constexpr auto kRequestInterval = 200ms;
constexpr auto kSetUpPatience = vnl::test::kStartBound;
// The bounds. Requests: the typical answer (loaded CI machines stretch the
// odd one), and none near the application's one-second give-up. MIDI: how
// old it was when a client got it, from the driver's receive (the servers'
// rule is about a second; without it, half a minute), and when deliveries
// ended after the unit stopped, which also counts what the kernel still held
// of the unit's input at the pace of a sanitized driver on a loaded machine
// (an optimised build ends within about a second). Memory: the growth of the
// server's resident size (its sanitizer's quarantine is small).
constexpr auto kTypicalAnswer = 100ms;
constexpr auto kSlowestAnswer = 700ms;
constexpr std::int64_t kOldestMidiMicroseconds = 1'500'000;
constexpr auto kDeliveryAfterStop = 10s;
constexpr std::size_t kMaxGrowthKiB = 64 * 1024;
const std::vector<std::uint8_t> kNoteOff = {0x80, 0x00, 0x05};

Clock::duration median(std::vector<Clock::duration> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Clock::duration slowest(const std::vector<Clock::duration>& values) {
    return *std::max_element(values.begin(), values.end());
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

TEST(ForwardedMidiFloodTest, ServerStaysBoundedAndAnswersWhileTheUnitFloods) {
#if !defined(VNL_DRIVER_PLUGIN) || !defined(VNL_MIDI_SERVER)
    GTEST_SKIP() << "midi-server or the driver is not part of this build";
#else
    MidiFloodRig rig({VNL_MIDI_SERVER, VNL_DRIVER_PLUGIN});
    ASSERT_TRUE(rig.start(kSetUpPatience));
    const std::size_t baseKiB = rig.serverResidentKiB();
    ASSERT_GT(baseKiB, 0u);

    std::size_t peakKiB = baseKiB;
    std::vector<Clock::duration> deviceLists;
    std::vector<Clock::duration> statuses;
    int failedRequests = 0;
    rig.startFlood(kNoteOff, kUnitBytesPerSecond);
    const auto end = Clock::now() + kFloodTime;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(kRequestInterval);
        peakKiB = std::max(peakKiB, rig.serverResidentKiB());
        auto list = rig.timeDeviceList();
        auto status = rig.timeStatusRequest();
        failedRequests += !list + !status;
        if (list)
            deviceLists.push_back(*list);
        if (status)
            statuses.push_back(*status);
    }
    const auto flood = rig.stopFlood();
    EXPECT_TRUE(rig.waitForQuiet(300ms, 30s));
    peakKiB = std::max(peakKiB, rig.serverResidentKiB());

    EXPECT_GT(rig.fast().messages, 1000u) << "the flood never reached the reader";
    EXPECT_EQ(failedRequests, 0);
    ASSERT_FALSE(deviceLists.empty());
    ASSERT_FALSE(statuses.empty());
    EXPECT_LT(median(deviceLists), kTypicalAnswer);
    EXPECT_LT(median(statuses), kTypicalAnswer);
    EXPECT_LT(slowest(deviceLists), kSlowestAnswer);
    EXPECT_LT(slowest(statuses), kSlowestAnswer);
    EXPECT_LT(rig.fast().lastDelivery() - flood.stopped, kDeliveryAfterStop);
    EXPECT_LT(rig.slow().lastDelivery() - flood.stopped, kDeliveryAfterStop);
    EXPECT_LT(rig.fast().worstAgeMicroseconds, kOldestMidiMicroseconds);
    EXPECT_LT(rig.slow().worstAgeMicroseconds, kOldestMidiMicroseconds);
    EXPECT_LT(peakKiB - baseKiB, kMaxGrowthKiB);
    std::printf("unit sent %.0f bytes/s; device lists: median %.1f ms, slowest %.1f ms; "
                "status: median %.1f ms, slowest %.1f ms; reader got %llu messages, "
                "slow reader %llu, application %llu; memory %zu -> %zu KiB; oldest MIDI "
                "delivered %lld / %lld us; last delivery after stop %.0f / %.0f ms\n",
                static_cast<double>(flood.bytesSent) / flood.seconds,
                milliseconds(median(deviceLists)), milliseconds(slowest(deviceLists)),
                milliseconds(median(statuses)), milliseconds(slowest(statuses)),
                static_cast<unsigned long long>(rig.fast().messages.load()),
                static_cast<unsigned long long>(rig.slow().messages.load()),
                static_cast<unsigned long long>(rig.applicationMessages()), baseKiB, peakKiB,
                static_cast<long long>(rig.fast().worstAgeMicroseconds.load()),
                static_cast<long long>(rig.slow().worstAgeMicroseconds.load()),
                milliseconds(rig.fast().lastDelivery() - flood.stopped),
                milliseconds(rig.slow().lastDelivery() - flood.stopped));
#endif
}

}  // namespace
}  // namespace vnl
