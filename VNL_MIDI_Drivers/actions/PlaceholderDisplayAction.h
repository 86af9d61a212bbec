#pragma once
// Stands in for a display action whose class is not in the driver yet: it
// keeps the type that class would report and gives no text, so its display
// shows its default text.

#include <cstdint>
#include <memory>

#include "VNL_MIDI_Drivers/actions/VNL_DriverDisplayAction.h"

class PlaceholderDisplayAction : public VNL_DriverDisplayAction {
  public:
    PlaceholderDisplayAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl,
                             std::uint32_t reportedType);

    // The factories' creator for one reported type.
    template <std::uint32_t Reported>
    static std::unique_ptr<VNL_DriverAction> Make(const vnl::plist::Dict& dictionary,
                                                  VNL_DriverControl* owningControl) {
        return std::make_unique<PlaceholderDisplayAction>(dictionary, owningControl, Reported);
    }

    std::uint32_t ActionType() const override { return reportedType_; }
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

  private:
    const std::uint32_t reportedType_;
};
