#pragma once
// The hardware layout service: every fact about the surface that the product
// fixes (layer count, group sizes, how the on-screen picture maps to the
// model's data groups and back, display geometry, group names and icons) and
// the name tables shared by the editors and the action descriptions.
//
// VNL_Constant_Server holds the product-independent tables and answers the
// layout queries with a logged complaint and a failure value; a product
// subclass answers them. No query reads outside its tables: a group, index or
// code out of range gives std::nullopt, 0 or an all-zero record as documented
// per query, never another slot's data.
//
// Main thread only, like the rest of the configuration model.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vnl::app {

// A control as the on-screen surface numbers it: the group is a matrix or
// picture-button tag, the control a cell tag or picked part (bank offsets
// already added by the window).
struct OnscreenAddress {
    std::int64_t group = 0;
    std::int64_t control = 0;
    bool operator==(const OnscreenAddress&) const = default;
};

// A control or display as the model stores it: data group and index in it.
struct DataAddress {
    std::int64_t group = 0;
    std::int64_t index = 0;
    bool operator==(const DataAddress&) const = default;
};

// Where an LCD line takes the names it shows: `count` controls of data group
// `group` from `firstControl` on, in `width` characters. All zero: no source.
struct SourceControlGroup {
    std::int64_t group = 0;
    std::int64_t firstControl = 0;
    std::int64_t count = 0;
    std::int64_t width = 0;
    bool operator==(const SourceControlGroup&) const = default;
};

// Geometry of an emulated host display on one of our displays. All zero: none.
struct EmulatedDisplayInfo {
    std::int64_t encoderCount = 0;
    std::int64_t width = 0;
    bool operator==(const EmulatedDisplayInfo&) const = default;
};

class VNL_Constant_Server {
  public:
    using Index = std::int64_t;

    // The new instance becomes the shared one.
    VNL_Constant_Server();
    virtual ~VNL_Constant_Server();
    VNL_Constant_Server(const VNL_Constant_Server&) = delete;
    VNL_Constant_Server& operator=(const VNL_Constant_Server&) = delete;

    // The instance made last, as long as it lives (its owner, the application
    // controller, keeps it for the whole run); nullptr before or after.
    static VNL_Constant_Server* defaultConstantServer();

    // ---- Product layout queries ------------------------------------------

    // On-screen group and control to data group and index; nullopt when the
    // on-screen address names no control of the model.
    virtual std::optional<DataAddress> onscreenGroupToDataGroup(Index onscreenGroup,
                                                                Index onscreenControl) const;
    // Data group and index to the on-screen group and control that show it;
    // nullopt for an index the data group does not hold.
    virtual std::optional<OnscreenAddress> modelDataGroupIDToOnscreenGroup(Index dataGroup,
                                                                           Index index) const;
    // The same two directions for displays.
    virtual std::optional<DataAddress> onscreenDisplayGroupToDataDisplayGroup(
        Index onscreenDisplayGroup, Index onscreenDisplay) const;
    virtual std::optional<OnscreenAddress> modelDataDisplayGroupIDToOnscreenDisplayGroup(
        Index displayGroup, Index index) const;

    virtual std::optional<Index> onscreenTrackballGroupIDForTrackball(Index trackball) const;
    virtual Index trackballDataGroupID() const;
    virtual bool onscreenGroupContainsChannelControls(Index onscreenGroup) const;

    virtual Index lcdDisplayGroupID() const;
    virtual Index tcDisplayGroupID() const;
    // Index in the LCD display group of `line` of LCD `display`; 0 for a
    // display or line the unit does not have.
    virtual Index idForLCDDisplay(Index display, Index line) const;
    virtual Index idForTimecodeDisplay(Index display) const;

    // Characters of a display; 0 for a display without text or out of range.
    virtual Index widthOfDisplay(Index display, Index displayGroup) const;
    virtual const SourceControlGroup& sourceControlGroupFromGroup(Index displayGroup,
                                                                  Index display) const;
    virtual std::optional<SourceControlGroup> sourceButtonGroupFromGroup(Index displayGroup,
                                                                         Index display) const;
    virtual const EmulatedDisplayInfo& emulatedDisplayInfoFromGroup(Index displayGroup,
                                                                    Index display) const;

    virtual Index numberOfControlsInGroup(Index dataGroup) const;
    virtual Index numberOfDisplaysInGroup(Index displayGroup) const;
    virtual std::optional<std::string_view> groupIconNameForGroup(Index dataGroup) const;
    virtual std::optional<std::string_view> dataModelGroupNameForGroup(Index dataGroup) const;

    virtual Index peripheralCount() const;
    virtual std::optional<std::string_view> nibNameForPeripheralAtIndex(Index index) const;

    virtual std::optional<std::string_view> lcdButtonOnImageNameAtIndex(Index index) const;
    virtual std::optional<std::string_view> lcdButtonOffImageNameAtIndex(Index index) const;
    virtual std::optional<std::string_view> lcdButtonSelectedOnImageNameAtIndex(Index index) const;
    virtual std::optional<std::string_view> lcdButtonSelectedOffImageNameAtIndex(Index index) const;

    virtual Index numLayers() const;

    // ---- Generic name tables ---------------------------------------------

    // Name of special mode 0 to 10; nullopt for any other mode.
    std::optional<std::string_view> specialModeDescriptor(Index mode) const;
    std::string_view midiModeDescriptor(Index mode) const;
    // Mouse-position description formats of location type 0 to 7 ("%@" for a
    // text, "%.0f" for a number); any other type gives type 0's.
    std::string_view captureModeFormatString(Index locationType) const;
    std::string_view captureModeShortFormatString(Index locationType) const;
    // Name of mouse operation 0 to 9; 10 has none; any other gives 0's (empty).
    std::optional<std::string_view> mouseActionString(Index operation) const;
    std::optional<std::string_view> buttonEmulationGroupName(Index group) const;
    std::optional<std::string_view> encoderEmulationGroupName(Index group) const;
    std::optional<std::string_view> buttonEmulationControlName(Index group, Index control) const;
};

}  // namespace vnl::app
