#pragma once
// The layout of the Tessel surface with its expansion units: 31 data groups
// and 5 display groups in the model; on-screen groups 0 to 48 and on-screen
// display groups 0 to 10 in the main window and the unit windows (the
// 24-channel unit's windows add the bank offsets before asking).

#include "app/model/VNL_Constant_Server.h"

namespace vnl::app {

class Tessel_Constant_Server : public VNL_Constant_Server {
  public:
    std::optional<DataAddress> onscreenGroupToDataGroup(Index onscreenGroup,
                                                        Index onscreenControl) const override;
    std::optional<OnscreenAddress> modelDataGroupIDToOnscreenGroup(Index dataGroup,
                                                                   Index index) const override;
    std::optional<DataAddress> onscreenDisplayGroupToDataDisplayGroup(
        Index onscreenDisplayGroup, Index onscreenDisplay) const override;
    std::optional<OnscreenAddress> modelDataDisplayGroupIDToOnscreenDisplayGroup(
        Index displayGroup, Index index) const override;

    std::optional<Index> onscreenTrackballGroupIDForTrackball(Index trackball) const override;
    Index trackballDataGroupID() const override;
    bool onscreenGroupContainsChannelControls(Index onscreenGroup) const override;

    Index lcdDisplayGroupID() const override;
    Index tcDisplayGroupID() const override;
    Index idForLCDDisplay(Index display, Index line) const override;
    Index idForTimecodeDisplay(Index display) const override;

    Index widthOfDisplay(Index display, Index displayGroup) const override;
    const SourceControlGroup& sourceControlGroupFromGroup(Index displayGroup,
                                                          Index display) const override;
    const EmulatedDisplayInfo& emulatedDisplayInfoFromGroup(Index displayGroup,
                                                            Index display) const override;

    Index numberOfControlsInGroup(Index dataGroup) const override;
    Index numberOfDisplaysInGroup(Index displayGroup) const override;
    std::optional<std::string_view> groupIconNameForGroup(Index dataGroup) const override;
    std::optional<std::string_view> dataModelGroupNameForGroup(Index dataGroup) const override;

    Index peripheralCount() const override;
    std::optional<std::string_view> nibNameForPeripheralAtIndex(Index index) const override;

  private:
    bool holdsControl(Index dataGroup, Index index) const;
    bool holdsDisplay(Index displayGroup, Index index) const;
};

}  // namespace vnl::app
