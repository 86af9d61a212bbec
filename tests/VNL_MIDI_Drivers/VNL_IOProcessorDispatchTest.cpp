// Dispatch of framed hardware messages: the control of the selected keyset and
// layer, edit mode, the owner keyset's lock, and messages no decoder takes.
// Also the way back: host MIDI under the HUI ping and the owner keyset's
// lock, and what the editor selects: keyset, layer and control.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/ExternalUpdates.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "platform/midi/PacketList.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The group the decoder gives every 9n message, and the group record() addresses.
constexpr std::uint32_t kWKeys = 2;
// A control index that no layer has.
constexpr std::uint32_t kNoSuchControl = 100;
// The signature of both added keysets. Clients receive unknown messages under it.
constexpr std::uint32_t kApplSignature = 0x4170706C;  // 'Appl'
// The owner keyset's bundle ID. Putting it in runningApplication makes the owner lock hold.
const char kOwnerBundleID[] = "org.example.owner";

// One logged call: the axis as a number, the value, and the message bytes (empty when there was no
// message). The defaulted == lets whole logs be compared.
struct Execution {
    std::uint32_t axis;
    std::int32_t value;
    Bytes message;
    bool operator==(const Execution&) const = default;
};

// Notes what its control asked it to do, with the bytes of the message.
class RecordingAction : public VNL_DriverAction {
  public:
    RecordingAction(VNL_DriverControl* control, std::vector<Execution>& log)
        : VNL_DriverAction(vnl::plist::Dict{}, control), log_(log) {}
    std::uint32_t ActionType() const override { return 2; }
    // GetMessage shrinks length to the number of bytes it wrote into the buffer of kCapacity.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override {
        Bytes bytes(VNL_MIDIMessage::kCapacity);
        std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
        if (message) {
            message->GetMessage(bytes.data(), length);
        }
        // Without a message, length would still equal the capacity, so the bytes are cut to none.
        bytes.resize(message ? length : 0);
        log_.push_back({AxisNumber(axis), value, bytes});
    }

  private:
    std::vector<Execution>& log_;
};

// What the processor sends the configuration application, the agent's relays
// and applications, and the application taken to be running.
struct Sent : EditorLink, HostMIDIOutput, KeysetActivation {
    // Implements the three interfaces the processor sends through, and appends every outgoing call
    // to its own vector. EditorInFront and the owner lock check forward to the processor's real
    // services, so tests change those states on the real objects.
    Sent(VNL_IOProcessor& processor, EditorReports& editor)
        : processor(processor), editor(editor) {}

    bool EditorInFront() const override { return editor.EditorInFront(); }
    void ReportControl(std::uint32_t code, std::uint32_t client, std::uint32_t group,
                       std::uint32_t control, std::uint32_t axis, std::int32_t value) override {
        // The value is cast so that a whole report is one vector of unsigned numbers.
        controlStates.push_back(
            {code, client, group, control, axis, static_cast<std::uint32_t>(value)});
    }
    bool SendToRelay(std::uint32_t target, const std::uint8_t* bytes,
                     std::uint32_t length) override {
        relayed.push_back({target, Bytes(bytes, bytes + length)});
        return true;
    }
    void SendRawData(std::uint32_t signature, const std::uint8_t* bytes,
                     std::uint32_t length) override {
        toClients.push_back({signature, Bytes(bytes, bytes + length)});
    }
    // Each message arrives with one leading byte. In the tests below it is the high nibble of the
    // status byte, for example 0x0B before B0 10 01.
    void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override {
        toApplications.emplace_back(flagged, flagged + length);
    }
    // Deferred responses are not looked at here.
    void DeferResponse(const std::uint8_t*, std::size_t, bool) override {}
    bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const override {
        return processor.Services().OwnerLock().HoldsForHost(model);
    }
    void SetHUIMode(bool on) override { processor.SetHUIMode(on); }
    // Only the bundle ID stored in runningApplication counts as running; the second argument is
    // ignored.
    bool IsAplicationRunning(const char* bundleIdentifier, std::uint32_t) override {
        return runningApplication == bundleIdentifier;
    }

