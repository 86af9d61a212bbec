#pragma once
// Which hardware is connected. Controls and actions that build feedback or
// host MIDI differ by unit (colours, screen data, channel-strip messages);
// they ask here instead of keeping flags of their own, so that every part
// agrees when the configuration application switches units.

#include <cstdint>

// Declared in core/base/protocol/StandaloneMode.h, which callers comparing modes include.
enum class StandaloneMode : std::uint8_t;

class ConnectedUnit {
  public:
    virtual ~ConnectedUnit() = default;
    // The connected unit, by the flags' precedence.
    virtual StandaloneMode Mode() const = 0;
    virtual bool StandaloneKD() const = 0;
    virtual bool StandaloneKDW() const = 0;
    virtual bool StandaloneKDW2() const = 0;
    virtual bool StandaloneKy() const = 0;
    // An LCD-button unit of firmware 1.22 or later acknowledges screen data.
    virtual bool KDWVersionAtLeast122() const = 0;
};
