/*
 * Judges MIDI bound for the unit. Passes decides which host messages may reach it,
 * RefusedSystemExclusive names universal and foreign system-exclusive messages it must not get,
 * and Filter copies relayed messages into the write buffer. Before that copy, main-unit display
 * text is taken into the selected keyset's display defaults and blanking commands clear them.
 * TakeStateUpdate hands main-unit messages to the model. The model is reached through the context
 * at call time, so without a model or keyset these steps become refusals or do nothing.
 */
#include "VNL_MIDI_Drivers/core/driver/host/HostMessageFilter.h"

#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/UnitIds.h"
#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/protocol/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/base/protocol/ToSevenBitASCII.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/displays/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "platform/log/Log.h"

namespace {

using vnl::common::UnitId;

constexpr std::uint32_t kMainLCD = vnl::common::Index(vnl::common::DisplayGroup::MainLCD);
constexpr std::uint32_t kNoDisplay = 0xFFFFFFFF;

constexpr std::uint8_t kMiscSwitchController = 0x12;

// The identifiers of system-exclusive messages addressed to any device.
constexpr std::uint8_t kUniversalNonRealTime = 0x7E;
constexpr std::uint8_t kUniversalRealTime = 0x7F;

// Commands of the main unit's system-exclusive messages.
constexpr std::uint8_t kLCDText = 0x43;
constexpr std::uint8_t kLCDBlank = 0x44;
constexpr std::uint8_t kTimecode = 0x49;
constexpr std::uint8_t kTimecodeDigit = 0x4A;
// The trackball section's lines, lamps and brightness (the byte after it says
// which: 01 text, 02 blanking).
constexpr std::uint8_t kSectionCommand = 0x55;
constexpr std::uint8_t kSectionText = 0x01;
constexpr std::uint8_t kSectionBlank = 0x02;
// Bits of a section text or blanking command's flag byte: the centre line
// pair (else the left), the second line of the pair.
constexpr std::uint8_t kCentreLines = 0x40;
constexpr std::uint8_t kSecondLine = 0x20;
constexpr std::uint32_t kLeftLine1 = 2;
constexpr std::uint32_t kCentreLine1 = 4;
// Position bytes of a main LCD text above this are on its second line.
constexpr std::uint8_t kLastFirstLinePosition = 0x27;

// Controllers of channel 16 a host may set on the unit.
bool IsHostController(std::uint8_t controller) {
    return (controller >= 20 && controller <= 22) || (controller >= 103 && controller <= 106);
}

// Reads byte 3, so the message needs at least 4 bytes, which Passes ensures. Every passing command
// also needs at least 8 bytes, and section commands pass only for text or blanking.
bool MainUnitCommandPasses(const std::uint8_t* bytes, std::uint32_t length) {
    switch (bytes[3]) {
        case kLCDText:
        case kLCDBlank:
        case kTimecode:
        case kTimecodeDigit:
            return length >= 8;
        case kSectionCommand:
            return length >= 8 && (bytes[4] == kSectionText || bytes[4] == kSectionBlank);
        default:
            return false;
    }
}

}  // namespace

HostMessageFilter::HostMessageFilter(DriverContext& context) : context_(context) {}

const char* HostMessageFilter::RefusedSystemExclusive(const std::uint8_t* bytes,
                                                      std::uint32_t length) {
    // A message that is not system exclusive is not this check's to refuse.
    if (!bytes || length == 0 || bytes[0] != kSysExStart) {
        return nullptr;
    }
    // Universal IDs are tested first; a lone F0 has no ID, so it counts as another maker's
    // message.
    if (length >= 2 && (bytes[1] == kUniversalNonRealTime || bytes[1] == kUniversalRealTime)) {
        return "a universal system-exclusive message, which the unit must not get";
    }
    if (length < 2 || bytes[1] != VNL_Driver_Constants::kManufacturerID) {
        return "another maker's system-exclusive message, which the unit must not get";
    }
    return nullptr;
}

bool HostMessageFilter::Passes(const std::uint8_t* bytes, std::uint32_t length) const {
    if (!bytes || length == 0) {
        return false;
    }
    // Main-unit channel messages pass only as controllers a host may set, and they need both data
    // bytes.
    if (bytes[0] == kMainUnitStatus) {
        return length >= 3 && IsHostController(bytes[1]);
    }
    // Otherwise, only this maker's system-exclusive messages that carry a unit byte and a command
    // byte reach the per-unit table.
    if (bytes[0] != 0xF0 || length < 4 || bytes[1] != VNL_Driver_Constants::kManufacturerID) {
        return false;
    }
    const std::uint8_t command = bytes[3];
    switch (static_cast<UnitId>(bytes[2])) {
        case UnitId::MainUnit:
            return MainUnitCommandPasses(bytes, length);
        case UnitId::StandaloneChannelStrip:
            // Minimum lengths depend on unit and command: the stand-alone strip's 04 needs 9
            // bytes, and the TesselKy's 01 and 04 need 8 while its 02 needs 6.
            return command == 0x04 && length >= 9;
        case UnitId::TrackballSection:
            return (command == 0x01 || command == 0x02) && length >= 8;
        case UnitId::TesselKy:
            if (command == 0x01 || command == 0x04) {
                return length >= 8;
            }
            return command == 0x02 && length >= 6;
        default:
            return false;
    }
}

