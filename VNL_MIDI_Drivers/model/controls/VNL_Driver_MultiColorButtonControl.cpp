/*
 * Holds a button's on and off colours and its Ky button group, read from the archive dictionary
 * and sent to the unit as one colour message built by the Tessel driver constants. Setting a
 * colour sends either the (on, off) pair or, for a single-coloured button, the colour of its
 * current state twice. Display and Activate reuse the same sending paths. Pressing an off button
 * that has a group asks the product keyset to select it in that group before the base button logic
 * runs. A member that loses the selection goes through DeselectGroupMember, which replays a
 * release through the button's action using a message borrowed from the context's message zone.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"

#include <array>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/VNL_DriverAction.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/messages/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/services/ConnectedUnit.h"
#include "VNL_MIDI_Drivers/services/UnitOutput.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::Index;

// The colour-message builder is given 255 bytes of room, which stays within the 256-byte array it
// writes into.
constexpr std::uint32_t kColourMessageBufferSize = 256;
constexpr std::uint32_t kColourMessageCapacity = 255;
// Used both as the size of the release-message array and as the room the release-message builder
// is given.
constexpr std::uint32_t kReleaseMessageBufferSize = 16;
// The KDW's LCD buttons below this index light their state on activation.
constexpr std::uint32_t kKDWStateButtons = 8;

// True for the LCD-button groups of the KDW and the 24-channel unit. These groups always count as
// single-coloured, and they are the only groups Display redraws.
bool IsLCDButtonGroup(std::uint32_t group) {
    return group == Index(ControlGroup::KDWLCDButtons) ||
           group == Index(ControlGroup::KyLCDButtons);
}

}  // namespace

VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl(std::uint32_t type,
                                                                       ControlName name,
                                                                       const ControlPlace& place)
    : VNL_DriverButtonControl(type, std::move(name), place),
      productKeyset_(dynamic_cast<Tessel_DriverKeyset*>(place.keyset)) {}

VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl(
    const vnl::plist::Dict& dictionary, const ControlPlace& place)
    : VNL_DriverButtonControl(dictionary, place),
      productKeyset_(dynamic_cast<Tessel_DriverKeyset*>(place.keyset)) {
    // A key missing from the dictionary leaves the field at its initial value: kDefaultColor for
    // both colours and kNoButtonGroup for the group.
    ReadColorsAndGroup(dictionary);
}

void VNL_Driver_MultiColorButtonControl::ReadColorsAndGroup(const vnl::plist::Dict& dictionary) {
    namespace keys = vnl::common;
    // The off colour is read only when an on colour is present, so a dictionary holding only an
    // off colour leaves offColor_ unchanged.
    if (const auto on = dictionary.int32(keys::VNL_Key_OnColor)) {
        onColor_ = static_cast<std::uint32_t>(*on);
        if (const auto off = dictionary.int32(keys::VNL_Key_OffColor)) {
            offColor_ = static_cast<std::uint32_t>(*off);
        }
    }
    if (const auto group = dictionary.int32(keys::VNL_Key_TesselKyButtonGroup)) {
        buttonGroup_ = *group;
    }
}

void VNL_Driver_MultiColorButtonControl::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    VNL_DriverButtonControl::ReadFromArchive(dictionary);
    // Keys absent from the archive leave the current colours and group in place rather than
    // resetting them.
    ReadColorsAndGroup(dictionary);
}

void VNL_Driver_MultiColorButtonControl::Execute(std::int32_t value, ControlAxis axis,
                                                 VNL_MIDIMessage* message) {
    // Only the off-to-on edge of a grouped button selects it: stored value_ is 0 and the incoming
    // value is non-zero. This check runs before the base Execute updates value_. For example,
    // value_ 0, value 127 and group 2 call SetTesselKyGroupSelection(this, 2), while a second 127
    // or a release does not.
    if (productKeyset_ && value_ == 0 && value != 0 && buttonGroup_ != kNoButtonGroup) {
        productKeyset_->SetTesselKyGroupSelection(this, static_cast<std::uint32_t>(buttonGroup_));
    }
    VNL_DriverButtonControl::Execute(value, axis, message);
}

std::uint32_t VNL_Driver_MultiColorButtonControl::GetOnColor() {
    return onColor_;
}

std::uint32_t VNL_Driver_MultiColorButtonControl::GetOffColor() {
    return offColor_;
}

void VNL_Driver_MultiColorButtonControl::SetOnColor(std::uint32_t colour) {
    onColor_ = colour;
    // A two-colour button gets the full pair whatever its state. A single-coloured one is sent the
    // new on colour only while it shows on, because while off it must keep showing the off colour.
    if (!IsSingleColoured()) {
        SendColours(onColor_, offColor_);
    } else if (ShownValue() != 0) {
        SendColours(onColor_, onColor_);
    }
}

void VNL_Driver_MultiColorButtonControl::SetOffColor(std::uint32_t colour) {
    offColor_ = colour;
    // Mirror of SetOnColor: a single-coloured button is sent the off colour only while it shows
    // off.
    if (!IsSingleColoured()) {
        SendColours(onColor_, offColor_);
    } else if (ShownValue() == 0) {
        SendColours(offColor_, offColor_);
    }
}

bool VNL_Driver_MultiColorButtonControl::IsSingleColoured() const {
    if (IsLCDButtonGroup(group_)) {
        return true;
    }
    // Outside the LCD groups, only the Select group can be single-coloured, and only on a
    // stand-alone KDW2. With no unit it counts as two-coloured.
    if (group_ != Index(ControlGroup::Select)) {
        return false;
    }
    const ConnectedUnit* unit = Unit();
    return unit && unit->StandaloneKDW2();
}

void VNL_Driver_MultiColorButtonControl::SendColours(std::uint32_t first, std::uint32_t second) {
    // Without Tessel constants or a unit output, the colour is kept in the fields but nothing is
    // sent.
    auto* constants = dynamic_cast<Tessel_Driver_Constants*>(DriverConstants());
    UnitOutput* unit = UnitOut();
    if (!constants || !unit) {
        return;
    }
    std::array<std::uint8_t, kColourMessageBufferSize> buffer{};
    std::uint32_t length = kColourMessageCapacity;
    // length goes in as the room and comes back as the built message's size. Only a successful
    // build is queued.
    if (constants->GetButtonColorMessage(group_, index_, first, second, buffer.data(), length)) {
        unit->QueueToUnit(buffer.data(), length);
    }
}

void VNL_Driver_MultiColorButtonControl::Display() {
    if (!IsLCDButtonGroup(group_)) {
        return;
    }
    // Calls the setters with the unchanged colour. Since an LCD button is always single-coloured,
    // it is sent the colour of its shown state twice.
    if (ShownValue() != 0) {
        SetOnColor(onColor_);
    } else {
        SetOffColor(offColor_);
    }
}

void VNL_Driver_MultiColorButtonControl::Activate() {
    // Only the KDW's first eight LCD buttons are lit here, in the colour of their shown state. It
    // then calls VNL_DriverControl::Activate directly rather than the button base's.
    if (group_ == Index(ControlGroup::KDWLCDButtons) && index_ < kKDWStateButtons) {
        const std::uint32_t colour = ShownValue() != 0 ? onColor_ : offColor_;
        SendColours(colour, colour);
    }
    VNL_DriverControl::Activate();
}

std::int32_t VNL_Driver_MultiColorButtonControl::GetButtonGroup() {
    return buttonGroup_;
}

void VNL_Driver_MultiColorButtonControl::SetButtonGroup(std::int32_t group) {
    buttonGroup_ = group;
    // Latching is only ever switched on here; setting kNoButtonGroup does not unlatch the button.
    if (group != kNoButtonGroup) {
        SetLatched(true);
    }
}

void VNL_Driver_MultiColorButtonControl::DeselectGroupMember() {
    // A member already off was released before; a second release would reach
    // its action twice.
    if (value_ == 0) {
        return;
    }
    // value_ is cleared before the zone check. A member without a context or message zone is still
    // turned off, but its action does not run and it is not redisplayed.
    value_ = 0;
    const DriverContext* context = Context();
    if (!context || !context->MessageZone()) {
        return;
    }
    ExecuteActionAsReleased();
    Display();
}

void VNL_Driver_MultiColorButtonControl::ExecuteActionAsReleased() {
    // DeselectGroupMember has already checked that Context() and its MessageZone() are non-null.
    VNL_MIDIMessageZone* zone = Context()->MessageZone();
    std::array<std::uint8_t, kReleaseMessageBufferSize> bytes{};
    std::uint32_t length = kReleaseMessageBufferSize;
    if (VNL_Driver_Constants* constants = DriverConstants()) {
        // Builds the incoming message the unit would send for this group and index with value 0;
        // length then holds its size. Without constants, the action gets an empty message.
        constants->ControlAndGroupToIncomingMIDIMessage(group_, index_, 0, bytes.data(), length);
    } else {
        length = 0;
    }
    // The message is borrowed from the zone and returned right after the action runs. lastMessage_
    // points at it only while the action executes.
    VNL_MIDIMessage* message = zone->UseNextFree();
    if (!message) {
        VNL_LOG_LIMITED(LOG_DEBUG,
                        "VNL_Driver_MultiColorButtonControl: no free message; the action of "
                        "group %u button %u did not see its release",
                        group_, index_);
        return;
    }
    message->SetMessage(bytes.data(), length);
    lastMessage_ = message;
    if (action_) {
        action_->Execute(ControlAxis::First, 0, message);
    }
    zone->Free(message);
    lastMessage_ = nullptr;
}
