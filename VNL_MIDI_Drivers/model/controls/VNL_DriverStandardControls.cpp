/*
 * Picks the concrete class for a control type code through two switches, one for controls and one
 * for displays. Each switch is a variadic template, so the type-code form and the dictionary form
 * share one table. The archive forms read the type from "VNLType" first and give none when it is
 * missing. Unknown codes give none; only the control archive form logs them.
 */
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverStandardControls.h"

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverButtonControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverEncoderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverFaderControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverJogControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_DriverShuttleControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_JoystickControl.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver_MultiColorButtonControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverTimecodeDisplayControl.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

// The same table serves both constructor forms: args are either (type, name,
// ...) or (dictionary, ...).
template <typename... Args>
std::unique_ptr<VNL_DriverControl> MakeControl(std::uint32_t type, const Args&... args) {
    // Handles types 0–4 and 7–9. Display codes (5, 6) and 10 and 11 give none here.
    switch (type) {
        case VNL_DriverControl::kButton:
            return std::make_unique<VNL_DriverButtonControl>(args...);
        case VNL_DriverControl::kEncoder:
            return std::make_unique<VNL_DriverEncoderControl>(args...);
        case VNL_DriverControl::kFourWay:
            return std::make_unique<VNL_Driver4WayControl>(args...);
        case VNL_DriverControl::kShuttle:
            return std::make_unique<VNL_DriverShuttleControl>(args...);
        case VNL_DriverControl::kJog:
            return std::make_unique<VNL_DriverJogControl>(args...);
        case VNL_DriverControl::kFader:
            return std::make_unique<VNL_DriverFaderControl>(args...);
        case VNL_DriverControl::kJoystick:
            return std::make_unique<VNL_Driver_JoystickControl>(args...);
        case VNL_DriverControl::kMultiColorButton:
            return std::make_unique<VNL_Driver_MultiColorButtonControl>(args...);
        default:
            return nullptr;
    }
}

// Covers only the LCD and timecode displays; any other code, including 10 and 11, gives none.
template <typename... Args>
std::unique_ptr<VNL_DriverDisplayControl> MakeDisplay(std::uint32_t type, const Args&... args) {
    switch (type) {
        case VNL_DriverControl::kLCDDisplay:
            return std::make_unique<VNL_DriverLCDDisplayControl>(args...);
        case VNL_DriverControl::kTimecodeDisplay:
            return std::make_unique<VNL_DriverTimecodeDisplayControl>(args...);
        default:
            return nullptr;
    }
}

}  // namespace

VNL_DriverStandardControls::~VNL_DriverStandardControls() = default;

std::unique_ptr<VNL_DriverControl> VNL_DriverStandardControls::CreateControlFromType(
    std::uint32_t type, const ControlName& name, const ControlPlace& place) {
    // The type is passed twice: once to choose the class, once as the constructor's first
    // argument.
    return MakeControl(type, type, name, place);
}

std::unique_ptr<VNL_DriverControl> VNL_DriverStandardControls::CreateControlFromArchive(
    const vnl::plist::Dict& dictionary, const ControlPlace& place) {
    // A dictionary without "VNLType" gives none without a log line.
    const auto type = dictionary.int32(vnl::common::VNL_Key_Type);
    if (!type) {
        return nullptr;
    }
    auto control = MakeControl(static_cast<std::uint32_t>(*type), dictionary, place);
    if (!control) {
        // A type that was read but matches no case is logged; the caller still gets none.
        VNL_LOG_LIMITED(LOG_ERR, "  VNL_DriverStandardControls unknown type %d", *type);
    }
    return control;
}

std::unique_ptr<VNL_DriverDisplayControl> VNL_DriverStandardControls::CreateDisplayFromType(
    std::uint32_t type, const ControlName& name, const ControlPlace& place) {
    return MakeDisplay(type, type, name, place);
}

std::unique_ptr<VNL_DriverDisplayControl> VNL_DriverStandardControls::CreateDisplayFromArchive(
    const vnl::plist::Dict& dictionary, const ControlPlace& place) {
    const auto type = dictionary.int32(vnl::common::VNL_Key_Type);
    if (!type) {
        return nullptr;
    }
    // An unknown display type gives none, unlike controls, without a log line.
    return MakeDisplay(static_cast<std::uint32_t>(*type), dictionary, place);
}
