/*
 * Declares the encoder's MIDI action, which differs from the base MIDI action only by its type
 * code, its editor tab and an unsigned fader resolution. The .cpp file reads that resolution from
 * the archive and writes it back.
 */
#pragma once
// An encoder's MIDI action, with the fader resolution handed to the driver.

#include "app/model/VNLMIDIAction.h"

namespace vnl::app {

class VNLEncoderMIDIAction final : public VNLMIDIAction {
  public:
    // Resolution 1, as the encoder editor makes it.
    VNLEncoderMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> message,
                         VNLControl* control)
        : VNLMIDIAction(mode, message, control) {}
    // Sets the resolution directly instead of taking the default 1.
    VNLEncoderMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> message,
                         VNLControl* control, std::uint32_t resolution)
        : VNLMIDIAction(mode, message, control), faderResolution_(resolution) {}
    VNLEncoderMIDIAction(const VNLArchiveReader& archive, VNLControl* control);

    // The copy keeps the resolution.
    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLEncoderMIDIAction>(*this);
    }
    std::int64_t actionType() const override { return ActionType::EncoderMIDI; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::MIDI; }
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t faderResolution() const { return faderResolution_; }
    void setFaderResolution(std::uint32_t resolution) { faderResolution_ = resolution; }

  private:
    // The first constructor keeps this 1; the archive constructor replaces it with the stored
    // value or 0.
    std::uint32_t faderResolution_ = 1;
};

}  // namespace vnl::app
