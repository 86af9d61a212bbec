#pragma once
// A control that moves, drags, clicks or scrolls the mouse, optionally after
// placing the pointer at a point of a named window of the front application.
// The control kinds differ only in their type code (template below).

#include <optional>
#include <string>

#include "app/model/VNLAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::app {

// x and y in pixels from the corner the location type names; for the
// percentage types (3 and 6) x is a fraction of the window width.
struct VNLPoint {
    double x = 0;
    double y = 0;
    bool operator==(const VNLPoint&) const = default;
};

class VNLMouseAction : public VNLAction {
  public:
    std::int64_t actionType() const override { return ActionType::GenericMouse; }
    // The location type's short format filled with the operation's name, y, x
    // and the window name (vertical distance first).
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t operation() const { return operation_; }
    void setOperation(std::uint32_t operation) { operation_ = operation; }
    std::uint32_t locationType() const { return locationType_; }
    void setLocationType(std::uint32_t type) { locationType_ = type; }
    VNLPoint location() const { return location_; }
    void setLocation(VNLPoint location) { location_ = location; }
    std::uint64_t modifierFlags() const { return modifierFlags_; }
    void setModifierFlags(std::uint64_t flags) { modifierFlags_ = flags; }
    bool usePartialWindowName() const { return usePartialWindowName_; }
    void setUsePartialWindowName(bool partial) { usePartialWindowName_ = partial; }
    const std::optional<std::string>& windowName() const { return windowName_; }
    void setWindowName(std::optional<std::string> name) { windowName_ = std::move(name); }

    // The point-string form of the archive: "{x, y}".
    static std::string pointText(VNLPoint point);
    static std::optional<VNLPoint> pointFromText(std::string_view text);

  protected:
    VNLMouseAction(std::uint32_t operation, VNLControl* control)
        : VNLAction(control), operation_(operation) {}
    VNLMouseAction(const VNLArchiveReader& archive, VNLControl* control);

  private:
    bool usePartialWindowName_ = false;
    std::uint32_t operation_ = 0;
    std::uint32_t locationType_ = 0;
    std::uint64_t modifierFlags_ = 0;
    std::optional<std::string> windowName_;
    VNLPoint location_;
};

template <std::int64_t Code>
class VNLMouseActionKind final : public VNLMouseAction {
  public:
    VNLMouseActionKind(std::uint32_t operation, VNLControl* control)
        : VNLMouseAction(operation, control) {}
    VNLMouseActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLMouseAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLMouseActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Mouse; }
};

using VNLButtonMouseAction = VNLMouseActionKind<ActionType::ButtonMouse>;
using VNLEncoderMouseAction = VNLMouseActionKind<ActionType::EncoderMouse>;
using VNL4WayMouseAction = VNLMouseActionKind<ActionType::FourWayMouse>;
using VNLShuttleMouseAction = VNLMouseActionKind<ActionType::ShuttleMouse>;
using VNLJogMouseAction = VNLMouseActionKind<ActionType::JogMouse>;

}  // namespace vnl::app
