#pragma once
// A driver attached to the in-process MIDI system, talking to the unit
// simulator on loopback. The glue's entry points (start, stop, send) are
// called from the test thread, as midi-server calls them from its own; every
// other call goes through onLoop(), which runs it on the driver I/O executor
// and waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "platform/midi/Client.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/LocalSystem.h"
#include "platform/midi/PacketList.h"
#include "platform/power/ManualPowerSource.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/Executor.h"
#include "tests/fixtures/Eventually.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"

namespace vnl::driver_tests {

using namespace std::chrono_literals;
using fixtures::Bytes;
using fixtures::UnitSimulator;

inline constexpr char kDriverName[] = "TesselEthernetMIDIDriver";

using ::vnl::test::eventually;

// An I/O processor that records what the runtime hands it, for thread-safe
// inspection from the test.
class RecordingIOProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;

    // Records the input; the simulator's identity reply in it identifies the
    // unit to the transport, as the product's processor does.
    void ProcessInput(const std::uint8_t* bytes, std::size_t length) override {
        std::lock_guard lock(mutex);
        input.insert(input.end(), bytes, bytes + length);
        const Bytes reply = fixtures::UnitSimulator::defaultIdentityAnswer().reply;
        // Only a reply that ends in the new bytes is new: the search stays
        // linear however finely the input is sliced.
        const std::size_t before = input.size() - length;
        const std::size_t from =
            std::max(identifiedUpTo, before >= reply.size() ? before - reply.size() + 1 : 0);
        const std::size_t at = fixtures::UnitSimulator::find(input, reply, from);
        if (at != fixtures::UnitSimulator::npos) {
            identifiedUpTo = at + reply.size();
            ++identifications;
            if (auto* driver = dynamic_cast<VNL_EtherMidiDriverBase*>(Context().Driver())) {
                driver->UnitIdentified();
            }
        }
    }
    int identificationsSoFar() {
        std::lock_guard lock(mutex);
        return identifications;
    }
    void SendConnectStateMessage() override {
        std::lock_guard lock(mutex);
        ++connectStateMessages;
    }
    Bytes inputSoFar() {
        std::lock_guard lock(mutex);
        return input;
    }
    // Cheap to poll: no copy holds up the driver's thread.
    std::size_t inputSizeSoFar() {
        std::lock_guard lock(mutex);
        return input.size();
    }
    int connectStateMessagesSoFar() {
        std::lock_guard lock(mutex);
        return connectStateMessages;
    }

  private:
    std::mutex mutex;
    Bytes input;
    std::size_t identifiedUpTo = 0;
    int identifications = 0;
    int connectStateMessages = 0;
};

class TestDriver : public TesselEtherMIDIDriver {
  public:
    using TesselEtherMIDIDriver::TesselEtherMIDIDriver;
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        auto processor = std::make_unique<RecordingIOProcessor>(Context());
        recorder = processor.get();
        return processor;
    }
    RecordingIOProcessor* recorder = nullptr;
};

// The product's own I/O processor, on the product's model.
class ProductDriver : public TestDriver {
  public:
    using TestDriver::TestDriver;
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        return TesselEtherMIDIDriver::MakeIOProcessor();
    }
};

inline plist::Dict preferencesFor(std::uint16_t port) {
    plist::Dict prefs;
    prefs.set(common::VNL_Key_IPAddress, "127.0.0.1");
    prefs.set(common::VNL_Key_EthernetPort, std::int32_t{port});
    return prefs;
}

class DriverBench : public ::testing::Test {
  protected:
    explicit DriverBench(UnitSimulator::Options unit = {}) : sim(std::move(unit)) {
        executor.start();
    }

    ~DriverBench() override {
        client.reset();
        destroyDriver();
        executor.stop();
        executor.join();
    }

    template <typename F>
    auto onLoop(F&& f) -> std::invoke_result_t<F> {
        using R = std::invoke_result_t<F>;
        std::packaged_task<R()> task(std::forward<F>(f));
        auto result = task.get_future();
        driver->IOExecutor().post([&task] { task(); });
        return result.get();
    }

