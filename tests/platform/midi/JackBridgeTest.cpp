// The JACK bridge when no JACK server runs: the MIDI server goes on, and says
// once (not on every retry) that applications cannot see its ports, with
// libjack's own explanation beside it, also only once.

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "platform/log/Log.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/server/JackBridge.h"
#include "platform/runloop/Executor.h"
#include "tests/support/Occurrences.h"

namespace vnl::midi {
namespace {

using vnl::test_support::occurrences;

TEST(JackBridgeTest, WithoutJackItLogsOnceThatPortsAreInvisible) {
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    setenv("JACK_NO_START_SERVER", "1", 1);
    MidiSetup setup;
    runloop::Executor executor;
    executor.start();
    log::Capture capture;
    std::promise<std::size_t> bridged;
    std::size_t jackLinesAtFirstAttempt = 0;
    executor.post([&] {
        JackBridge bridge(executor, setup, [](EndpointRef, PacketList) {});
        bridge.sync();  // nothing public yet: nothing to say
        DeviceRef device = setup.createDevice("Echo", "Echo Device", "vnl tests", "Echo");
        EntityRef hidden = setup.addEntity(device, "Private", false, 1, 1);
        setup.setProperty(hidden, kPropertyPrivate, plist::Value(std::int64_t{1}));
        setup.addDeviceToSetup(device);
        bridge.sync();  // only a private entity: still nothing
        setup.addEntity(device, "Echo", false, 1, 1);
        bridge.sync();
        jackLinesAtFirstAttempt = occurrences(capture.all(), "JACK: ");
        bridge.sync();
        bridge.sync();
        PacketList note;
        note.add(0, {0x90, 0x3C, 0x64});
        bridge.received(setup.sources(setup.entities(device)[1])[0], note);
        bridged.set_value(bridge.bridgedCount());
    });
    EXPECT_EQ(bridged.get_future().get(), 0u);
    EXPECT_EQ(occurrences(capture.all(), "applications cannot see the MIDI ports"), 1u)
        << capture.all();
    EXPECT_GT(jackLinesAtFirstAttempt, 0u) << capture.all();
    EXPECT_EQ(occurrences(capture.all(), "JACK: "), jackLinesAtFirstAttempt) << capture.all();
}

}  // namespace
}  // namespace vnl::midi
