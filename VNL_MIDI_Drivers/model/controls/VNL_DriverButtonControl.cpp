/*
 * Implements the push button's execution and its archived latch flag. Execute adjusts the value
 * for a latched button before handing it to the generic control, then redisplays. The flag is read
 * at construction and again on ReadFromArchive, after the base has read its own fields.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"

VNL_DriverButtonControl::VNL_DriverButtonControl(std::uint32_t type, ControlName name,
                                                 const ControlPlace& place)
    : VNL_DriverControl(type, std::move(name), place) {}

VNL_DriverButtonControl::VNL_DriverButtonControl(const vnl::plist::Dict& dictionary,
                                                 const ControlPlace& place)
    : VNL_DriverControl(dictionary, place) {
    ReadLatch(dictionary);
}

void VNL_DriverButtonControl::ReadLatch(const vnl::plist::Dict& dictionary) {
    // Any non-zero stored value latches; a missing key keeps the current flag.
    if (const auto latch = dictionary.int32(vnl::common::VNL_Key_Latched)) {
        latched_ = *latch != 0;
    }
}

void VNL_DriverButtonControl::ReadFromArchive(const vnl::plist::Dict& dictionary) {
    VNL_DriverControl::ReadFromArchive(dictionary);
    ReadLatch(dictionary);
}

void VNL_DriverButtonControl::Execute(std::int32_t value, ControlAxis axis,
                                      VNL_MIDIMessage* message) {
    if (latched_) {
        if (value == 0) {
            // The release of a latched button returns before Display, so the lamp is not
            // refreshed.
            return;
        }
        // Example: with value_ at 0, a press of 127 executes 1; the next press executes 0.
        value = value_ == 0 ? 1 : 0;
    }
    VNL_DriverControl::Execute(value, axis, message);
    Display();
}

void VNL_DriverButtonControl::SetLatched(bool latched) {
    latched_ = latched;
}

bool VNL_DriverButtonControl::IsLatched() {
    return latched_;
}
