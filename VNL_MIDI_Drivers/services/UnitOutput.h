#pragma once
// Feedback for the connected unit (lights, colours, display text). Controls
// and display actions only build the bytes; whether the unit may take them
// now, must acknowledge screen data first or is a unit they are not meant for
// is the output queue's business, so they hand every message over here.

#include <cstddef>
#include <cstdint>

class UnitOutput {
  public:
    virtual ~UnitOutput() = default;
    // One or more whole MIDI messages for the unit, queued under the connected
    // unit's acknowledgement rules.
    virtual void QueueToUnit(const std::uint8_t* bytes, std::size_t length) = 0;
};
