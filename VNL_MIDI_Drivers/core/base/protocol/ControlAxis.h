#pragma once
// Which direction of a control moved. A control is operated with a value and an
// axis; the controls take them value first, the actions axis first, and a value
// is as much a small integer as an axis is. The axis is a type of its own so
// that a call that gives them the other way round does not compile.

#include <cstdint>

enum class ControlAxis : std::uint32_t {
    // The only axis of every control but the two-axis ones; a trackball's
    // horizontal direction.
    First = 0,
    // A trackball's vertical direction.
    Second = 1,
};

// The axis as the unit, the editor's reports and the trace number it, and as
// an index of per-axis state.
constexpr std::uint32_t AxisNumber(ControlAxis axis) {
    return static_cast<std::uint32_t>(axis);
}
