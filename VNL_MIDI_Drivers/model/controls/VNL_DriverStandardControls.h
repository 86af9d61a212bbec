#pragma once
// The control factory: turns a type code (with a name from the init tables) or
// a stored control dictionary into a new control or display. The product
// factory (Tessel_DriverStandardControls) places its bank buttons by position
// and adds its LCD-button display; the model's parts reach the one factory
// object through the driver's context. The caller owns what is made.

#include <cstdint>
#include <memory>
#include <string>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"

class VNL_DriverStandardControls {
  public:
    VNL_DriverStandardControls() = default;
    virtual ~VNL_DriverStandardControls();
    VNL_DriverStandardControls(const VNL_DriverStandardControls&) = delete;
    VNL_DriverStandardControls& operator=(const VNL_DriverStandardControls&) = delete;

    virtual std::unique_ptr<VNL_DriverControl> CreateControlFromType(std::uint32_t type,
                                                                     const ControlName& name,
                                                                     const ControlPlace& place);
    // Reads "VNLType"; an unknown type is logged and gives none.
    virtual std::unique_ptr<VNL_DriverControl> CreateControlFromArchive(
        const vnl::plist::Dict& dictionary, const ControlPlace& place);
    virtual std::unique_ptr<VNL_DriverDisplayControl> CreateDisplayFromType(
        std::uint32_t type, const ControlName& name, const ControlPlace& place);
    virtual std::unique_ptr<VNL_DriverDisplayControl> CreateDisplayFromArchive(
        const vnl::plist::Dict& dictionary, const ControlPlace& place);
};
