#pragma once
// The responder part of the displays that show what a host application
// writes to the displays of an emulated surface. It follows its keyset's
// emulation mode: in modes A and B it answers the host messages of that
// mode's device byte, in the other modes it does not answer at all. The mode
// is taken when a control is attached and again whenever the keyset's mode
// changes.

#include <cstdint>
#include <span>

#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"
#include "VNL_MIDI_Drivers/model/responders/VNL_Driver_MIDIResponder.h"

class EmulatedDisplayResponder : public VNL_Driver_MIDIResponder {
  public:
    explicit EmulatedDisplayResponder(VNL_DriverControl* control)
        : VNL_Driver_MIDIResponder(control) {}

    // The device byte of the keyset's mode when it was last taken; 0 outside
    // modes A and B.
    std::uint8_t DeviceByte() const { return deviceByte_; }

    // System-exclusive messages; no pattern: UnmapMessage reads the host's
    // message itself.
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t>) override { return 0; }
    std::uint32_t UnmappedMessage(std::int32_t, std::span<std::uint8_t>) override { return 0; }

  protected:
    // Moves the responder to the control; false, and nothing changes, when it
    // is the control already attached.
    bool Attach(VNL_DriverControl* control);
    // Takes the keyset's mode: responds, with the mode's device byte, in modes
    // A and B only (never without a keyset). Returns whether it responds.
    bool FollowKeysetMode();
    // Whether the message is the host command of the taken device byte.
    bool IsHostCommand(std::span<const std::uint8_t> message, std::uint8_t command) const;
    // Whether the control's layer is its keyset's selected layer.
    bool OnSelectedLayer() const;
    // The connected unit (the main unit without the product's unit service).
    StandaloneMode UnitMode() const;

  private:
    VNL_DriverControl* attached_ = nullptr;
    std::uint8_t deviceByte_ = 0;
};
