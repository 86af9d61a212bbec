#pragma once
// The driver's central object: one per driver, built when the driver starts,
// reachable through the driver's context. It takes the bytes read from the unit, the
// MIDI that applications send to the driver, and writes feedback to the unit.
// It is a master-timer client with a 25 ms interval, registered for its whole
// life.
//
// Input road: ProcessInput appends the unit's bytes to the input ring;
// NextMessageInBuffer cuts whole MIDI messages out of it (running status,
// real-time bytes, system-exclusive messages of at most 64 bytes);
// DispatchInputMessage has ParseMessage decode each one into a control address
// and executes the control of the selected keyset and layer, or, while the
// configuration application is in front (edit mode), reports the control to
// it instead. Messages the decoder does not take go to the keyset's relay, to
// the application clients and to applications as MIDI. The product's class
// takes the same road through DispatchFramedMessagesAs: the calls of each
// message are made directly, and runs of whole messages are framed with the
// framer's state held in registers.
//
// The I/O processor owns the model, the message pool and the two factories;
// the product's constructor makes them and hands them over, and the I/O
// processor puts them in the context for the model's parts. Everything here
// runs on the driver I/O executor.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "VNLCommon/CCircularBuffer.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerAutoClient.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIPreprocessor.h"
#include "VNL_MIDI_Drivers/core/driver/input/InputTrace.h"
#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/EditorReports.h"
#include "VNL_MIDI_Drivers/core/driver/output/OutputQueue.h"
#include "VNL_MIDI_Drivers/services/BuiltInProcedureState.h"
#include "VNL_MIDI_Drivers/services/HostMIDIOutput.h"
#include "VNL_MIDI_Drivers/services/KeysetActivation.h"
#include "VNL_MIDI_Drivers/services/MouseTurn.h"
#include "VNL_MIDI_Drivers/services/TerminationQueue.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

namespace vnl::midi {
class PacketList;
}

class VNL_DriverModelData;
class VNL_Driver_Constants;
class VNL_Driver_FCPX_ColorBoardPointCalculator;
class VNL_DriverStandardActions;
class VNL_DriverStandardControls;
class VNL_Driver_MouseMixin;
class VNL_EventPoster;
class VNL_MIDIMessageZone;
class VNL_Messenger;
class VNL_NeedsTermination;

