#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"

#include <algorithm>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInLCDDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverBuiltInTimecodeDisplayAction.h"
#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_FCPX_ColorBoardPointCalculator.h"
#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverStandardControls.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

VNL_IOProcessor::VNL_IOProcessor(DriverContext& context)
    : VNLMasterTimerAutoClient(context.MasterTimer(), kTimerInterval), context_(context) {
    context_.SetIOProcessor(this);
    PublishServices(this);
    CFWorkspace_StartObservingFrontApplication(context_.FrontAppObserver(),
                                               &VNL_IOProcessor::FrontAppChangedCallbackEntry);
    CheckForProcessChange();
}

// What this processor put in the context leaves it before the parts go.
VNL_IOProcessor::~VNL_IOProcessor() {
    if (messenger_ && context_.Messenger() == messenger_.get()) {
        context_.SetMessenger(nullptr);
    }
    // First, so that no message reaches the parts below while they go.
    messenger_.reset();
    if (context_.IOProcessor() == this) {
        context_.SetIOProcessor(nullptr);
        PublishServices(nullptr);
        context_.SetEvents(nullptr);
    }
    if (messageZone_ && context_.MessageZone() == messageZone_.get()) {
        context_.SetMessageZone(nullptr);
    }
    if (model_ && context_.ModelData() == model_.get()) {
        context_.SetModelData(nullptr);
    }
    if (actionCreator_ && context_.ActionCreator() == actionCreator_.get()) {
        context_.SetActionCreator(nullptr);
    }
    if (controlCreator_ && context_.ControlCreator() == controlCreator_.get()) {
        context_.SetControlCreator(nullptr);
    }
    if (constants_ && context_.DriverConstants() == constants_.get()) {
        context_.SetDriverConstants(nullptr);
    }
}

// One processor at a time serves the model and the actions; null takes its
// services out again.
void VNL_IOProcessor::PublishServices(VNL_IOProcessor* processor) {
    context_.SetUnitOutput(processor);
    context_.SetHostMIDI(processor);
    context_.SetEditor(processor ? &editor_ : nullptr);
    context_.SetActivation(processor);
    context_.SetTerminations(processor);
    context_.SetMouse(processor);
    context_.SetProcedures(processor);
}

void VNL_IOProcessor::SetModel(std::unique_ptr<VNL_DriverModelData> model) {
    model_ = std::move(model);
    context_.SetModelData(model_.get());
}

std::unique_ptr<VNL_DriverModelData> VNL_IOProcessor::BuildPendingModel() {
    return nullptr;
}

void VNL_IOProcessor::InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model) {
    SetModel(std::move(model));
    if (Messenger()) {
        Messenger()->ModelInstalled();
    }
}

void VNL_IOProcessor::SetDriverConstants(std::unique_ptr<VNL_Driver_Constants> constants) {
    constants_ = std::move(constants);
    context_.SetDriverConstants(constants_.get());
}

void VNL_IOProcessor::SetMessageZone(std::unique_ptr<VNL_MIDIMessageZone> zone) {
    messageZone_ = std::move(zone);
    context_.SetMessageZone(messageZone_.get());
}

void VNL_IOProcessor::SetActionCreator(std::unique_ptr<VNL_DriverStandardActions> creator) {
    actionCreator_ = std::move(creator);
    context_.SetActionCreator(actionCreator_.get());
}

void VNL_IOProcessor::SetControlCreator(std::unique_ptr<VNL_DriverStandardControls> creator) {
    controlCreator_ = std::move(creator);
    context_.SetControlCreator(controlCreator_.get());
}

VNL_Messenger* VNL_IOProcessor::Messenger() const {
    return context_.Messenger();
}

void VNL_IOProcessor::SetMessenger(std::unique_ptr<VNL_Messenger> messenger) {
    messenger_ = std::move(messenger);
    context_.SetMessenger(messenger_.get());
    editor_.SetPorts(messenger_ ? &messenger_->Ports() : nullptr);
}

