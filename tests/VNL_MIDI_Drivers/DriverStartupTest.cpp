// Start-up never waits for the stored model: midi-server's start() returns
// before the preferences are read, the unit is dialled as soon as the reader
// meets its address, it is identified by its first answer (which can come
// before the driver is ready to hear it) while the model is still being
// built.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <utility>

#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/support/DropLines.h"
#include "tests/support/Occurrences.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::driver_tests {
namespace {

namespace keys = vnl::common;

// Holds whoever waits at it until the test opens it.
class Gate {
  public:
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// A preference file that takes as long to read as the test wants.
class SlowDomain : public prefs::MemoryDomain {
  public:
    SlowDomain(plist::Dict prefs, Gate& gate)
        : MemoryDomain("com.varnel.TesselQV", std::move(prefs)), gate_(gate) {}
    plist::Dict dictionary() const override {
        gate_.pass();
        return MemoryDomain::dictionary();
    }

  private:
    Gate& gate_;
};

// A preference file whose reader meets everything at once and then takes as
// long to finish as the test wants.
class SlowToFinishDomain : public prefs::MemoryDomain {
  public:
    SlowToFinishDomain(plist::Dict prefs, Gate& gate)
        : MemoryDomain("com.varnel.TesselQV", std::move(prefs)), gate_(gate) {}
    plist::Dict watchedDictionary(const plist::ValueWatch& watch) const override {
        plist::Dict all = MemoryDomain::dictionary();
        plist::tellWatch(all, watch);
        gate_.pass();
        return all;
    }

  private:
    Gate& gate_;
};

// The product's I/O processor, whose model takes as long to build as the
// test wants.
class SlowModelIOProcessor : public TesselIOProcessor {
  public:
    SlowModelIOProcessor(DriverContext& context, plist::Dict prefs, Gate& gate)
        : TesselIOProcessor(context, std::move(prefs), ModelBuilding::Later), gate_(gate) {}
    std::unique_ptr<VNL_DriverModelData> BuildPendingModel() override {
        gate_.pass();
        return TesselIOProcessor::BuildPendingModel();
    }

  private:
    Gate& gate_;
};

class SlowModelDriver : public TestDriver {
  public:
    SlowModelDriver(midi::DriverHost& host, std::unique_ptr<prefs::Domain> prefs, Gate& gate)
        : TestDriver(host, std::move(prefs), nullptr), gate_(gate) {}
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        return std::make_unique<SlowModelIOProcessor>(Context(), TakeStartPreferences(), gate_);
    }

  private:
    Gate& gate_;
};

// Takes its time making its I/O processor and tells whether it began to be
// destroyed meanwhile.
class SlowProcessorDriver : public TestDriver {
  public:
    SlowProcessorDriver(midi::DriverHost& host, std::unique_ptr<prefs::Domain> prefs,
                        std::promise<void>& making, std::atomic<bool>& goneWhileMaking)
        : TestDriver(host, std::move(prefs), nullptr),
          making_(making),
          goneWhileMaking_(goneWhileMaking) {}
    ~SlowProcessorDriver() override { goneWhileMaking_ = inMake_.load(); }
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        inMake_ = true;
        making_.set_value();
        // Long enough for a destruction that does not wait for the executor to begin.
        std::this_thread::sleep_for(300ms);
        inMake_ = false;
        return TestDriver::MakeIOProcessor();
    }

  private:
    std::promise<void>& making_;
    std::atomic<bool>& goneWhileMaking_;
    std::atomic<bool> inMake_{false};
};

class DriverStartupTest : public DriverBench {
  protected:
    void TearDown() override {
        gate.open();
        destroyDriver();
    }

