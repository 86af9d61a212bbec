#pragma once
// Something that answers MIDI an application sends to the driver: it listens
// to one or more status bytes and writes what the unit should receive instead
// (a light for a note, text for a display message, a handshake reply). MIDI
// actions, emulation actions and displays, and a keyset's emulation responder
// are responders.
//
// A responder with a control answers through the base UnmapMessage: the host
// message must match its pattern (MappedMessage) byte for byte, except where
// the pattern holds a placeholder that captures the host byte as the value:
// kCaptureByte, kCaptureValue, kCaptureData take the byte as it is;
// kCaptureOnOff takes an on/off value (see UnmapMessage). On a match it writes
// UnmappedMessage(value), tells TookHostValue and gives the control the value.

#include <cstdint>
#include <span>

class VNL_DriverControl;
class VNL_DriverKeyset;

class VNL_Driver_MIDIResponder {
  public:
    // Pattern placeholders.
    static constexpr std::uint8_t kCaptureByte = 0xF1;
    static constexpr std::uint8_t kCaptureValue = 0xFA;
    static constexpr std::uint8_t kCaptureData = 0xFB;
    static constexpr std::uint8_t kCaptureOnOff = 0xF4;
    // Room a caller gives StatusBytes and MappedMessage.
    static constexpr std::uint32_t kMaxStatusBytes = 128;
    static constexpr std::uint32_t kMaxPatternLength = 256;

    // The keyset is the control's.
    explicit VNL_Driver_MIDIResponder(VNL_DriverControl* control);
    // A responder of the keyset itself, with no control.
    explicit VNL_Driver_MIDIResponder(VNL_DriverKeyset* keyset);
    // Leaves the unmapper first, so that no list names a destroyed responder.
    virtual ~VNL_Driver_MIDIResponder();
    VNL_Driver_MIDIResponder(const VNL_Driver_MIDIResponder&) = delete;
    VNL_Driver_MIDIResponder& operator=(const VNL_Driver_MIDIResponder&) = delete;

    // Joins or leaves the keyset's unmapper; the value it already has changes nothing.
    virtual void SetRespondsToMIDI(bool responds);
    virtual bool RespondsToMIDI() const { return responds_; }

    // The status bytes it listens to, at most kMaxStatusBytes; how many.
    virtual std::uint32_t StatusBytes(std::span<std::uint8_t> buffer) = 0;
    // The most bytes UnmappedMessage can write.
    virtual std::uint32_t UnmappedMessageLength() = 0;
    // What the unit receives for a captured value; the byte count.
    virtual std::uint32_t UnmappedMessage(std::int32_t value, std::span<std::uint8_t> buffer) = 0;
    // The host message it answers, with placeholders, at most kMaxPatternLength; the byte count.
    virtual std::uint32_t MappedMessage(std::span<std::uint8_t> buffer) = 0;
    // Answers one whole host message; the bytes written to out (0: no answer).
    virtual std::uint32_t UnmapMessage(std::span<const std::uint8_t> message,
                                       std::span<std::uint8_t> out);
    virtual bool OkayToUnmap() { return true; }

    // Moves the responder to another control (and its keyset).
    void SetControl(VNL_DriverControl* control);
    VNL_DriverControl* Control() const { return control_; }
    VNL_DriverKeyset* OwningKeyset() const { return keyset_; }

  protected:
    // Whether the product unit in use is a KD, KDW or KDW2 on its own.
    virtual bool UnitIsStandalone() const;
    // A host message matched and gave this value.
    virtual void TookHostValue(std::int32_t /*value*/) {}

  private:
    VNL_DriverControl* control_ = nullptr;
    VNL_DriverKeyset* keyset_ = nullptr;
    bool responds_ = false;
};
