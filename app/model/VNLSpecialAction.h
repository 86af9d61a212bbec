#pragma once
// A control given one of the surface's own functions (layer select, trackball
// sensitivity, developer mode, raw Ethernet, ...), named by a mode number. The
// control kinds differ only in their type code (template below).

#include "app/model/VNLAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::app {

class VNLSpecialAction : public VNLAction {
  public:
    static constexpr std::int64_t kDeveloperMode = 1;
    static constexpr std::int64_t kTrackballSensitivity = 2;
    static constexpr std::int64_t kRawEthernet = 8;

    // The layout service's name of the mode; "Undefined" for a mode it does
    // not name.
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::int64_t mode() const { return mode_; }
    void setMode(std::int64_t mode) { mode_ = mode; }

  protected:
    VNLSpecialAction() = default;
    VNLSpecialAction(VNLControl* control, std::int64_t mode) : VNLAction(control), mode_(mode) {}
    VNLSpecialAction(const VNLArchiveReader& archive, VNLControl* control);

  private:
    std::int64_t mode_ = 0;
};

template <std::int64_t Code>
class VNLSpecialActionKind final : public VNLSpecialAction {
  public:
    VNLSpecialActionKind() = default;
    VNLSpecialActionKind(VNLControl* control, std::int64_t mode)
        : VNLSpecialAction(control, mode) {}
    VNLSpecialActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLSpecialAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLSpecialActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::Special; }
};

using VNLButtonSpecialAction = VNLSpecialActionKind<ActionType::ButtonSpecial>;
using VNLEncoderSpecialAction = VNLSpecialActionKind<ActionType::EncoderSpecial>;
using VNLSpecial4WayAction = VNLSpecialActionKind<ActionType::FourWaySpecial>;
using VNLShuttleSpecialAction = VNLSpecialActionKind<ActionType::ShuttleSpecial>;
using VNLSpecialJogAction = VNLSpecialActionKind<ActionType::JogSpecial>;

}  // namespace vnl::app