// Nothing goes out before the connection has come up once; then the unit is
// asked who it is until it answers, told once to enter host mode, and from
// then on the application in front is looked at every sixth run.
void VNL_IOProcessor::TimerWorkTask(void*) {
    VNLMIDIDriverBase* driver = context_.Driver();
    if (!driver || !driver->OkayToWrite()) {
        return;
    }
    if (!identityConfirmed_) {
        SendIDRequest();
        return;
    }
    if (!hostModeSent_) {
        hostModeSent_ = true;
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

void VNL_IOProcessor::SetIdentityConfirmed(bool confirmed) {
    identityConfirmed_ = confirmed;
    if (!confirmed) {
        Unsettled();
    }
}

void VNL_IOProcessor::SetHostModeSent(bool sent) {
    hostModeSent_ = sent;
    if (!sent) {
        Unsettled();
    }
}

void VNL_IOProcessor::ProcessInput(const std::uint8_t* bytes, std::size_t length) {
    ownerKeysetLock_ = OwnerKeysetLockHolds();
    std::size_t done = 0;
    if (NothingLeftToFrame()) {
        done = FrameInPlace(bytes, length);
    }
    if (done < length || !NothingLeftToFrame()) {
        FrameThroughRing(bytes + done, length - done);
    }
    ownerKeysetLock_ = false;
}

bool VNL_IOProcessor::NothingLeftToFrame() const {
    return pendingCursor_ == pendingEnd_ && inputRing_.BytesRemaining() == 0;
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
        const std::size_t taken = AppendToInputRing(bytes + done, length - done);
        DispatchFramedMessages();
        if (taken == 0 && done < length) {
            droppedInput_.add(length - done, "the input ring is full or busy");
            break;
        }
        done += taken;
    } while (done < length);
}

bool VNL_IOProcessor::OwnerKeysetLockHolds() {
    VNL_DriverModelData* model = model_.get();
    if (!model || !model->HasOwnerKeyset()) {
        return false;
    }
    const std::string& owner = model->OwnerBundleID();
    return IsAplicationRunning(owner.c_str(), model->OwnerSignature()) &&
           model->SelectedKeysetIndex() != model->KeysetIndexForBundleID(owner);
}

std::size_t VNL_IOProcessor::AppendToInputRing(const std::uint8_t* bytes, std::size_t length) {
    const std::size_t room = vnl::common::CCircularBuffer::kMaxHeld - inputRing_.BytesRemaining();
    const std::size_t piece = std::min(length, room);
    if (piece == 0 || !inputRing_.AddBytes(bytes, piece)) {
        return 0;
    }
    return piece;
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

void VNL_IOProcessor::TraceDecoded(const ControlEvent& event) {
    trace_.Decoded(
        UnitNameForTrace(), event,
        model_ ? model_->ControlAt(vnl::common::Index(event.group), event.control) : nullptr);
}

void VNL_IOProcessor::ReportToEditor(const ControlEvent& event) {
    if (trace_.On()) {
        trace_.ToEditor();
    }
    SendControlStateMessage(EditorLink::kControlStateMessage, EditorSignature(),
                            vnl::common::Index(event.group), event.control, event.axis,
                            event.value);
}

void VNL_IOProcessor::RecordSelection() {
    currentControl_.keyset = model_->SelectedKeysetIndex();
    currentControl_.layer = model_->SelectedLayerIndex();
}

void VNL_IOProcessor::ExecuteControl(const VNL_DriverModelData& model, const ControlEvent& event,
                                     const std::uint8_t* message, std::uint32_t length) {
    VNL_DriverControl* target = model.ControlAt(vnl::common::Index(event.group), event.control);
    if (!target) {
        trace_.NoControl(model);
        return;
    }
    if (!messageZone_) {
        return;
    }
    trace_.Runs(model, *target);
    VNL_MIDIMessage* pooled = messageZone_->UseNextFree();
    if (!pooled) {
        VNL_LOG_LIMITED(LOG_DEBUG,
                        "VNL_IOProcessor: no free message; group %u control %u not executed",
                        vnl::common::Index(event.group), event.control);
        return;
    }
    pooled->SetMessage(message, length);
    target->Execute(event.value, event.axis, pooled);
    messageZone_->Free(pooled);
}

void VNL_IOProcessor::HandleUnknownInputMessage(const std::uint8_t* message, std::uint32_t length) {
    if (MessageIsIDReply(message, length)) {
        // The driver's own identity requests get replies too; those stop here.
        if (!forwardNextIDReply_) {
            return;
        }
        forwardNextIDReply_ = false;
    }
    const VNL_DriverModelData* model = model_.get();
    const VNL_DriverKeyset* keyset = model ? model->SelectedKeyset() : nullptr;
    if (keyset && keyset->ConnectViaEthernet()) {
        SendServerMessage(keyset->TargetID(), message, length);
    }
    SendRawDataMessage(keyset ? keyset->Signature() : 0, message, length);
    SendToApplications(message, length);
}

void VNL_IOProcessor::SendToApplications(const std::uint8_t* message, std::uint32_t length) {
    // A message of its own rather than a pooled one: this one is only
    // converted, and the conversion must not fail for an exhausted pool.
    VNL_MIDIMessage converted;
    converted.SetMessage(message, length);
    std::uint8_t flagged[VNL_MIDIMessage::kCapacity];
    std::uint32_t flaggedLength = sizeof flagged;
    converted.GetMessageWithFlag(flagged, flaggedLength);
    if (flaggedLength > 0) {
        MIDIToHost(flagged, flaggedLength);
    }
}

void VNL_IOProcessor::MIDIToHost(const std::uint8_t* flagged, std::size_t length) {
    if (VNLMIDIDriverBase* driver = context_.Driver()) {
        driver->MIDIToHost(flagged, length);
    }
}

void VNL_IOProcessor::DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) {
    if (VNLMIDIDriverBase* driver = context_.Driver()) {
        driver->DeferResponse(flagged, length, fireNow);
    }
}

void VNL_IOProcessor::RefreshOwnerApplicationRunning(VNL_DriverModelData* model) {
    ownerApplicationRunning_ =
        model && model->HasOwnerKeyset() &&
        IsAplicationRunning(model->OwnerBundleID().c_str(), model->OwnerSignature());
}

bool VNL_IOProcessor::OwnerLockHoldsForHost(VNL_DriverModelData& model) const {
    return ownerApplicationRunning_ && model.HasOwnerKeyset() &&
           model.SelectedKeysetIndex() != model.KeysetIndexForBundleID(model.OwnerBundleID());
}

void VNL_IOProcessor::GetCurrentControlInfo(std::uint32_t& keyset, std::uint32_t& layer,
                                            std::uint32_t& group, std::uint32_t& control) {
    keyset = currentControl_.keyset;
    layer = currentControl_.layer;
    group = currentControl_.group;
    control = currentControl_.control;
}

std::uint32_t VNL_IOProcessor::PreprocessOutput(const vnl::midi::PacketList& packets,
                                                std::uint8_t* out, std::uint32_t capacity) {
    return hostOutput_.Preprocess(packets, {out, capacity},
                                  model_ && OwnerLockHoldsForHost(*model_));
}

bool VNL_IOProcessor::PassThisMessage(const std::uint8_t* message, std::uint32_t length) {
    if (message == nullptr ||
        !std::equal(kHUIPing.begin(), kHUIPing.end(), message, message + length)) {
        return false;
    }
    const VNL_DriverKeyset* keyset = model_ ? model_->SelectedKeyset() : nullptr;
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

void VNL_IOProcessor::SetCurrentControl(std::uint32_t group, std::uint32_t control) {
    currentControl_.group = group;
    currentControl_.control = control;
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

bool VNL_IOProcessor::AddOutputQElem(const std::uint8_t* bytes, std::uint32_t length) {
    return bytes != nullptr && outputQueue_.Append({bytes, length});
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
        Unsettled();
    }
}

// Without a messenger there are no application clients to tell.
void VNL_IOProcessor::SendConnectStateMessage() {
    if (VNL_Messenger* messenger = Messenger()) {
        messenger->SendConnectStateMessage(EditorSignature(), HandleConnectStatusRequest());
    }
}

bool VNL_IOProcessor::HandleConnectStatusRequest() {
    VNLMIDIDriverBase* driver = context_.Driver();
    return driver != nullptr && driver->IsConnected();
}

void VNL_IOProcessor::SendControlStateMessage(std::uint32_t code, std::uint32_t client,
                                              std::uint32_t group, std::uint32_t control,
                                              std::uint32_t axis, std::int32_t value) {
    editor_.ReportControl(code, client, group, control, axis, value);
}

bool VNL_IOProcessor::SendServerMessage(std::uint32_t targetID, const std::uint8_t* bytes,
                                        std::uint32_t length) {
    return editor_.SendToRelay(targetID, bytes, length);
}

void VNL_IOProcessor::SendRawDataMessage(std::uint32_t signature, const std::uint8_t* bytes,
                                         std::uint32_t length) {
    if (VNL_Messenger* messenger = Messenger()) {
        messenger->SendRawDataMessage(signature, {bytes, length});
    }
}

// ---------------------------------------------------------------------------
// Front application, keyset choice, termination queue

void VNL_IOProcessor::CheckForProcessChange() {
    if (!model_) {
        return;
    }
    RefreshOwnerApplicationRunning(model_.get());
    std::uint32_t signature = VNL_Driver_FrontAppObserver::kNoSignature;
    std::string bundleIdentifier;
    if (!CFWorkspace_FrontApplicationSignatureAndID(context_.FrontAppObserver(), signature,
                                                    bundleIdentifier)) {
        return;
    }
    const bool wasEdit = editor_.EditorInFront();
    if (wasEdit && signature != EditorSignature()) {
        editor_.SetEditorInFront(false);
        vnl::log::info("edit mode: the configuration application went to the back");
    }
    if (editor_.EditorInFront()) {
        return;
    }
    if (signature == EditorSignature()) {
        EnterEditMode();
        keysetCheckForced_ = false;
        return;
    }
    // What the surface holds (keys, a drag) was meant for the application
    // that went to the back, even when the new one shares its keyset.
    RunTerminator();
    const std::optional<std::uint32_t> next = KeysetOfFrontApplication(signature, bundleIdentifier);
    if (!next) {
        return;
    }
    if (keysetCheckForced_ || *next != model_->SelectedKeysetIndex() || wasEdit) {
        model_->SetSelectedKeysetIndex(*next);
        const VNL_DriverKeyset* keyset = model_->KeysetAt(*next);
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
    editor_.SetEditorInFront(true);
    vnl::log::info("edit mode: the configuration application is in front");
    RunTerminator();
    SendCurrentControlInfoMessage();
    model_->SetSelectedKeysetIndex(currentControl_.keyset);
}

std::optional<std::uint32_t> VNL_IOProcessor::KeysetOfFrontApplication(
    std::uint32_t signature, const std::string& bundleIdentifier) {
    if (signature != VNL_Driver_FrontAppObserver::kNoSignature) {
        return model_->KeysetIndexForSignature(signature);
    }
    if (bundleIdentifier.empty()) {
        return std::nullopt;
    }
    if (bundleIdentifier == VNL_DriverKeyset::kFinalCutProXBundleID) {
        LearnFCPXVersion();
    }
    return model_->KeysetIndexForBundleID(bundleIdentifier);
}

void VNL_IOProcessor::LearnFCPXVersion() {
    std::string version;
    if (!CFWorkspace_FrontApplicationShortVersion(context_.FrontAppObserver(), version)) {
        return;
    }
    if (version.starts_with("10.2")) {
        fcpxVersion_ = kFCPXVersion10_2;
    } else if (version.starts_with("10.3")) {
        fcpxVersion_ = kFCPXVersion10_3;
    } else {
        fcpxVersion_ = kFCPXOtherVersion;
    }
}

void VNL_IOProcessor::FrontAppChangedCallback(std::uint32_t, std::string_view) {}

void VNL_IOProcessor::FrontAppChangedCallbackEntry(std::uint32_t, std::string_view) {}

void VNL_IOProcessor::SendCurrentControlInfoMessage() {
    VNL_Messenger* messenger = context_.Messenger();
    if (!messenger) {
        return;
    }
    vnl::common::SCurrentControlInfoSpec record(currentControl_.keyset, currentControl_.layer,
                                                currentControl_.group, currentControl_.control);
    messenger->SendCFMessage(vnl::common::message::kCurrentControl, EditorSignature(), record);
}

bool VNL_IOProcessor::IsAplicationRunning(const char* bundleIdentifier, std::uint32_t signature) {
    return ::IsAplicationRunning(context_.FrontAppObserver(), bundleIdentifier, signature);
}

void VNL_IOProcessor::AddToTerminationQueue(VNL_NeedsTermination* object) {
    if (object && std::find(terminationQueue_.begin(), terminationQueue_.end(), object) ==
                      terminationQueue_.end()) {
        terminationQueue_.push_back(object);
    }
}

void VNL_IOProcessor::RemoveFromTerminationQueue(VNL_NeedsTermination* object) {
    std::replace(terminationQueue_.begin(), terminationQueue_.end(), object,
                 static_cast<VNL_NeedsTermination*>(nullptr));
    if (!terminating_) {
        std::erase(terminationQueue_, nullptr);
    }
}

std::size_t VNL_IOProcessor::TerminationQueueSize() const {
    return static_cast<std::size_t>(
        std::count_if(terminationQueue_.begin(), terminationQueue_.end(),
                      [](const VNL_NeedsTermination* object) { return object != nullptr; }));
}

// Members leave by leaving a gap, so an object destroyed by another's
// termination is never reached. Objects that join during the run stay for
// the next one.
void VNL_IOProcessor::RunTerminator() {
    if (terminating_) {
        return;
    }
    terminating_ = true;
    const std::size_t queued = terminationQueue_.size();
    for (std::size_t i = 0; i < queued; ++i) {
        if (VNL_NeedsTermination* object = terminationQueue_[i]) {
            terminationQueue_[i] = nullptr;
            object->PerformTermination();
        }
    }
    terminationQueue_.erase(terminationQueue_.begin(),
                            terminationQueue_.begin() + static_cast<std::ptrdiff_t>(queued));
    std::erase(terminationQueue_, nullptr);
    terminating_ = false;
}

// The poster is the context's event output while this processor is there:
// the model's actions post straight to it.
void VNL_IOProcessor::SetEventPoster(std::unique_ptr<VNL_EventPoster> poster) {
    eventPoster_ = std::move(poster);
    if (context_.IOProcessor() == this) {
        context_.SetEvents(eventPoster_.get());
    }
}

VNL_Driver_FCPX_ColorBoardPointCalculator& VNL_IOProcessor::ColorBoardCalculator() {
    if (!colorBoard_) {
        colorBoard_ = std::make_unique<VNL_Driver_FCPX_ColorBoardPointCalculator>(context_, *this);
    }
    return *colorBoard_;
}

void VNL_IOProcessor::HandleFCPXClipChange(std::string_view clipName) {
    if (model_) {
        VNL_DriverBuiltInLCDDisplayAction::SelectedClipChanged(*model_, clipName);
    }
}

void VNL_IOProcessor::HandleFCPXTimelineTimecodeChange(std::string_view timecode) {
    if (model_) {
        VNL_DriverBuiltInTimecodeDisplayAction::TimecodeChanged(*model_, timecode);
    }
}
