#pragma once
// The special action of the R and B buttons. A keyset can swap the two rows
// (the R buttons act as B buttons and back); developer mode then reports the
// other row, and raw Ethernet passes the other row's note. Layer selection
// is not offered on these buttons.

#include "VNL_MIDI_Drivers/actions/special/VNL_DriverSpecialAction.h"

class Tessel_DriverRBButtonSpecialAction final : public VNL_DriverSpecialAction {
  public:
    enum Side : std::uint32_t { kNoSide = 0, kRSide = 1, kBSide = 2 };

    Tessel_DriverRBButtonSpecialAction(const vnl::plist::Dict& dictionary,
                                       VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return 0x105; }
    void ExecuteDeveloperMode(ControlAxis axis, std::int32_t value) override;
    void ExecuteRawEthernetMode(ControlAxis axis, std::int32_t value,
                                VNL_MIDIMessage* message) override;

    Side ButtonSide() const { return side_; }

  private:
    bool RowsReversed() const;

    Side side_;
};
