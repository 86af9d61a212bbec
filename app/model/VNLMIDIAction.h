#pragma once
// A control that sends MIDI to applications through the driver's public
// entity. Mode 1 (native) passes the control's own hardware message; mode 2
// (custom) sends the stored message of up to three bytes, in which the byte
// 0xF1 stands for the control's current value. Button, shuttle and jog differ
// only in their type code (template below).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "app/model/VNLAction.h"
#include "app/model/VNLActionTypes.h"

namespace vnl::app {

class VNLMIDIAction : public VNLAction {
  public:
    static constexpr std::uint32_t kNativeMode = 1;
    static constexpr std::uint32_t kCustomMode = 2;
    static constexpr std::uint8_t kValuePlaceholder = 0xF1;
    static constexpr std::size_t kMaxMessageSize = 3;

    std::int64_t actionType() const override { return ActionType::GenericMIDI; }
    std::optional<std::string> actionDescriptor() const override;
    void writeTo(plist::Dict& dict) const override;

    std::uint32_t midiMode() const { return midiMode_; }
    void setMidiMode(std::uint32_t mode) { midiMode_ = mode; }
    std::uint32_t messageSize() const { return messageSize_; }
    // Copies the stored message into `buffer` and returns its size, or 0 (and
    // copies nothing) when the buffer is too small for it.
    std::size_t getMidiMessage(std::span<std::uint8_t> buffer) const;
    // Stores up to three bytes; more are cut.
    void setMidiMessage(std::span<const std::uint8_t> bytes);
    std::span<const std::uint8_t> message() const { return {message_.data(), messageSize_}; }

  protected:
    VNLMIDIAction(std::uint32_t mode, std::span<const std::uint8_t> message, VNLControl* control);
    VNLMIDIAction(const VNLArchiveReader& archive, VNLControl* control);

    // Stores `bytes` (at most three) into a message buffer; returns the size.
    static std::uint32_t storeMessage(std::array<std::uint8_t, 4>& into,
                                      std::span<const std::uint8_t> bytes);
    // Reads a message key, only in custom mode, into a message buffer.
    static std::uint32_t readMessage(const VNLArchiveReader& archive, std::string_view key,
                                     std::uint32_t mode, std::array<std::uint8_t, 4>& into);

  private:
    std::array<std::uint8_t, 4> message_{};
    std::uint32_t midiMode_ = 0;
    std::uint32_t messageSize_ = 0;
};

template <std::int64_t Code>
class VNLMIDIActionKind final : public VNLMIDIAction {
  public:
    VNLMIDIActionKind(std::uint32_t mode, std::span<const std::uint8_t> message,
                      VNLControl* control)
        : VNLMIDIAction(mode, message, control) {}
    VNLMIDIActionKind(const VNLArchiveReader& archive, VNLControl* control)
        : VNLMIDIAction(archive, control) {}

    std::unique_ptr<VNLAction> clone() const override {
        return std::make_unique<VNLMIDIActionKind>(*this);
    }
    std::int64_t actionType() const override { return Code; }
    std::optional<std::string_view> editorTabID() const override { return EditorTab::MIDI; }
};

using VNLButtonMIDIAction = VNLMIDIActionKind<ActionType::ButtonMIDI>;
using VNLShuttleMIDIAction = VNLMIDIActionKind<ActionType::ShuttleMIDI>;
using VNLJogMIDIAction = VNLMIDIActionKind<ActionType::JogMIDI>;

}  // namespace vnl::app