    // Two keysets, with the unit's address and port when given, before the
    // keysets as the application stores them.
    static plist::Dict storedModel(std::optional<plist::Dict> pair = std::nullopt) {
        plist::Dict model = pair.value_or(plist::Dict{});
        model.set(keys::VNL_Key_HasOwnerKeyset, false);
        model.set(keys::VNL_Key_Keysets, plist::Array{archive::KeysetEntry("Default", "----", ""),
                                                      archive::KeysetEntry("Editor", "EdIt", "")});
        return model;
    }
    // The unit on the simulator.
    plist::Dict preferences() {
        plist::Dict prefs = preferencesFor(sim.port());
        prefs.set(keys::VNL_Key_ModelData, storedModel());
        return prefs;
    }
    VNL_EtherMidiDriverBase::AddressAndPort addressInUse() {
        return onLoop([&] {
            VNL_EtherMidiDriverBase::AddressAndPort pair;
            driver->GetAddressAndPort(pair.address, pair.port);
            return pair;
        });
    }
    void install(std::unique_ptr<TestDriver> made) { adopt(std::move(made)); }
    // Once the preferences are read.
    template <typename F>
    auto onProcessor(F f) {
        EXPECT_TRUE(
            eventually([&] { return onLoop([&] { return driver->IOProcessor() != nullptr; }); }));
        return onLoop([&] { return f(*driver->IOProcessor()); });
    }

    test_support::PrivateXdgFolders folders;
    Gate gate;
};

TEST_F(DriverStartupTest, StartReturnsBeforeThePreferencesAreRead) {
    install(std::make_unique<TestDriver>(
        host, std::make_unique<SlowDomain>(preferencesFor(sim.port()), gate), nullptr));
    auto started = std::async(std::launch::async, [this] { start(); });
    const bool returned = started.wait_for(2s) == std::future_status::ready;
    gate.open();
    started.get();
    EXPECT_TRUE(returned) << "start() waited for the preference file";
    ASSERT_TRUE(eventually([&] { return offline() == 0; })) << "the unit was never dialled";
    EXPECT_TRUE(sim.waitForConnections(1, 2s));
}

// The unit's answer to the identity request that goes out as the connection
// comes up arrives while the preferences are still read, before the driver
// has anyone to hear it: it is kept, and identifies the unit as soon as the
// driver can. The unit answers only once, so nothing else could identify it.
TEST_F(DriverStartupTest, TheUnitsFirstAnswerIdentifiesItThoughItCameBeforeTheDriverWasReady) {
    UnitSimulator::Answer once = UnitSimulator::defaultIdentityAnswer();
    once.timesPerConnection = 1;
    sim.setAnswers({once});
    log::Capture log;
    install(std::make_unique<ProductDriver>(
        host, std::make_unique<SlowToFinishDomain>(preferences(), gate), nullptr));
    start();
    EXPECT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), 3s))
        << "the unit was not asked before the reading ended";
    EXPECT_TRUE(eventually([&] { return sim.unsentBytes() == 0; })) << "the answer never left";
    EXPECT_EQ(onLoop([&] { return driver->IOProcessor(); }), nullptr);

    gate.open();
    EXPECT_TRUE(eventually([&] {
        return onProcessor([](VNL_IOProcessor& io) { return io.Handshake().HostModeSent(); });
    })) << "the unit's one answer was lost\n"
        << log.all();
    EXPECT_FALSE(log.contains("not ready yet")) << log.all();
    waitForModel();
}

// The driver moves to another address while it still reads its preferences:
// the unit's first connection ends before anyone could hear it. Its answer
// and what it sent after it, kept slice and what waited in the socket alike,
// are counted to the byte as input the driver was not ready for.
TEST_F(DriverStartupTest, InputOfAConnectionEndedBeforeTheDriverWasReadyIsCountedWhole) {
    // Silent, so that only the first connection's bytes are to be counted.
    UnitSimulator other;
    other.setIdentityReply({});
    log::Capture log;
    install(std::make_unique<ProductDriver>(
        host, std::make_unique<SlowToFinishDomain>(preferences(), gate), nullptr));
    start();
    ASSERT_TRUE(sim.waitForSequence(UnitSimulator::identityRequest(), 3s));
    const Bytes burst(2016, 0x40);
    ASSERT_TRUE(sim.send(burst));
    const std::size_t sent = UnitSimulator::defaultIdentityAnswer().reply.size() + burst.size();
    ASSERT_TRUE(eventually([&] { return sim.unsentBytes() == 0; }));
    // On loopback what left the unit is in the driver's socket once the
    // unit's kernel has it acknowledged; a moment covers the rest.
    std::this_thread::sleep_for(50ms);
    onLoop([&] {
        EXPECT_EQ(driver->IOProcessor(), nullptr);
        driver->ResetSocket("127.0.0.1", other.port());
        return 0;
    });
    EXPECT_TRUE(other.waitForConnections(1, 3s));
    gate.open();
    waitForModel();
    std::this_thread::sleep_for(log::DropReport::Timing{}.quiet + 500ms);
    EXPECT_EQ(test_support::DroppedAsLogged(log.all(), "input from the unit", "byte(s)"), sent)
        << log.all();
    EXPECT_TRUE(log.contains("the driver is not ready yet")) << log.all();
}