    VNL_IOProcessor& processor;
    EditorReports& editor;
    std::vector<std::vector<std::uint32_t>> controlStates;
    std::vector<std::pair<std::uint32_t, Bytes>> relayed;
    std::vector<std::pair<std::uint32_t, Bytes>> toClients;
    std::vector<Bytes> toApplications;
    std::string runningApplication;
};

// A processor with a small decoder: 9n cc vv is W key cc with value vv on axis
// n; En is decoded with nothing to dispatch; anything else is unknown.
// F0 7D 25 01 .. F7 counts as the unit's identity reply.
class DispatchRecorder : public VNL_IOProcessor {
  public:
    // Makes the product's factories and message builder, as the product does,
    // and records what it sends in place of its own services.
    explicit DispatchRecorder(DriverContext& context) : VNL_IOProcessor(context) {
        // Installs the product's constants and its control and action creators, as the product
        // does.
        Parts().SetDriverConstants(std::make_unique<Tessel_Driver_Constants>());
        Parts().SetControlCreator(std::make_unique<Tessel_DriverStandardControls>());
        Parts().SetActionCreator(std::make_unique<Tessel_DriverStandardActions>());
        // Points the context's editor, host MIDI output and activation at sent. sent is a member,
        // so it is already built when this body runs.
        context.SetEditor(&sent);
        context.SetHostMIDI(&sent);
        context.SetActivation(&sent);
    }
    // Its own services go back in before it goes.
    ~DispatchRecorder() override { Services().Publish(); }
    DispatchRecorder(const DispatchRecorder&) = delete;
    DispatchRecorder& operator=(const DispatchRecorder&) = delete;

    // 9n cc vv becomes a W key event with control cc, value vv and axis n. For example, 92 03 7F
    // gives control 3, value 0x7F, axis 2. Any En message gives an empty event. Any other kind, or
    // a 9n message that isn't 3 bytes long, gives nullopt and counts as unknown.
    std::optional<ControlEvent> ParseMessage(const std::uint8_t* message,
                                             std::uint32_t length) override {
        const std::uint8_t kind = message[0] >> 4;
        if (kind == 0xE) {
            return ControlEvent{};
        }
        if (kind != 0x9 || length != 3) {
            return std::nullopt;
        }
        return ControlEvent{static_cast<vnl::common::ControlGroup>(kWKeys), message[1], message[2],
                            ControlAxis{static_cast<std::uint32_t>(message[0] & 0x0F)}};
    }
    // Matches F0 at byte 0 and 25 01 at bytes 2 and 3, in messages longer than 4 bytes. Byte 1 is
    // not checked.
    bool MessageIsIDReply(const std::uint8_t* message, std::uint32_t length) override {
        return length > 4 && message[0] == 0xF0 && message[2] == 0x25 && message[3] == 0x01;
    }
    // Logs each special-function call as group, control and value.
    void HandleSpecialButtonFunction(const ControlEvent& event) override {
        special.push_back({vnl::common::Index(event.group), event.control,
                           static_cast<std::uint32_t>(event.value)});
    }
    // Feedback to the unit is not looked at here.
    void CustomQueueOutputMessage(const std::uint8_t*, std::size_t) override {}

    // Hands the model over, as the product does; the processor owns it.
    Tessel_DriverModelData& adopt(std::unique_ptr<Tessel_DriverModelData> model) {
        Tessel_DriverModelData& adopted = *model;
        Parts().SetModel(std::move(model));
        return adopted;
    }
    // Hands over a byte stream that may hold several messages. The processor frames them itself,
    // including running status.
    void feed(const Bytes& bytes) { ProcessInput(bytes.data(), bytes.size()); }
    std::vector<std::uint32_t> currentControl() {
        const CurrentControlRecord& current = CurrentControl();
        return {current.keyset, current.layer, current.group, current.control};
    }

    std::vector<std::vector<std::uint32_t>> special;
    // Built from the processor's own editor service, which EditorInFront forwards to. The
    // references below name sent's vectors, so tests can reach them through processor.
    Sent sent{*this, Services().Editor()};
    std::vector<std::vector<std::uint32_t>>& controlStates = sent.controlStates;
    std::vector<std::pair<std::uint32_t, Bytes>>& relayed = sent.relayed;
    std::vector<std::pair<std::uint32_t, Bytes>>& toClients = sent.toClients;
    std::vector<Bytes>& toApplications = sent.toApplications;
    std::string& runningApplication = sent.runningApplication;
};

