#pragma once
// Key sequences of a control that moves in several directions: one keystroke
// list per direction (index = direction number). The kinds differ only in
// their type code and direction names, so they are one template below.

#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "app/model/VNLActionTypes.h"
#include "app/model/VNLKeySequenceAction.h"

namespace vnl::app {

class VNLMultipleKeySequenceAction : public VNLKeySequenceAction {
  public:
    // How a kind names and lists its directions.
    struct Directions {
        std::span<const std::string_view> names;
        // The order in which the description lists the directions.
        std::span<const std::size_t> descriptionOrder;
        // Whether the description shows "none" for an empty direction.
        bool describesEmptyAsNone = false;
    };

    std::size_t numberOfDirections() const { return directions_.names.size(); }
    // The direction's name; "none" at or beyond numberOfDirections.
    std::string_view descriptorForAxis(std::size_t direction) const;

    // The list of a direction; nullptr at or beyond numberOfDirections.
    const VNLKeystrokeList* sequenceForDirection(std::size_t direction) const;
    VNLKeystrokeList* sequenceForDirection(std::size_t direction);
    // Stores a copy of the list; a direction at or beyond numberOfDirections is
    // ignored.
    void setSequence(const VNLKeystrokeList& sequence, std::size_t direction);
    const std::vector<VNLKeystrokeList>& sequences() const { return sequences_; }

    std::optional<std::string> actionDescriptor() const override;
    // "VNLSMultSeq": exactly numberOfDirections entries, direction 0 first.
    void writeTo(plist::Dict& dict) const override;

  protected:
    VNLMultipleKeySequenceAction(VNLControl* control, std::uint64_t delay, bool repeat,
                                 const Directions& directions);
    VNLMultipleKeySequenceAction(const VNLArchiveReader& archive, VNLControl* control,
                                 const Directions& directions);

  private:
    Directions directions_;
    std::vector<VNLKeystrokeList> sequences_;
};

namespace detail {
inline constexpr std::array<std::string_view, 4> kFourWayDirections{"Left", "Right", "Up", "Down"};
inline constexpr std::array<std::string_view, 2> kRotaryDirections{"Counter Clockwise",
                                                                   "Clockwise"};
inline constexpr std::array<std::string_view, 3> kShuttleDirections{"Counter Clockwise",
                                                                    "Clockwise", "Stopped"};
inline constexpr std::array<std::size_t, 4> kIndexOrder{0, 1, 2, 3};
// The shuttle lists its rest position between the two turning directions.
inline constexpr std::array<std::size_t, 3> kShuttleOrder{0, 2, 1};

constexpr VNLMultipleKeySequenceAction::Directions directionsOf(std::int64_t code) {
    switch (code) {
        case ActionType::FourWayKeySequence:
            return {kFourWayDirections, kIndexOrder, false};
        case ActionType::ShuttleKeySequence:
            return {kShuttleDirections, kShuttleOrder, true};
        default:
            return {kRotaryDirections, std::span(kIndexOrder).first(2), false};
    }
}
}  // namespace detail

template <std::int64_t Code>
class VNLMultipleKeySequenceActionKind final : public VNLMultipleKeySequenceAction {
  public:
    VNLMultipleKeySequenceActionKind(VNLControl* control, std::uint64_t delay, bool repeat)
        : VNLMultipleKeySequenceAction(control, delay, repeat, detail::directionsOf(Code)) {}
    VNLMultipleKeySequenceActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLMultipleKeySequenceAction(archive, control, detail::directionsOf(Code)) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLMultipleKeySequenceActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::KeySequence; }
};

using VNL4WayKeySequenceAction = VNLMultipleKeySequenceActionKind<ActionType::FourWayKeySequence>;
using VNLEncoderKeySequenceAction =
    VNLMultipleKeySequenceActionKind<ActionType::EncoderKeySequence>;
using VNLJogKeySequenceAction = VNLMultipleKeySequenceActionKind<ActionType::JogKeySequence>;
using VNLShuttleKeySequenceAction =
    VNLMultipleKeySequenceActionKind<ActionType::ShuttleKeySequence>;

}  // namespace vnl::app
