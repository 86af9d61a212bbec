#pragma once
// The product's control factory: the bank buttons of the main unit and the
// bank-enable button sit at fixed places, and the product adds its LCD-button
// display and the 24-channel unit's LCD line type. Every other type is the
// framework's. The product I/O processor makes it and puts it in the driver's
// context (ControlCreator()).

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverStandardControls.h"

class Tessel_DriverStandardControls : public VNL_DriverStandardControls {
  public:
    std::unique_ptr<VNL_DriverControl> CreateControlFromType(std::uint32_t type,
                                                             const ControlName& name,
                                                             const ControlPlace& place) override;
    std::unique_ptr<VNL_DriverControl> CreateControlFromArchive(const vnl::plist::Dict& dictionary,
                                                                const ControlPlace& place) override;
    std::unique_ptr<VNL_DriverDisplayControl> CreateDisplayFromType(
        std::uint32_t type, const ControlName& name, const ControlPlace& place) override;
    std::unique_ptr<VNL_DriverDisplayControl> CreateDisplayFromArchive(
        const vnl::plist::Dict& dictionary, const ControlPlace& place) override;
};
