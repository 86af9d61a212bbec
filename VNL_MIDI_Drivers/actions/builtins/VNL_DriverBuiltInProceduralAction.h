#pragma once
// A built-in procedure: driver logic for a known editing application in place
// of a recorded key sequence or mouse gesture. It finds a window or an
// element of the application in front through the background agent,
// computes a point there with a point calculator, and presses, drags or
// scrolls at it as a mouse gesture (one at a time in the driver), or asks the
// agent to read, set or press an element, or posts fixed keys.
//
// The procedure is the number stored under "Proc" (missing: 0, which no
// procedure uses); each subclass gives meaning to its own numbers and does
// nothing with the others.
//
// The base finds the point: the window whose title contains the subclass's
// title fragment, as the agent reports it, plus the calculator's point for
// that window's size (a procedure without a calculator: the window's
// corner). Without the window, without the agent's answer, or for a size
// whose layout the calculator has not measured, the procedure does not start;
// that last one is told once per action, since only the user can change it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver_MouseMixin.h"
#include "VNL_MIDI_Drivers/services/WindowSize.h"

class AgentRequests;
class BuiltInProcedureState;
class VNL_Driver_FCPX_ColorBoardPointCalculator;
class VNL_Driver_PointCalculator;
class VNL_DriverKeyset;

class VNL_DriverBuiltInProceduralAction : public VNL_DriverAction, public VNL_Driver_MouseMixin {
  public:
    // Procedure numbers the base knows of: the colour board and the editor's
    // timecode field, whose paths the agent looks up afresh once per
    // activation.
    static constexpr std::uint32_t kFirstColorBoardProcedure = 0x200;
    static constexpr std::uint32_t kTimecodeFieldProcedure = 0x2C0;
    // The editors' windows the procedures work in.
    static constexpr char kViewerWindow[] = "Viewer:";
    static constexpr char kColorWindow[] = "Color:";

    VNL_DriverBuiltInProceduralAction(const vnl::plist::Dict& dictionary,
                                      VNL_DriverControl* owningControl);

    // The press starts the gesture, the release ends it; the value is kept.
    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    // The first colour-board procedure to be activated since the last
    // deactivation has the agent find the board's tabs afresh.
    void Activate() override;
    void Deactivate() override;
    // Forgets that activation and, when there was one, has the agent stop
    // observing the editor.
    static void ClassDeactivate(BuiltInProcedureState& procedures, AgentRequests& agent);

    bool SetupCursorLocation(Point& point) override;
    // The title fragment of the window the procedure works in; false when it
    // works in none.
    virtual bool GetDestinationWindowName(std::string& name) const = 0;
    virtual bool GetPosAndSizeForTargetWindow(Point& position, WindowSize& size);
    // The point relative to the window's top-left corner; false when the
    // calculator has none for a window of that size.
    virtual bool GetLocalDestCoords(WindowSize size, Point& point);

    std::uint32_t ProcedureNumber() const { return procedure_; }
    std::uint32_t PointIndex() const { return pointIndex_; }
    const VNL_Driver_PointCalculator* Calculator() const { return calculator_; }

  protected:
    // The state all built-in procedures share; none without a context.
    BuiltInProcedureState* Procedures() const;
    void SetPointIndex(std::uint32_t index) { pointIndex_ = index; }
    void SetCalculator(const VNL_Driver_PointCalculator* calculator) { calculator_ = calculator; }
    // Makes the colour board the calculator (none without the procedures'
    // shared state).
    void UseColorBoard();
    VNL_Driver_FCPX_ColorBoardPointCalculator* ColorBoard() const { return colorBoard_; }
    VNL_DriverKeyset* OwningKeyset() const;
    std::uint32_t FCPXVersion() const;
    // Seconds of the driver's clock.
    double Now() const;
    // A gesture that returns the pointer where it was: the pointer's place is
    // kept first, then the gesture starts at its point, in whole pixels. A
    // desktop that tells no one where the pointer is (Wayland, but for
    // GNOME's shell extension) leaves it where the gesture ends (said once).
    bool StartFromPointer(ControlAxis axis, std::int32_t value);
    // Ends such a gesture where it is, then puts the pointer back where it
    // was, when that is known.
    void EndAtSavedPointer(ControlAxis axis, std::int32_t value);
    // Room for a dragged colour-board puck's name and values.
    static constexpr std::size_t kPuckTextSize = 64;
    // Shows the text on the owning keyset's display of puck values.
    void ShowPuckText(std::string_view text) const;
    // The procedure is one of the numbers from..to, both included.
    bool ProcedureIn(std::uint32_t from, std::uint32_t to) const {
        return from <= procedure_ && procedure_ <= to;
    }

  private:
    std::uint32_t procedure_;
    std::uint32_t pointIndex_ = 0;
    const VNL_Driver_PointCalculator* calculator_ = nullptr;
    VNL_Driver_FCPX_ColorBoardPointCalculator* colorBoard_ = nullptr;
    std::optional<Point> savedPointer_;
    bool toldNoPoint_ = false;
    bool toldNoPointer_ = false;
};
