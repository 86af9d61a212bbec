/*
 * Keeps this product's keyset state and reacts to it. The constructors build the layers either
 * fresh or from an archive, and fall back to fresh layers when the archive does not fit. Incoming
 * MIDI bytes are checked for main-unit page reports, which set the stored page, and for trackball
 * colour or brightness messages, which update the trackball controls. Each of the three bank
 * setters checks the bank, moves a bank light from the old selection to the new one, and refreshes
 * the LCD buttons or the two text lines. Button-group calls are forwarded to the selected layer.
 */
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverKeyset.h"

#include <algorithm>
#include <array>
#include <optional>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/model/controls/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/Tessel_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::Index;

constexpr std::uint32_t kTrackballCount = 3;
constexpr std::uint32_t kKyTextLines = 2;

// Page reports of the main unit: a controller on channel 16, or the system-
// exclusive form.
constexpr std::uint8_t kMainUnit = vnl::common::Byte(vnl::common::UnitId::MainUnit);
// Seven-byte form: this header, then 0x42, the page byte, 0x01 and one more byte.
constexpr std::array<std::uint8_t, 3> kKestrelSysexHeader{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnit};
// Header of the messages that CheckForTrackballColorChange decodes; anything else is ignored
// there.
constexpr std::array<std::uint8_t, 4> kFerruleSlaveSysexHeader{
    0xF0, VNL_Driver_Constants::kManufacturerID, kMainUnit, 0x55};
// Page bytes count up from 0x20, so 0x20 is page 0.
constexpr std::uint8_t kFirstPageByte = 0x20;

std::optional<std::uint8_t> PageByte(const std::uint8_t* bytes, std::uint32_t length) {
    // 0xBF is a control change on MIDI channel 16 and 0x12 is the controller number; the third
    // byte is the page.
    if (length == 3 && bytes[0] == 0xBF && bytes[1] == 0x12) {
        return bytes[2];
    }
    // std::equal compares only the three header bytes, which the length check keeps in range. Byte
    // 4 is the page, and byte 6 is not examined.
    if (length == 7 && std::equal(kKestrelSysexHeader.begin(), kKestrelSysexHeader.end(), bytes) &&
        bytes[3] == 0x42 && bytes[5] == 0x01) {
        return bytes[4];
    }
    return std::nullopt;
}

}  // namespace

Tessel_DriverKeyset::Tessel_DriverKeyset(VNL_DriverModelData* model) : VNL_DriverKeyset(model) {
    CreateLayers();
}

Tessel_DriverKeyset::Tessel_DriverKeyset(VNL_DriverModelData* model,
                                         const vnl::plist::Dict& keysetDictionary)
    : VNL_DriverKeyset(model, keysetDictionary) {
    // The reversed-buttons flag changes only when the key is present; otherwise it keeps its
    // default of false.
    ReadProductKeys(keysetDictionary);
    if (const auto* layers = keysetDictionary.array(vnl::common::VNL_Key_Layers)) {
        CreateLayersFromArchive(*layers);
    } else {
        CreateLayers();
    }
}

Tessel_DriverKeyset::Tessel_DriverKeyset(VNL_DriverModelData* model, std::string_view name,
                                         std::uint32_t signature, std::string_view bundleIdentifier)
    : VNL_DriverKeyset(model, name, signature, bundleIdentifier) {
    CreateLayers();
}

void Tessel_DriverKeyset::ReadProductKeys(const vnl::plist::Dict& keysetDictionary) {
    if (const auto reversed = keysetDictionary.int32(vnl::common::VNL_Key_ReverseRBButtons)) {
        reversedRandB_ = *reversed != 0;
    }
}

void Tessel_DriverKeyset::CreateLayers() {
    for (std::uint32_t i = 0; i < kLayerCount; ++i) {
        layers_[i] = std::make_unique<Tessel_DriverLayer>(model_, this, i);
    }
}

