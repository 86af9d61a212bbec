#pragma once
// The connected unit as the model and the actions see it: the stand-alone
// flags the configuration application set, and whether the unit acknowledges
// screen data (firmware 1.22 or later), as the output queue found out.

#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneUnit.h"
#include "VNL_MIDI_Drivers/core/driver/output/AcknowledgedOutputQueue.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"

class ConnectedUnitView final : public ConnectedUnit {
  public:
    ConnectedUnitView(const StandaloneUnit& unit, const AcknowledgedOutputQueue& output)
        : unit_(unit), output_(output) {}

    StandaloneMode Mode() const override { return unit_.Mode(); }
    bool StandaloneKD() const override { return unit_.KD(); }
    bool StandaloneKDW() const override { return unit_.KDW(); }
    bool StandaloneKDW2() const override { return unit_.KDW2(); }
    bool StandaloneKy() const override { return unit_.Ky(); }
    bool KDWVersionAtLeast122() const override {
        return output_.Mode() == AcknowledgedOutputQueue::kUnitAcknowledges;
    }

  private:
    const StandaloneUnit& unit_;
    const AcknowledgedOutputQueue& output_;
};
