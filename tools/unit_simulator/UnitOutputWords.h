#pragma once
// What the driver's messages tell the main unit, in words: which light goes on
// or off, which text a display shows, where a fader goes, the identity and
// host-mode requests. The words come from the driver's own message builder
// run backwards and the labels the configuration application shows, so they
// name what a user sees on screen.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"

namespace vnl::tools {

class UnitOutputWords {
  public:
    UnitOutputWords();

    // The words for one whole message (as the MIDI framer cuts the stream).
    // A timecode digit is chosen by one message and drawn by the next, so the
    // words of one may depend on the one before.
    std::string describe(const std::uint8_t* bytes, std::uint32_t length);

  private:
    // A message that carries a value at one place ("Fader 3").
    struct ValueMessage {
        std::vector<std::uint8_t> message;
        std::size_t valueAt;
        std::string name;
    };

    void learnControls();
    void learnTimecodeDigits();
    std::optional<std::string> valueWords(const std::vector<std::uint8_t>& message) const;
    std::optional<std::string> displayWords(const std::uint8_t* bytes, std::uint32_t length);
    std::optional<std::string> timecodeWords(const std::vector<std::uint8_t>& message);
    std::optional<std::string> trackballWords(const std::uint8_t* bytes, std::uint32_t length);

    Tessel_Driver_Constants constants_;
    // Whole messages and their words: lights, requests.
    std::map<std::vector<std::uint8_t>, std::string> fixed_;
    std::vector<ValueMessage> values_;
    // The message choosing a timecode digit, and the digit (1 is the leftmost).
    std::map<std::vector<std::uint8_t>, std::uint32_t> timecodeDigitChoices_;
    // The first bytes of the message drawing the chosen digit.
    std::vector<std::uint8_t> timecodeDigitDrawing_;
    std::optional<std::uint32_t> chosenTimecodeDigit_;
    // The character each segment pattern of the LED timecode shows.
    std::map<std::uint8_t, char> timecodeCharacters_;
};

}  // namespace vnl::tools