class VNL_IOProcessorDispatchTest : public ::testing::Test {
  protected:
    // Installs a message zone for the pooled messages. The owner info marks the model as having an
    // owner keyset with kOwnerBundleID. The two added keysets follow the default one, at indexes 1
    // and 2.
    VNL_IOProcessorDispatchTest() {
        processor.Parts().SetMessageZone(std::make_unique<VNL_MIDIMessageZone>());
        vnl::plist::Dict owner;
        owner.set(vnl::common::VNL_Key_HasOwnerKeyset, std::int32_t{1});
        owner.set(vnl::common::VNL_Key_OwnerKeysetBundleID, std::string(kOwnerBundleID));
        model.OwnerKeysetInfoFromArchive(owner);
        model.AddKeyset(
            std::make_unique<Tessel_DriverKeyset>(&model, "Owner", kApplSignature, kOwnerBundleID));
        model.AddKeyset(std::make_unique<Tessel_DriverKeyset>(&model, "Other", kApplSignature,
                                                              "org.example.other"));
    }

    // Gives the control at the full address an action that records into log.
    void record(std::uint32_t keyset, std::uint32_t layer, std::uint32_t control,
                std::vector<Execution>& log) {
        // An ASSERT in this void helper returns only from record, so the calling test goes on and
        // fails later on its own checks.
        VNL_DriverControl* target = model.ControlAt(keyset, layer, kWKeys, control);
        ASSERT_NE(target, nullptr);
        target->SetAction(std::make_unique<RecordingAction>(target, log));
    }

    DriverContext context;
    DispatchRecorder processor{context};
    // Keysets: 0 the default, 1 the owner keyset, 2 another.
    Tessel_DriverModelData& model =
        processor.adopt(std::make_unique<Tessel_DriverModelData>(context));
    // What the editor's messages change.
    ExternalUpdates updates{context};
};

// The W key 3 control exists in keyset 2 layer 1, keyset 2 layer 0 and keyset 0 layer 1. Only the
// one in the selected keyset and layer may execute.
TEST_F(VNL_IOProcessorDispatchTest, TheSelectedKeysetAndLayerExecuteWithThePooledMessage) {
    std::vector<Execution> selected, otherLayer, otherKeyset;
    record(2, 1, 3, selected);
    record(2, 0, 3, otherLayer);
    record(0, 1, 3, otherKeyset);
    ASSERT_TRUE(model.SetSelectedKeysetIndex(2));
    ASSERT_TRUE(model.SetSelectedLayerIndex(1));

    // Running status: the second message reuses 0x92, so it is read as 92 03 00 and executes with
    // value 0 on axis 2.
    processor.feed({0x92, 0x03, 0x7F, 0x03, 0x00});

    EXPECT_EQ(selected,
              (std::vector<Execution>{{2, 0x7F, {0x92, 0x03, 0x7F}}, {2, 0, {0x92, 0x03, 0x00}}}));
    EXPECT_TRUE(otherLayer.empty());
    EXPECT_TRUE(otherKeyset.empty());
    // The last dispatched address becomes the current control, and the special function runs once
    // for each message.
    EXPECT_EQ(processor.currentControl(), (std::vector<std::uint32_t>{2, 1, kWKeys, 3}));
    EXPECT_EQ(processor.special,
              (std::vector<std::vector<std::uint32_t>>{{kWKeys, 3, 0x7F}, {kWKeys, 3, 0}}));
    EXPECT_TRUE(processor.toApplications.empty());
}

// With no control at that address, the current control is still recorded and the special function
// still runs once.
TEST_F(VNL_IOProcessorDispatchTest, AnAddressTheLayerLacksStillRecordsAndRunsTheSpecialFunction) {
    processor.feed({0x90, kNoSuchControl, 0x01});
    EXPECT_EQ(processor.currentControl(),
              (std::vector<std::uint32_t>{0, 0, kWKeys, kNoSuchControl}));
    EXPECT_EQ(processor.special.size(), 1u);
}

