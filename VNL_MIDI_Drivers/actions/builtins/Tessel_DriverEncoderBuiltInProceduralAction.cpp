/*
 * Picks, for the reversed colour-secondaries procedures, the control the encoder turns on the main
 * unit's current page, then hands the turn to the generic encoder procedure. Without reversed
 * secondaries it goes straight there. The point index is the procedure number less a base that
 * depends on the page, so the same procedure lands on a different control on pages 1, 2 and 4.
 */
#include "VNL_MIDI_Drivers/actions/builtins/Tessel_DriverEncoderBuiltInProceduralAction.h"

#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"

namespace {

constexpr std::uint32_t kPage1 = 1;
constexpr std::uint32_t kPage2 = 2;
constexpr std::uint32_t kPage4 = 4;
// Point index = procedure - base, by page.
constexpr std::uint32_t kPage1Base = 256;
constexpr std::uint32_t kPage2Base = 266;
constexpr std::uint32_t kPage4Base = 256;
constexpr std::uint32_t kPage4LowerBase = 251;
// The lower group (276-278) ends here; the upper group is 287-289.
constexpr std::uint32_t kLastLowerProcedure = 278;

}  // namespace

bool Tessel_DriverEncoderBuiltInProceduralAction::StartAction(ControlAxis axis,
                                                              std::int32_t value) {
    if (ReversedSecondaries()) {
        const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(OwningKeyset());
        if (!keyset) {
            return false;
        }
        const std::uint32_t procedure = ProcedureNumber();
        switch (keyset->CurrentMainUnitPage()) {
            case kPage1:
                SetPointIndex(procedure - kPage1Base);
                break;
            case kPage2:
                SetPointIndex(procedure - kPage2Base);
                break;
            case kPage4:
                // On page 4, procedure 277 gives 277 - 251 = 26 and procedure 288 gives 288 - 256
                // = 32.
                SetPointIndex(procedure -
                              (procedure <= kLastLowerProcedure ? kPage4LowerBase : kPage4Base));
                break;
            default:
                return false;
        }
    }
    return VNL_DriverEncoderBuiltInProceduralAction::StartAction(axis, value);
}
