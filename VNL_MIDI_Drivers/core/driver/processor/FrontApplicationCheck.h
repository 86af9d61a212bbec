#pragma once
// The look at the application in front that the I/O processor's periodic
// work makes every kRuns runs: when it changed since the last look, edit mode
// is entered or left, or the keyset of the new application is selected (by
// its signature, or by bundle identifier when it has none; keyset 0 when none
// matches), whatever the old keyset holds being let go first.

#include <cstdint>

#include "VNL_MIDI_Drivers/core/driver/processor/FrontApplicationKeysets.h"

class BuiltInProcedureRecord;
class DriverContext;
class VNL_IOProcessor;

class FrontApplicationCheck {
  public:
    // Runs of the periodic work from one look to the next.
    static constexpr int kRuns = 6;

    FrontApplicationCheck(DriverContext& context, VNL_IOProcessor& processor,
                          BuiltInProcedureRecord& procedures)
        : context_(context), processor_(processor), keysets_(context, procedures) {}
    FrontApplicationCheck(const FrontApplicationCheck&) = delete;
    FrontApplicationCheck& operator=(const FrontApplicationCheck&) = delete;

    // Counts one run of the periodic work (a settled run stands for the kRuns
    // it takes the place of); true when a look is due, which starts the count
    // again.
    bool Due(bool settled);
    // Looks at the application in front.
    void Check();

  private:
    // The configuration application shows the control last operated.
    void EnterEditMode();

    DriverContext& context_;
    VNL_IOProcessor& processor_;
    FrontApplicationKeysets keysets_;
    // The first look selects a keyset even when it is the one selected.
    bool forced_ = true;
    int countdown_ = kRuns;
};
