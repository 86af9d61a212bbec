#pragma once
// A button of the emulated surface. Modes A and B: a note-on of the button's
// note number, 7F pressed and 00 released; the host's note-on for that note
// lights the button (velocity as the value). Mode C (HUI): a zone select and
// a port on/off of the button's port; the host's zone select and port on/off
// for that port light it. Pressing the emulated SMPTE/beats button in mode A
// or B switches the keyset's timecode display between the two.
//
// The host owns the light of an emulated button: once it has lit or cleared
// it, the control shows the host's last word at every display, its own
// presses and releases included, until the keyset's mode changes. A press the
// host answers before the release would otherwise be undone by the release.

#include <array>
#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/actions/emulation/VNL_DriverEmulationAction.h"

class VNL_DriverButtonEmulationAction : public VNL_DriverEmulationAction {
  public:
    static constexpr std::uint32_t kActionType = 0x106;
    // The note of the emulated SMPTE/beats button (modes A and B).
    static constexpr std::uint8_t kSMPTEBeatsButton = 0x35;
    // HUI: the controller that selects a zone, and the one that switches a
    // port of it, as the surface sends them and as the host sends them.
    static constexpr std::uint8_t kHUISurfaceZoneSelect = 0x0F;
    static constexpr std::uint8_t kHUISurfacePort = 0x2F;
    static constexpr std::uint8_t kHUIHostZoneSelect = 0x0C;
    static constexpr std::uint8_t kHUIHostPort = 0x2C;
    // The zone of the emulated buttons' ports, and the bit that says "on".
    static constexpr std::uint8_t kHUIButtonZone = 0x0D;
    static constexpr std::uint8_t kHUIPortOn = 0x40;

    VNL_DriverButtonEmulationAction(const vnl::plist::Dict& dictionary,
                                    VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    void EmulationModeChanged() override;
    std::optional<std::int32_t> HostLightValue() const override { return hostValue_; }
    std::uint32_t GetInputMessage(ControlAxis axis, std::int32_t value,
                                  std::span<std::uint8_t> buffer) override;
    std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) override;
    std::uint32_t MappedMessage(std::span<std::uint8_t> buffer) override;
    // Modes A and B: the note pattern; mode C: the host's zone and port.
    std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                               std::span<std::uint8_t> out) override;

    // The note number (modes A and B) or HUI port (mode C) of the button.
    std::uint8_t IdentificationByte() const { return identification_; }

  protected:
    void TookHostValue(std::int32_t value) override { hostValue_ = value; }

  private:
    void TakeIdentification();
    std::uint32_t UnmapHUIMessage(std::span<const std::uint8_t> message,
                                  std::span<std::uint8_t> out);

    std::uint8_t identification_ = 0;
    // The zone the host selected last (HUI), none before the first.
    std::int32_t hostZone_ = -1;
    // The host's last word for the button in this mode; none before the first.
    std::optional<std::int32_t> hostValue_;
};