// The stored layouts, read by the real preference reader: whatever address is
// met first, the driver ends at the one the whole file names.
TEST_F(DriverStartupTest, TheWholeFileDecidesTheAddress) {
    using AddressAndPort = VNL_EtherMidiDriverBase::AddressAndPort;
    UnitSimulator other;
    const AddressAndPort atSim{"127.0.0.1", sim.port()};
    const AddressAndPort fallback{VNL_EtherMidiDriverBase::kFallbackAddress,
                                  VNL_EtherMidiDriverBase::kFallbackPort};
    struct Case {
        const char* layout;
        plist::Dict prefs;
        bool brokenAtTheEnd;
        AddressAndPort expected;
        bool otherMayBeDialled;
    };
    std::vector<Case> cases;
    {
        plist::Dict prefs = preferencesFor(sim.port());
        prefs.set(keys::VNL_Key_ModelData, storedModel(preferencesFor(other.port())));
        cases.push_back({"the top-level pair first", std::move(prefs), false, atSim, false});
    }
    {
        plist::Dict prefs;
        prefs.set(keys::VNL_Key_ModelData, storedModel(preferencesFor(sim.port())));
        cases.push_back({"the stored model's pair only", std::move(prefs), false, atSim, false});
    }
    {
        plist::Dict prefs;
        prefs.set(keys::VNL_Key_ModelData, storedModel(preferencesFor(other.port())));
        for (auto& [key, value] : preferencesFor(sim.port())) {
            prefs.set(key, value);
        }
        cases.push_back(
            {"the top-level pair after the model", std::move(prefs), false, atSim, true});
    }
    {
        plist::Dict prefs;
        prefs.set(keys::VNL_Key_ModelData, storedModel(preferencesFor(other.port())));
        cases.push_back({"a file broken after the pair", std::move(prefs), true, fallback, true});
    }

    const std::string file =
        (folders.config() / (std::string(TesselEtherMIDIDriver::kPreferencesDomain) + ".plist"))
            .string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        std::string xml = plist::writeXml(plist::Value(c.prefs));
        if (c.brokenAtTheEnd) {
            xml.insert(xml.rfind("</dict>"), "<bogus/>");
        }
        std::ofstream(file, std::ios::trunc) << xml;
        const std::size_t otherBefore = other.connectionCount();
        const std::size_t simBefore = sim.connectionCount();
        install(std::make_unique<ProductDriver>(
            host, prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain), nullptr));
        start();
        ASSERT_TRUE(
            eventually([&] { return onLoop([&] { return driver->IOProcessor() != nullptr; }); }));
        EXPECT_EQ(addressInUse(), c.expected);
        EXPECT_TRUE(eventually([&] { return !other.isConnected(); }))
            << "still connected to an address the file does not name";
        if (c.expected == atSim) {
            EXPECT_TRUE(sim.waitForConnections(simBefore + 1, 3s));
        }
        destroyDriver();
        if (!c.otherMayBeDialled) {
            EXPECT_EQ(other.connectionCount(), otherBefore) << "dialled an address not chosen";
        }
    }
}

TEST_F(DriverStartupTest, TheUnitIsIdentifiedWhileTheModelIsBuilt) {
    install(std::make_unique<SlowModelDriver>(
        host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", preferences()), gate));
    start();
    ASSERT_TRUE(eventually([&] {
        return onProcessor([](VNL_IOProcessor& io) { return io.Handshake().HostModeSent(); });
    })) << "the unit was not identified before the model was there";
    EXPECT_TRUE(onProcessor([](VNL_IOProcessor& io) { return io.Parts().ModelPending(); }));
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model(); }), nullptr);

    gate.open();
    waitForModel();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model()->NumKeysets(); }), 2u);
}

