#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"

#include <algorithm>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/EditorLink.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

VNL_IOProcessor::VNL_IOProcessor(DriverContext& context)
    : VNLMasterTimerAutoClient(context.MasterTimer(), kTimerInterval),
      context_(context),
      services_(context, *this),
      parts_(context, *this, services_.Editor()) {
    context_.SetIOProcessor(this);
    services_.Publish();
    CFWorkspace_StartObservingFrontApplication(context_.FrontAppObserver(),
                                               &VNL_IOProcessor::FrontAppChangedCallbackEntry);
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
    RunHeldInput();
}

void VNL_IOProcessor::HoldInput(const ControlEvent& event, const std::uint8_t* message,
                                std::uint32_t length) {
    if (heldInput_.Count() == 0 && heldInput_.Dropped() == 0) {
        vnl::log::info(
            "input from the unit waits until the stored model is ready and the application in "
            "front has its keyset");
    }
    heldInput_.Hold(event, message, length);
}

void VNL_IOProcessor::RunHeldInput() {
    if (heldInput_.Count() == 0) {
        return;
    }
    if (!parts_.Model()) {
        heldInput_.DropAll("there is no stored model to run them");
        return;
    }
    vnl::log::info(
        "running %zu control message(s) from the unit that came before the stored model was "
        "ready",
        heldInput_.Count());
    ownerKeysetLock_ = services_.OwnerLock().HoldsForInput(parts_.Model());
    while (std::optional<HeldUnitInput::Message> held = heldInput_.TakeOldest()) {
        if (DispatchControl(held->event, held->bytes.data(), held->length)) {
            HandleSpecialButtonFunction(held->event);
        }
    }
    ownerKeysetLock_ = false;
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
    // A settled run stands for the runs it took the place of.
    frontAppCountdown_ -= Settled() ? kFrontAppCheckRuns : 1;
    if (frontAppCountdown_ <= 0) {
        CheckForProcessChange();
        frontAppCountdown_ = kFrontAppCheckRuns;
    }
    if (outputQueue_.Busy()) {
        for (int i = 0; i < kQueuedMessagesPerRun; ++i) {
            SendNextQElem();
        }
    }
}

double VNL_IOProcessor::TriggerInterval() {
    return Settled() ? kSettledInterval : kTimerInterval;
}

void VNL_IOProcessor::ProcessInput(const std::uint8_t* bytes, std::size_t length) {
    ownerKeysetLock_ = services_.OwnerLock().HoldsForInput(parts_.Model());
    auto nothingLeftToFrame = [this] {
        return pendingCursor_ == pendingEnd_ && inputRing_.BytesRemaining() == 0;
    };
    std::size_t done = 0;
    if (nothingLeftToFrame()) {
        done = FrameInPlace(bytes, length);
    }
    if (done < length || !nothingLeftToFrame()) {
        FrameThroughRing(bytes + done, length - done);
    }
    ownerKeysetLock_ = false;
}

// With nothing left from earlier reads, the read itself is framed where it
// lies: the bytes are copied neither into the ring nor out of it. The number
// of bytes framed; what a framer that stopped early left goes to the ring.
std::size_t VNL_IOProcessor::FrameInPlace(const std::uint8_t* bytes, std::size_t length) {
    const std::uint8_t* end = bytes + length;
    pendingCursor_ = bytes;
    pendingEnd_ = end;
    DispatchFramedMessages();
    // Once the read is used up, framing moves on to the (empty) ring and
    // leaves the read's range.
    const std::size_t done =
        pendingEnd_ == end ? static_cast<std::size_t>(pendingCursor_ - bytes) : length;
    pendingCursor_ = pendingEnd_ = pending_.data();
    return done;
}

void VNL_IOProcessor::FrameThroughRing(const std::uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    // One pass even for no bytes: framing an earlier input may have stopped
    // early (a subclass's framer, a busy ring).
    do {
        const std::size_t taken = inputRing_.AddWhatFits(bytes + done, length - done);
        DispatchFramedMessages();
        if (taken == 0 && done < length) {
            droppedInput_.add(length - done, "the input ring is full or busy");
            break;
        }
        done += taken;
    } while (done < length);
}

void VNL_IOProcessor::DispatchFramedMessages() {
    std::uint8_t frame[kFrameSize];
    while (const std::uint32_t length = NextMessageInBuffer(frame)) {
        DispatchInputMessage(frame, length);
    }
}

std::uint32_t VNL_IOProcessor::FrameFromRing(std::uint8_t* frame) {
    for (;;) {
        pendingCursor_ = pending_.data();
        pendingEnd_ = pendingCursor_ + inputRing_.GetBytes(pending_.data(), pending_.size());
        if (pendingCursor_ == pendingEnd_) {
            return 0;
        }
        if (const std::uint32_t length = framer_.Next(pendingCursor_, pendingEnd_, frame)) {
            return length;
        }
    }
}

// The base decodes nothing.
std::optional<ControlEvent> VNL_IOProcessor::ParseMessage(const std::uint8_t*, std::uint32_t) {
    return std::nullopt;
}

void VNL_IOProcessor::DispatchInputMessage(const std::uint8_t* message, std::uint32_t length) {
    const std::optional<ControlEvent> event = ParseMessage(message, length);
    if (DispatchDecoded(event, message, length)) {
        HandleSpecialButtonFunction(*event);
    }
}

