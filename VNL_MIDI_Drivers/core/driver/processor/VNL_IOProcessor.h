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
// it instead. Controls that move while the stored model is still being built
// wait (HeldUnitInput) and run in order as it is installed, right after the
// first look at the application in front has chosen its keyset, so that no
// press is lost or runs from a keyset that is not the front application's.
// Messages the decoder does not take go to the keyset's relay, to
// the application clients and to applications as MIDI. The product's class
// takes the same road through DispatchFramedMessagesAs: the calls of each
// message are made directly, and runs of whole messages are framed with the
// framer's state held in registers.
//
// The I/O processor's parts (ProcessorParts) own the model, the message pool
// and the two factories; the product's constructor makes them and hands them
// over, and they go into the context for the model's parts. The services the
// model and the actions reach the driver through are small objects of their
// own (ProcessorServices). Everything here runs on the driver I/O executor.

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
#include "VNL_MIDI_Drivers/core/driver/input/HeldUnitInput.h"
#include "VNL_MIDI_Drivers/core/driver/input/InputTrace.h"
#include "VNL_MIDI_Drivers/core/driver/input/MIDIInputFramer.h"
#include "VNL_MIDI_Drivers/core/driver/output/OutputQueue.h"
#include "VNL_MIDI_Drivers/core/driver/processor/CurrentControlRecord.h"
#include "VNL_MIDI_Drivers/core/driver/processor/FrontApplicationKeysets.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorParts.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorServices.h"
#include "VNL_MIDI_Drivers/core/driver/processor/UnitHandshake.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"

namespace vnl::midi {
class PacketList;
}

class VNL_DriverModelData;

// It puts itself and its services in the context.
class VNL_IOProcessor : public VNLMasterTimerAutoClient {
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
        return handshake_.IdentityConfirmed() && handshake_.HostModeSent() && !outputQueue_.Busy();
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
    // The output queue: messages kept to leave two per run of the periodic
    // work, in order (a full queue drops, counts and reports a message);
    // SendOutputQueue sends the first two at once.
    virtual void SendNextQElem();
    void SendOutputQueue();
    OutputQueue& Queue() { return outputQueue_; }
    // Writes the unit's identity request / host-mode command (the product's).
    virtual void SendIDRequest() {}
    virtual void SendHostModeCommand() {}
    // Tells the application clients that the connection state changed.
    virtual void SendConnectStateMessage();

    // The keyset, layer, group and control of the last hardware message
    // dispatched; all 0 before the first.
    virtual void GetCurrentControlInfo(std::uint32_t& keyset, std::uint32_t& layer,
                                       std::uint32_t& group, std::uint32_t& control);
    CurrentControlRecord& CurrentControl() { return current_; }