std::uint32_t HostMessageFilter::Filter(std::uint32_t relay, const std::uint8_t* bytes,
                                        std::uint32_t length, std::uint8_t* out,
                                        std::uint32_t capacity) {
    if (!bytes || length == 0) {
        return 0;
    }
    // Display text is taken before the room check, so the model keeps a relayed text even when the
    // write then has no room for the message.
    const std::uint32_t display = DisplayOfRelayedMessage(bytes, length);
    if (display != kNoDisplay) {
        // A reason string means refusal: the relay is told why, and nothing is written.
        if (const char* why = TakeRelayedDisplayText(display, bytes, length)) {
            context_.RelayRefused(relay, length, why);
            return 0;
        }
    }
    if (length > capacity) {
        context_.RelayRefused(relay, length, "no room left in the write to the unit");
        return 0;
    }
    // The return value equals length, because the whole message is written or none of it is.
    CopySevenBit(bytes, length, out);
    return length;
}

// The main-unit display a relayed message writes, or kNoDisplay; blanking
// commands are carried out here.
std::uint32_t HostMessageFilter::DisplayOfRelayedMessage(const std::uint8_t* bytes,
                                                         std::uint32_t length) {
    // Byte 5, the flags, must exist, and only messages of the main unit write its displays.
    if (length <= 5 || !BeginsWithUnit(bytes, length, UnitId::MainUnit)) {
        return kNoDisplay;
    }
    const std::uint8_t command = bytes[3];
    const std::uint8_t selector = bytes[4];
    const std::uint8_t flags = bytes[5];
    // Section text with flags 0x60 gives display 4 + 1 = 5, and with flags 0x00 gives 2. Main LCD
    // text at position 0x28 gives display 1, and at 0x27 display 0.
    const std::uint32_t linePair = (flags & kCentreLines) ? kCentreLine1 : kLeftLine1;
    if (command == kLCDText) {
        return selector > kLastFirstLinePosition ? 1 : 0;
    }
    // Blanking commands are carried out here but return kNoDisplay, so the message itself still
    // goes on to the unit through Filter. Section blanking is honoured only when no flag but the
    // centre bit is set, and it clears only the first line of the pair.
    if (command == kLCDBlank && selector == 0x00) {
        BlankLCDDisplay(0);
    } else if (command == kSectionCommand && selector == kSectionText) {
        return linePair + ((flags & kSecondLine) ? 1 : 0);
    } else if (command == kSectionCommand && selector == kSectionBlank &&
               (flags & ~kCentreLines) == 0) {
        BlankLCDDisplay(linePair);
    }
    return kNoDisplay;
}

// The text becomes the default text of that display on every layer where no
// action owns the display; the message reaches the unit when the selected
// layer's display shows its default text, whether or not the text changed.
const char* HostMessageFilter::TakeRelayedDisplayText(std::uint32_t display,
                                                      const std::uint8_t* bytes,
                                                      std::uint32_t length) {
    VNL_DriverKeyset* keyset = SelectedKeyset();
    VNL_Driver_Constants* constants = context_.DriverConstants();
    if (!keyset || !constants) {
        return "no keyset is selected to show a relay's display text";
    }
    std::string text;
    if (!constants->GetTextForDisplayFromMIDIMessage(kMainLCD, display, bytes, length, text)) {
        // Not a text the display can hold: the unit judges it, the model keeps its texts.
        return nullptr;
    }
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        VNL_DriverDisplayControl* target = keyset->DisplayAt(layer, kMainLCD, display);
        if (target && !target->Action()) {
            target->SetDefaultTextToDisplay(text);
        }
    }
    // Only the selected layer decides whether the unit sees the message: it is refused if that
    // layer lacks the display or an action owns it.
    const VNL_DriverDisplayControl* shown =
        keyset->DisplayAt(keyset->SelectedLayerIndex(), kMainLCD, display);
    if (!shown) {
        return "the selected layer has no such display";
    }
    return shown->Action() ? "the display shows its action's text, not a relay's" : nullptr;
}

// Sets an empty default text on every layer without an action; with no keyset selected, nothing
// changes.
void HostMessageFilter::BlankLCDDisplay(std::uint32_t display) {
    VNL_DriverKeyset* keyset = SelectedKeyset();
    if (!keyset) {
        return;
    }
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        VNL_DriverDisplayControl* target = keyset->DisplayAt(layer, kMainLCD, display);
        if (target && !target->Action()) {
            target->SetDefaultTextToDisplay("");
        }
    }
}

void HostMessageFilter::TakeStateUpdate(const std::uint8_t* bytes, std::uint32_t length) {
    // Only main-unit system-exclusive messages, and the miscellaneous-switch controller on the
    // main unit's status, reach the model's state check; everything else is ignored.
    const bool mainUnitSysEx = BeginsWithUnit(bytes, length, UnitId::MainUnit);
    const bool mainUnitSwitch =
        length >= 2 && bytes[0] == kMainUnitStatus && bytes[1] == kMiscSwitchController;
    VNL_DriverModelData* model = context_.ModelData();
    if ((mainUnitSysEx || mainUnitSwitch) && model) {
        model->CheckForExternalStateUpdates(bytes, length);
    }
}

VNL_DriverKeyset* HostMessageFilter::SelectedKeyset() const {
    // Looked up through the context on every call, so it follows keyset selection and is null when
    // there is no model.
    const VNL_DriverModelData* model = context_.ModelData();
    return model ? model->SelectedKeyset() : nullptr;
}
