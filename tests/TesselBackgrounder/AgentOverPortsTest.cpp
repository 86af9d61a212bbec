// The agent over real ports: the driver's messenger asks, the agent answers
// from an in-memory element tree; the driver and the agent start in either
// order; a TCP client and the driver exchange bytes through a relay.

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"
#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/TesselMessenger.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "platform/ax/MemoryAccessibility.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/midi/LocalSystem.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/TesselBackgrounder/RelayPreferences.h"
#include "tests/VNL_MIDI_Drivers/MessengerFixture.h"
#include "tests/fixtures/LoopbackClient.h"
#include "tests/fixtures/RunOn.h"

namespace agent_over_ports_test {

using namespace std::chrono_literals;
using vnl::ax::MemoryElement;
using vnl::ax::Role;
namespace message = vnl::common::message;

// One process ID is given both to the front application in the fake workspace and to the
// accessibility window, so the agent finds that window tree under the application in front.
constexpr pid_t kEditorPid = 900;
// This is the start of the log line the agent writes when it tells its interface language; two
// tests poll the captured log for it.
constexpr char kLanguageHeard[] = "The agent's interface language is";

// The driver's side: the product's I/O processor with its default model, and
// what the messenger hands it recorded.
class RecordingProcessor : public TesselIOProcessor {
  public:
    using TesselIOProcessor::TesselIOProcessor;

    // Returns a copy under the lock, since the messenger records names on the driver's loop while
    // the test reads them from its own thread.
    std::vector<std::string> clipNames() {
        std::lock_guard lock(mutex_);
        return clipNames_;
    }
    // Fader channels of the selected layer: what the driver reports as its channels.
    std::uint32_t channels() const {
        // Walks from the model's selected keyset to its selected layer and counts that layer's
        // controls in the fader group; the agent's channel count is compared with this.
        const VNL_DriverModelData* model = Model();
        return model->SelectedKeyset()
            ->LayerAt(model->SelectedLayerIndex())
            ->ControlCountInGroup(vnl::common::Index(vnl::common::ControlGroup::Faders));
    }

    // Records each clip name the messenger delivers, in arrival order, instead of acting on it.
    void HandleFCPXClipChange(std::string_view clipName) override {
        std::lock_guard lock(mutex_);
        clipNames_.emplace_back(clipName);
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> clipNames_;
};

// The product's messenger, with the relay data it would apply recorded instead.
class RecordingMessenger : public TesselMessenger {
  public:
    using TesselMessenger::TesselMessenger;

    // The relay bytes of every 'VDat' for one keyset, joined.
    std::vector<std::uint8_t> relayed(std::uint32_t targetID) {
        // operator[] inserts an empty entry for an unknown ID, so asking about a keyset that was
        // never relayed returns no bytes rather than failing.
        std::lock_guard lock(mutex_);
        return relayed_[targetID];
    }

  protected:
    // Only server-data messages whose payload deserializes are recorded; other codes and payloads
    // that fail to parse are ignored. Bytes are appended under the record's server ID, so
    // successive messages for one keyset join into one sequence.
    void HandleExternalMessage(std::uint32_t code, std::span<const std::uint8_t> payload) override {
        vnl::common::SServerSpec record;
        if (code == message::kServerData && record.Deserialize(payload)) {
            std::lock_guard lock(mutex_);
            auto& bytes = relayed_[record.ServerID()];
            bytes.insert(bytes.end(), record.Bytes().begin(), record.Bytes().end());
        }
    }

  private:
    std::mutex mutex_;
    std::map<std::uint32_t, std::vector<std::uint8_t>> relayed_;
};

class AgentOverPortsTest : public vnl::driver_tests::MessengerFixture {
  protected:
    // Both loops run before any work is posted to them. The editor is put in front with a 640 by
    // 480 window at (10, 20), holding a text field whose value starts with 12 and a button placed
    // at (100, 200); tests ask for these by the numbers in their identifiers.
    AgentOverPortsTest() {
        agentLoop_.start();
        midiLoop_.start();
        workspace_.bringToFront({.bundleId = "com.example.editor", .pid = kEditorPid});
        window_ = ax_.addWindow(kEditorPid, "Viewer", {10, 20}, {640, 480});
        field_ = window_->add(Role::TextField, "_NS:6");
        field_->attributes.value = std::string("12 frames");
        button_ = window_->add(Role::Button, "_NS:5");
        button_->attributes.position = vnl::ax::Point{100, 200};
    }
    template <class Work>
    auto onAgent(Work work) {
        // Runs the work on the agent's loop and returns its result, so agent objects and the fake
        // accessibility tree are touched from that loop.
        return vnl::test::runOn(agentLoop_, std::move(work));
    }
    template <class Work>
    auto onDriver(Work work) {
        return onLoop(std::move(work));
    }

