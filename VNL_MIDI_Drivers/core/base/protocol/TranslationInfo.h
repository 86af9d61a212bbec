#pragma once
// One row of the switch and encoder translation tables: a number from the unit
// maps to a data group and control index. Rows are kept per number; each one
// records the run it belongs to, so that control = number - first + firstControl.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "VNL_MIDI_Drivers/core/base/protocol/ControlEvent.h"

struct TranslationInfo {
    vnl::common::ControlGroup group = vnl::common::ControlGroup::None;
    std::uint32_t first = 0;
    std::uint32_t firstControl = 0;
    ControlAxis axis = ControlAxis::First;

    constexpr std::uint32_t ControlFor(std::uint32_t number) const {
        return number - first + firstControl;
    }
};

// A run of consecutive numbers with consecutive controls, used to write the
// tables the way they are documented.
struct TranslationRun {
    std::uint32_t first;
    std::uint32_t last;
    vnl::common::ControlGroup group;
    std::uint32_t firstControl;
    ControlAxis axis;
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

// The control a number of the table stands for (its value still 0); none past
// the table's end or for a row without a control.
template <std::size_t Rows>
constexpr std::optional<ControlEvent> Translate(const std::array<TranslationInfo, Rows>& table,
                                                std::uint32_t number) {
    if (number >= Rows || table[number].group == vnl::common::ControlGroup::None) {
        return std::nullopt;
    }
    const TranslationInfo& row = table[number];
    return ControlEvent{row.group, row.ControlFor(number), 0, row.axis};
}
