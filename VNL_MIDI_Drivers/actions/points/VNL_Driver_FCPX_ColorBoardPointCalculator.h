#pragma once
// The Final Cut Pro X colour board, found through the background agent: which
// of its three tabs is shown, where the board lies on the screen, where its
// pucks, its reset button and the timecode field are. It keeps a dragged
// puck on the board, turns a puck's position into the numbers the surface
// shows, and presses the board's tabs and the timecode field.
//
// The editor's elements are addressed by number (the agent finds the element
// whose identifier is "_NS:<n>"); the numbers differ between the editor's
// versions, so every table is indexed by the built-in procedures' shared
// FCPXVersion() at the moment of use, the board's size too.
//
// Each operation that needs the board searches it afresh (one to four
// requests to the context's agent of the moment, unanswered while there is
// none). The built-in procedures' shared state holds the one calculator; it
// runs on the driver I/O executor.

#include <array>
#include <cstdint>
#include <utility>

#include "VNL_MIDI_Drivers/actions/points/VNL_Driver_PointCalculator.h"

class AgentRequests;
class BuiltInProcedureState;
class DriverContext;

class VNL_Driver_FCPX_ColorBoardPointCalculator : public VNL_Driver_PointCalculator {
  public:
    static constexpr std::uint32_t kTabCount = 3;
    // The tab field when no tab is known to be shown.
    static constexpr std::uint32_t kNoTab = 3;
    static constexpr std::uint32_t kPuckCount = 8;
    // Pucks 0 to 3 are on tab 0, pucks 4 to 7 on tabs 1 and 2.
    static constexpr std::uint32_t kFirstPuckOfOtherTabs = 4;
    static constexpr std::uint32_t kNoElement = 0xFFFFFFFF;
    // What PressAXButton presses for the timecode field.
    static constexpr std::uint32_t kTimecodeField = 0x2C0;
    // The radio group of the tabs in version 10.3.
    static constexpr std::uint32_t kTabRadioGroup = 128;
    static constexpr std::uint32_t kVersionCount = 3;

    struct TabElements {
        std::uint32_t tab;
        std::array<std::uint32_t, kPuckCount> pucks;
    };
    using VersionElements = std::array<TabElements, kTabCount>;

    static const std::array<VersionElements, kVersionCount> kFCPX_Element_IDs;
    static const std::array<std::uint32_t, kVersionCount> kFCPX_Timecode_Field_IDs;
    // Each puck's default place: this far right of the board's left edge, on
    // the centre line.
    static const std::array<double, kPuckCount> kDefaultPuckCoords;
    // The names of pucks 0 to 3 and, the same, of pucks 4 to 7.
    static constexpr std::array<const char*, kFirstPuckOfOtherTabs> kPuckNames{
        "Shadows", "Midtones", "Highlights", "Global"};
    // The main display a dragged puck's value is shown on.
    static constexpr std::uint32_t kPuckValueDisplay = 2;

    VNL_Driver_FCPX_ColorBoardPointCalculator(const DriverContext& context,
                                              const BuiltInProcedureState& procedures);

    // The board has no place inside a window: always false.
    bool GetPointOfInterestForWindowSize(WindowSize size, std::uint32_t index,
                                         Point& point) const override;

    // Finds the shown tab and the board's place; false when no tab is shown.
    bool GetColorBoardMode();
    // Searches the board and returns the tab shown (kNoTab when none).
    std::uint32_t CurrentColorBoardMode();
    // The tab of the last search, without a new one.
    std::uint32_t ShownColorBoardTab() const { return tab_; }

    bool GetCoordinatesForElementWithID(std::uint32_t element, Point& point);
    bool GetCoordinatesForColorPuck(std::uint32_t puck, Point& point);
    bool GetDefaultCoordinatesForColorPuck(std::uint32_t puck, Point& point);
    bool GetCoordinatesForPanelResetButton(Point& point);
    bool GetCoordinatesForTimecodeField(Point& point);
    std::uint32_t GetTimeCodeFieldForFCPXVersion() const;
    // kTimecodeField presses the timecode field, 0 to 2 that tab.
    void PressAXButton(std::uint32_t which);
    // Asks the agent to find the tabs of the current version afresh.
    void ResetFCPXPaths();

    // Moves a point outside the board onto its nearest edge; false when it
    // was on the board already.
    bool PinColorPuckToBounds(Point& point) const;
    // (distance from the board's left edge, height above the centre line).
    std::pair<double, double> GetDegreesAndPercentFromCoords(Point point) const;

    Point BoardOrigin() const { return origin_; }
    WindowSize BoardSize() const;
    double CentreLine() const { return centreLine_; }

  private:
    AgentRequests& Agent() const;
    std::uint32_t Version() const;
    const TabElements& ElementsOf(std::uint32_t tab) const;
    bool SearchTabByValue();
    bool SearchTabByRadioGroup();
    // Takes the board's place from a reference point of the version.
    void PlaceBoard(Point reference, Point offset, double centreOffset);
    // The search failed: no tab is shown as far as the driver knows.
    bool Lost();

    const DriverContext& context_;
    const BuiltInProcedureState& procedures_;
    std::uint32_t tab_ = kNoTab;
    Point origin_;
    double centreLine_ = 0;
    // Whether the board's place was ever found.
    bool placed_ = false;
};
