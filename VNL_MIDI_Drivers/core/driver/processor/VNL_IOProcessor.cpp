#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"

#include <algorithm>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/EditorLink.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "platform/log/Log.h"

VNL_IOProcessor::VNL_IOProcessor(DriverContext& context)
    : VNLMasterTimerAutoClient(context.MasterTimer(), kTimerInterval),
      context_(context),
      services_(context, *this),
      parts_(context, *this, services_.Editor()) {
    context_.SetIOProcessor(this);
    services_.Publish();
    // The observer is asked at every check; it calls nothing back.
    CFWorkspace_StartObservingFrontApplication(context_.FrontAppObserver(), {});
    CheckForProcessChange();
}

// What this processor put in the context leaves it before the parts go; the
// services leave it too, and are themselves gone only after the parts.
VNL_IOProcessor::~VNL_IOProcessor() {
    // First, so that no message reaches the parts below while they go.
    parts_.DropMessenger();
    if (context_.IOProcessor() == this) {
        context_.SetIOProcessor(nullptr);
        services_.Withdraw();
        context_.SetEvents(nullptr);
    }
}

std::unique_ptr<VNL_DriverModelData> VNL_IOProcessor::BuildPendingModel() {
    return nullptr;
}

// Messages from the configuration application that waited go in with the
// model; then the keyset is chosen at once rather than at the next periodic
// check, and only then do the waiting controls run.
void VNL_IOProcessor::InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model) {
    parts_.InstallBuiltModel(std::move(model));
    CheckForProcessChange();
    dispatch_.RunHeld();
}

// Nothing goes out before the connection has come up once; then the unit is
// asked who it is until it answers, told once to enter host mode, and from
// then on the application in front is looked at every sixth run.
void VNL_IOProcessor::TimerWorkTask(void*) {
    VNLMIDIDriverBase* driver = context_.Driver();
    if (!driver || !driver->OkayToWrite()) {
        return;
    }
    if (!handshake_.IdentityConfirmed()) {
        SendIDRequest();
        return;
    }
    if (!handshake_.HostModeSent()) {
        handshake_.SetHostModeSent(true);
        SendHostModeCommand();
        return;
    }
    if (frontCheck_.Due(Settled())) {
        CheckForProcessChange();
    }
    output_.SendRun();
}

double VNL_IOProcessor::TriggerInterval() {
    return Settled() ? kSettledInterval : kTimerInterval;
}

void VNL_IOProcessor::ProcessInput(const std::uint8_t* bytes, std::size_t length) {
    dispatch_.SetOwnerLockHolds(services_.OwnerLock().HoldsForInput(parts_.Model()));
    framing_.Take(bytes, length);
    dispatch_.SetOwnerLockHolds(false);
}

void VNL_IOProcessor::DispatchFramedMessages() {
    std::uint8_t frame[kFrameSize];
    while (const std::uint32_t length = NextMessageInBuffer(frame)) {
        DispatchInputMessage(frame, length);
    }
}

// The base decodes nothing.
std::optional<ControlEvent> VNL_IOProcessor::ParseMessage(const std::uint8_t*, std::uint32_t) {
    return std::nullopt;
}

void VNL_IOProcessor::DispatchInputMessage(const std::uint8_t* message, std::uint32_t length) {
    const std::optional<ControlEvent> event = ParseMessage(message, length);
    if (dispatch_.Decoded(event, message, length)) {
        HandleSpecialButtonFunction(*event);
    }
}

