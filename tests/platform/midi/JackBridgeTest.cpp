// The JACK bridge when no JACK server runs, neither jackd nor PipeWire: the
// MIDI server goes on, and says once (not on every retry) that applications
// cannot see its ports and what it tried, with libjack's own explanation
// beside it, also only once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <future>

#include "platform/log/Log.h"
#include "platform/midi/MidiSetup.h"
#include "platform/midi/server/JackBridge.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/ScopedEnv.h"
#include "tests/platform/midi/MidiTestSupport.h"
#include "tests/platform/midi/TempFolder.h"
#include "tests/support/Occurrences.h"

namespace vnl::midi {
namespace jack_bridge_test {

using vnl::test_support::occurrences;

// Runs `task` on the executor and waits for it.
template <typename Task>
auto on(runloop::Executor& executor, Task task) {
    // The promise carries the task's result back to this thread. The posted lambda captures task
    // and result by reference, which stay valid because get() below blocks until the lambda has
    // set the value.
    std::promise<decltype(task())> result;
    executor.post([&] {
        // A void task has no value to pass, so promise<void> is fulfilled with a bare set_value().
        if constexpr (std::is_void_v<decltype(task())>) {
            task();
            result.set_value();
        } else {
            result.set_value(task());
        }
    });
    return result.get_future().get();
}

TEST(JackBridgeTest, WithoutAServerItLogsOnceThatPortsAreInvisible) {
    test::TempFolder runtime;
    // JACK_DEFAULT_SERVER gets a name unique to this process so no jackd answers it, and
    // JACK_NO_START_SERVER keeps libjack from launching one. XDG_RUNTIME_DIR points at an empty
    // temporary folder with the PipeWire variables removed, so no PipeWire socket is found either.
    vnl::test::ScopedEnv noJackd("JACK_DEFAULT_SERVER", "vnl-none-" + std::to_string(getpid()));
    vnl::test::ScopedEnv noJackStart("JACK_NO_START_SERVER", "1");
    vnl::test::ScopedEnv noPipeWire("XDG_RUNTIME_DIR", runtime.path());
    vnl::test::ScopedEnv noPipeWireFolder("PIPEWIRE_RUNTIME_DIR", std::nullopt);
    vnl::test::ScopedEnv noPipeWireRemote("PIPEWIRE_REMOTE", std::nullopt);
    MidiSetup setup;
    runloop::Executor executor;
    executor.start();
    log::Capture capture;
    // The bridge is made, used and destroyed only through on(), so each of its calls runs on the
    // executor's thread.
    auto bridge = on(executor, [&] {
        return std::make_unique<JackBridge>(executor, setup, [](EndpointRef, PacketList) {});
    });
    // True once the bridge has stopped searching for a server, whether or not it found one.
    auto settled = [&] { return !on(executor, [&] { return bridge->searching(); }); };

    // A sync with no devices and then one with only a private entity give the bridge nothing to
    // publish, so neither starts a search, as the next check confirms.
    DeviceRef device = on(executor, [&] {
        bridge->sync();  // nothing public yet: nothing to say
        DeviceRef made = setup.createDevice("Echo", "Echo Device", "vnl tests", "Echo");
        EntityRef hidden = setup.addEntity(made, "Private", false, 1, 1);
        setup.setProperty(hidden, kPropertyPrivate, plist::Value(std::int64_t{1}));
        setup.addDeviceToSetup(made);
        bridge->sync();  // only a private entity: still nothing
        return made;
    });
    EXPECT_FALSE(on(executor, [&] { return bridge->searching(); }));
    on(executor, [&] {
        // The first public entity makes this sync start trying to reach a server.
        setup.addEntity(device, "Echo", false, 1, 1);
        bridge->sync();
    });
    // The message may come only after the connection attempts give up, hence the long wait.
    ASSERT_TRUE(test::eventually([&] { return capture.contains("cannot see the MIDI ports"); },
                                 std::chrono::seconds(30)))
        << capture.all();
    // Lines starting "JACK: " carry libjack's own messages. This is their count after the first
    // attempt, and later retries must add none.
    const std::size_t jackLinesAtFirstAttempt = occurrences(capture.all(), "JACK: ");
    // Each round waits for the previous search to end before syncing again, so these are two real
    // retries that must not repeat the message.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(test::eventually(settled));
        on(executor, [&] { bridge->sync(); });
    }
    ASSERT_TRUE(test::eventually(settled));
    EXPECT_EQ(on(executor, [&] {
                  PacketList note;
                  note.add(0, {0x90, 0x3C, 0x64});
                  // entities(device)[1] is the public "Echo" entity, added after "Private". With
                  // no server, MIDI from its source is bridged nowhere.
                  bridge->received(setup.sources(setup.entities(device)[1])[0], note);
                  return bridge->bridgedCount();
              }),
              0u);
    // Destroyed on the executor's thread, where it was made.
    on(executor, [&] { bridge.reset(); });

    const std::string said = capture.all();
    EXPECT_EQ(occurrences(said, "applications cannot see the MIDI ports"), 1u) << said;
    EXPECT_NE(said.find("no jackd answered"), std::string::npos) << said;
    EXPECT_NE(said.find("PipeWire does not run"), std::string::npos) << said;
    EXPECT_GT(jackLinesAtFirstAttempt, 0u) << said;
    EXPECT_EQ(occurrences(said, "JACK: "), jackLinesAtFirstAttempt) << said;
}

}  // namespace jack_bridge_test
}  // namespace vnl::midi
