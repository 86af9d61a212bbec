#pragma once
// The Tessel surface's layout tables: for every data group and display group
// the controls in index order (built-in name and type code), and the emulation
// table that says what each control slot and display slot plays while the
// keyset emulates a host surface.

#include <cstdint>
#include <span>
#include <string>

#include "app/model/VNLLayer.h"

namespace vnl::app::tessel {

// Entries of a group in index order; empty outside the product's groups.
std::span<const VNLLayoutEntry> controlTable(std::int64_t group);
std::span<const VNLLayoutEntry> displayTable(std::int64_t group);
// The built-in name of a control; empty outside the tables.
std::string controlName(std::int64_t group, std::int64_t index);

// Emulated control kinds of the control emulation table.
namespace EmulatedKind {
inline constexpr std::int64_t None = -1;
inline constexpr std::int64_t Button = 0;
inline constexpr std::int64_t Encoder = 1;
inline constexpr std::int64_t Jog = 4;
inline constexpr std::int64_t Fader = 7;
}  // namespace EmulatedKind

struct ControlEmulation {
    std::int64_t kind = EmulatedKind::None;
    std::int64_t group = 0;
    std::int64_t control = 0;
    bool named = false;
    bool onlyControlInGroup = false;
};

// Display kinds: 5 or 11 LCD line, 6 timecode, 10 LCD-button label, others none.
struct DisplayEmulation {
    std::int64_t kind = -1;
    std::int64_t source = 0;
};

ControlEmulation controlEmulation(std::int64_t group, std::int64_t index);
DisplayEmulation displayEmulation(std::int64_t group, std::int64_t index);

}  // namespace vnl::app::tessel