// It implements the services the model and the actions reach it through
// (VNL_MIDI_Drivers/services/), the editor link through a part of its own,
// and puts them in the context with itself.
class VNL_IOProcessor : public VNLMasterTimerAutoClient,
                        public UnitOutput,
                        public HostMIDIOutput,
                        public KeysetActivation,
                        public TerminationQueue,
                        public MouseTurn,
                        public BuiltInProcedureState {
  public:
    // The HUI protocol's ping, a note-on of channel 1.
    static constexpr std::array<std::uint8_t, 3> kHUIPing{0x90, 0x00, 0x00};
    static constexpr double kTimerInterval = 0.025;
    // Room for any message NextMessageInBuffer frames.
    static constexpr std::size_t kFrameSize = MIDIInputFramer::kMaxMessageLength;
    // The configuration application's client identifier.
    static constexpr std::uint32_t kEditorSignature = 0x5465736C;  // 'Tesl'

    // Joins the context's master timer and becomes the context's I/O processor.
    explicit VNL_IOProcessor(DriverContext& context);
    ~VNL_IOProcessor() override;
    VNL_IOProcessor(const VNL_IOProcessor&) = delete;
    VNL_IOProcessor& operator=(const VNL_IOProcessor&) = delete;

    void TimerWorkTask(void* information) override;
    // kTimerInterval, or kSettledInterval once Settled().
    double TriggerInterval() override;
    // The unit identified and in host mode, with nothing else for the timer
    // to do before the next front-application check (no queued output).
    virtual bool Settled() const {
        return identityConfirmed_ && hostModeSent_ && !outputQueue_.Busy();
    }

    // Bytes read from the unit: every whole message is dispatched. With
    // nothing left over from earlier reads (the rule: the framer keeps an
    // unfinished message itself) the read is framed where it lies; otherwise
    // it is appended to the input ring first. An input larger than the ring's
    // free room goes in piece by piece, each framed before the next, so
    // nothing is lost; bytes the ring refuses (full of unread bytes, or busy)
    // are dropped and logged, never written over unread ones.
    virtual void ProcessInput(const std::uint8_t* bytes, std::size_t length);
    // MIDI from applications, made into bytes for the unit in `out`; the
    // number of bytes written.
    virtual std::uint32_t PreprocessOutput(const vnl::midi::PacketList& packets, std::uint8_t* out,
                                           std::uint32_t capacity);
    // Write one or more whole MIDI messages to the unit; the base writes at
    // once, the product's CustomQueueOutputMessage follows the connected
    // unit's output flow.
    virtual void QueueOutputMessage(const std::uint8_t* bytes, std::uint32_t length);
    virtual void CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length);
    // The model's feedback takes the product's road.
    void QueueToUnit(const std::uint8_t* bytes, std::size_t length) override {
        CustomQueueOutputMessage(bytes, length);
    }
    // The output queue: messages kept to leave two per run of the periodic
    // work, in order. AddOutputQElem is false when the queue is full (the
    // message is dropped, counted and reported); SendOutputQueue sends the
    // first two at once.
    bool AddOutputQElem(const std::uint8_t* bytes, std::uint32_t length);
    virtual void SendNextQElem();
    void SendOutputQueue();
    bool OutputQueueBusy() const { return outputQueue_.Busy(); }
    std::size_t OutputQueueCount() const { return outputQueue_.Count(); }
    // Writes the unit's identity request / host-mode command (the product's).
    virtual void SendIDRequest() {}
    virtual void SendHostModeCommand() {}
    // Tells the application clients that the connection state changed.
    virtual void SendConnectStateMessage();

    // The poster synthetic events go through (none: they are dropped); it is
    // the context's event output.
    VNL_EventPoster* EventPoster() const { return eventPoster_.get(); }
    // The one mouse movement in progress in the driver (none when idle): mouse
    // actions and built-in procedures take turns through it.
    VNL_Driver_MouseMixin* CurrentlyActiveMouseAction() const override {
        return activeMouseAction_;
    }
    void SetCurrentlyActiveMouseAction(VNL_Driver_MouseMixin* mixin) override {
        activeMouseAction_ = mixin;
    }
    bool TakeTurn(VNL_Driver_MouseMixin* mixin) override {
        activeMouseAction_ = mixin;
        return true;
    }
    // Whether a built-in procedure had the agent look up the editor's colour
    // board since the last deactivation of one.
    bool BuiltInProceduresActivated() const override { return builtInProceduresActivated_; }
    void SetBuiltInProceduresActivated(bool activated) override {
        builtInProceduresActivated_ = activated;
    }
    // The Final Cut Pro X colour board as the agent finds it; made at the
    // first use and kept for the life of the processor.
    VNL_Driver_FCPX_ColorBoardPointCalculator& ColorBoardCalculator() override;

    // The keyset, layer, group and control of the last hardware message
    // dispatched; all 0 before the first.
    virtual void GetCurrentControlInfo(std::uint32_t& keyset, std::uint32_t& layer,
                                       std::uint32_t& group, std::uint32_t& control);

    // Keyset activation: HUI mode is on for emulation mode C or a Pro Tools
    // keyset, off otherwise.
    // Leaving HUI mode puts the unit back in host mode.
    void SetHUIMode(bool on) override;
    virtual bool HUIModeActive() { return huiMode_; }
    // Releases the keys held by button key sequences (the termination queue)
    // before a keyset switch.
    void RunTerminator() override;
    // Whether the owner keyset's application runs (front-application observer).
    bool IsAplicationRunning(const char* bundleIdentifier, std::uint32_t signature) override;

    // Decodes one framed message; none when it is no control message of the
    // connected unit. The base decodes nothing: every message is handled as
    // unknown until the product's decoder takes over.
    virtual std::optional<ControlEvent> ParseMessage(const std::uint8_t* message,
                                                     std::uint32_t length);
    // Called for every dispatched control unless the owner keyset's lock holds.
    virtual void HandleSpecialButtonFunction(const ControlEvent& /*event*/) {}

    // Frames the next whole message from the input ring into frame (kFrameSize
    // bytes); its length, or 0 when the ring holds no whole message yet.
    virtual std::uint32_t NextMessageInBuffer(std::uint8_t* frame);
    // Whether a host message no responder took may go on to the unit.
    // The base passes only the HUI ping, and only for a Pro Tools keyset;
    // it turns HUI mode on for a Pro Tools or mode-C keyset.
    virtual bool PassThisMessage(const std::uint8_t* message, std::uint32_t length);
    // Decodes and dispatches one framed message.
    virtual void DispatchInputMessage(const std::uint8_t* message, std::uint32_t length);
    // A message the decoder did not take: an identity reply nobody asked for
    // stops here; anything else goes to the selected keyset's relay (when it
    // has one), to the application clients and to applications.
    virtual void HandleUnknownInputMessage(const std::uint8_t* message, std::uint32_t length);
    // The bytes of a relayed message that may go to the unit, copied to out
    // (the product's).
    virtual std::uint32_t FilterDisplayMessages(const std::uint8_t* /*message*/,
                                                std::uint32_t /*length*/, std::uint8_t* /*out*/,
                                                std::uint32_t /*capacity*/) {
        return 0;
    }
    virtual std::uint32_t EditorSignature() { return kEditorSignature; }
    // Unit messages that a host or a relay wrote, for the model's state (the
    // product's).
    virtual void CheckForExternalStateUpdates(const std::uint8_t* /*bytes*/,
                                              std::uint32_t /*length*/) {}
    virtual void CheckForExternalSwitchStateUpdates(const std::uint8_t* /*bytes*/,
                                                    std::uint32_t /*length*/) {}
    // Whether a message on its way to the unit is the unit's identity
    // request; the product also remembers it with SetForwardNextIDReply.
    virtual bool CheckForExternalIDRequest(const std::uint8_t* /*bytes*/,
                                           std::uint32_t /*length*/) {
        return false;
    }
    virtual bool MessageIsIDReply(const std::uint8_t* /*message*/, std::uint32_t /*length*/) {
        return false;
    }
    // The connected unit as the input trace names it (the product's).
    virtual const char* UnitNameForTrace() const { return "unit"; }
    // Make the product's factories and hand them to SetActionCreator /
    // SetControlCreator.
    virtual void MakeActionCreator() {}
    virtual void MakeControlCreator() {}

    // Roads to the other programs, through the messenger (none: nothing is
    // sent). 'VCtl' and the like to the application client with that
    // identifier.
    virtual void SendControlStateMessage(std::uint32_t code, std::uint32_t client,
                                         std::uint32_t group, std::uint32_t control,
                                         std::uint32_t axis, std::int32_t value);
    // 'VDat' to the background agent, for the relay of the keyset with that
    // target identifier; whether it was sent.
    virtual bool SendServerMessage(std::uint32_t targetID, const std::uint8_t* bytes,
                                   std::uint32_t length);
    // 'VMDO', an unparsed unit message, to the application clients, the one
    // with that identifier first.
    virtual void SendRawDataMessage(std::uint32_t signature, const std::uint8_t* bytes,
                                    std::uint32_t length);

    // ---- What the messenger and its external updates ask of it ------------
    // The editor selected a control: the current control's group and index.
    void SetCurrentControl(std::uint32_t group, std::uint32_t control);
    // The clip name / playhead timecode the agent observed: shown on every
    // display of the model that follows it.
    virtual void HandleFCPXClipChange(std::string_view clipName);
    virtual void HandleFCPXTimelineTimecodeChange(std::string_view timecode);
    // 'Cnct': whether the unit is connected.
    virtual bool HandleConnectStatusRequest();

    // Flagged MIDI for applications (the driver's public source).
    void MIDIToHost(const std::uint8_t* flagged, std::size_t length) override;
    // Flagged MIDI for applications that must not leave from within the call
    // that delivered a host message: it leaves at the next turn of the driver
    // executor, after everything queued before it, once a call fires (the
    // driver's deferred responses). Without a driver there is nowhere to send.
    void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow) override;

    // Whether the owner keyset's application ran when the front application
    // was last checked: host messages read this answer rather than asking the
    // workspace each time.
    bool OwnerApplicationRunning() const { return ownerApplicationRunning_; }
    // Asks the workspace again for the model's owner keyset (not running
    // without one); every front-application check does.
    void RefreshOwnerApplicationRunning(VNL_DriverModelData* model);
    // The owner keyset's lock for host messages: the model has an owner
    // keyset, its application ran at the last check and another keyset is
    // selected.
    bool OwnerLockHoldsForHost(VNL_DriverModelData& model) const override;

    // ---- Front application, keyset choice, termination queue ---------------
    // Runs between the periodic steps of the identity request and host mode
    // and this many runs apart.
    static constexpr int kFrontAppCheckRuns = 6;
    // Once settled, the runs in between would only count down to the next
    // check: the processor then runs once per check, and the master timer
    // sleeps in between.
    static constexpr double kSettledInterval = kTimerInterval * kFrontAppCheckRuns;
    // Queued output messages sent per run of the periodic work.
    static constexpr int kQueuedMessagesPerRun = 2;

    // When the application in front changed since the last check: enters or
    // leaves edit mode, or selects the keyset of the application (by its
    // signature, or by bundle identifier when it has none; keyset 0 when none
    // matches), releasing whatever the old keyset holds first.
    virtual void CheckForProcessChange();
    // Handed to the observer; never called.
    virtual void FrontAppChangedCallback(std::uint32_t signature,
                                         std::string_view bundleIdentifier);
    static void FrontAppChangedCallbackEntry(std::uint32_t signature,
                                             std::string_view bundleIdentifier);
    std::uint32_t FCPXVersion() const override { return fcpxVersion_; }
    // 'CurC' with the current-control record to the configuration application.
    virtual void SendCurrentControlInfoMessage();
    // Each object at most once, in the order added; not owned.
    void AddToTerminationQueue(VNL_NeedsTermination* object) override;
    void RemoveFromTerminationQueue(VNL_NeedsTermination* object) override;
    std::size_t TerminationQueueSize() const;

    // True while the configuration application is the front application.
    bool EditModeActive() const { return editor_.EditorInFront(); }
    // Set by the product when the unit's identity reply arrives; cleared when
    // the unit's address changes.
    bool IdentityConfirmed() const { return identityConfirmed_; }
    // Whether the host-mode command went to the unit.
    bool HostModeSent() const { return hostModeSent_; }
    // Whether the unit's next identity reply goes on to applications: an
    // application asked for it.
    bool ForwardNextIDReply() const { return forwardNextIDReply_; }

    DriverContext& Context() const { return context_; }
    // A stored model can be built away from the executor while the unit is
    // dialled and identified: the processor then starts without its model,
    // BuildPendingModel makes it on another thread (touching only the
    // model's dictionary and the context's factories) and InstallBuiltModel
    // hands it over on the executor.
    virtual bool ModelPending() const { return false; }
    virtual std::unique_ptr<VNL_DriverModelData> BuildPendingModel();
    virtual void InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model);
    // Owned parts; none until the product made them.
    VNL_DriverModelData* Model() const { return model_.get(); }
    VNL_MIDIMessageZone* MessageZone() const { return messageZone_.get(); }
    VNL_DriverStandardActions* ActionCreator() const { return actionCreator_.get(); }
    VNL_DriverStandardControls* ControlCreator() const { return controlCreator_.get(); }
    // The context's messenger (the one this processor made, or a test's).
    VNL_Messenger* Messenger() const;

  protected:
    // Where every write to the unit ends: the runtime's MIDIToHardware
    // (nowhere without a driver).
    virtual void DispatchOutputMessage(const std::uint8_t* bytes, std::size_t length);
    // The model hardware input goes to: the driver's one model, which the
    // product builds and hands over here. Without one, decoded controls are
    // recorded and reported but nothing executes.
    void SetModel(std::unique_ptr<VNL_DriverModelData> model);
    // The device-message builder the model's parts build their feedback with.
    void SetDriverConstants(std::unique_ptr<VNL_Driver_Constants> constants);
    void SetMessageZone(std::unique_ptr<VNL_MIDIMessageZone> zone);
    void SetActionCreator(std::unique_ptr<VNL_DriverStandardActions> creator);
    void SetControlCreator(std::unique_ptr<VNL_DriverStandardControls> creator);
    // The product's messenger; the I/O processor puts it in the context.
    void SetMessenger(std::unique_ptr<VNL_Messenger> messenger);
    void SetEditMode(bool on) { editor_.SetEditorInFront(on); }
    void SetIdentityConfirmed(bool confirmed);
    void SetHostModeSent(bool sent);
    // Something made Settled() false between runs: the next run comes one
    // kTimerInterval after the last, not kSettledInterval.
    void Unsettled() { WakeMasterTimer(); }
    void SetForwardNextIDReply(bool forward) { forwardNextIDReply_ = forward; }
    void SetFCPXVersion(std::uint32_t version) { fcpxVersion_ = version; }
    // The poster synthetic events go through; the product makes one on the X
    // display, tests one that records.
    void SetEventPoster(std::unique_ptr<VNL_EventPoster> poster);

    // Frames what is in hand, message by message, and dispatches each:
    // through NextMessageInBuffer and DispatchInputMessage as the object's
    // class has them. A class may take DispatchFramedMessagesAs instead.
    virtual void DispatchFramedMessages();
    // The same road with the calls of each message made directly (and inline
    // where the class's definitions are in sight), for an object whose class
    // is exactly Processor; any other goes the virtual road. An input message
    // costs three or four indirect calls otherwise, a good part of its time.
    template <typename Processor>
    void DispatchFramedMessagesAs(Processor& self);

  private:
    struct CurrentControl {
        std::uint32_t keyset = 0;
        std::uint32_t layer = 0;
        std::uint32_t group = 0;
        std::uint32_t control = 0;
    };

    void PublishServices(VNL_IOProcessor* processor);
    // The owner keyset's application runs while another keyset is selected:
    // hardware input then executes nothing.
    bool OwnerKeysetLockHolds();
    // Appends as much of the input as the ring takes; how much that was.
    std::size_t AppendToInputRing(const std::uint8_t* bytes, std::size_t length);
    // The part of a message's dispatch after its decoding; whether the
    // control also goes to HandleSpecialButtonFunction.
    bool DispatchDecoded(const std::optional<ControlEvent>& event, const std::uint8_t* message,
                         std::uint32_t length);
    void DispatchUnrecognised(const std::uint8_t* message, std::uint32_t length);
    void TraceDecoded(const ControlEvent& event);
    void ReportToEditor(const ControlEvent& event);
    // Takes the next piece out of the ring when the one in hand is framed.
    std::uint32_t FrameFromRing(std::uint8_t* frame);
    // Runs for every control message: kept inline, and without a model
    // (being built) it asks nothing.
    void RecordCurrentControl(const ControlEvent& event) {
        if (model_) {
            RecordSelection();
        } else {
            currentControl_.keyset = 0;
            currentControl_.layer = 0;
        }
        currentControl_.group = vnl::common::Index(event.group);
        currentControl_.control = event.control;
    }
    void RecordSelection();
    bool NothingLeftToFrame() const;
    std::size_t FrameInPlace(const std::uint8_t* bytes, std::size_t length);
    void FrameThroughRing(const std::uint8_t* bytes, std::size_t length);
    void EnterEditMode();
    // The keyset of the application in front; none for one that gives
    // nothing to match it by.
    std::optional<std::uint32_t> KeysetOfFrontApplication(std::uint32_t signature,
                                                          const std::string& bundleIdentifier);
    void LearnFCPXVersion();
    void ExecuteControl(const VNL_DriverModelData& model, const ControlEvent& event,
                        const std::uint8_t* message, std::uint32_t length);
    void SendToApplications(const std::uint8_t* message, std::uint32_t length);

    DriverContext& context_;
    bool identityConfirmed_ = false;
    bool hostModeSent_ = false;
    // Made before the model, so that it outlives the movements the model's
    // actions end when they go.
    std::unique_ptr<VNL_EventPoster> eventPoster_;
    VNL_Driver_MouseMixin* activeMouseAction_ = nullptr;
    bool builtInProceduresActivated_ = false;
    std::unique_ptr<VNL_Driver_FCPX_ColorBoardPointCalculator> colorBoard_;
    // Edit mode and the reports of the special actions, through the ports.
    EditorReports editor_;
    bool forwardNextIDReply_ = false;
    bool huiMode_ = false;
    HostMIDIPreprocessor hostOutput_{*this};
    OutputQueue outputQueue_;
    bool ownerKeysetLock_ = false;
    bool ownerApplicationRunning_ = false;
    CurrentControl currentControl_;
    std::uint32_t fcpxVersion_ = kFCPXOtherVersion;
    bool keysetCheckForced_ = true;
    int frontAppCountdown_ = kFrontAppCheckRuns;
    // Removed members leave a gap while the queue runs, so that the run never
    // reaches an object that is gone.
    std::vector<VNL_NeedsTermination*> terminationQueue_;
    bool terminating_ = false;

    vnl::common::CCircularBuffer inputRing_;
    vnl::log::DropReport droppedInput_{LOG_ERR, "input from the unit", "byte(s)"};
    // Bytes taken out of the ring in one piece; those from pendingCursor_ to
    // pendingEnd_ are not framed yet.
    std::array<std::uint8_t, 4096> pending_{};
    const std::uint8_t* pendingCursor_ = pending_.data();
    const std::uint8_t* pendingEnd_ = pending_.data();
    MIDIInputFramer framer_;

    // Destroyed in the order messenger (no message arrives after it),
    // model, pool, action creator, control creator, device-message builder.
    std::unique_ptr<VNL_Driver_Constants> constants_;
    std::unique_ptr<VNL_DriverStandardControls> controlCreator_;
    std::unique_ptr<VNL_DriverStandardActions> actionCreator_;
    std::unique_ptr<VNL_MIDIMessageZone> messageZone_;
    InputTrace trace_;
    std::unique_ptr<VNL_DriverModelData> model_;
    std::unique_ptr<VNL_Messenger> messenger_;
};

