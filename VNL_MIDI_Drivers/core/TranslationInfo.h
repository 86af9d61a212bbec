#pragma once
// One row of the switch and encoder translation tables: a number from the unit
// maps to a data group and control index. Rows are kept per number; each one
// records the run it belongs to, so that control = number - first + firstControl.

#include <array>
#include <cstddef>
#include <cstdint>

// Data group reported for a message that carries no control (an empty table row,
// or a fader byte that waits for its partner).
inline constexpr std::uint32_t kNoControlGroup = 0xFFFFFFFF;

struct TranslationInfo {
    std::uint32_t group = kNoControlGroup;
    std::uint32_t first = 0;
    std::uint32_t firstControl = 0;
    std::uint32_t axis = 0;

    constexpr std::uint32_t ControlFor(std::uint32_t number) const {
        return number - first + firstControl;
    }
};

// A run of consecutive numbers with consecutive controls, used to write the
// tables the way they are documented.
struct TranslationRun {
    std::uint32_t first;
    std::uint32_t last;
    std::uint32_t group;
    std::uint32_t firstControl;
    std::uint32_t axis;
};

template <std::size_t Rows, std::size_t Runs>
constexpr std::array<TranslationInfo, Rows> ExpandTranslationRuns(
    const std::array<TranslationRun, Runs>& runs) {
    std::array<TranslationInfo, Rows> rows{};
    for (const TranslationRun& run : runs) {
        for (std::uint32_t n = run.first; n <= run.last; ++n) {
            rows[n] = TranslationInfo{run.group, run.first, run.firstControl, run.axis};
        }
    }
    return rows;
}