// The En message is decoded to nothing. The current control stays on control 1 from the first
// message, there is no second special call, and nothing goes to applications.
TEST_F(VNL_IOProcessorDispatchTest, DecodedWithNothingToDispatchDoesNothing) {
    processor.feed({0x90, 0x01, 0x01, 0xE0, 0x10, 0x20});
    EXPECT_EQ(processor.currentControl(), (std::vector<std::uint32_t>{0, 0, kWKeys, 1}));
    EXPECT_EQ(processor.special.size(), 1u);
    EXPECT_TRUE(processor.toApplications.empty());
}

// Takes every free pooled message. The next message then runs the special function but doesn't
// execute the control. Once one message is freed, the next one executes.
TEST_F(VNL_IOProcessorDispatchTest, WithoutAFreePooledMessageTheControlIsNotExecuted) {
    std::vector<Execution> log;
    record(0, 0, 1, log);
    VNL_MIDIMessageZone* zone = processor.Parts().MessageZone();
    std::vector<VNL_MIDIMessage*> taken;
    while (VNL_MIDIMessage* message = zone->UseNextFree()) {
        taken.push_back(message);
    }
    processor.feed({0x90, 0x01, 0x01});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(processor.special.size(), 1u);

    zone->Free(taken.back());
    processor.feed({0x90, 0x01, 0x02});
    EXPECT_EQ(log.size(), 1u);
    for (VNL_MIDIMessage* message : taken) {
        zone->Free(message);
    }
}

// With the editor in front, the control is reported as code, editor signature, group, control,
// axis 1 and value 1 instead of executing. It still becomes the current control and the special
// function still runs. With the editor back behind, the control executes and no further report is
// made.
TEST_F(VNL_IOProcessorDispatchTest, EditModeReportsTheControlToTheEditorInsteadOfExecutingIt) {
    std::vector<Execution> log;
    record(0, 0, 4, log);
    processor.Services().Editor().SetEditorInFront(true);
    processor.feed({0x91, 0x04, 0x01});
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(processor.controlStates, (std::vector<std::vector<std::uint32_t>>{
                                           {EditorLink::kControlStateMessage,
                                            VNL_IOProcessor::kEditorSignature, kWKeys, 4, 1, 1}}));
    EXPECT_EQ(processor.special.size(), 1u);
    EXPECT_EQ(processor.currentControl(), (std::vector<std::uint32_t>{0, 0, kWKeys, 4}));

    processor.Services().Editor().SetEditorInFront(false);
    processor.feed({0x91, 0x04, 0x00});
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(processor.controlStates.size(), 1u);
}

// With the owner application running and keyset 2 selected, keyset 2's control doesn't execute and
// the special function doesn't run, but the address still becomes the current control.
TEST_F(VNL_IOProcessorDispatchTest, TheOwnerKeysetsLockStopsExecutionWhileItsApplicationRuns) {
    std::vector<Execution> owner, other;
    record(1, 0, 2, owner);
    record(2, 0, 2, other);
    processor.runningApplication = kOwnerBundleID;
    ASSERT_TRUE(model.SetSelectedKeysetIndex(2));

    processor.feed({0x90, 0x02, 0x01, 0xA0, 0x10, 0x20});
    EXPECT_TRUE(other.empty());
    EXPECT_TRUE(processor.special.empty());
    EXPECT_EQ(processor.currentControl(), (std::vector<std::uint32_t>{2, 0, kWKeys, 2}));
    // What no decoder takes still goes out.
    EXPECT_EQ(processor.toApplications, (std::vector<Bytes>{{0x0A, 0xA0, 0x10, 0x20}}));

    // While the lock holds the model only records a selection; the owner
    // keyset selected again ends the lock.
    processor.runningApplication.clear();
    // The selection is made while the owner application isn't running. The application is marked
    // running again only after it.
    ASSERT_TRUE(model.SetSelectedKeysetIndex(1));
    processor.runningApplication = kOwnerBundleID;
    processor.feed({0x90, 0x02, 0x01});
    EXPECT_EQ(owner.size(), 1u);
    EXPECT_EQ(processor.special.size(), 1u);
}

