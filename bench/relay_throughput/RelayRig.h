#pragma once
// The relay's whole way in one process for the benchmarks: the product driver
// on the in-process MIDI system, connected to the unit simulator on loopback,
// and the agent serving a keyset's relay for the application in front.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/LocalSystem.h"
#include "platform/plist/Value.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::bench_relay {

using Clock = std::chrono::steady_clock;
using test::LoopbackClient;

inline constexpr char kDriverName[] = "TesselEthernetMIDIDriver";
inline constexpr auto kSetUpTimeout = std::chrono::seconds(20);
// A real unit answers the identity request after a few milliseconds; the
// driver must identify it once all the same.
inline constexpr auto kUnitAnswerDelay = std::chrono::milliseconds(5);

inline bool eventually(const std::function<bool()>& pred, Clock::duration timeout) {
    const auto end = Clock::now() + timeout;
    while (!pred()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The product driver on the in-process MIDI system, connected to the
// simulator, and the agent with a relay for the application in front.
class Rig {
  public:
    Rig() {
        sim.setAnswerDelay(kUnitAnswerDelay);
        driverLoop_.start();
        agentLoop_.start();
        daw_.bundleId = "org.example.daw";
        workspace_.bringToFront(daw_);
    }
    ~Rig() {
        runOn(agentLoop_, [&] { agent_.reset(); });
        agentLoop_.stop();
        agentLoop_.join();
        if (glue_) {
            system_.setDriver(kDriverName, nullptr);
            glue_.reset();
        }
        driverLoop_.stop();
        driverLoop_.join();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The relay's port, or 0 when the driver never got ready.
    std::uint16_t start() {
        plist::Dict prefs;
        prefs.set(common::VNL_Key_IPAddress, "127.0.0.1");
        prefs.set(common::VNL_Key_EthernetPort, std::int32_t{sim.port()});
        auto made = std::make_unique<TesselEtherMIDIDriver>(
            host_, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            nullptr);
        TesselEtherMIDIDriver* driver = made.get();
        glue_ = std::make_unique<MIDIServerGlue>(std::move(made));
        system_.setDriver(kDriverName, glue_.get());
        glue_->start(host_.driverDevices());
        const bool ready = eventually(
            [&] {
                return runOn(driver->IOExecutor(), [&] {
                    VNL_IOProcessor* io = driver->IOProcessor();
                    return io && !io->Parts().ModelPending() && io->Handshake().HostModeSent();
                });
            },
            kSetUpTimeout);
        if (!ready)
            return 0;
        const std::uint16_t port = LoopbackClient::freePort();
        preferences_.write(agent_tests::RelayPreferences(
            {{.signature = "????", .targetID = "daw-", .bundleID = daw_.bundleId, .port = port}}));
        runOn(agentLoop_, [&] {
            agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
                agentLoop_, clock_, nullptr, workspace_, pointer_, nullptr, &preferences_});
        });
        return port;
    }

    // Another application comes to the front: the relay's keyset is not
    // in front any more.
    void bringAnotherApplicationToFront() {
        workspace::AppIdentity other;
        other.bundleId = "org.example.other";
        runOn(agentLoop_, [&] { workspace_.bringToFront(other); });
    }

    fixtures::UnitSimulator sim;

  private:
    template <typename F>
    static auto runOn(runloop::Executor& loop, F&& f) -> std::invoke_result_t<F> {
        std::packaged_task<std::invoke_result_t<F>()> task(std::forward<F>(f));
        auto result = task.get_future();
        loop.post([&task] { task(); });
        return result.get();
    }

    test_support::PrivateXdgFolders folders_;
    runloop::Executor driverLoop_;
    midi::LocalSystem system_{driverLoop_};
    midi::DriverHost& host_ = system_.addDriver(kDriverName);
    std::unique_ptr<MIDIServerGlue> glue_;
    runloop::Executor agentLoop_;
    runloop::SteadyClock clock_;
    workspace::AppIdentity daw_;
    workspace::FakeWorkspace workspace_;
    prefs::MemoryDomain preferences_{"com.varnel.TesselQV"};
    events::RecordingEventSink pointer_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
};

}  // namespace vnl::bench_relay
