#pragma once
// What a control does when it is operated. Every control holds at most one
// action and owns it; actions are made from their archive dictionary by the
// action factory (VNL_DriverStandardActions, reached through the driver's context) and end only
// through DeleteAction, so that whatever an action registered elsewhere is
// undone before it goes.

#include <cstdint>
#include <memory>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlAxis.h"

namespace vnl::plist {
class Dict;
}

class VNL_DriverControl;
class VNL_MIDIMessage;

class VNL_DriverAction {
  public:
    // Each subclass reads its own keys from the dictionary.
    VNL_DriverAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);
    virtual ~VNL_DriverAction();
    VNL_DriverAction(const VNL_DriverAction&) = delete;
    VNL_DriverAction& operator=(const VNL_DriverAction&) = delete;

    // The type this object reports; for a few classes it differs from the
    // archive code that made it (the controls compare with this one).
    virtual std::uint32_t ActionType() const = 0;
    // Axis first: the control swaps its (value, axis) when it calls here.
    virtual void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message);
    virtual void SetOwningControl(VNL_DriverControl* control);
    // The layer of the owning control became / stopped being the active one.
    virtual void Activate();
    virtual void Deactivate();
    // The owning keyset's emulation mode changed (only emulation actions care).
    virtual void EmulationModeChanged() {}
    // The value the owning control's light shows while the host application
    // owns it (an emulated button the host has lit or cleared); none: the
    // control shows its own value.
    virtual std::optional<std::int32_t> HostLightValue() const { return std::nullopt; }

    // Ends an action (none: nothing happens), first letting go of whatever
    // it holds down.
    static void DeleteAction(std::unique_ptr<VNL_DriverAction> action);

    VNL_DriverControl* OwningControl() const { return owningControl_; }
    std::int32_t LastValue() const { return lastValue_; }

  protected:
    VNL_DriverControl* owningControl_;
    std::int32_t lastValue_ = 0;
};
