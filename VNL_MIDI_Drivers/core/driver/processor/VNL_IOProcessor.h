#pragma once
// The driver's central object: one per driver, built when the driver starts,
// reachable through the driver's context. It takes the bytes read from the unit, the
// MIDI that applications send to the driver, and writes feedback to the unit.
// It is a master-timer client with a 25 ms interval, registered for its whole
// life.
//
// Input road: ProcessInput hands the unit's bytes to UnitInputFraming;
// NextMessageInBuffer cuts whole MIDI messages out of them (running status,
// real-time bytes, system-exclusive messages of at most 64 bytes);
// DispatchInputMessage has ParseMessage decode each one and UnitControlDispatch
// execute the control of the selected keyset and layer, or, while the
// configuration application is in front (edit mode), report the control to
// it instead. Controls that move while the stored model is still being built
// wait and run in order as it is installed, right after the first look at
// the application in front (FrontApplicationCheck) has chosen its keyset, so
// that no press is lost or runs from a keyset that is not the front
// application's. Messages the decoder does not take go to the keyset's
// relay, to the application clients and to applications as MIDI. The
// product's class takes the same road through DispatchFramedMessagesAs: the
// calls of each message are made directly, and runs of whole messages are
// framed with the framer's state held in registers.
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
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimerAutoClient.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"
#include "VNL_MIDI_Drivers/core/driver/host/HostMIDIPreprocessor.h"
#include "VNL_MIDI_Drivers/core/driver/input/UnitInputFraming.h"
#include "VNL_MIDI_Drivers/core/driver/output/PacedUnitOutput.h"
#include "VNL_MIDI_Drivers/core/driver/processor/CurrentControlRecord.h"
#include "VNL_MIDI_Drivers/core/driver/processor/FrontApplicationCheck.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorParts.h"
#include "VNL_MIDI_Drivers/core/driver/processor/ProcessorServices.h"
#include "VNL_MIDI_Drivers/core/driver/processor/UnitControlDispatch.h"
#include "VNL_MIDI_Drivers/core/driver/processor/UnitHandshake.h"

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
    static constexpr std::size_t kFrameSize = UnitInputFraming::kFrameSize;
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
        return handshake_.IdentityConfirmed() && handshake_.HostModeSent() && !output_.Busy();
    }

    // Bytes read from the unit: every whole message is dispatched
    // (UnitInputFraming: nothing is lost while the input ring has room).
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
    // Messages kept to leave two per run of the periodic work, in order,
    // through DispatchOutputMessage (a full queue drops, counts and reports
    // a message).
    PacedUnitOutput& PacedOutput() { return output_; }
    // Writes the unit's identity request / host-mode command (the product's).
    virtual void SendIDRequest() {}
    virtual void SendHostModeCommand() {}
    // Tells the application clients that the connection state changed.
    virtual void SendConnectStateMessage();

    // The keyset, layer, group and control of the last hardware message
    // dispatched (all 0 before the first), or of the control the editor chose.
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
    static constexpr int kFrontAppCheckRuns = FrontApplicationCheck::kRuns;
    // Once settled, the runs in between would only count down to the next
    // check: the processor then runs once per check, and the master timer
    // sleeps in between.
    static constexpr double kSettledInterval = kTimerInterval * kFrontAppCheckRuns;

    // The look at the application in front (FrontApplicationCheck).
    virtual void CheckForProcessChange();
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
    UnitControlDispatch& ControlDispatch() { return dispatch_; }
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
    DriverContext& context_;
    // Made before the parts, so that the services outlive the model.
    ProcessorServices services_;
    // A cleared flag means periodic work again: the next run comes one
    // kTimerInterval after the last, not kSettledInterval.
    UnitHandshake handshake_{[this] { WakeMasterTimer(); }};
    bool huiMode_ = false;
    HostMIDIPreprocessor hostOutput_{*this};
    PacedUnitOutput output_{[this](std::span<const std::uint8_t> message) {
                                DispatchOutputMessage(message.data(), message.size());
                            },
                            [this] { WakeMasterTimer(); }};
    CurrentControlRecord current_;
    FrontApplicationCheck frontCheck_{context_, *this, services_.Procedures()};
    UnitInputFraming framing_{[this] { DispatchFramedMessages(); }};
    UnitControlDispatch dispatch_{*this, parts_, services_, current_};

    // Goes first (messenger, model, pool, factories, builder, poster).
    ProcessorParts parts_;
};

// Bytes leave the ring a piece at a time; the framer keeps the start of a
// message whose end has not arrived, so nothing is put back.
inline std::uint32_t VNL_IOProcessor::NextMessageInBuffer(std::uint8_t* frame) {
    return framing_.Next(frame);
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
            if (dispatch_.Decoded(event, frame, length)) {
                self.Processor::HandleSpecialButtonFunction(*event);
            }
        } else {
            self.Processor::DispatchInputMessage(frame, length);
        }
    };
    for (;;) {
        if constexpr (kFramingIsTheBase) {
            framing_.TakeWholeMessages(frame, dispatch);
        }
        const std::uint32_t length = self.Processor::NextMessageInBuffer(frame);
        if (length == 0) {
            return;
        }
        dispatch(length);
    }
}
