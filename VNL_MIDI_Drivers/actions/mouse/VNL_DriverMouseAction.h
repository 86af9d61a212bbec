#pragma once
// A control that works the mouse: it moves the pointer to a point, with
// modifier keys and, for clicks and drags, the left button held, and lets go
// when the control returns to rest. The point is the pointer's own position,
// a point on the screen, or an offset from a corner of a window of the
// application in front, whose frame the background agent reports.
//
// Archive keys: "VNLMOp" (operation), "VNLLocType" (location type), "VNLLoc"
// ("{x, y}"), "VNLPartial" (the window name may be part of the title),
// "VNLWName" (window name, at most 511 bytes) and "VNLMods" (the stored
// key-event modifier flags).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/actions/mouse/VNL_Driver_MouseMixin.h"

class VNL_DriverMouseAction : public VNL_DriverAction, public VNL_Driver_MouseMixin {
  public:
    enum Operation : std::uint32_t {
        kClick = 1,
        kHorizontalMove = 2,
        kVerticalMove = 3,
        kHorizontalDrag = 4,
        kVerticalDrag = 5,
        kHorizontalScrollWheel = 6,
        kVerticalScrollWheel = 7,
        k360Move = 8,
        k360Drag = 9,
    };
    // Where a gesture starts; the window types measure from the named
    // window's frame, the fraction types take x as a part of its width.
    enum LocationType : std::uint32_t {
        kPointerLocation = 0,
        kWindowLeftTop = 1,
        kWindowRightTop = 2,
        kWindowFractionTop = 3,
        kWindowLeftBottom = 4,
        kWindowRightBottom = 5,
        kWindowFractionBottom = 6,
        kScreenLocation = 7,
    };
    // Room for the window name and its terminating zero.
    static constexpr std::size_t kWindowNameSize = 512;

    VNL_DriverMouseAction(const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl);
    ~VNL_DriverMouseAction() override;

    void Execute(ControlAxis axis, std::int32_t value, VNL_MIDIMessage* message) override;
    bool SetupCursorLocation(Point& point) override;
    bool StartsAtPointer() const override { return locationType_ == kPointerLocation; }

    std::uint32_t Operation() const { return operation_; }
    std::uint32_t LocationKind() const { return locationType_; }
    Point Location() const { return location_; }
    const std::string& WindowName() const { return windowName_; }
    bool PartialWindowName() const { return partialWindowName_; }

    // Whether an operation holds the left button.
    static bool IsClickOperation(std::uint32_t operation);
    // "{x, y}" as the configuration application writes it; none when the
    // text is not of that form.
    static std::optional<Point> ParseLocation(std::string_view text);

  private:
    // The start point for a window frame, by the location type; none for a
    // type that is not measured from a window.
    std::optional<Point> PointInWindow(Point position, double width, double height) const;

    std::uint32_t operation_;
    std::uint32_t locationType_;
    Point location_;
    bool partialWindowName_;
    std::string windowName_;
};
