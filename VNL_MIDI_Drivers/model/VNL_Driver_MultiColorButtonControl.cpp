/*
 * Extends the push button with on and off colours and an optional button group. Colours and group
 * come from the archive at construction and again on ReadFromArchive. A press that turns a grouped
 * button on first reports the button to the product keyset, which can then clear the other members
 * through DeselectGroupMember.
 */
#include "VNL_MIDI_Drivers/model/VNL_Driver_MultiColorButtonControl.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverKeyset.h"
#include "platform/plist/Value.h"

VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl(
    std::uint32_t type, ControlName name, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverButtonControl(type, std::move(name), model, keyset, layer, group, index,
                              respondsToMIDI),
      productKeyset_(dynamic_cast<Tessel_DriverKeyset*>(keyset)) {}

VNL_Driver_MultiColorButtonControl::VNL_Driver_MultiColorButtonControl(
    const vnl::plist::Dict& dictionary, VNL_DriverModelData* model, VNL_DriverKeyset* keyset,
    VNL_DriverLayer* layer, std::uint32_t group, std::uint32_t index, bool respondsToMIDI)
    : VNL_DriverButtonControl(dictionary, model, keyset, layer, group, index, respondsToMIDI),
      productKeyset_(dynamic_cast<Tessel_DriverKeyset*>(keyset)) {
    ReadColorsAndGroup(dictionary);
}

void VNL_Driver_MultiColorButtonControl::ReadColorsAndGroup(const vnl::plist::Dict& dictionary) {
    namespace keys = vnl::common;
    // The off colour is read only when an on colour is present; a dictionary with only an off
    // colour leaves both as they were.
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
    ReadColorsAndGroup(dictionary);
}

void VNL_Driver_MultiColorButtonControl::Execute(std::int32_t value, std::uint32_t axis,
                                                 VNL_MIDIMessage* message) {
    // Only on a rising edge, with the button at 0 and a non-zero value. A button grouped through
    // SetButtonGroup is latched, so a press while it is on goes straight to the base, which
    // toggles it off without a group call.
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
}

void VNL_Driver_MultiColorButtonControl::SetOffColor(std::uint32_t colour) {
    offColor_ = colour;
}

std::int32_t VNL_Driver_MultiColorButtonControl::GetButtonGroup() {
    return buttonGroup_;
}

void VNL_Driver_MultiColorButtonControl::SetButtonGroup(std::int32_t group) {
    buttonGroup_ = group;
    // Setting kNoButtonGroup leaves the latch as it was.
    if (group != kNoButtonGroup) {
        SetLatched(true);
    }
}

void VNL_Driver_MultiColorButtonControl::DeselectGroupMember() {
    // Clears the state without Execute or Display, so the lamp is not refreshed here.
    value_ = 0;
}