// Keyset 2 has an Ethernet port, so unknown messages are relayed to its TargetID. B0 10 01 F8 is
// split into the controller message and the single F8 byte. Each piece goes to the relay, to the
// clients under kApplSignature, and to applications with its leading byte.
TEST_F(VNL_IOProcessorDispatchTest, AnUnknownMessageGoesToTheRelayTheClientsAndApplications) {
    VNL_DriverKeyset* relayed = model.KeysetAt(2);
    relayed->SetEthernetPort(9000);
    ASSERT_TRUE(model.SetSelectedKeysetIndex(2));

    processor.feed({0xB0, 0x10, 0x01, 0xF8});

    const Bytes controller{0xB0, 0x10, 0x01};
    EXPECT_EQ(processor.relayed,
              (std::vector<std::pair<std::uint32_t, Bytes>>{{relayed->TargetID(), controller},
                                                            {relayed->TargetID(), {0xF8}}}));
    EXPECT_EQ(processor.toClients, (std::vector<std::pair<std::uint32_t, Bytes>>{
                                       {kApplSignature, controller}, {kApplSignature, {0xF8}}}));
    EXPECT_EQ(processor.toApplications,
              (std::vector<Bytes>{{0x0B, 0xB0, 0x10, 0x01}, {0x0F, 0xF8}}));

    // Without a relay the bytes still reach clients and applications.
    ASSERT_TRUE(model.SetSelectedKeysetIndex(1));
    // Keyset 1 has no port, so the count of relayed messages stays at 2 while clients and
    // applications get one more each.
    processor.feed({0xB0, 0x10, 0x02});
    EXPECT_EQ(processor.relayed.size(), 2u);
    EXPECT_EQ(processor.toClients.size(), 3u);
    EXPECT_EQ(processor.toApplications.size(), 3u);
}

// An identity reply goes nowhere unless a forward was asked for. SetForwardNextIDReply lets
// exactly one reply through and then clears itself.
TEST_F(VNL_IOProcessorDispatchTest, AnIdentityReplyReachesApplicationsOnlyWhenOneAskedForIt) {
    const Bytes reply{0xF0, 0x7D, 0x25, 0x01, 0x01, 0x16, 0xF7};
    processor.feed(reply);
    EXPECT_TRUE(processor.toApplications.empty());
    EXPECT_TRUE(processor.toClients.empty());

    processor.Handshake().SetForwardNextIDReply(true);
    processor.feed(reply);
    EXPECT_EQ(processor.toApplications.size(), 1u);
    EXPECT_FALSE(processor.Handshake().ForwardNextIDReply());

    processor.feed(reply);
    EXPECT_EQ(processor.toApplications.size(), 1u);
}

// --- Host MIDI and the editor -------------------------------------------------

const Bytes kHUIPing{0x90, 0x00, 0x00};

// The added keyset takes index 3, and keyset 2 is switched to HUI emulation. HUI mode is cleared
// before each case, so each one starts from off. Only the exact 3-byte ping counts: a longer or
// shorter message sets nothing and doesn't pass.
TEST_F(VNL_IOProcessorDispatchTest, TheHUIPingSetsHUIModeAndPassesOnlyForProTools) {
    model.AddKeyset(std::make_unique<Tessel_DriverKeyset>(
        &model, "Pro Tools", VNL_DriverKeyset::kProToolsSignature, "org.example.pt"));
    model.KeysetAt(2)->SetEmulationMode(VNL_DriverKeyset::kHUIEmulationMode);
    struct Case {
        std::uint32_t keyset;
        Bytes message;
        bool passes, hui;
    } const cases[] = {
        {3, kHUIPing, true, true},
        {2, kHUIPing, false, true},  // the keyset's own HUI emulation answers
        {0, kHUIPing, false, false},
        {3, {0x90, 0x00, 0x00, 0x00}, false, false},
        {3, {0x90, 0x00}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyset);
        ASSERT_TRUE(model.SetSelectedKeysetIndex(c.keyset));
        processor.SetHUIMode(false);
        EXPECT_EQ(processor.PassThisMessage(c.message.data(),
                                            static_cast<std::uint32_t>(c.message.size())),
                  c.passes);
        EXPECT_EQ(processor.HUIModeActive(), c.hui);
    }
}

