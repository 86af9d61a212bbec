#pragma once
// A control that runs one of the driver's own functions instead of acting on
// the application in front. Every kind of control can report its events to a
// developer's application (developer mode) or pass its hardware message to
// the application connected to the keyset's relay (raw Ethernet); the
// subclasses add layer selection (buttons) and the trackball sensitivity
// (encoders). A mode the class does not handle only records the value.
//
// Archive key: "VNLSpMode".

#include <array>
#include <cstdint>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessage.h"

class VNL_DriverKeyset;
class EditorLink;

class VNL_DriverSpecialAction : public VNL_DriverAction {
  public:
    enum SpecialMode : std::int32_t {
        kUndefinedMode = 0,
        kDeveloperMode = 1,
        kTrackballSensitivityMode = 2,
        kReservedMode = 3,
        kLayer1SelectorMode = 4,
        kLayer4SelectorMode = 7,
        kRawEthernetMode = 8,
        kShowHideButtonLabelsMode = 9,
        kSelectLayersWithKnobMode = 10,
    };

    VNL_DriverSpecialAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);

    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    std::int32_t Mode() const { return mode_; }
    // Runs the mode; whether it was handled.
    virtual bool ExecuteMode(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message);
    // 'VCtl' with the control's address and event to the application
    // registered under the keyset's signature.
    virtual void ExecuteDeveloperMode(ControlAxis axis, std::int32_t value);
    // The control's hardware message (a fader's position as channel volume)
    // to the keyset's relay; nothing for an event the unit did not send.
    virtual void ExecuteRawEthernetMode(ControlAxis axis, std::int32_t value,
                                        VNL_MIDIMessage* message);

  protected:
    using RawMessage = std::array<std::uint8_t, VNL_MIDIMessage::kCapacity>;

    // The event's hardware message; its length, 0 without one.
    static std::uint32_t ReadRawMessage(const VNL_MIDIMessage* message, RawMessage& raw);
    EditorLink* Editor() const;
    VNL_DriverKeyset* Keyset() const;
    // The developer report for a group of the caller's choice.
    void ReportControlState(std::uint32_t group, ControlAxis axis, std::int32_t value);
    // Bytes for the keyset's relay, addressed by its target identifier.
    void SendToRelay(const std::uint8_t* bytes, std::uint32_t length);

  private:
    std::int32_t mode_;
};