void Tessel_DriverKeyset::CreateLayersFromArchive(const vnl::plist::Array& layers) {
    // A wrong count discards the whole array instead of mixing stored layers with default ones.
    if (layers.size() != kLayerCount) {
        VNL_LOG_LIMITED(LOG_ERR,
                        "Tessel_DriverKeyset: keyset \"%s\" stores %zu layers, not %u; it gets "
                        "default layers",
                        Name().c_str(), layers.size(), kLayerCount);
        CreateLayers();
        return;
    }
    for (std::uint32_t i = 0; i < kLayerCount; ++i) {
        // Each entry falls back on its own: a non-dictionary entry gets a default layer, while the
        // others still load from the archive.
        if (const vnl::plist::Dict* layer = layers[i].dict()) {
            layers_[i] = std::make_unique<Tessel_DriverLayer>(model_, this, *layer, i);
        } else {
            VNL_LOG_LIMITED(LOG_ERR,
                            "Tessel_DriverKeyset: layer %u of keyset \"%s\" is not a dictionary; "
                            "it gets the default layer",
                            i, Name().c_str());
            layers_[i] = std::make_unique<Tessel_DriverLayer>(model_, this, i);
        }
    }
}

void Tessel_DriverKeyset::Activate() {
    VNL_DriverKeyset::Activate();
    // The trackball lamps are redrawn after the base activation.
    UpdateTrackballs();
}

void Tessel_DriverKeyset::UpdateTrackballs() {
    for (std::uint32_t trackball = 0; trackball < kTrackballCount; ++trackball) {
        if (VNL_DriverControl* control = ControlAt(Index(ControlGroup::Trackballs), trackball)) {
            control->Display();
        }
    }
}

void Tessel_DriverKeyset::CheckForExternalMainUnitPageChange(const std::uint8_t* bytes,
                                                             std::uint32_t length) {
    const auto page = bytes ? PageByte(bytes, length) : std::nullopt;
    // Only page bytes 0x20 up to 0x20 + kMainUnitPages count. BF 12 25 gives 0x25 - 0x20 = page 5,
    // while 0x1F or 0x28 is ignored.
    if (page && *page >= kFirstPageByte && *page < kFirstPageByte + kMainUnitPages) {
        SetCurrentMainUnitPage(*page - kFirstPageByte);
    }
}

void Tessel_DriverKeyset::SetCurrentMainUnitPage(std::uint32_t page) {
    // An out-of-range page is ignored without a log, and the stored page stays as it was.
    if (page < kMainUnitPages) {
        mainUnitPage_ = page;
    }
}

void Tessel_DriverKeyset::CheckForTrackballColorChange(const std::uint8_t* bytes,
                                                       std::uint32_t length) {
    const DriverContext* context = Context();
    VNL_Driver_Constants* constants = context ? context->DriverConstants() : nullptr;
    // Returns at once when there are no bytes, no context or no constants, or when the message is
    // shorter than the F0, manufacturer, main unit, 0x55 header or does not start with it.
    if (!bytes || !constants || length < kFerruleSlaveSysexHeader.size() ||
        !std::equal(kFerruleSlaveSysexHeader.begin(), kFerruleSlaveSysexHeader.end(), bytes)) {
        return;
    }
    std::uint32_t colourBits = 0;
    bool lit = false;
    std::uint32_t trackball = 0;
    std::uint32_t brightness = 0;
    // The message is decoded first as a colour message, and only if that fails as a brightness
    // message.
    if (constants->TrackballColorMessageToColorAndTrackball(bytes, length, colourBits, lit,
                                                            trackball)) {
        // The cast gives null when no control sits at that trackball index or the control is not
        // four-way, and the message is then dropped.
        if (auto* fourWay = dynamic_cast<VNL_Driver4WayControl*>(
                ControlAt(Index(ControlGroup::Trackballs), trackball))) {
            // Lit adds the message's colour bits to the current colour, and unlit removes them.
            // With colour 0b101, lit bits 0b010 give 0b111, and unlit bits 0b001 give 0b100.
            const std::uint32_t colour =
                lit ? fourWay->GetColor() | colourBits : fourWay->GetColor() & ~colourBits;
            fourWay->SetColor(colour, false);
        }
    } else if (constants->TrackballBrightnessMessageToBrightnessAndTrackball(
                   bytes, length, brightness, trackball)) {
        if (auto* fourWay = dynamic_cast<VNL_Driver4WayControl*>(
                ControlAt(Index(ControlGroup::Trackballs), trackball))) {
            fourWay->SetBrightness(brightness, false);
        }
    }
}

void Tessel_DriverKeyset::ReverseRandBButtons(bool reversed) {
    // Only the flag is stored; nothing is redrawn here.
    reversedRandB_ = reversed;
}

