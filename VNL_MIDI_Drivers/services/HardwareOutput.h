#pragma once
// The wire to the unit: the one place bytes leave for the hardware. The output
// queue, the identification and the relays write here once they decided a
// message goes now; the driver that owns the transport implements it.

#include <cstddef>
#include <cstdint>

class HardwareOutput {
  public:
    virtual ~HardwareOutput() = default;
    // The bytes written, or -1 when they could not go.
    virtual std::int64_t MIDIToHardware(const std::uint8_t* bytes, std::size_t length) = 0;
};
