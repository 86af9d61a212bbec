#pragma once
// The device-message builder: the one object that knows the bytes the hardware
// speaks. Controls, displays and actions ask it for feedback messages and for the
// form in which the hardware would send a control; they never compose hardware
// bytes themselves.
//
// Conventions of every builder: `length` passes the caller's buffer capacity in
// and the message length out; nothing is ever written past the capacity. A
// builder that cannot produce a message returns false with length 0. Builders
// backed by a table row return the row's "shows state" flag, which may be false
// for a complete message (nothing is to be sent to the unit).

#include <cstdint>
#include <string>
#include <string_view>

class VNL_Driver_Constants {
  public:
    virtual ~VNL_Driver_Constants();

    VNL_Driver_Constants(const VNL_Driver_Constants&) = delete;
    VNL_Driver_Constants& operator=(const VNL_Driver_Constants&) = delete;

    // The maker's system-exclusive manufacturer ID byte. Every message template of
    // the unit's protocol takes it from here.
    static constexpr std::uint8_t kManufacturerID = 0x7D;

    // Feedback for a control in a state. The trailing flag has no effect.
    virtual bool ControlAndGroupToOutgoingMIDIMessage(std::uint32_t group, std::uint32_t control,
                                                      std::int32_t value, std::uint8_t* buffer,
                                                      std::uint32_t& length, bool flag) = 0;
    // The control's message template with its placeholders left in.
    virtual bool ControlAndGroupToRawMessage(std::uint32_t group, std::uint32_t control,
                                             std::uint8_t* buffer, std::uint32_t& length) = 0;
    // The message the hardware sends for a control and value, as a flagged stream.
    virtual bool ControlAndGroupToIncomingMIDIMessage(std::uint32_t group, std::uint32_t control,
                                                      std::int32_t value, std::uint8_t* buffer,
                                                      std::uint32_t& length) = 0;
    // A whole display line. Text is made 7-bit ASCII first. The flag has no effect.
    virtual bool DisplayGroupAndTextToOutgoingMIDIMessage(
        std::uint32_t displayGroup, std::uint32_t display, std::string_view text,
        std::uint8_t* buffer, std::uint32_t& length, std::uint32_t attribute, bool flag) = 0;
    // Part of a display line from a character offset.
    virtual bool DisplayGroupAndTextToOutgoingMIDIMessage(
        std::uint32_t displayGroup, std::uint32_t display, std::string_view text,
        std::uint8_t* buffer, std::uint32_t offset, std::uint32_t& length, std::uint32_t attribute,
        bool flag) = 0;
    virtual bool GetTrackballColorMessage(std::uint32_t trackball, std::uint32_t colourBits,
                                          std::uint8_t* buffer, std::uint32_t& length) = 0;
    virtual bool TrackballColorMessageToColorAndTrackball(const std::uint8_t* message,
                                                          std::uint32_t length,
                                                          std::uint32_t& colourBit, bool& lit,
                                                          std::uint32_t& trackball) = 0;
    virtual bool GetTrackballBrightnessMessage(std::uint32_t trackball, std::uint32_t brightness,
                                               std::uint8_t* buffer, std::uint32_t& length) = 0;
    virtual bool TrackballBrightnessMessageToBrightnessAndTrackball(const std::uint8_t* message,
                                                                    std::uint32_t length,
                                                                    std::uint32_t& brightness,
                                                                    std::uint32_t& trackball) = 0;
    // Reads a host's display message back into the display's text (in/out).
    virtual bool GetTextForDisplayFromMIDIMessage(std::uint32_t displayGroup, std::uint32_t display,
                                                  const std::uint8_t* message, std::uint32_t length,
                                                  std::string& text) = 0;
    virtual std::uint32_t MaxControlsPerGroup() const = 0;
    virtual std::uint32_t MaxDisplaysPerGroup() const = 0;
    virtual std::uint32_t MaxChannels() const = 0;
    virtual std::uint8_t TouchSenseStateForChannel(std::uint32_t channel) const = 0;
    virtual void SetTouchSenseStateForChannel(std::uint32_t channel, std::uint8_t state) = 0;
    virtual std::uint32_t MainDisplayGroupID() const = 0;

  protected:
    VNL_Driver_Constants() = default;
};