    // Keyset activation: HUI mode is on for emulation mode C or a Pro Tools
    // keyset, off otherwise.
    // Leaving HUI mode puts the unit back in host mode.
    virtual void SetHUIMode(bool on);
    virtual bool HUIModeActive() { return huiMode_; }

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
    // The bytes of a relay's message that may go to the unit, copied to out
    // (the product's); what may not is counted under the relay's name.
    virtual std::uint32_t FilterDisplayMessages(std::uint32_t /*relay*/,
                                                const std::uint8_t* /*message*/,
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
    // Make the product's factories and hand them to the parts.
    virtual void MakeActionCreator() {}
    virtual void MakeControlCreator() {}

    // ---- What the messenger and its external updates ask of it ------------
    // The clip name / playhead timecode the agent observed: shown on every
    // display of the model that follows it.
    virtual void HandleFCPXClipChange(std::string_view clipName);
    virtual void HandleFCPXTimelineTimecodeChange(std::string_view timecode);
    // 'Cnct': whether the unit is connected.
    virtual bool HandleConnectStatusRequest();

    // ---- Front application and keyset choice ---------------------------------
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
    // 'CurC' with the current-control record to the configuration application.
    virtual void SendCurrentControlInfoMessage();

    // Identified, in host mode, and whether the next identity reply goes on
    // to applications.
    UnitHandshake& Handshake() { return handshake_; }
    DriverContext& Context() const { return context_; }
    // The stored model, built away from the executor when the parts expect
    // it (the product's); none from the base.
    virtual std::unique_ptr<VNL_DriverModelData> BuildPendingModel();
    VNL_DriverModelData* Model() const { return parts_.Model(); }
    // The stored model built (none: it could not be): it goes in, the
    // application in front chooses its keyset, and the controls that moved
    // meanwhile run, in order.
    void InstallBuiltModel(std::unique_ptr<VNL_DriverModelData> model);
    // Controls waiting for the stored model (tests).
    std::size_t HeldInputCount() const { return heldInput_.Count(); }
    ProcessorParts& Parts() { return parts_; }
    ProcessorServices& Services() { return services_; }

  protected:
    // Where every write to the unit ends: the runtime's MIDIToHardware
    // (nowhere without a driver).
    virtual void DispatchOutputMessage(const std::uint8_t* bytes, std::size_t length);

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
    // The part of a message's dispatch after its decoding; whether the
    // control also goes to HandleSpecialButtonFunction.
    bool DispatchDecoded(const std::optional<ControlEvent>& event, const std::uint8_t* message,
                         std::uint32_t length);
    // A control's dispatch once the model is there: recorded, reported in
    // edit mode, else executed unless the owner keyset's lock holds.
    bool DispatchControl(const ControlEvent& event, const std::uint8_t* message,
                         std::uint32_t length);
    void HoldInput(const ControlEvent& event, const std::uint8_t* message, std::uint32_t length);
    void RunHeldInput();
    void DispatchUnrecognised(const std::uint8_t* message, std::uint32_t length);
    void ReportToEditor(const ControlEvent& event);
    // Takes the next piece out of the ring when the one in hand is framed.
    std::uint32_t FrameFromRing(std::uint8_t* frame);
    std::size_t FrameInPlace(const std::uint8_t* bytes, std::size_t length);
    void FrameThroughRing(const std::uint8_t* bytes, std::size_t length);
    void EnterEditMode();
    void ExecuteControl(const VNL_DriverModelData& model, const ControlEvent& event,
                        const std::uint8_t* message, std::uint32_t length);

    DriverContext& context_;
    // Made before the parts, so that the services outlive the model.
    ProcessorServices services_;
    // A cleared flag means periodic work again: the next run comes one
    // kTimerInterval after the last, not kSettledInterval.
    UnitHandshake handshake_{[this] { WakeMasterTimer(); }};
    bool huiMode_ = false;
    HostMIDIPreprocessor hostOutput_{*this};
    OutputQueue outputQueue_;
    // True only while ProcessInput runs and the owner keyset's lock holds.
    bool ownerKeysetLock_ = false;
    CurrentControlRecord current_;
    FrontApplicationKeysets frontKeysets_{context_, services_.Procedures()};
    bool keysetCheckForced_ = true;
    int frontAppCountdown_ = kFrontAppCheckRuns;

    vnl::common::CCircularBuffer inputRing_;
    vnl::log::DropReport droppedInput_{LOG_ERR, "input from the unit", "byte(s)"};
    // Bytes taken out of the ring in one piece; those from pendingCursor_ to
    // pendingEnd_ are not framed yet.
    std::array<std::uint8_t, 4096> pending_{};
    const std::uint8_t* pendingCursor_ = pending_.data();
    const std::uint8_t* pendingEnd_ = pending_.data();
    MIDIInputFramer framer_;
    InputTrace trace_;
    HeldUnitInput heldInput_;

    // Goes first (messenger, model, pool, factories, builder, poster).
    ProcessorParts parts_;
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
        trace_.Decoded(UnitNameForTrace(), *event, parts_.Model());
    }
    if (parts_.ModelPending()) {
        HoldInput(*event, message, length);
        return false;
    }
    return DispatchControl(*event, message, length);
}

inline bool VNL_IOProcessor::DispatchControl(const ControlEvent& event, const std::uint8_t* message,
                                             std::uint32_t length) {
    VNL_DriverModelData* model = parts_.Model();
    current_.Record(event, model);
    if (services_.Editor().EditorInFront()) {
        ReportToEditor(event);
    } else if (!ownerKeysetLock_ && model) {
        ExecuteControl(*model, event, message, length);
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