    // The driver side is torn down first, and the context's messenger is cleared before the
    // messenger is destroyed so the context never points at a freed object. The agent and its MIDI
    // client go next, on their own loop, before that loop is stopped and joined.
    ~AgentOverPortsTest() override {
        onDriver([&] {
            context.SetMessenger(nullptr);
            driver_.reset();
            processor_.reset();
        });
        onAgent([&] {
            agent_.reset();
            client_.reset();
        });
        agentLoop_.stop();
        agentLoop_.join();
    }

    // Everything is built on the agent's loop. The agent gets the fixture's clock, accessibility
    // tree, workspace, pointer sink, MIDI client and preferences. The local port registered under
    // the server name hands each incoming message, with its reply, to the agent's callback.
    void startAgent() {
        onAgent([&] {
            client_ = midi_.openClient("Tessel", agentLoop_);
            agent_ = std::make_unique<CVNL_UserSpaceDriver>(CVNL_UserSpaceDriver::Context{
                agentLoop_, clock, &ax_, workspace_, pointer_, client_.get(), &preferences_});
            port_ = vnl::ports::LocalPort::create(
                        vnl::common::VNL_TesselServerCFMessagePortName, agentLoop_,
                        [this](std::uint32_t code, std::span<const std::uint8_t> payload,
                               vnl::ports::LocalPort::Reply reply) {
                            agent_->MessageCallback(
                                code, payload, CVNL_UserSpaceDriver::AnswerBy(std::move(reply)));
                        })
                        .port;
        });
    }
    void startDriver() {
        // A MIDI driver host with one device carrying two entities is set up first. The device
        // joins the setup only after the processor and messenger exist on the driver's loop.
        auto& host = midi_.addDriver("TesselEthernetMIDIDriver");
        auto device = host.createDevice("Tessel Ethernet", "Varnel", "Tessel");
        host.addEntity(device, "Tessel", false, 1, 1);
        host.addEntity(device, "Private", false, 1, 1);
        onDriver([&] {
            // The processor is made before the messenger, and the messenger is installed in the
            // context once built. It is given the driver's port name and the agent's server port
            // name.
            processor_ = std::make_unique<RecordingProcessor>(context, nullptr);
            driver_ = std::make_unique<RecordingMessenger>(
                context, executor, clock, vnl::common::VNL_TesselCFMessagePortName,
                vnl::common::VNL_TesselServerCFMessagePortName);
            context.SetMessenger(driver_.get());
        });
        host.addDeviceToSetup(device);
    }

