#pragma once
// The product's device-message builder: the main unit's control and display
// tables, and the rules of the expansion units when one runs stand-alone.
//
// The stand-alone mode belongs to the I/O processor and is read at every call,
// so a change of mode takes effect with the next message. The product I/O
// processor makes the builder with its mode as the source; without one the
// builder serves the main unit.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/protocol/StandaloneMode.h"

class Tessel_Driver_Constants : public VNL_Driver_Constants {
  public:
    using StandaloneModeSource = std::function<StandaloneMode()>;

    // source: the I/O processor's mode, asked at every call; an empty source
    // means the main unit. Touch states start at 0.
    explicit Tessel_Driver_Constants(StandaloneModeSource source = {});
    ~Tessel_Driver_Constants() override;

    StandaloneMode CurrentStandaloneMode() const;

    bool ControlAndGroupToOutgoingMIDIMessage(std::uint32_t group, std::uint32_t control,
                                              std::int32_t value, std::uint8_t* buffer,
                                              std::uint32_t& length, bool flag) override;
    bool ControlAndGroupToRawMessage(std::uint32_t group, std::uint32_t control,
                                     std::uint8_t* buffer, std::uint32_t& length) override;
    bool ControlAndGroupToIncomingMIDIMessage(std::uint32_t group, std::uint32_t control,
                                              std::int32_t value, std::uint8_t* buffer,
                                              std::uint32_t& length) override;
    bool DisplayGroupAndTextToOutgoingMIDIMessage(std::uint32_t displayGroup, std::uint32_t display,
                                                  std::string_view text, std::uint8_t* buffer,
                                                  std::uint32_t& length, std::uint32_t attribute,
                                                  bool flag) override;
    bool DisplayGroupAndTextToOutgoingMIDIMessage(std::uint32_t displayGroup, std::uint32_t display,
                                                  std::string_view text, std::uint8_t* buffer,
                                                  std::uint32_t offset, std::uint32_t& length,
                                                  std::uint32_t attribute, bool flag) override;
    bool GetTrackballColorMessage(std::uint32_t trackball, std::uint32_t colourBits,
                                  std::uint8_t* buffer, std::uint32_t& length) override;
    bool TrackballColorMessageToColorAndTrackball(const std::uint8_t* message, std::uint32_t length,
                                                  std::uint32_t& colourBit, bool& lit,
                                                  std::uint32_t& trackball) override;
    bool GetTrackballBrightnessMessage(std::uint32_t trackball, std::uint32_t brightness,
                                       std::uint8_t* buffer, std::uint32_t& length) override;
    bool TrackballBrightnessMessageToBrightnessAndTrackball(const std::uint8_t* message,
                                                            std::uint32_t length,
                                                            std::uint32_t& brightness,
                                                            std::uint32_t& trackball) override;
    bool GetTextForDisplayFromMIDIMessage(std::uint32_t displayGroup, std::uint32_t display,
                                          const std::uint8_t* message, std::uint32_t length,
                                          std::string& text) override;
    std::uint32_t MaxControlsPerGroup() const override;
    std::uint32_t MaxDisplaysPerGroup() const override;
    std::uint32_t MaxChannels() const override;
    std::uint8_t TouchSenseStateForChannel(std::uint32_t channel) const override;
    void SetTouchSenseStateForChannel(std::uint32_t channel, std::uint8_t state) override;
    std::uint32_t MainDisplayGroupID() const override;

    // Colours of an LCD button (of a KDW or the 24-channel unit): the on and the
    // off colour.
    virtual bool GetButtonColorMessage(std::uint32_t group, std::uint32_t control,
                                       std::uint32_t firstColour, std::uint32_t secondColour,
                                       std::uint8_t* buffer, std::uint32_t& length);

    // Screen definitions and icons of the LCD buttons (of a KDW or the
    // 24-channel unit).
    bool GetOutgoingHiResLCDButtonTextScreenDefMessage(std::uint32_t displayGroup,
                                                       std::uint32_t button,
                                                       std::uint32_t lineCount,
                                                       std::uint8_t* buffer, std::uint32_t& length);
    bool GetOutgoingHiResLCDButtonRamIconScreenDefMessage(std::uint32_t displayGroup,
                                                          std::uint32_t button,
                                                          std::uint8_t* buffer,
                                                          std::uint32_t& length);
    bool GetOutgoingHiResLCDButtonRomIconScreenDefMessage(std::uint32_t displayGroup,
                                                          std::uint32_t button,
                                                          std::uint8_t* buffer,
                                                          std::uint32_t& length);
    bool GetOutgoingHiResLCDButtonRomIconScreenDataMessage(std::uint32_t displayGroup,
                                                           std::uint32_t button, std::uint32_t icon,
                                                           std::uint8_t* buffer,
                                                           std::uint32_t& length);
    std::uint32_t GetOutgoingHiResLCDButtonTextMessageLength(std::uint32_t displayGroup) const;

  private:
    bool IsKDWFamily() const;
    bool WholeLineMessage(vnl::common::DisplayGroup displayGroup, std::uint32_t display,
                          const std::string& ascii, std::uint8_t* buffer, std::uint32_t& length,
                          std::uint32_t attribute);
    bool ScreenDefMessage(vnl::common::DisplayGroup displayGroup, std::uint32_t button,
                          std::uint8_t code, std::uint8_t* buffer, std::uint32_t& length);

    std::array<std::uint8_t, 32> touchStates_{};
    StandaloneModeSource modeSource_;
};