void VNL_IOProcessor::HandleUnknownInputMessage(const std::uint8_t* message, std::uint32_t length) {
    if (MessageIsIDReply(message, length)) {
        // The driver's own identity requests get replies too; those stop here.
        if (!handshake_.ForwardNextIDReply()) {
            return;
        }
        handshake_.SetForwardNextIDReply(false);
    }
    const VNL_DriverModelData* model = parts_.Model();
    const VNL_DriverKeyset* keyset = model ? model->SelectedKeyset() : nullptr;
    EditorLink& editor = context_.Editor();
    if (keyset && keyset->ConnectViaEthernet()) {
        editor.SendToRelay(keyset->TargetID(), message, length);
    }
    editor.SendRawData(keyset ? keyset->Signature() : 0, message, length);
    // A message of its own rather than a pooled one: this one is only
    // converted, and the conversion must not fail for an exhausted pool.
    VNL_MIDIMessage converted;
    converted.SetMessage(message, length);
    std::uint8_t flagged[VNL_MIDIMessage::kCapacity];
    std::uint32_t flaggedLength = sizeof flagged;
    converted.GetMessageWithFlag(flagged, flaggedLength);
    HostMIDIOutput* host = context_.HostMIDI();
    if (flaggedLength > 0 && host) {
        host->MIDIToHost(flagged, flaggedLength);
    }
}

std::uint32_t VNL_IOProcessor::PreprocessOutput(const vnl::midi::PacketList& packets,
                                                std::uint8_t* out, std::uint32_t capacity) {
    VNL_DriverModelData* model = parts_.Model();
    return hostOutput_.Preprocess(packets, {out, capacity},
                                  model && services_.OwnerLock().HoldsForHost(*model));
}

bool VNL_IOProcessor::PassThisMessage(const std::uint8_t* message, std::uint32_t length) {
    if (message == nullptr ||
        !std::equal(kHUIPing.begin(), kHUIPing.end(), message, message + length)) {
        return false;
    }
    const VNL_DriverModelData* model = parts_.Model();
    const VNL_DriverKeyset* keyset = model ? model->SelectedKeyset() : nullptr;
    if (keyset == nullptr) {
        return false;
    }
    if (keyset->EmulationMode() == VNL_DriverKeyset::kHUIEmulationMode) {
        huiMode_ = true;
        return false;
    }
    if (keyset->Signature() == VNL_DriverKeyset::kProToolsSignature) {
        huiMode_ = true;
        return true;
    }
    return false;
}

void VNL_IOProcessor::SetHUIMode(bool on) {
    const bool wasOn = std::exchange(huiMode_, on);
    if (wasOn && !on) {
        SendHostModeCommand();
    }
}

void VNL_IOProcessor::QueueOutputMessage(const std::uint8_t* bytes, std::uint32_t length) {
    DispatchOutputMessage(bytes, length);
}

void VNL_IOProcessor::CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) {
    DispatchOutputMessage(bytes, length);
}

void VNL_IOProcessor::DispatchOutputMessage(const std::uint8_t* bytes, std::size_t length) {
    if (VNLMIDIDriverBase* driver = context_.Driver()) {
        driver->MIDIToHardware(bytes, length);
    }
}

// Without a messenger there are no application clients to tell.
void VNL_IOProcessor::SendConnectStateMessage() {
    if (VNL_Messenger* messenger = context_.Messenger()) {
        messenger->SendConnectStateMessage(EditorSignature(), HandleConnectStatusRequest());
    }
}

bool VNL_IOProcessor::HandleConnectStatusRequest() {
    VNLMIDIDriverBase* driver = context_.Driver();
    return driver != nullptr && driver->IsConnected();
}

// ---------------------------------------------------------------------------
// Front application and keyset choice

void VNL_IOProcessor::CheckForProcessChange() {
    frontCheck_.Check();
}

void VNL_IOProcessor::SendCurrentControlInfoMessage() {
    VNL_Messenger* messenger = context_.Messenger();
    if (!messenger) {
        return;
    }
    vnl::common::SCurrentControlInfoSpec record(current_.keyset, current_.layer, current_.group,
                                                current_.control);
    messenger->SendCFMessage(vnl::common::message::kCurrentControl, EditorSignature(), record);
}

void VNL_IOProcessor::HandleFCPXClipChange(std::string_view clipName) {
    if (VNL_DriverModelData* model = parts_.Model()) {
        VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model, clipName);
    }
}

void VNL_IOProcessor::HandleFCPXTimelineTimecodeChange(std::string_view timecode) {
    if (VNL_DriverModelData* model = parts_.Model()) {
        VNL_DriverBuiltInTimecodeDisplayAction::TimecodeChanged(*model, timecode);
    }
}