// Controls moved while the stored model is built wait for it, within their
// bound, and run in order once it is installed; the one past the bound is
// counted.
TEST_F(DriverStartupTest, ControlsMovedWhileTheModelIsBuiltWaitAndRunInOrder) {
    constexpr std::uint32_t kKeys = 4;
    install(std::make_unique<SlowModelDriver>(
        host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", preferences()), gate));
    start();
    ASSERT_TRUE(eventually([&] {
        return onProcessor([](VNL_IOProcessor& io) { return io.Handshake().HostModeSent(); });
    }));
    log::Capture log;
    Bytes presses;
    for (std::uint32_t i = 0; i <= HeldUnitInput::kMaxMessages; ++i) {
        const Bytes press = PressOf(kMKeys, i % kKeys, 1);
        presses.insert(presses.end(), press.begin(), press.end());
    }
    ASSERT_TRUE(sim.send(presses));
    EXPECT_TRUE(eventually([&] {
        return log.contains("input from the unit: 1 control message(s) dropped");
    })) << log.all();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.ControlDispatch().HeldCount(); }),
              HeldUnitInput::kMaxMessages);

    gate.open();
    waitForModel();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.ControlDispatch().HeldCount(); }),
              0u);
    // The last one kept ran last.
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) {
                  return std::make_pair(io.CurrentControl().group, io.CurrentControl().control);
              }),
              std::make_pair(
                  kMKeys, static_cast<std::uint32_t>((HeldUnitInput::kMaxMessages - 1) % kKeys)));
    EXPECT_TRUE(log.contains("running 1024 control message(s)")) << log.all();
}

TEST_F(DriverStartupTest, ADriverGoneWhileItsModelIsBuiltLeavesNothingBehind) {
    install(std::make_unique<SlowModelDriver>(
        host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", preferences()), gate));
    start();
    ASSERT_TRUE(eventually([&] { return offline() == 0; }));
    auto opener = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(100ms);
        gate.open();
    });
    destroyDriver();
    opener.get();
}

// A preference file cut short (the configuration application, the domain's
// writer, moves it aside when it next starts): the driver says so once,
// however often it reads the file, goes on with the default model, and
// starts from what the application stores next.
TEST_F(DriverStartupTest, ACutPreferenceFileIsReportedOnceAndTheNextStoredOneIsUsed) {
    const std::string file =
        (folders.config() / (std::string(TesselEtherMIDIDriver::kPreferencesDomain) + ".plist"))
            .string();
    const std::string whole = plist::writeXml(plist::Value(preferences()));
    std::ofstream(file, std::ios::trunc) << whole.substr(0, whole.size() / 2);
    const auto reports = [](const log::Capture& log) {
        return test_support::occurrences(log.all(), "is malformed");
    };
    log::Capture log;
    install(std::make_unique<ProductDriver>(
        host, prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain), nullptr));
    start();
    waitForModel();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model()->NumKeysets(); }), 1u);
    for (int read = 0; read < 3; ++read) {
        EXPECT_TRUE(onLoop([&] { return driver->Preferences()->dictionary().empty(); }));
    }
    EXPECT_EQ(reports(log), 1u) << log.all();
    destroyDriver();

    std::ofstream(file, std::ios::trunc) << whole;
    install(std::make_unique<ProductDriver>(
        host, prefs::FileDomain::open(TesselEtherMIDIDriver::kPreferencesDomain), nullptr));
    start();
    waitForModel();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model()->NumKeysets(); }), 2u);
    EXPECT_EQ(reports(log), 1u);
}

// A driver class derived from the product's is destroyed while its executor
// is still at work in it: the work ends before any part of the driver goes.
TEST_F(DriverStartupTest, ADriverDestroyedWhileItMakesItsProcessorWaitsForTheWork) {
    std::promise<void> making;
    std::atomic<bool> goneWhileMaking{false};
    install(std::make_unique<SlowProcessorDriver>(
        host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", preferences()), making,
        goneWhileMaking));
    start();
    ASSERT_EQ(making.get_future().wait_for(10s), std::future_status::ready);
    destroyDriver();
    EXPECT_FALSE(goneWhileMaking) << "the driver was destroyed under its executor's work";
}

}  // namespace
}  // namespace vnl::driver_tests