// Runs once per message: inline, with what is rare (trace, edit mode, a
// model to run) out of line.
inline bool VNL_IOProcessor::DispatchDecoded(const std::optional<ControlEvent>& event,
                                             const std::uint8_t* message, std::uint32_t length) {
    if (!event) {
        DispatchUnrecognised(message, length);
        return false;
    }
    if (!event->CarriesControl()) {
        return false;
    }
    if (trace_.On()) {
        TraceDecoded(*event);
    }
    RecordCurrentControl(*event);
    if (editor_.EditorInFront()) {
        ReportToEditor(*event);
    } else if (!ownerKeysetLock_ && model_) {
        ExecuteControl(*model_, *event, message, length);
    }
    return !ownerKeysetLock_;
}

// Bytes leave the ring a piece at a time; the framer keeps the start of a
// message whose end has not arrived, so nothing is put back. This runs once
// per message: the common case stays free of calls.
inline std::uint32_t VNL_IOProcessor::NextMessageInBuffer(std::uint8_t* frame) {
    const std::uint32_t length = framer_.Next(pendingCursor_, pendingEnd_, frame);
    return length != 0 ? length : FrameFromRing(frame);
}

// With the object's class known exactly, a call qualified by it is the call
// the virtual one would make, without the indirection.
template <typename Processor>
void VNL_IOProcessor::DispatchFramedMessagesAs(Processor& self) {
    static_assert(std::is_base_of_v<VNL_IOProcessor, Processor>);
    if (typeid(self) != typeid(Processor)) {
        VNL_IOProcessor::DispatchFramedMessages();
        return;
    }
    constexpr bool kFramingIsTheBase =
        std::is_same_v<decltype(&Processor::NextMessageInBuffer),
                       decltype(&VNL_IOProcessor::NextMessageInBuffer)>;
    constexpr bool kDispatchIsTheBase =
        std::is_same_v<decltype(&Processor::DispatchInputMessage),
                       decltype(&VNL_IOProcessor::DispatchInputMessage)>;
    std::uint8_t frame[kFrameSize];
    auto dispatch = [&](std::uint32_t length) {
        if constexpr (kDispatchIsTheBase) {
            const std::optional<ControlEvent> event = self.Processor::ParseMessage(frame, length);
            if (DispatchDecoded(event, frame, length)) {
                self.Processor::HandleSpecialButtonFunction(*event);
            }
        } else {
            self.Processor::DispatchInputMessage(frame, length);
        }
    };
    for (;;) {
        if constexpr (kFramingIsTheBase) {
            pendingCursor_ =
                framer_.TakeWholeMessages(pendingCursor_, pendingEnd_, frame, dispatch);
        }
        const std::uint32_t length = self.Processor::NextMessageInBuffer(frame);
        if (length == 0) {
            return;
        }
        dispatch(length);
    }
}
