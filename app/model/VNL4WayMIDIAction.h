/*
 * Declares the trackball's MIDI action. The base action's message serves the horizontal axis, and
 * a second fixed-size message stored here serves the vertical axis.
 */
#pragma once
// A four-way trackball's MIDI action: one message per axis (0 horizontal,
// 1 vertical).

#include "app/model/VNLMIDIAction.h"

namespace vnl::app {

class VNL4WayMIDIAction final : public VNLMIDIAction {
  public:
    VNL4WayMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> hMessage,
                      std::span<const std::uint8_t> vMessage, VNLControl* control);
    VNL4WayMIDIAction(const VNLArchiveReader& archive, VNLControl* control);

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNL4WayMIDIAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::FourWayMIDI; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::MIDI; }
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t messageSize2() const { return messageSize2_; }
    // Axis 0 is the horizontal message; any other axis the vertical one.
    std::uint32_t messageSizeForAxis(std::int64_t axis) const;
    // Copies the chosen axis's message into buffer and returns its length, or returns 0 when the
    // buffer is too short.
    std::size_t getMidiMessage(std::span<std::uint8_t> buffer, std::int64_t axis) const;
    void setMidiMessage(std::span<const std::uint8_t> bytes, std::int64_t axis);
    std::span<const std::uint8_t> messageForAxis(std::int64_t axis) const;

  private:
    // Holds up to four bytes. Only the first messageSize2_ of them are returned, described and
    // archived.
    std::array<std::uint8_t, 4> message2_{};
    std::uint32_t messageSize2_ = 0;
};

}  // namespace vnl::app
