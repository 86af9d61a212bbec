#pragma once
// The driver's modifier bits beside the desktop's modifier keys and flags.
// The driver's set is 16 bits: 0x0100 command, 0x0200 shift, 0x0800 option,
// 0x1000 control; every other bit is ignored (0x0400, caps lock, is never
// posted). Stored mouse actions carry the events layer's flag word and the
// event poster presses the keys: both read this one table, so the modifiers
// an action reads are the ones the poster holds.

#include <array>
#include <cstdint>

#include "platform/events/EventSink.h"

struct DriverModifierKey {
    std::uint16_t bit;
    std::uint16_t keyCode;
    vnl::events::ModifierFlags flag;
};

// In posting order. Caps lock (0x0400, key code 57) is left out on purpose: a
// synthetic caps-lock press would toggle the lock.
inline constexpr std::array kDriverModifierKeys = {
    DriverModifierKey{0x0100, 55, vnl::events::kCommandFlag},
    DriverModifierKey{0x0200, 56, vnl::events::kShiftFlag},
    DriverModifierKey{0x0800, 58, vnl::events::kOptionFlag},
    DriverModifierKey{0x1000, 59, vnl::events::kControlFlag},
};

// The events layer's modifier flags for the driver's modifier bits.
constexpr vnl::events::ModifierFlags EventFlagsForModifiers(std::uint16_t modifiers) {
    vnl::events::ModifierFlags flags = 0;
    for (const DriverModifierKey& key : kDriverModifierKeys) {
        if (modifiers & key.bit) {
            flags |= key.flag;
        }
    }
    return flags;
}

// The driver's modifier bits for the events layer's flags; every other flag
// is dropped.
constexpr std::uint16_t ModifiersForEventFlags(std::uint32_t flags) {
    std::uint16_t modifiers = 0;
    for (const DriverModifierKey& key : kDriverModifierKeys) {
        if (flags & key.flag) {
            modifiers |= key.bit;
        }
    }
    return modifiers;
}
