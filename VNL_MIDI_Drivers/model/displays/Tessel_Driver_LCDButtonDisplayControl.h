#pragma once
// The high-resolution LCD button of the KDW units and the 24-channel unit: a
// few lines of text (two of seven characters unless a text action or the host
// lays out others) or one of the unit's built-in icons.
//
// A stand-alone KDW with firmware 1.22 or later, and a stand-alone KDW2, take
// all lines in one message, in which an over-long line runs on into the next;
// every other unit takes one message per line, in which it is cut.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "VNL_MIDI_Drivers/model/controls/ControlName.h"
#include "VNL_MIDI_Drivers/model/controls/ControlPlace.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_Driver_LCDButtonDisplayControl.h"

class Tessel_Driver_Constants;
class Tessel_HiResButtonDisplayMIDIorEmulationAction;

class Tessel_Driver_LCDButtonDisplayControl : public VNL_Driver_LCDButtonDisplayControl {
  public:
    // What the button's screen holds at most.
    static constexpr std::uint32_t kMaxLineCount = 4;
    static constexpr std::uint32_t kMaxLineWidth = 10;

    Tessel_Driver_LCDButtonDisplayControl(std::uint32_t type, ControlName name,
                                          const ControlPlace& place);
    Tessel_Driver_LCDButtonDisplayControl(const vnl::plist::Dict& dictionary,
                                          const ControlPlace& place);

    void ReadFromArchive(const vnl::plist::Dict& dictionary) override;
    // Without an action the button is cleared; the KDW's buttons from index 8
    // on (beyond the unit's eight) do nothing.
    void Activate() override;
    // Without an action nothing is sent: the button keeps what ClearDisplay
    // left.
    void Display() override;
    // 7; 0 for an icon; a text action's or the host's characters per line.
    std::uint32_t DisplayWidth() override;

    // Line count and width are kept within kMaxLineCount and kMaxLineWidth.
    virtual void DisplayText(std::string_view text, std::uint32_t lineCount, std::uint32_t width);
    // Two blank lines in the two-line text layout.
    virtual void ClearDisplay();
    // Copies one line of the text from `position` into `destination`, at
    // most `width` characters, up to and past a newline; moves `position`
    // past what it took. False once the text is used up. The destination is
    // neither padded nor terminated.
    static bool GetLineText(char* destination, std::uint32_t width, std::string_view text,
                            std::size_t& position);

  protected:
    // Also within the 24-channel unit's bank shown on the unit.
    bool IsInView() override;
    // The built-in icon the action shows, if it shows one (a host's native
    // icon screen included).
    virtual std::optional<std::uint32_t> IconToShow();

  private:
    // The action when the host decides what the button shows.
    const Tessel_HiResButtonDisplayMIDIorEmulationAction* HostContent() const;
    using ScreenMessage = std::function<bool(Tessel_Driver_Constants& constants,
                                             std::uint8_t* buffer, std::uint32_t& length)>;
    // Builds one message of at most `capacity` bytes and queues it.
    void QueueScreenMessage(std::uint32_t capacity, const ScreenMessage& build);
    bool TakesAllLinesInOneMessage() const;
    void SendRomIcon(std::uint32_t icon);
    void SendLine(std::string_view line, std::uint32_t attribute, std::uint32_t& capacity);
    void DisplayTextInOneMessage(std::string_view text, std::uint32_t lineCount,
                                 std::uint32_t width);
    void DisplayTextLineByLine(std::string_view text, std::uint32_t lineCount, std::uint32_t width);
};
