/*
 * Checks the product's button procedures 256 to 297 against the main unit's current page before
 * the framework's button procedure starts. Some procedures run on one page only, others pick the
 * point they click from the page, and the rest pass unchanged.
 */
#include "VNL_MIDI_Drivers/actions/builtins/Tessel_DriverButtonBuiltInProceduralAction.h"

#include <algorithm>
#include <array>

#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"

namespace {

constexpr std::uint32_t kFirstSecondaries = 256;
constexpr std::uint32_t kLastSecondaries = 297;

// Procedures that work on one page only.
struct PageRule {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t page;
};
// Procedure 260 falls in the 258 to 265 row and only starts on page 2.
constexpr std::array kSinglePage{
    PageRule{256, 256, 2}, PageRule{258, 265, 2}, PageRule{271, 275, 2},
    PageRule{295, 295, 2}, PageRule{284, 284, 4}, PageRule{296, 296, 6},
};

// Procedures that click another point on each page: point = number - base.
struct PagePoint {
    std::uint32_t page;
    std::int32_t base;
};
// Procedure 279 on page 2 clicks point 279 - 266 = 13, and on page 4 point 29; on page 3 it fails.
constexpr std::array kTwoSlidersByPage{PagePoint{1, 256}, PagePoint{2, 266}, PagePoint{4, 250},
                                       PagePoint{6, 245}};
constexpr std::uint32_t kFirstTwoSliders = 279;
constexpr std::uint32_t kLastTwoSliders = 280;

// Procedure 292: the point by page.
struct PageIndex {
    std::uint32_t page;
    std::uint32_t index;
};
// Procedure 292 on page 5 uses point 41; pages 3 and 6 have no row, so it fails there.
constexpr std::array kProcedure292ByPage{PageIndex{1, 36}, PageIndex{2, 37}, PageIndex{4, 38},
                                         PageIndex{5, 41}};
constexpr std::uint32_t kProcedure292 = 292;

}  // namespace

bool Tessel_DriverButtonBuiltInProceduralAction::StartAction(ControlAxis axis, std::int32_t value) {
    if (ProcedureIn(kFirstSecondaries, kLastSecondaries)) {
        const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(OwningKeyset());
        // With no product keyset, or a page that is refused, the action stops with false before
        // the base starts it.
        if (!keyset || !SelectPointForPage(keyset->CurrentMainUnitPage())) {
            return false;
        }
    }
    return VNL_DriverButtonBuiltInProceduralAction::StartAction(axis, value);
}

bool Tessel_DriverButtonBuiltInProceduralAction::SelectPointForPage(std::uint32_t page) {
    const std::uint32_t procedure = ProcedureNumber();
    // Checked first: a matching row decides by the page alone and sets no point.
    for (const PageRule& rule : kSinglePage) {
        if (ProcedureIn(rule.from, rule.to)) {
            return page == rule.page;
        }
    }
    if (ProcedureIn(kFirstTwoSliders, kLastTwoSliders)) {
        const auto found = std::ranges::find(kTwoSlidersByPage, page, &PagePoint::page);
        if (found == kTwoSlidersByPage.end()) {
            return false;
        }
        SetPointIndex(procedure - static_cast<std::uint32_t>(found->base));
        return true;
    }
    if (procedure == kProcedure292) {
        const auto found = std::ranges::find(kProcedure292ByPage, page, &PageIndex::page);
        if (found == kProcedure292ByPage.end()) {
            return false;
        }
        SetPointIndex(found->index);
        return true;
    }
    // Procedures inside 256 to 297 that have no row start on any page.
    return true;
}
