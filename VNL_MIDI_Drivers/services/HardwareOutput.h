#pragma once
// The wire to the unit: the one place bytes leave for the hardware. The output
// queue, the identification and the relays write here once they decided a
// message goes now; the driver that owns the transport implements it. What
// cannot go is counted there, once, and told in a limited log line.

#include <cstddef>
#include <cstdint>
#include <string_view>

class HardwareOutput {
  public:
    virtual ~HardwareOutput() = default;
    // 0 when the bytes are on their way, -1 when they could not go.
    virtual std::int64_t MIDIToHardware(const std::uint8_t* bytes, std::size_t length) = 0;

    // Relays wait rather than lose bytes: a relay's record of length bytes
    // goes when this says so, which it does while the wire has room for it
    // beside what the driver keeps for its own messages, and while the unit is
    // not connected (the bytes are dropped and counted then).
    virtual bool TakesRelayed(std::size_t length) = 0;
    // Bytes of the relay of that keyset identifier; what is dropped is
    // counted under the relay's name.
    virtual void RelayToHardware(std::uint32_t relay, const std::uint8_t* bytes,
                                 std::size_t length) = 0;
    // Bytes of the relay that were judged unfit for the unit before they
    // came here, counted under the relay's name with the reason (plain words).
    virtual void RelayRefused(std::uint32_t relay, std::size_t length, std::string_view why) = 0;
};
