/*
 * Turns a framed message from the unit into a ControlEvent, using the decoder for the unit's
 * stand-alone mode, and reads firmware versions out of identity replies. Ky events carry a control
 * number within a bank, so the model's selected banks are added to it. In mode None the Kestrel
 * decoder is tried first, then the trackball-section decoder. The Kestrel identity reply is
 * accepted in every mode, while an expansion unit's reply is accepted only in that unit's own
 * modes.
 */
#include "VNL_MIDI_Drivers/core/driver/input/UnitInputDecoding.h"

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/core/base/units/KDSA_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW2_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/base/units/TesselKy_MIDI_Messages.h"

namespace {

using vnl::common::ControlGroup;

// The trackball section answers as a slave of the main unit.
constexpr std::uint32_t kTrackballSectionStatus = 2;

// Turns a within-bank control number into an absolute one. For example, LCD button 3 in bank 2
// becomes 3 + 2 × kKyLCDButtonsPerBank. Action buttons depend on both the parameter bank and the
// action bank. Controls in any other group are left unchanged.
void AddBankOffsets(ControlEvent& event, const TesselKyBanks& banks) {
    switch (event.group) {
        case ControlGroup::KyLCDButtons:
            event.control += vnl::common::kKyLCDButtonsPerBank * banks.bank;
            break;
        case ControlGroup::KyParameterButtons:
            event.control += vnl::common::kKyParametersPerBank * banks.parameterBank;
            break;
        case ControlGroup::KyActionButtons:
            event.control += vnl::common::kKyActionsPerParameterBank * banks.parameterBank +
                             vnl::common::kKyActionsPerParameter * banks.actionBank;
            break;
        default:
            break;
    }
}

}  // namespace

std::optional<ControlEvent> DecodeUnitInput(StandaloneMode unit, const std::uint8_t* bytes,
                                            std::uint32_t length, const TesselKyBanks& banks) {
    switch (unit) {
        case StandaloneMode::KD:
            return KDSAMessageToControlAndValue(bytes, length);
        case StandaloneMode::KDW:
            return KDWSAMessageToControlAndValue(bytes, length, true);
        case StandaloneMode::KDW2:
            return KDW2MessageToControlAndValue(bytes, length, true);
        case StandaloneMode::Ky: {
            auto event = TesselKyMessageToControlAndValue(bytes, length, true);
            // Offsets are added only when the decoder recognised the message.
            if (event) {
                AddBankOffsets(*event, banks);
            }
            return event;
        }
        case StandaloneMode::None:
            // The trackball-section decoder runs only when the Kestrel decoder returns nothing.
            if (auto event = KestrelMsgToGroupControlAndValue(bytes, length)) {
                return event;
            }
            return KTRFerruleMsgToGroupControlValueAndAxis(bytes, length, kTrackballSectionStatus);
    }
    // Reached only for a mode value outside the listed enumerators.
    return std::nullopt;
}

std::optional<float> IdentityReplyVersion(StandaloneMode unit, const std::uint8_t* bytes,
                                          std::uint32_t length) {
    float version = 0;
    std::array<std::uint8_t, 4> further{};
    // The || below short-circuits: once the Kestrel reply matches, the expansion parser is not
    // called, so the version stays the Kestrel one.
    bool reply = MessageIsKestrelIDReply(bytes, length, version, further);
    switch (unit) {
        case StandaloneMode::KD:
        case StandaloneMode::KDW:
        case StandaloneMode::KDW2:
            reply = reply || MessageIsKDSAIDReply(bytes, length, version);
            break;
        case StandaloneMode::Ky:
            reply = reply || MessageIsTesselKyIDReply(bytes, length, version);
            break;
        case StandaloneMode::None:
            break;
    }
    // When no parser matched, the version left at 0 is discarded and nullopt is returned.
    return reply ? std::optional<float>(version) : std::nullopt;
}
