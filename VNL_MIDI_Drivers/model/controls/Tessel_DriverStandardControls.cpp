/*
 * Lets the product replace a few controls and displays before the framework factory is consulted.
 * Each of the four create methods first asks a local helper for a product object. When the helper
 * returns null, it falls back to the VNL_DriverStandardControls method with the same arguments.
 * Controls are picked by type and place, displays by type alone, and archive creation takes the
 * type from the dictionary.
 */
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"

#include <optional>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankLeftControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverBankRightControl.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_Driver_Bank_Enable_Control.h"
#include "VNL_MIDI_Drivers/model/displays/Tessel_Driver_LCDButtonDisplayControl.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverLCDDisplayControl.h"
#include "platform/plist/Value.h"

namespace {

using vnl::common::ControlGroup;

// The eighth strip's control of these groups is a bank control.
constexpr std::uint32_t kBankButtonIndex = vnl::common::kStripsPerUnit - 1;

// The product's own placements; none means the framework decides.
template <typename... Args>
std::unique_ptr<VNL_DriverControl> MakeProductControl(std::uint32_t type, const ControlPlace& place,
                                                      const Args&... args) {
    // Every other index goes to the framework, whatever its type or group.
    if (place.index != kBankButtonIndex) {
        return nullptr;
    }
    // Example: a kButton at the bank index of the Solos group becomes the bank-right control and
    // one in the Aux group the bank-left control; other groups fall through.
    if (type == VNL_DriverControl::kButton) {
        if (place.group == vnl::common::Index(ControlGroup::Solos)) {
            // The arguments are passed on as const lvalues, so the name reaches the constructor
            // through ControlName's copy constructor, which keeps a table name shared.
            return std::make_unique<Tessel_DriverBankRightControl>(args...);
        }
        if (place.group == vnl::common::Index(ControlGroup::Aux)) {
            return std::make_unique<Tessel_DriverBankLeftControl>(args...);
        }
    }
    // Here the control must also sit in the LCD-button group and be a multi-colour button.
    if (type == VNL_DriverControl::kMultiColorButton &&
        place.group == vnl::common::Index(ControlGroup::KDWLCDButtons)) {
        return std::make_unique<Tessel_Driver_Bank_Enable_Control>(args...);
    }
    return nullptr;
}

template <typename... Args>
std::unique_ptr<VNL_DriverDisplayControl> MakeProductDisplay(std::uint32_t type,
                                                             const Args&... args) {
    // Chosen by type only, so these replace the framework's display wherever the type occurs.
    switch (type) {
        case VNL_DriverControl::kLCDButtonDisplay:
            return std::make_unique<Tessel_Driver_LCDButtonDisplayControl>(args...);
        case VNL_DriverControl::kTesselKyLCDDisplay:
            return std::make_unique<VNL_DriverLCDDisplayControl>(args...);
        default:
            return nullptr;
    }
}

// A dictionary without a type key yields no product object and is left to the framework.
std::optional<std::uint32_t> StoredType(const vnl::plist::Dict& dictionary) {
    const auto type = dictionary.int32(vnl::common::VNL_Key_Type);
    if (!type) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*type);
}

}  // namespace

std::unique_ptr<VNL_DriverControl> Tessel_DriverStandardControls::CreateControlFromType(
    std::uint32_t type, const ControlName& name, const ControlPlace& place) {
    // type is passed twice: once to choose the class and once as the first constructor argument.
    if (auto control = MakeProductControl(type, place, type, name, place)) {
        return control;
    }
    return VNL_DriverStandardControls::CreateControlFromType(type, name, place);
}

std::unique_ptr<VNL_DriverControl> Tessel_DriverStandardControls::CreateControlFromArchive(
    const vnl::plist::Dict& dictionary, const ControlPlace& place) {
    if (const auto type = StoredType(dictionary)) {
        if (auto control = MakeProductControl(*type, place, dictionary, place)) {
            return control;
        }
    }
    return VNL_DriverStandardControls::CreateControlFromArchive(dictionary, place);
}

std::unique_ptr<VNL_DriverDisplayControl> Tessel_DriverStandardControls::CreateDisplayFromType(
    std::uint32_t type, const ControlName& name, const ControlPlace& place) {
    if (auto display = MakeProductDisplay(type, type, name, place)) {
        return display;
    }
    return VNL_DriverStandardControls::CreateDisplayFromType(type, name, place);
}

std::unique_ptr<VNL_DriverDisplayControl> Tessel_DriverStandardControls::CreateDisplayFromArchive(
    const vnl::plist::Dict& dictionary, const ControlPlace& place) {
    if (const auto type = StoredType(dictionary)) {
        if (auto display = MakeProductDisplay(*type, dictionary, place)) {
            return display;
        }
    }
    return VNL_DriverStandardControls::CreateDisplayFromArchive(dictionary, place);
}
