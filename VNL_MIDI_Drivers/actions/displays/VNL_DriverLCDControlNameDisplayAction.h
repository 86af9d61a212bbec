#pragma once
// An LCD line naming a run of controls: "VNLCount" controls of group
// "VNLGroupID" from "VNLControlIndex" on, in layer "VNLLayerIndex" of the
// selected keyset, in equal cells across "Width" characters. Each cell holds
// the control's displayable name cut or padded to one less than the cell and
// a space; a control that does not exist leaves no cell. The names are read
// anew at each draw.
//
// Without cells (no model, a count of 0, cells narrower than one character
// or no control found) the line is blank. The stored width is kept within
// what a display can be asked for.

#include <cstdint>
#include <string>

#include "VNL_MIDI_Drivers/actions/displays/VNL_DriverLCDDisplayAction.h"

class VNL_DriverLCDControlNameDisplayAction : public VNL_DriverLCDDisplayAction {
  public:
    static constexpr std::uint32_t kActionType = 0x100002;
    static constexpr std::int32_t kMaxLineWidth = 255;

    VNL_DriverLCDControlNameDisplayAction(const vnl::plist::Dict& dictionary,
                                          VNL_DriverControl* owningControl);

    std::uint32_t ActionType() const override { return kActionType; }
    std::uint32_t GetDisplayText(char* buffer, std::uint32_t size) override;

    virtual std::int32_t SourceControlGroup() const { return sourceGroup_; }
    virtual std::int32_t FirstSourceControl() const { return firstSourceControl_; }
    virtual std::int32_t NumSourceControls() const { return count_; }

  protected:
    // The cells of the run, or an empty text when there are none.
    std::string ControlNames() const;
    std::string BlankLine() const;

    std::int32_t sourceLayer_ = 0;

  private:
    std::int32_t sourceGroup_ = 0;
    std::int32_t firstSourceControl_ = 0;
    std::int32_t count_ = 0;
    std::int32_t width_ = 0;
};