void VNL_IOProcessor::DispatchUnrecognised(const std::uint8_t* message, std::uint32_t length) {
    if (trace_.On()) {
        if (MessageIsIDReply(message, length)) {
            trace_.IdentityReply(message, length);
        } else {
            trace_.Unrecognised(message, length);
        }
    }
    HandleUnknownInputMessage(message, length);
}

void VNL_IOProcessor::ReportToEditor(const ControlEvent& event) {
    if (trace_.On()) {
        trace_.ToEditor();
    }
    context_.Editor().ReportControl(EditorLink::kControlStateMessage, EditorSignature(),
                                    vnl::common::Index(event.group), event.control,
                                    AxisNumber(event.axis), event.value);
}

void VNL_IOProcessor::ExecuteControl(const VNL_DriverModelData& model, const ControlEvent& event,
                                     const std::uint8_t* message, std::uint32_t length) {
    VNL_DriverControl* target = model.ControlAt(vnl::common::Index(event.group), event.control);
    if (!target) {
        trace_.NoControl(model);
        return;
    }
    VNL_MIDIMessageZone* zone = parts_.MessageZone();
    if (!zone) {
        return;
    }
    const VNL_EventPoster* poster = parts_.EventPoster();
    const std::uint64_t undeliveredBefore = poster != nullptr ? poster->Undelivered() : 0;
    VNL_MIDIMessage* pooled = zone->UseNextFree();
    if (!pooled) {
        VNL_LOG_LIMITED(LOG_DEBUG,
                        "VNL_IOProcessor: no free message; group %u control %u not executed",
                        vnl::common::Index(event.group), event.control);
        return;
    }
    pooled->SetMessage(message, length);
    target->Execute(event.value, event.axis, pooled);
    zone->Free(pooled);
    // Told after the action, which alone shows whether its events arrived.
    trace_.Runs(model, *target, poster != nullptr && !poster->Delivers(),
                poster != nullptr ? poster->Undelivered() - undeliveredBefore : 0);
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

void VNL_IOProcessor::GetCurrentControlInfo(std::uint32_t& keyset, std::uint32_t& layer,
                                            std::uint32_t& group, std::uint32_t& control) {
    keyset = current_.keyset;
    layer = current_.layer;
    group = current_.group;
    control = current_.control;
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

void VNL_IOProcessor::SendNextQElem() {
    outputQueue_.SendNext([this](std::span<const std::uint8_t> element) {
        DispatchOutputMessage(element.data(), element.size());
    });
}

void VNL_IOProcessor::SendOutputQueue() {
    if (outputQueue_.Count() == 0) {
        return;
    }
    for (int i = 0; i < kQueuedMessagesPerRun; ++i) {
        SendNextQElem();
    }
    // The rest leaves two per run, at the short interval.
    if (outputQueue_.Busy()) {
        WakeMasterTimer();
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
    VNL_DriverModelData* model = parts_.Model();
    if (!model) {
        return;
    }
    services_.OwnerLock().Refresh(model);
    std::uint32_t signature = VNL_Driver_FrontAppObserver::kNoSignature;
    std::string bundleIdentifier;
    if (!CFWorkspace_FrontApplicationSignatureAndID(context_.FrontAppObserver(), signature,
                                                    bundleIdentifier)) {
        return;
    }
    EditorReports& editor = services_.Editor();
    const bool wasEdit = editor.EditorInFront();
    if (wasEdit && signature != EditorSignature()) {
        editor.SetEditorInFront(false);
        vnl::log::info("edit mode: the configuration application went to the back");
    }
    if (editor.EditorInFront()) {
        return;
    }
    if (signature == EditorSignature()) {
        EnterEditMode();
        keysetCheckForced_ = false;
        return;
    }
    // What the surface holds (keys, a drag) was meant for the application
    // that went to the back, even when the new one shares its keyset.
    context_.Terminations().RunTerminator();
    const std::optional<std::uint32_t> next =
        frontKeysets_.KeysetOf(*model, signature, bundleIdentifier);
    if (!next) {
        return;
    }
    if (keysetCheckForced_ || *next != model->SelectedKeysetIndex() || wasEdit) {
        model->SetSelectedKeysetIndex(*next);
        const VNL_DriverKeyset* keyset = model->KeysetAt(*next);
        vnl::log::info("front application \"%s\" (%s): keyset %u \"%s\"", bundleIdentifier.c_str(),
                       vnl::plist::fourCCToString(signature).c_str(), *next,
                       keyset ? keyset->Name().c_str() : "");
    }
    keysetCheckForced_ = false;
}

// The configuration application shows the control last operated, on the
// keyset it belongs to. Whatever the old keyset holds is let go first: the
// user is about to edit, not to type.
void VNL_IOProcessor::EnterEditMode() {
    services_.Editor().SetEditorInFront(true);
    vnl::log::info("edit mode: the configuration application is in front");
    context_.Terminations().RunTerminator();
    SendCurrentControlInfoMessage();
    parts_.Model()->SetSelectedKeysetIndex(current_.keyset);
}

void VNL_IOProcessor::FrontAppChangedCallback(std::uint32_t, std::string_view) {}

void VNL_IOProcessor::FrontAppChangedCallbackEntry(std::uint32_t, std::string_view) {}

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
