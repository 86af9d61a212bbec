#pragma once
// A push button. A latching button toggles on each press and ignores the
// release; any other button passes the value on as it comes.

#include <cstdint>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"

class VNL_DriverButtonControl : public VNL_DriverControl {
  public:
    VNL_DriverButtonControl(std::uint32_t type, ControlName name, const ControlPlace& place);
    // Also reads "VNLLatch".
    VNL_DriverButtonControl(const vnl::plist::Dict& dictionary, const ControlPlace& place);

    void ReadFromArchive(const vnl::plist::Dict& dictionary) override;
    void Execute(std::int32_t value, ControlAxis axis, VNL_MIDIMessage* message) override;

    virtual void SetLatched(bool latched);
    virtual bool IsLatched();

  private:
    void ReadLatch(const vnl::plist::Dict& dictionary);

    bool latched_ = false;
};
