/*
 * Carries out the R and B buttons' special action, taking the button's row from its owning
 * control's group at construction. In developer mode the state is reported under the control's own
 * group, or under the other row's group while the editor is not in front. In raw Ethernet mode the
 * message's switch number is moved to the other row when the keyset reverses the rows.
 */
#include "VNL_MIDI_Drivers/actions/special/Tessel_DriverRBButtonSpecialAction.h"

#include "VNLCommon/ControlGroups.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/EditorLink.h"
#include "platform/log/Log.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::Index;

// The byte of a button message that names the button: the trackball
// section's switch number, each R button one above its B button.
constexpr std::uint32_t kSwitchNumberByte = 2;

// A missing control, or one outside both key groups, has no side, and that turns off both swaps
// below.
Tessel_DriverRBButtonSpecialAction::Side SideOf(const VNL_DriverControl* control) {
    if (!control) {
        return Tessel_DriverRBButtonSpecialAction::kNoSide;
    }
    if (control->GroupIndex() == Index(ControlGroup::RKeys)) {
        return Tessel_DriverRBButtonSpecialAction::kRSide;
    }
    if (control->GroupIndex() == Index(ControlGroup::BKeys)) {
        return Tessel_DriverRBButtonSpecialAction::kBSide;
    }
    return Tessel_DriverRBButtonSpecialAction::kNoSide;
}

}  // namespace

Tessel_DriverRBButtonSpecialAction::Tessel_DriverRBButtonSpecialAction(
    const vnl::plist::Dict& dictionary, VNL_DriverControl* owningControl)
    : VNL_DriverSpecialAction(dictionary, owningControl), side_(SideOf(owningControl)) {}

bool Tessel_DriverRBButtonSpecialAction::RowsReversed() const {
    // A keyset that is not a Tessel keyset, or no keyset at all, leaves the rows as they are.
    const auto* keyset = dynamic_cast<const Tessel_DriverKeyset*>(Keyset());
    return keyset && keyset->RandBButtonsAreReversed();
}

// The configuration application shows the rows as they are on the unit, so
// it is told the other row only outside edit mode.
void Tessel_DriverRBButtonSpecialAction::ExecuteDeveloperMode(ControlAxis axis,
                                                              std::int32_t value) {
    if (!owningControl_) {
        return;
    }
    std::uint32_t group = owningControl_->GroupIndex();
    const EditorLink* editor = Editor();
    if (editor && !editor->EditorInFront() && side_ != kNoSide) {
        // An R button reports as the B group, and a B button reports as the R group.
        group = side_ == kRSide ? Index(ControlGroup::BKeys) : Index(ControlGroup::RKeys);
    }
    ReportControlState(group, axis, value);
}

void Tessel_DriverRBButtonSpecialAction::ExecuteRawEthernetMode(ControlAxis, std::int32_t,
                                                                VNL_MIDIMessage* message) {
    RawMessage raw{};
    const std::uint32_t length = ReadRawMessage(message, raw);
    if (length == 0) {
        return;
    }
    if (side_ != kNoSide && RowsReversed()) {
        // The switch number sits at index 2, so a message of two bytes or fewer cannot be swapped
        // and is dropped rather than sent unswapped.
        if (length <= kSwitchNumberByte) {
            VNL_LOG_LIMITED(LOG_ERR,
                            "Tessel_DriverRBButtonSpecialAction: dropped a %u-byte button message "
                            "too short to swap rows",
                            length);
            return;
        }
        // An R button's switch 11 goes out as 10, and its B partner's 10 goes out as 11; the sum
        // is cast back to one byte.
        raw[kSwitchNumberByte] =
            static_cast<std::uint8_t>(raw[kSwitchNumberByte] + (side_ == kRSide ? -1 : 1));
    }
    SendToRelay(raw.data(), length);
}
