#pragma once
// Which hardware the driver talks to: the main unit, or one expansion unit run
// stand-alone. The configuration application keeps one flag per expansion unit;
// when more than one is set, the first of KD, KDW, KDW2, Ky wins
// (StandaloneModeFromFlags), everywhere in the driver.

#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"

namespace vnl::plist {
class Dict;
}

class StandaloneUnit {
  public:
    // Each flag from the top level of the preferences; one missing there (or
    // not a number) from the stored model inside them.
    void ReadFlags(const vnl::plist::Dict& preferences);

    StandaloneMode Mode() const { return StandaloneModeFromFlags(kd_, kdw_, kdw2_, ky_); }
    bool KD() const { return kd_; }
    bool KDW() const { return kdw_; }
    bool KDW2() const { return kdw2_; }
    bool Ky() const { return ky_; }

    // The application turned one unit's flag on (the others go off) or off.
    void Set(StandaloneMode unit, bool on);

  private:
    bool* FlagFor(StandaloneMode unit);

    bool kd_ = false;
    bool kdw_ = false;
    bool kdw2_ = false;
    bool ky_ = false;
};