    vnl::runloop::Executor agentLoop_;
    vnl::runloop::Executor midiLoop_;
    vnl::midi::LocalSystem midi_{midiLoop_};
    vnl::ax::MemoryAccessibility ax_{clock};
    vnl::workspace::FakeWorkspace workspace_;
    vnl::prefs::MemoryDomain preferences_{"com.varnel.TesselQV"};
    vnl::events::RecordingEventSink pointer_;
    std::unique_ptr<vnl::midi::Client> client_;
    std::unique_ptr<CVNL_UserSpaceDriver> agent_;
    std::unique_ptr<vnl::ports::LocalPort> port_;
    std::unique_ptr<RecordingProcessor> processor_;
    std::unique_ptr<RecordingMessenger> driver_;
    std::shared_ptr<MemoryElement> window_, field_, button_;
    vnl::log::Capture log_;
};

TEST_F(AgentOverPortsTest, AnswersTheDriversRequests) {
    startAgent();
    startDriver();
    onDriver([&] {
        std::int32_t value = 0;
        // Element 6 is the text field, and its value "12 frames" reads as the leading integer 12.
        EXPECT_TRUE(driver_->RequestStringValueAsIntOfElementWithID(6, value));
        EXPECT_EQ(value, 12);
        VNL_Messenger::Point point;
        EXPECT_TRUE(driver_->RequestPositionOfElementWithID(5, point));
        EXPECT_EQ(point, (VNL_Messenger::Point{117, 217}));
        // No element carries identifier 7, so the request returns false.
        EXPECT_FALSE(driver_->RequestValueOfElementWithID(7, value));
        WindowSize size;
        // The name "View" finds the window added as "Viewer", and that window's position (10, 20)
        // is returned.
        EXPECT_TRUE(driver_->RequestPositionAndSizeForWindowName("View", true, point, size));
        EXPECT_EQ(point, (VNL_Messenger::Point{10, 20}));
        EXPECT_TRUE(driver_->RequestGlobalMouse(point));
        EXPECT_TRUE(driver_->RequestPressAXButtonWithID(5));
        EXPECT_TRUE(driver_->SetIntValueAsStringOfElementWithID(6, 30));
    });
    // The press and the confirm take effect on the agent's side after the requests return, so
    // their records are polled on the agent's loop until each shows exactly one.
    EXPECT_TRUE(vnl::test::eventually([&] {
        return onAgent(
            [&] { return button_->record.presses == 1 && field_->record.confirms == 1; });
    }));
}

// A frame the desktop tells is answered on the agent's loop; a window it does
// not list is looked for through accessibility.
TEST_F(AgentOverPortsTest, AWindowTheDesktopTellsComesFromItAndAnotherFromAccessibility) {
    window_->attributes.title = "Canvas";
    // The frame list is set on the agent's loop because the agent reads the workspace there.
    onAgent([&] {
        workspace_.setFrontWindowFrames(
            std::vector<vnl::workspace::WindowFrame>{{"Viewer: Main", 100, 200, 800, 600}});
    });
    startAgent();
    startDriver();
    onDriver([&] {
        VNL_Messenger::Point point;
        WindowSize size;
        // "Viewer" matches the desktop's "Viewer: Main" frame, so the answer is that frame's (100,
        // 200), not the accessibility window's position.
        EXPECT_TRUE(driver_->RequestPositionAndSizeForWindowName("Viewer", true, point, size));
        EXPECT_EQ(point, (VNL_Messenger::Point{100, 200}));
        // The desktop lists no "Canvas" frame, so with the flag false the window is found through
        // accessibility at (10, 20).
        EXPECT_TRUE(driver_->RequestPositionAndSizeForWindowName("Canvas", false, point, size));
        EXPECT_EQ(point, (VNL_Messenger::Point{10, 20}));
    });
}

TEST_F(AgentOverPortsTest, AHungApplicationCostsOneUnansweredRequest) {
    startAgent();
    startDriver();
    // The field now takes ten seconds to answer, and the request for element 6 comes back false.
    onAgent([&] { field_->setDelay(10s); });
    onDriver([&] {
        std::int32_t value = 0;
        EXPECT_FALSE(driver_->RequestStringValueAsIntOfElementWithID(6, value));
    });
    onAgent([&] { field_->setDelay({}); });
    // With the delay removed, a request for another element succeeds: the hung request did not
    // hold up the ones after it.
    onDriver([&] {
        VNL_Messenger::Point point;
        EXPECT_TRUE(driver_->RequestPositionOfElementWithID(5, point));
    });
}

TEST_F(AgentOverPortsTest, AnAgentStartedFirstFindsTheDriverWhenItComesUp) {
    startAgent();
    // The agent tells its language even with no driver listening, and it reports no driver until
    // one comes up.
    EXPECT_TRUE(
        vnl::test::eventually([&] { return onAgent([&] { return agent_->languageSent(); }); }));
    EXPECT_FALSE(onAgent([&] { return agent_->driverPresent(); }));
    startDriver();
    EXPECT_TRUE(
        vnl::test::eventually([&] { return onAgent([&] { return agent_->statusKnown(); }); }));
    // One unit, the single device added in startDriver. The channel count the agent learns equals
    // the processor's fader count for the selected layer.
    EXPECT_EQ(onAgent([&] { return agent_->unitCount(); }), 1u);
    EXPECT_EQ(onAgent([&] { return agent_->channelCount(); }),
              onDriver([&] { return processor_->channels(); }));
    // Told once while nobody listened, and again to the driver that came up.
    EXPECT_TRUE(vnl::test::eventually([&] { return log_.contains(kLanguageHeard); }));
}

TEST_F(AgentOverPortsTest, ADriverStartedFirstReachesTheAgentWhenItComesUp) {
    startDriver();
    onDriver([&] {
        VNL_Messenger::Point point;
        // No agent port exists yet, so the driver's request fails.
        EXPECT_FALSE(driver_->RequestGlobalMouse(point));
    });
    startAgent();
    // The fake clock is moved on by the lookup interval so the messenger's next look for the
    // agent's port can run and find the port that now exists.
    clock.advance(MessengerPorts::kAgentLookupInterval);
    onDriver([&] {
        VNL_Messenger::Point point;
        EXPECT_TRUE(driver_->RequestGlobalMouse(point));
    });
    EXPECT_TRUE(vnl::test::eventually([&] { return log_.contains(kLanguageHeard); }));
}

TEST_F(AgentOverPortsTest, TellsTheDriverTheEditorsClipName) {
    // The same process ID now belongs to an application with a different bundle identifier and a
    // short version. A static text element under "_NS:66" holds the clip name the agent is
    // expected to read.
    workspace_.bringToFront(
        {.bundleId = "com.apple.FinalCut", .shortVersion = "10.3.1", .pid = kEditorPid});
    window_->add(Role::StaticText, "_NS:66")->attributes.value = std::string("Interview 3");
    startAgent();
    startDriver();
    // The name reaches the processor only after the agent reads it and tells the driver, so the
    // recorded list is polled rather than checked once.
    onDriver([&] { EXPECT_TRUE(driver_->RequestActivateFCPX(true, false, true)); });
    EXPECT_TRUE(vnl::test::eventually([&] {
        return processor_->clipNames() == std::vector<std::string>{"Interview 3"};
    }));
}

TEST_F(AgentOverPortsTest, RelaysBytesBetweenATcpClientAndTheDriver) {
    using vnl::test::LoopbackClient;
    using Bytes = LoopbackClient::Bytes;
    const std::uint32_t daw = vnl::common::FourCharCode("daw-");
    vnl::workspace::AppIdentity dawApp;
    dawApp.bundleId = "org.example.daw";
    vnl::workspace::AppIdentity otherApp;
    otherApp.bundleId = "org.example.other";
    const std::uint16_t port = LoopbackClient::freePort();
    // The stored keyset relays on a free port and matches the front application by bundle
    // identifier. Its target ID is the code the driver and the relay share.
    preferences_.write(vnl::agent_tests::RelayPreferences(
        {{.signature = "????", .targetID = "daw-", .bundleID = "org.example.daw", .port = port}}));
    startAgent();
    startDriver();
    // The client connects only after the agent has the driver, so the bytes it sends have
    // somewhere to go.
    ASSERT_TRUE(
        vnl::test::eventually([&] { return onAgent([&] { return agent_->driverPresent(); }); }));
    auto client = std::make_unique<LoopbackClient>(port);
    ASSERT_TRUE(client->connected());
    auto toDriver = [&](const Bytes& bytes) {
        onDriver([&] { driver_->SendServerMessage(daw, bytes); });
    };

    onAgent([&] { workspace_.bringToFront(dawApp); });
    // With the matching application in front, the client's three bytes reach the driver's
    // messenger unchanged.
    ASSERT_TRUE(client->send({0x90, 0x3C, 0x7F}));
    EXPECT_TRUE(vnl::test::eventually([&] {
        return driver_->relayed(daw) == Bytes{0x90, 0x3C, 0x7F};
    }));
    // Bytes the driver sends for the keyset come out at the TCP client.
    toDriver({0xF8});
    EXPECT_EQ(client->receive(1), Bytes{0xF8});

    // Another application in front: nothing passes either way.
    onAgent([&] { workspace_.bringToFront(otherApp); });
    // With another application in front, traffic stops both ways: nothing reaches the client
    // within 300 ms, and the driver's record still holds only the first three bytes.
    ASSERT_TRUE(client->send({0x90, 0x3E, 0x7F}));
    toDriver({0xFA});
    EXPECT_TRUE(client->receive(1, 300ms).empty());
    EXPECT_EQ(driver_->relayed(daw), (Bytes{0x90, 0x3C, 0x7F}));

    // The driver moves the relay: the client there is served, the old port is shut.
    const std::uint16_t moved = LoopbackClient::freePort();
    // Moving the relay closes the current client's connection and the listener on the old port.
    onDriver([&] { driver_->SendAppPortMessageToServer(daw, moved); });
    EXPECT_TRUE(client->closedByPeer());
    onAgent([&] { workspace_.bringToFront(dawApp); });
    // The new port may not be listening yet, so a fresh client is made on each try until one
    // connects.
    ASSERT_TRUE(vnl::test::eventually([&] {
        client = std::make_unique<LoopbackClient>(moved);
        return client->connected();
    }));
    EXPECT_FALSE(LoopbackClient(port).connected());
    // The driver's bytes reach the client only once the agent's server holds it, so the test waits
    // for that before sending.
    ASSERT_TRUE(vnl::test::eventually([&] {
        return onAgent([&] { return agent_->relays().GetServerWithID(daw)->HasClient(); });
    }));
    toDriver({0xFC});
    EXPECT_EQ(client->receive(1), Bytes{0xFC});
}

}  // namespace agent_over_ports_test
