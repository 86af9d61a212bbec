// Start-up never waits for the stored model: midi-server's start() returns
// before the preferences are read, and the unit is dialled and identified
// while the model is still being built.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"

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

class DriverStartupTest : public DriverBench {
  protected:
    void TearDown() override {
        gate.open();
        destroyDriver();
    }

    // Two keysets, the unit on the simulator.
    plist::Dict preferences() {
        plist::Dict model;
        model.set(keys::VNL_Key_HasOwnerKeyset, false);
        model.set(keys::VNL_Key_Keysets, plist::Array{archive::KeysetEntry("Default", "----", ""),
                                                      archive::KeysetEntry("Editor", "EdIt", "")});
        plist::Dict prefs = preferencesFor(sim.port());
        prefs.set(keys::VNL_Key_ModelData, std::move(model));
        return prefs;
    }
    void install(std::unique_ptr<TestDriver> made) { adopt(std::move(made)); }
    // Once the preferences are read.
    template <typename F>
    auto onProcessor(F f) {
        EXPECT_TRUE(
            eventually([&] { return onLoop([&] { return driver->IOProcessor() != nullptr; }); }));
        return onLoop([&] { return f(*driver->IOProcessor()); });
    }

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

TEST_F(DriverStartupTest, TheUnitIsIdentifiedWhileTheModelIsBuilt) {
    install(std::make_unique<SlowModelDriver>(
        host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", preferences()), gate));
    start();
    ASSERT_TRUE(eventually([&] {
        return onProcessor([](VNL_IOProcessor& io) { return io.HostModeSent(); });
    })) << "the unit was not identified before the model was there";
    EXPECT_TRUE(onProcessor([](VNL_IOProcessor& io) { return io.ModelPending(); }));
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model(); }), nullptr);

    gate.open();
    waitForModel();
    EXPECT_EQ(onProcessor([](VNL_IOProcessor& io) { return io.Model()->NumKeysets(); }), 2u);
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

}  // namespace
}  // namespace vnl::driver_tests