void Tessel_DriverKeyset::MoveBankLight(ControlGroup group, std::uint32_t previous,
                                        std::uint32_t current) {
    // The old light goes off before the new one comes on, so when previous equals current that
    // light ends up lit.
    if (VNL_DriverControl* off = ControlAt(Index(group), previous)) {
        off->SetValueAndDisplay(ControlAxis::First, 0);
    }
    if (VNL_DriverControl* on = ControlAt(Index(group), current)) {
        on->SetValueAndDisplay(ControlAxis::First, 1);
    }
}

void Tessel_DriverKeyset::RedrawTesselKyLines() {
    for (std::uint32_t line = 0; line < kKyTextLines; ++line) {
        if (VNL_DriverDisplayControl* display = DisplayAt(Index(DisplayGroup::KyLines), line)) {
            display->Display();
        }
    }
}

bool Tessel_DriverKeyset::SetTesselKyBank(std::uint32_t bank) {
    // On refusal all three bank selections stay unchanged.
    if (bank >= kTesselKyBanks) {
        VNL_LOG_LIMITED(LOG_ERR, "Tessel_DriverKeyset: refused LCD-button bank %u (there are %u)",
                        bank, kTesselKyBanks);
        return false;
    }
    // The old bank is kept so that MoveBankLight can turn its light off.
    const std::uint32_t previous = bank_;
    bank_ = bank;
    MoveBankLight(ControlGroup::KyBankButtons, previous, bank_);
    // The LCD buttons of the new bank, and their displays, are then refreshed.
    UpdateTesselKyLCDButtonsAndDisplays();
    return true;
}

bool Tessel_DriverKeyset::SetTesselKyParamBank(std::uint32_t bank) {
    if (bank >= kTesselKyParameterBanks) {
        VNL_LOG_LIMITED(LOG_ERR, "Tessel_DriverKeyset: refused parameter bank %u (there are %u)",
                        bank, kTesselKyParameterBanks);
        return false;
    }
    const std::uint32_t previous = parameterBank_;
    parameterBank_ = bank;
    // The lights for the parameter bank are in the F-button group. Only the two text lines are
    // redrawn, not the LCD buttons.
    MoveBankLight(ControlGroup::KyFButtons, previous, parameterBank_);
    RedrawTesselKyLines();
    return true;
}

bool Tessel_DriverKeyset::SetTesselKyActionBank(std::uint32_t bank) {
    if (bank >= kTesselKyActionBanks) {
        VNL_LOG_LIMITED(LOG_ERR, "Tessel_DriverKeyset: refused action bank %u (there are %u)", bank,
                        kTesselKyActionBanks);
        return false;
    }
    const std::uint32_t previous = actionBank_;
    actionBank_ = bank;
    MoveBankLight(ControlGroup::KyParameterButtons, previous, actionBank_);
    // As with the parameter bank, changing the action bank redraws only the two text lines.
    RedrawTesselKyLines();
    return true;
}

void Tessel_DriverKeyset::UpdateTesselKyLCDButtonsAndDisplays() {
    // The buttons of a bank are consecutive: with B buttons per bank, bank 2 covers indexes 2B to
    // 3B - 1.
    const std::uint32_t first = bank_ * vnl::common::kKyLCDButtonsPerBank;
    for (std::uint32_t i = first; i < first + vnl::common::kKyLCDButtonsPerBank; ++i) {
        if (VNL_DriverControl* button = ControlAt(Index(ControlGroup::KyLCDButtons), i)) {
            button->Display();
        }
        if (VNL_DriverDisplayControl* display = DisplayAt(Index(DisplayGroup::KyLCDButtons), i)) {
            // The display is activated rather than only redrawn, so it runs its own Activate path.
            display->Activate();
        }
    }
}

void Tessel_DriverKeyset::UpdateTesselKyGroupsFromArchive(const vnl::plist::Array& array) {
    // Does nothing unless the selected layer is a Tessel_DriverLayer; the same holds for
    // SetTesselKyGroupSelection below.
    if (auto* layer = dynamic_cast<Tessel_DriverLayer*>(LayerAt(SelectedLayerIndex()))) {
        layer->UpdateTesselKyGroupsFromArchive(array);
    }
}

void Tessel_DriverKeyset::SetTesselKyGroupSelection(VNL_Driver_MultiColorButtonControl* button,
                                                    std::uint32_t group) {
    if (auto* layer = dynamic_cast<Tessel_DriverLayer*>(LayerAt(SelectedLayerIndex()))) {
        layer->SetTesselKyGroupSelection(button, group);
    }
}