    void buildDriver(plist::Dict prefs) {
        auto power = std::make_unique<power::ManualPowerSource>();
        powerSource = power.get();
        adopt(std::make_unique<TestDriver>(
            host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            std::move(power)));
    }
    // The driver goes to the MIDI system behind its glue, as the plug-in's
    // factory hands it over.
    void adopt(std::unique_ptr<TestDriver> made) {
        driver = made.get();
        glue = std::make_unique<MIDIServerGlue>(std::move(made));
        system.setDriver(kDriverName, glue.get());
    }
    void buildDriver() { buildDriver(preferencesFor(sim.port())); }
    // The product's own I/O processor (real decoders and poster) on the simulator's model.
    void startProductDriver() {
        adopt(
            std::make_unique<ProductDriver>(host,
                                            std::make_unique<prefs::MemoryDomain>(
                                                "com.varnel.TesselQV", preferencesFor(sim.port())),
                                            nullptr));
        startIdentified();
    }

    void start() { glue->start(host.driverDevices()); }
    void startConnected() {
        start();
        ASSERT_TRUE(eventually([&] { return offline() == 0; })) << "the driver never came on line";
        // The driver's side can be up before the simulator has accepted; a test
        // that then closes "the" connection would close nothing.
        ASSERT_TRUE(eventually([&] { return sim.isConnected(); }))
            << "the simulator never took the connection";
        waitForModel();
    }
    // The stored model is built beside the connection; tests that look at it
    // wait for it.
    void waitForModel() {
        ASSERT_TRUE(eventually([&] {
            return onLoop([&] {
                VNL_IOProcessor* processor = driver->IOProcessor();
                return processor && !processor->Parts().ModelPending();
            });
        })) << "the stored model was never built";
    }

    void destroyDriver() {
        if (glue) {
            system.setDriver(kDriverName, nullptr);
            glue.reset();
            driver = nullptr;
        }
    }

    // Started, connected, and the unit identified (the host-mode command sent).
    void startIdentified() {
        startConnected();
        ASSERT_TRUE(eventually([&] {
            return onLoop([this] { return driver->IOProcessor()->Handshake().HostModeSent(); });
        })) << "the unit was never identified";
    }

    // A client listening to the public entity's source; each delivery is one
    // packet list.
    void listenToPublicSource() {
        client = system.openClient("listener", executor);
        auto device = client->findDevice("Tessel Ethernet");
        ASSERT_TRUE(device.ok());
        const auto* entity = device->findEntity("Tessel");
        ASSERT_NE(entity, nullptr);
        auto port = client->createInputPort(
            "in", [this](const midi::PacketList& packets, midi::EndpointRef) {
                std::lock_guard lock(deliveriesMutex_);
                std::vector<Bytes> delivery;
                for (const auto packet : packets) {
                    delivery.emplace_back(packet.bytes.begin(), packet.bytes.end());
                }
                deliveries_.push_back(std::move(delivery));
            });
        ASSERT_TRUE(port.ok());
        ASSERT_EQ(client->connectSource(port.value(), entity->sources.at(0).ref), midi::Status::Ok);
    }
    std::vector<std::vector<Bytes>> deliveriesSoFar() {
        std::lock_guard lock(deliveriesMutex_);
        return deliveries_;
    }

    std::int64_t output(const Bytes& bytes) {
        return onLoop([&] { return driver->Output(bytes.data(), bytes.size()); });
    }

    midi::DeviceRef device() {
        return onLoop([&] { return driver->Device(); });
    }
    std::optional<std::int64_t> offline() {
        const auto ref = device();
        if (ref == midi::kNoObject) {
            return std::nullopt;
        }
        return host.integerProperty(ref, midi::kPropertyOffline);
    }

    // The MIDI system's own executor, which delivers clients' MIDI.
    runloop::Executor executor;
    midi::LocalSystem system{executor};
    midi::DriverHost& host = system.addDriver(kDriverName);
    UnitSimulator sim;
    // What the MIDI server would hold; it owns the driver.
    std::unique_ptr<MIDIServerGlue> glue;
    TestDriver* driver = nullptr;
    power::ManualPowerSource* powerSource = nullptr;
    std::unique_ptr<midi::Client> client;

  private:
    std::mutex deliveriesMutex_;
    std::vector<std::vector<Bytes>> deliveries_;
};

}  // namespace vnl::driver_tests
