#pragma once
// Stands in for a control action whose class is not in the driver yet: it is
// made for the archive code, keeps the type that class would report, and does
// nothing when executed beyond what every action does (noting the value).

#include <cstdint>
#include <memory>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"

class PlaceholderAction : public VNL_DriverAction {
  public:
    PlaceholderAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl,
                      std::uint32_t reportedType);

    // The factories' creator for one reported type.
    template <std::uint32_t Reported>
    static std::unique_ptr<VNL_DriverAction> Make(const vnl::plist::Dict& dictionary,
                                                  VNL_DriverControl* owningControl) {
        return std::make_unique<PlaceholderAction>(dictionary, owningControl, Reported);
    }

    std::uint32_t ActionType() const override { return reportedType_; }

  private:
    const std::uint32_t reportedType_;
};
