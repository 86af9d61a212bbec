#pragma once
// What hosts and relays write to the unit. Host applications send their MIDI
// to the driver and a keyset's relay forwards what its local client writes;
// only the unit's display and lamp commands may pass, and the display texts a
// relay writes to the main unit become the default texts of the model's
// displays, so that the driver's own redraws keep them. What of a relay's
// bytes does not go on is counted under the relay's name.

#include <cstdint>

class DriverContext;
class VNL_DriverKeyset;

class HostMessageFilter {
  public:
    // Reads and changes the context's model.
    explicit HostMessageFilter(DriverContext& context);

    // Whether a host application's message (left over by every responder)
    // may go on to the unit.
    bool Passes(const std::uint8_t* bytes, std::uint32_t length) const;
    // Why the unit must not get this whole message: a universal
    // system-exclusive message, or one of another maker (the unit would take
    // it for one of its own); nullptr for every other message.
    static const char* RefusedSystemExclusive(const std::uint8_t* bytes, std::uint32_t length);
    // The bytes of a relay's message that go to the unit, copied to out with
    // their data bytes made 7-bit: 0 or the message's length. A main-unit
    // display text passes whenever the selected layer's display shows its
    // default text, the same text again too: the unit gets what the relay
    // wrote. One that display does not show (an action owns it) is counted
    // under the relay's name.
    std::uint32_t Filter(std::uint32_t relay, const std::uint8_t* bytes, std::uint32_t length,
                         std::uint8_t* out, std::uint32_t capacity);
    // Clears one main-unit display on every layer of the selected keyset
    // where no action owns it.
    void BlankLCDDisplay(std::uint32_t display);
    // A message for the main unit that a host or relay wrote, for the model's
    // displays, pages and lamps.
    void TakeStateUpdate(const std::uint8_t* bytes, std::uint32_t length);

  private:
    std::uint32_t DisplayOfRelayedMessage(const std::uint8_t* bytes, std::uint32_t length);
    // Why the text does not go on to the unit; nullptr when it does.
    const char* TakeRelayedDisplayText(std::uint32_t display, const std::uint8_t* bytes,
                                       std::uint32_t length);
    VNL_DriverKeyset* SelectedKeyset() const;

    DriverContext& context_;
};
