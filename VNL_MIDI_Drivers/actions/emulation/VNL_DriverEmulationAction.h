#pragma once
// A control that behaves, towards the host application, like a control of
// the surface its keyset emulates (emulation modes A and B: the Mackie
// Control protocol; C: HUI; see VNL_DriverEmulationConstants). The action
// names the emulated control by an emulated group and index; operating the
// control sends that control's message to the host applications, and the
// host's answer for it (a note that lights a button, a pitch bend that moves
// a fader) becomes the unit's own feedback for the owning control: the action
// is also a responder to host MIDI.
//
// Archive keys: "VNLEmuGrpIdx" and "VNLEmuCtlIdx" (read only with the group).
// An action without them, or with a negative group or index, names no
// emulated control: it is refused (logged), sends nothing and answers
// nothing.
//
// The emulation mode is the owning keyset's, read when the action is made and
// again whenever the keyset's mode changes (EmulationModeChanged), so the
// note or port bytes and the status bytes it is filed under always follow the
// keyset's mode.

#include <cstdint>
#include <span>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

class ConnectedUnit;
class HostMIDIOutput;

class VNL_DriverEmulationAction : public VNL_DriverAction, public VNL_Driver_MIDIResponder {
  public:
    // Room for any message GetInputMessage writes.
    static constexpr std::uint32_t kMessageRoom = 128;
    // Room for the unit's feedback message of a control.
    static constexpr std::uint32_t kFeedbackRoom = 64;
    // Flag bytes of the flagged stream: code index of note-on, controller, pitch bend.
    static constexpr std::uint8_t kNoteFlag = 0x09;
    static constexpr std::uint8_t kControllerFlag = 0x0B;
    static constexpr std::uint8_t kPitchBendFlag = 0x0E;
    static constexpr std::uint8_t kNoteOn = 0x90;
    static constexpr std::uint8_t kController = 0xB0;
    static constexpr std::uint8_t kPitchBend = 0xE0;
    static constexpr std::int32_t kNoEmulatedControl = -1;

    VNL_DriverEmulationAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    // Sends GetInputMessage's message to the host applications.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // Attaches the responder to the control too; responding follows the control's.
    void SetOwningControl(VNL_DriverControl* control) override;
    // Takes the keyset's mode and files the responder again under its status bytes.
    void EmulationModeChanged() override;

    std::uint32_t UnmappedMessageLength() override;
    // The unit's feedback message for the owning control at the value.
    std::uint32_t UnmappedMessage(std::int32_t value, std::span<std::uint8_t> buffer) override;

    // The flagged message for the host (kMessageRoom bytes of room); 0: nothing to send.
    virtual std::uint32_t GetInputMessage(ControlAxis axis, std::int32_t value,
                                          std::span<std::uint8_t> buffer) = 0;

    std::int32_t EmulationMode() const { return emulationMode_; }
    std::int32_t EmulatedGroup() const { return emulatedGroup_; }
    std::int32_t EmulatedControlIndex() const { return emulatedIndex_; }
    // Whether the action names an emulated control.
    bool NamesEmulatedControl() const { return emulatedGroup_ >= 0 && emulatedIndex_ >= 0; }

  protected:
    // A relative controller's data byte: the magnitude in six bits (a larger
    // one sent as the largest), 0x40 for a negative value. Magnitude and
    // direction are coded alike for every size of turn.
    static std::uint8_t RelativeByte(std::int32_t value);
    // The owning keyset's mode now (0 without a keyset).
    std::int32_t KeysetEmulationMode() const;
    void SetEmulatedControlIndex(std::int32_t index) { emulatedIndex_ = index; }
    HostMIDIOutput* HostMIDI() const;
    // The product's connected unit, or none.
    const ConnectedUnit* Unit() const;

    std::int32_t emulationMode_ = -1;

  private:
    std::int32_t emulatedGroup_ = kNoEmulatedControl;
    std::int32_t emulatedIndex_ = kNoEmulatedControl;
};