// PreprocessOutput returns the number of bytes written to out. A Pro Tools keyset is selected, and
// the ping passes until a refresh finds the owner application running; after that nothing at all
// is written.
TEST_F(VNL_IOProcessorDispatchTest, NothingReachesTheUnitWhileTheOwnerKeysetsLockHolds) {
    model.AddKeyset(std::make_unique<Tessel_DriverKeyset>(
        &model, "Pro Tools", VNL_DriverKeyset::kProToolsSignature, "org.example.pt"));
    ASSERT_TRUE(model.SetSelectedKeysetIndex(3));
    vnl::midi::PacketList packets;
    packets.add(0, kHUIPing);
    std::uint8_t out[64];
    EXPECT_EQ(processor.PreprocessOutput(packets, out, sizeof out), kHUIPing.size());
    // Host MIDI reads the answer of the last front-application check.
    processor.runningApplication = kOwnerBundleID;
    EXPECT_EQ(processor.PreprocessOutput(packets, out, sizeof out), kHUIPing.size());
    processor.Services().OwnerLock().Refresh(&model);
    EXPECT_EQ(processor.PreprocessOutput(packets, out, sizeof out), 0u);
}

// Sends a control selection as the editor does. A selection in range becomes the current control.
// Group 31 and control 240 are out of range and leave the earlier selection unchanged.
TEST_F(VNL_IOProcessorDispatchTest, TheEditorsSelectionBecomesTheCurrentControlWithinRange) {
    const auto select = [&](std::uint32_t group, std::uint32_t control) {
        vnl::common::SControlSpec spec(group, control, 1, 0);
        updates.HandleExternalMessage(vnl::common::message::kControlState, spec.Serialize());
        return processor.currentControl();
    };
    EXPECT_EQ(select(kWKeys, 4), (std::vector<std::uint32_t>{0, 0, kWKeys, 4}));
    EXPECT_EQ(select(31, 4), (std::vector<std::uint32_t>{0, 0, kWKeys, 4}));
    EXPECT_EQ(select(kWKeys, 240), (std::vector<std::uint32_t>{0, 0, kWKeys, 4}));
}

// Selecting keyset 2 resets the layer to 0. Layer 3 is accepted, while keyset 3 and layer 4 don't
// exist and change nothing. A 2-byte payload is ignored, and edit mode stays on throughout.
TEST_F(VNL_IOProcessorDispatchTest, TheEditorPicksKeysetAndLayerWithinRangeAndKeepsEditMode) {
    processor.Services().Editor().SetEditorInFront(true);
    const auto edit = [&](std::uint32_t code, std::uint32_t index) {
        if (code == vnl::common::message::kEditKeyset) {
            vnl::common::SKeysetIndexSpec spec(index);
            updates.HandleExternalMessage(code, spec.Serialize());
        } else {
            vnl::common::SLayerIndexSpec spec(index);
            updates.HandleExternalMessage(code, spec.Serialize());
        }
        return std::pair{model.SelectedKeysetIndex(), model.SelectedLayerIndex()};
    };
    using vnl::common::message::kEditKeyset;
    using vnl::common::message::kEditLayer;
    EXPECT_EQ(edit(kEditKeyset, 2), std::pair(2u, 0u));
    EXPECT_EQ(edit(kEditLayer, 3), std::pair(2u, 3u));
    EXPECT_EQ(edit(kEditKeyset, 3), std::pair(2u, 3u)) << "no keyset 3";
    EXPECT_EQ(edit(kEditLayer, 4), std::pair(2u, 3u)) << "no layer 4";
    const std::uint8_t shortPayload[] = {0, 0};
    updates.HandleExternalMessage(kEditKeyset, shortPayload);
    EXPECT_EQ(model.SelectedKeysetIndex(), 2u);
    EXPECT_TRUE(processor.Services().Editor().EditorInFront());
}

}  // namespace
