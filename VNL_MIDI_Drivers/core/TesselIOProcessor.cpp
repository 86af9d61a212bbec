/*
 * Connects the driver to the main unit, or to one expansion unit run stand-alone, and Mode,
 * derived from four flags, picks the decoder, identity request, output filter and flow control.
 * TimerWorkTask drives the handshake. It sends identity requests until a reply confirms the unit,
 * then sends the host-mode command and refreshes the unit after a reconnection, and only after
 * that runs the base timer work. Output is split by CustomQueueOutputMessage, filtered and cleaned
 * to seven bits by OutputOneMessage, and then either written at once or held in held_ until
 * HandleKDWAck or the forced-acknowledgement timer releases it. Messages relayed from host
 * applications pass PassThisMessage and FilterDisplayMessages, which also store main-unit display
 * text in the selected keyset. The remaining handlers apply the configuration application's
 * messages to the model.
 */
#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/KDSA_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/KDW2_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/KDW_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/KTRFerrule_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/Kestrel_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/MIDIBytes.h"
#include "VNL_MIDI_Drivers/core/TesselKy_MIDI_Messages.h"
#include "VNL_MIDI_Drivers/core/TesselMessenger.h"
#include "VNL_MIDI_Drivers/core/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/VNLMIDIDriverBase.h"
#include "VNL_MIDI_Drivers/core/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/VNL_EtherMidiDriverBase.h"
#include "VNL_MIDI_Drivers/core/VNL_MIDIMessageZone.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverStandardControls.h"
#include "VNL_MIDI_Drivers/model/VNL_Driver4WayControl.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverDisplayControl.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverLayer.h"
#include "VNL_MIDI_Drivers/model/VNL_Driver_JoystickControl.h"
#include "VNL_MIDI_Drivers/model/VNL_Driver_MultiColorButtonControl.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/plist/Xml.h"
#include "platform/prefs/Domain.h"
#include "platform/runloop/Executor.h"

namespace {

using vnl::common::ControlGroup;
using vnl::common::DisplayGroup;
using vnl::common::UnitId;

constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
constexpr std::uint8_t kMainUnit = vnl::common::Byte(UnitId::MainUnit);
constexpr std::uint8_t kStandaloneStrip = vnl::common::Byte(UnitId::StandaloneChannelStrip);
constexpr std::uint8_t kTesselKy = vnl::common::Byte(UnitId::TesselKy);

// Each command is a complete system-exclusive message, with the unit byte in the third position
// and F7 at the end.
constexpr std::array<std::uint8_t, 5> Tessel_KD_SA_ID_Request_Command{0xF0, MFR, kStandaloneStrip,
                                                                      0x01, 0xF7};
constexpr std::array<std::uint8_t, 5> TesselKy_ID_Request_Command{0xF0, MFR, kTesselKy, 0x08, 0xF7};
constexpr std::array<std::uint8_t, 9> Kestrel_SpecialMode1_Command{
    0xF0, MFR, kMainUnit, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7};
constexpr std::array<std::uint8_t, 5> Kestrel_ShuttleReq_Command{0xF0, MFR, kMainUnit, 0x08, 0xF7};
constexpr std::array<std::uint8_t, 8> Tessel_Button_Command_Acknowledgement_On{
    0xF0, MFR, kStandaloneStrip, 0x04, 0x00, 0x07, 0x01, 0xF7};

// A lone byte with this value is taken as the unit's acknowledgement; see
// HandleUnknownInputMessage.
constexpr std::uint8_t kAcknowledgement = 0xF8;
// Times are doubles of seconds: a wait of exactly the delay must count as over.
constexpr double kTimeTolerance = 1e-9;
// The version is compared in hundredths after rounding, because a float such as 1.22 is not exact.
// lround of 1.22 times 100 gives 122 whichever side of the true value the float falls.
constexpr std::uint32_t kVersion122InHundredths = 122;
// The product I/O processor sees the trackball section as a slave of the main unit.
constexpr std::uint32_t kTrackballSectionStatus = 2;

// Returned by DisplayOfRelayedMessage when a relayed message writes no display text.
constexpr std::uint32_t kNoDisplay = 0xFFFFFFFF;

// Packs four characters with the first in the top byte, so "KyBk" becomes 'K' << 24 | 'y' << 16 |
// 'B' << 8 | 'k'. The terminating null of the literal is not used.
constexpr std::uint32_t FourCC(const char (&code)[5]) {
    return (std::uint32_t{static_cast<std::uint8_t>(code[0])} << 24) |
           (std::uint32_t{static_cast<std::uint8_t>(code[1])} << 16) |
           (std::uint32_t{static_cast<std::uint8_t>(code[2])} << 8) |
           std::uint32_t{static_cast<std::uint8_t>(code[3])};
}

bool BeginsWithUnit(const std::uint8_t* bytes, std::uint32_t length, UnitId unit) {
    // The length is checked before bytes[2] is read, so messages shorter than three bytes never
    // match.
    return length >= 3 && bytes[0] == 0xF0 && bytes[1] == MFR &&
           bytes[2] == vnl::common::Byte(unit);
}

// Text for the unit is 7-bit ASCII. Host applications and relays write the
// unit's display messages themselves, so a data byte of 80 or above inside a
// system-exclusive message becomes "?" here, as the message builder does for
// the driver's own texts; positions and counts stay where they are.
bool HasEightBitData(const std::uint8_t* bytes, std::uint32_t length) {
    if (length < 2 || bytes[0] != 0xF0) {
        return false;
    }
    // The leading F0 and a trailing F7 are status bytes and always 80 or above, so they are left
    // out of the scan.
    const std::uint32_t end = bytes[length - 1] == 0xF7 ? length - 1 : length;
    return std::any_of(bytes + 1, bytes + end, [](std::uint8_t b) { return b >= 0x80; });
}

void CopySevenBit(const std::uint8_t* bytes, std::uint32_t length, std::uint8_t* out) {
    std::copy(bytes, bytes + length, out);
    if (!HasEightBitData(bytes, length)) {
        return;
    }
    // Only the copy is changed. The output must have room for length bytes. Example: F0 41 C3 F7
    // becomes F0 41 3F F7.
    const std::uint32_t end = out[length - 1] == 0xF7 ? length - 1 : length;
    std::replace_if(
        out + 1, out + end, [](std::uint8_t b) { return b >= 0x80; }, '?');
}

// A whole number written as decimal text, nothing else.
std::optional<std::uint32_t> DecimalIndex(const std::string& text) {
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Empty text, a sign, an overflow past 32 bits, or any trailing character such as in "12a"
    // gives nullopt. Leading zeros are accepted, so "007" gives 7.
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<vnl::plist::Dict> PayloadDictionary(std::span<const std::uint8_t> data,
                                                  const char* handler) {
    auto parsed = vnl::plist::readXml(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!parsed.ok()) {
        vnl::log::info("%s: the payload is no property list (line %d: %s)", handler,
                       parsed.error().line, parsed.error().reason.c_str());
        return std::nullopt;
    }
    const vnl::plist::Dict* dictionary = parsed.value().dict();
    if (!dictionary) {
        vnl::log::info("%s: the payload is no dictionary", handler);
        return std::nullopt;
    }
    // The dictionary is copied out because parsed, which owns it, is destroyed on return.
    return *dictionary;
}

}  // namespace

TesselIOProcessor::TesselIOProcessor(DriverContext& context, const vnl::prefs::Domain* preferences)
    : VNL_IOProcessor(context) {
    // One reading of the domain serves the flags and the stored model; the
    // model's tree is moved out of it, never copied (it can be very large).
    vnl::plist::Dict all = preferences ? preferences->dictionary() : vnl::plist::Dict{};
    // The builder asks for the mode at every message, so a change of mode
    // takes effect with the next one.
    SetDriverConstants(std::make_unique<Tessel_Driver_Constants>([this] { return Mode(); }));
    MakeControlCreator();
    MakeActionCreator();
    SetMessageZone(std::make_unique<VNL_MIDIMessageZone>());
    // This must run before the stored model is moved out of all below, because flags missing from
    // the top level are read from that same model dictionary.
    ReadStandaloneFlags(all);
    std::optional<vnl::plist::Value> storedModel;
    if (vnl::plist::Value* value = all.find(vnl::common::VNL_Key_ModelData)) {
        // find gives a pointer into all. The moved-from value left behind is discarded with all at
        // the end of the constructor.
        storedModel = std::move(*value);
    }
    SetModel(Tessel_DriverModelData::MakeModelData(Context(), storedModel));
    MakeMessenger();
}

// Only a processor that runs in a driver has a loop to serve its port on.
void TesselIOProcessor::MakeMessenger() {
    VNLMIDIDriverBase* driver = Context().Driver();
    // Without a messenger, Messenger() stays null, which HandleChangeAppEthernetPort checks before
    // using it.
    if (driver == nullptr || Context().MasterTimer() == nullptr) {
        return;
    }
    SetMessenger(std::make_unique<TesselMessenger>(
        Context(), driver->IOExecutor(), Context().MasterTimer()->Clock(),
        vnl::common::VNL_TesselCFMessagePortName, vnl::common::VNL_TesselServerCFMessagePortName));
    Messenger()->SendOnlineMessage();
}

TesselIOProcessor::~TesselIOProcessor() {
    held_.clear();
}

// A flag missing from the top level (or not a number) is looked for in the
// stored model; the application sets at most one of them.
void TesselIOProcessor::ReadStandaloneFlags(const vnl::plist::Dict& preferences) {
    // The Flag entry holds a reference to the member, so the loop writes each flag in place.
    struct Flag {
        const char* key;
        const char* keyName;
        bool& flag;
    };
    const std::array<Flag, 4> flags{{
        {vnl::common::VNL_Key_StandaloneKD, "VNL_Key_StandaloneKD", standaloneKD_},
        {vnl::common::VNL_Key_StandaloneKDW, "VNL_Key_StandaloneKDW", standaloneKDW_},
        {vnl::common::VNL_Key_StandaloneKDW2, "VNL_Key_StandaloneKDW2", standaloneKDW2_},
        {vnl::common::VNL_Key_StandaloneKy, "VNL_Key_StandaloneKy", standaloneKy_},
    }};
    const vnl::plist::Dict* model = preferences.dict(vnl::common::VNL_Key_ModelData);
    for (const Flag& entry : flags) {
        if (const auto value = preferences.int32(entry.key)) {
            // A top-level number wins even when it is 0. Only a missing or non-numeric top-level
            // entry falls back to the model.
            entry.flag = *value != 0;
        } else if (model) {
            vnl::log::debug("  (%s) num keys = %d\n", entry.keyName,
                            static_cast<int>(model->size()));
            const auto inModel = model->int32(entry.key);
            // A flag absent from the model too becomes false. When there is no model dictionary at
            // all, the flag is left unchanged.
            entry.flag = inModel && *inModel != 0;
        }
    }
}

StandaloneMode TesselIOProcessor::Mode() const {
    // Nothing is cached: each call derives the mode from the four flags again, so the state-change
    // handlers take effect on the next call.
    return StandaloneModeFromFlags(StandaloneKD(), StandaloneKDW(), StandaloneKDW2(),
                                   StandaloneKy());
}

// ---------------------------------------------------------------------------
// Hardware input

std::optional<ControlEvent> TesselIOProcessor::ParseMessage(const std::uint8_t* bytes,
                                                            std::uint32_t length) {
    // Rejected before any decoder reads bytes[0].
    if (!bytes || length == 0) {
        return std::nullopt;
    }
    // Control messages are tried first. Only a message that decodes as no control is checked as an
    // identity reply, and both paths give nullopt to the caller.
    if (auto event = DecodeControl(bytes, length)) {
        return event;
    }
    if (const auto version = IdentityReplyVersion(bytes, length)) {
        HandleIdentityReply(*version);
    }
    return std::nullopt;
}

// The decoder of the connected unit.
std::optional<ControlEvent> TesselIOProcessor::DecodeControl(const std::uint8_t* bytes,
                                                             std::uint32_t length) {
    switch (Mode()) {
        case StandaloneMode::KD:
            return KDSAMessageToControlAndValue(bytes, length);
        case StandaloneMode::KDW:
            return KDWSAMessageToControlAndValue(bytes, length, true);
        case StandaloneMode::KDW2:
            return KDW2MessageToControlAndValue(bytes, length, true);
        case StandaloneMode::Ky: {
            auto event = TesselKyMessageToControlAndValue(bytes, length, true);
            if (event) {
                // Bank offsets are added only to events the 24-channel decoder produced, before
                // the event leaves the processor.
                AddBankOffsets(*event);
            }
            return event;
        }
        case StandaloneMode::None:
            if (auto event = KestrelMsgToGroupControlAndValue(bytes, length)) {
                return event;
            }
            // The main unit shares the connection with its trackball section, so a message the
            // main-unit decoder refuses is tried as a trackball message.
            return KTRFerruleMsgToGroupControlValueAndAxis(bytes, length, kTrackballSectionStatus);
    }
    // Reached only for a mode value outside the enumerators.
    return std::nullopt;
}

// The main unit's identity reply is recognised in every mode, an expansion
// unit's in its own.
std::optional<float> TesselIOProcessor::IdentityReplyVersion(const std::uint8_t* bytes,
                                                             std::uint32_t length) const {
    float version = 0;
    std::array<std::uint8_t, 4> further{};
    // The main unit's check runs in every mode. Because of the short-circuit below, the expansion
    // unit's own check runs only when this one failed, and version is written by whichever check
    // matched.
    bool reply = MessageIsKestrelIDReply(bytes, length, version, further);
    switch (Mode()) {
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
    return reply ? std::optional<float>(version) : std::nullopt;
}

// The 24-channel unit sends the same notes in every bank; the banks of the
// selected keyset say which control was meant.
void TesselIOProcessor::AddBankOffsets(ControlEvent& event) const {
    const Tessel_DriverModelData* model = ProductModel();
    // With no product model all three banks are 0, so controls pass through unchanged.
    const std::uint32_t bank = model ? model->TesselKyBank() : 0;
    const std::uint32_t parameterBank = model ? model->TesselKyParamBank() : 0;
    const std::uint32_t actionBank = model ? model->TesselKyActionBank() : 0;
    switch (event.group) {
        case ControlGroup::KyLCDButtons:
            // Example: LCD button 3 in bank 2 becomes 3 plus twice kKyLCDButtonsPerBank.
            event.control += vnl::common::kKyLCDButtonsPerBank * bank;
            break;
        case ControlGroup::KyParameterButtons:
            event.control += vnl::common::kKyParametersPerBank * parameterBank;
            break;
        case ControlGroup::KyActionButtons:
            // Action buttons are offset by both the parameter bank and the action bank inside it.
            event.control += vnl::common::kKyActionsPerParameterBank * parameterBank +
                             vnl::common::kKyActionsPerParameter * actionBank;
            break;
        default:
            break;
    }
}

void TesselIOProcessor::HandleIdentityReply(float version) {
    // Every reply clears the wait for identity, but after the first one nothing else happens until
    // the identity is reset.
    awaitingIdentity_ = false;
    if (IdentityConfirmed()) {
        return;
    }
    SetIdentityConfirmed(true);
    const StandaloneMode mode = Mode();
    if (mode == StandaloneMode::KDW || mode == StandaloneMode::KDW2) {
        // Starting the clock here makes the forced-acknowledgement delay in TimerWorkTask count
        // from the handshake.
        lastScreenDataTime_ = Now();
        const bool atLeast122 =
            std::lround(static_cast<double>(version) * 100) >= kVersion122InHundredths;
        // The KDW2 always acknowledges. The KDW acknowledges only from version 1.22, after it has
        // been sent the acknowledgement-on command. An older KDW gets its held messages released
        // by the timer alone.
        if (mode == StandaloneMode::KDW2 || atLeast122) {
            ackMode_ = kUnitAcknowledges;
            // Written straight to the unit, not through flow control, so it never waits in held_.
            WriteToUnit(Tessel_Button_Command_Acknowledgement_On);
        } else {
            ackMode_ = kTimedRelease;
        }
    } else {
        ackMode_ = kNoFlowControl;
    }
    SendConnectStateMessage();
}

// The 24-channel unit's bank, F and parameter buttons pick its banks.
void TesselIOProcessor::HandleSpecialButtonFunction(const ControlEvent& event) {
    Tessel_DriverModelData* model = ProductModel();
    if (!model) {
        return;
    }
    switch (event.group) {
        case ControlGroup::KyBankButtons:
            model->SetTesselKyBank(event.control);
            break;
        case ControlGroup::KyFButtons:
            // The F buttons wrap into the number of parameter banks, and the parameter buttons
            // below wrap into the number of action banks. The bank buttons set the bank number as
            // it comes.
            model->SetTesselKyParamBank(event.control %
                                        Tessel_DriverKeyset::kTesselKyParameterBanks);
            break;
        case ControlGroup::KyParameterButtons:
            model->SetTesselKyActionBank(event.control % Tessel_DriverKeyset::kTesselKyActionBanks);
            break;
        default:
            break;
    }
}

void TesselIOProcessor::HandleUnknownInputMessage(const std::uint8_t* bytes, std::uint32_t length) {
    // Only a one-byte message equal to kAcknowledgement counts; everything else goes to the base
    // class.
    if (length == 1 && bytes[0] == kAcknowledgement) {
        HandleKDWAck();
        return;
    }
    VNL_IOProcessor::HandleUnknownInputMessage(bytes, length);
}

bool TesselIOProcessor::MessageIsIDReply(const std::uint8_t* bytes, std::uint32_t length) {
    float version = 0;
    std::array<std::uint8_t, 4> further{};
    // Unlike IdentityReplyVersion, only the main unit's reply is recognised here.
    return MessageIsKestrelIDReply(bytes, length, version, further);
}

void TesselIOProcessor::CheckForExternalStateUpdates(const std::uint8_t* bytes,
                                                     std::uint32_t length) {
    const bool mainUnitSysEx = BeginsWithUnit(bytes, length, UnitId::MainUnit);
    // Only main-unit system-exclusive messages and channel-16 messages with 0x12, the code
    // KestrelMsgToGroupControlAndValue reads as a miscellaneous switch with value 1, can change
    // model state. The cheap byte tests come before the model lookup.
    const bool mainUnitSwitch = length >= 2 && bytes[0] == 0xBF && bytes[1] == 0x12;
    if ((mainUnitSysEx || mainUnitSwitch) && Model()) {
        Model()->CheckForExternalStateUpdates(bytes, length);
    }
}

void TesselIOProcessor::CheckForExternalSwitchStateUpdates(const std::uint8_t* bytes,
                                                           std::uint32_t length) {
    if (Model()) {
        Model()->CheckForExternalSwitchStateUpdates(bytes, length);
    }
}

std::uint32_t TesselIOProcessor::EditorSignature() {
    return kEditorSignature;
}

void TesselIOProcessor::MakeActionCreator() {
    SetActionCreator(std::make_unique<Tessel_DriverStandardActions>());
}

void TesselIOProcessor::MakeControlCreator() {
    SetControlCreator(std::make_unique<Tessel_DriverStandardControls>());
}

void TesselIOProcessor::UpdateControlColor(std::uint32_t colour, std::uint32_t keyset,
                                           std::uint32_t layer, std::uint32_t group,
                                           std::uint32_t control) {
    VNL_DriverControl* found =
        Model() ? Model()->ControlAt(keyset, layer, group, control) : nullptr;
    // A four-way control is tried first and gets SetColor; a multicolour button gets its on
    // colour. Missing controls and other types are ignored.
    if (auto* fourWay = dynamic_cast<VNL_Driver4WayControl*>(found)) {
        fourWay->SetColor(colour, true);
    } else if (auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(found)) {
        button->SetOnColor(colour);
    }
}

void TesselIOProcessor::UpdateControlOffColor(std::uint32_t colour, std::uint32_t keyset,
                                              std::uint32_t layer, std::uint32_t group,
                                              std::uint32_t control) {
    VNL_DriverControl* found =
        Model() ? Model()->ControlAt(keyset, layer, group, control) : nullptr;
    // Only multicolour buttons have an off colour; any other control is left as it is.
    if (auto* button = dynamic_cast<VNL_Driver_MultiColorButtonControl*>(found)) {
        button->SetOffColor(colour);
    }
}

void TesselIOProcessor::UpdateJoystickSensitivity(std::int32_t sensitivity, std::uint32_t keyset,
                                                  std::uint32_t layer, std::uint32_t group,
                                                  std::uint32_t control) {
    VNL_DriverControl* found =
        Model() ? Model()->ControlAt(keyset, layer, group, control) : nullptr;
    // Only a joystick control takes a sensitivity; any other control is left as it is.
    if (auto* joystick = dynamic_cast<VNL_Driver_JoystickControl*>(found)) {
        joystick->SetSensitivity(sensitivity);
    }
}

// ---------------------------------------------------------------------------
// Output to the unit

void TesselIOProcessor::TimerWorkTask(void* information) {
    VNL_EtherMidiDriverBase* driver = EthernetDriver();
    // Nothing is sent while the host sleeps, not even the handshake.
    if (!driver || driver->IsHostSleeping()) {
        return;
    }
    // When a unit that flow-controls has been waiting for an acknowledgement longer than
    // kForcedAcknowledgementDelay, the held messages are released as if it had answered. Without
    // this, a lost acknowledgement would stop all output.
    if (IdentityConfirmed() && ackMode_ != kNoFlowControl && waitingForAck_ &&
        Now() - lastScreenDataTime_ >= kForcedAcknowledgementDelay - kTimeTolerance) {
        HandleKDWAck();
    }
    if (!IdentityConfirmed() && awaitingIdentity_ && !driver->IsConnected()) {
        return;
    }
    // Until the connection has come up once there is nobody to identify.
    if (!driver->OkayToWrite()) {
        return;
    }
    if (!IdentityConfirmed()) {
        // The request is sent again on every tick until a reply arrives.
        SendIDRequest();
        return;
    }
    if (!HostModeSent()) {
        // The host-mode command goes out once per connection, on the first tick after identity is
        // confirmed. The refresh follows it, and the base timer work waits for the next tick.
        SetHostModeSent(true);
        SendHostModeCommand();
        if (refreshPending_) {
            refreshPending_ = false;
            RefreshUnitAfterReconnection();
        }
        return;
    }
    VNL_IOProcessor::TimerWorkTask(information);
}

// The unit may have restarted while the connection was down: put the
// selected keyset's displays and lights back.
void TesselIOProcessor::RefreshUnitAfterReconnection() {
    if (VNL_DriverModelData* model = Model()) {
        // Activating the selected keyset sends its displays and lamps to the unit again.
        model->ActivateSelectedKeyset();
    }
}

void TesselIOProcessor::HandleConnectionUp() {
    // Every connection restarts the handshake. The refresh is asked for only from the second
    // connection on: the first makes connections_ 1, which gives false, and the second makes it 2,
    // which gives true.
    ++connections_;
    SetIdentityConfirmed(false);
    SetHostModeSent(false);
    refreshPending_ = connections_ > 1;
}

std::uint32_t TesselIOProcessor::LengthOfMessage(const std::uint8_t* bytes,
                                                 std::size_t remaining) const {
    if (!bytes || remaining == 0) {
        return 0;
    }
    const std::uint8_t status = bytes[0];
    if (status == 0xF0) {
        // A system-exclusive message runs up to and including the first F7. Without one, every
        // remaining byte is counted.
        const auto* end = std::find(bytes + 1, bytes + remaining, std::uint8_t{0xF7});
        const std::size_t n = end == bytes + remaining ? remaining : (end - bytes) + 1;
        return static_cast<std::uint32_t>(n);
    }
    // A data byte where a status byte should be gives 0, which stops the splitter.
    if (status < 0x80) {
        return 0;
    }
    if (status < 0xF0) {
        // Program change and channel pressure take two bytes, and every other channel message
        // takes three. Example: 90 3C 7F C0 05 splits into 3 bytes, then 2.
        switch (status & 0xF0) {
            case 0xC0:
            case 0xD0:
                return 2;
            default:
                return 3;
        }
    }
    switch (status) {
        // F1 and F3 take two bytes. F2, F4, F5 and a stray F7 give 0. F6 and F8 to FF are single
        // bytes.
        case 0xF1:
        case 0xF3:
            return 2;
        case 0xF2:
        case 0xF4:
        case 0xF5:
        case 0xF7:
            return 0;
        default:
            return 1;
    }
}

void TesselIOProcessor::CustomQueueOutputMessage(const std::uint8_t* bytes, std::size_t length) {
    std::size_t position = 0;
    while (bytes && position < length) {
        const std::size_t n = LengthOfMessage(bytes + position, length - position);
        // A message cut short at the end of the buffer is not written either.
        if (n == 0 || n > length - position) {
            break;
        }
        OutputOneMessage(bytes + position, static_cast<std::uint32_t>(n));
        position += n;
    }
}

void TesselIOProcessor::OutputOneMessage(const std::uint8_t* bytes, std::uint32_t length) {
    if (!UnitTakesMessage(bytes, length)) {
        return;
    }
    std::vector<std::uint8_t> clean;
    // The clean copy lives until the end of the function, so bytes stays valid for both writes
    // below.
    if (HasEightBitData(bytes, length)) {
        clean.resize(length);
        CopySevenBit(bytes, length, clean.data());
        bytes = clean.data();
    }
    // The 24-channel unit takes its messages as they come.
    if (Mode() == StandaloneMode::Ky) {
        WriteToUnit(bytes, length);
    } else {
        FlowControlledWrite(bytes, length);
    }
}

bool TesselIOProcessor::UnitTakesMessage(const std::uint8_t* bytes, std::uint32_t length) const {
    switch (Mode()) {
        case StandaloneMode::Ky:
            // Callers pass at least one byte. The 24-channel unit takes its own system-exclusive
            // messages and messages with status 80. The strip units take theirs and control
            // changes on channels 1 to 8. The main unit takes everything.
            return BeginsWithUnit(bytes, length, UnitId::TesselKy) || bytes[0] == 0x80;
        case StandaloneMode::KD:
        case StandaloneMode::KDW:
        case StandaloneMode::KDW2:
            return BeginsWithUnit(bytes, length, UnitId::StandaloneChannelStrip) ||
                   (bytes[0] >= 0xB0 && bytes[0] <= 0xB7);
        case StandaloneMode::None:
            return true;
    }
    return true;
}

bool TesselIOProcessor::IsKDWFamily() const {
    return Mode() == StandaloneMode::KDW || Mode() == StandaloneMode::KDW2;
}

bool TesselIOProcessor::IsScreenData(const std::uint8_t* bytes, std::uint32_t length) const {
    // Screen data exists only for the KDW family, so in any other mode nothing waits for an
    // acknowledgement.
    return IsKDWFamily() && MessageIsKDWScreenData(bytes, length, true);
}

void TesselIOProcessor::FlowControlledWrite(const std::uint8_t* bytes, std::uint32_t length) {
    if (ackMode_ == kNoFlowControl) {
        WriteToUnit(bytes, length);
        return;
    }
    // Once anything is held, later messages queue behind it, so no message overtakes an older one.
    if (!held_.empty() || waitingForAck_) {
        Hold(bytes, length);
        return;
    }
    if (IsKDWFamily()) {
        // Only screen data makes the processor wait for an acknowledgement; other messages are
        // written and the next one may follow at once.
        waitingForAck_ = IsScreenData(bytes, length);
    }
    // The time is taken on every direct write here, so the forced release counts from the last
    // message written.
    lastScreenDataTime_ = Now();
    WriteToUnit(bytes, length);
}

void TesselIOProcessor::Hold(const std::uint8_t* bytes, std::uint32_t length) {
    // A message longer than a queue record cannot be held and is lost.
    if (length > SQueuedMIDIMessage::kCapacity) {
        vnl::log::info("output to the unit: a message of %u bytes is too long to hold; dropped",
                       length);
        return;
    }
    if (held_.size() >= kMaxHeldMessages) {
        // At the limit, the first held screen data message is dropped to make room. When none is
        // screen data, the very first held message goes instead.
        auto oldest = std::find_if(held_.begin(), held_.end(), [this](const SQueuedMIDIMessage& m) {
            return IsScreenData(m.bytes.data(), m.length);
        });
        if (oldest == held_.end()) {
            oldest = held_.begin();
        }
        vnl::log::info(
            "output to the unit: %zu messages wait for an acknowledgement; the oldest screen data "
            "(%u bytes) is dropped",
            held_.size(), oldest->length);
        held_.erase(oldest);
    }
    SQueuedMIDIMessage& record = held_.emplace_back();
    record.length = length;
    std::copy(bytes, bytes + length, record.bytes.begin());
}

void TesselIOProcessor::HandleKDWAck() {
    waitingForAck_ = false;
    while (!held_.empty()) {
        const SQueuedMIDIMessage& next = held_.front();
        WriteToUnit(next.bytes.data(), next.length);
        // Messages are written in order until one is screen data, which starts a new wait. The
        // flag is read from next before pop_front removes it.
        waitingForAck_ = IsScreenData(next.bytes.data(), next.length);
        held_.pop_front();
        if (waitingForAck_) {
            lastScreenDataTime_ = Now();
            break;
        }
    }
}

// Messages held for the previous unit go through the new mode's filter and
// flow control again; left as they were, nothing would ever release them.
void TesselIOProcessor::ReevaluateHeldMessages() {
    std::deque<SQueuedMIDIMessage> previous;
    // The swap empties held_ first, so FlowControlledWrite sees an empty queue. Otherwise every
    // message would be held again behind itself. Messages the new mode's filter refuses are
    // dropped.
    previous.swap(held_);
    for (const SQueuedMIDIMessage& message : previous) {
        OutputOneMessage(message.bytes.data(), message.length);
    }
}

void TesselIOProcessor::SendIDRequest() {
    switch (Mode()) {
        case StandaloneMode::None:
            // Each mode asks for its own unit's identity. IdentityReplyVersion accepts the main
            // unit's reply in every mode.
            WriteToUnit(Kestrel_IDReq_Command);
            break;
        case StandaloneMode::KD:
        case StandaloneMode::KDW:
        case StandaloneMode::KDW2:
            WriteToUnit(Tessel_KD_SA_ID_Request_Command);
            break;
        case StandaloneMode::Ky:
            WriteToUnit(TesselKy_ID_Request_Command);
            break;
    }
}

void TesselIOProcessor::SendHostModeCommand() {
    // Only the main unit is sent the host-mode command; expansion units get nothing.
    if (Mode() == StandaloneMode::None) {
        WriteToUnit(Kestrel_SpecialMode1_Command);
    }
}

void TesselIOProcessor::SendConnectionCheck() {
    // Always the main unit's shuttle request, whatever the mode.
    WriteToUnit(Kestrel_ShuttleReq_Command);
}

bool TesselIOProcessor::PassThisMessage(const std::uint8_t* bytes, std::uint32_t length) {
    if (!bytes || length == 0) {
        return false;
    }
    // Relayed channel-16 control changes pass only for controllers 20 to 22 and 103 to 106, and
    // only with all three bytes present.
    if (bytes[0] == 0xBF) {
        if (length < 3) {
            return false;
        }
        const std::uint8_t controller = bytes[1];
        return (controller >= 20 && controller <= 22) || (controller >= 103 && controller <= 106);
    }
    if (bytes[0] != 0xF0) {
        return VNL_IOProcessor::PassThisMessage(bytes, length);
    }
    // System-exclusive messages need the manufacturer byte and a command byte. Each unit below
    // then allows a few commands with a minimum length. Example: a main-unit 0x55 command with
    // selector 3 is refused.
    if (length < 4 || bytes[1] != MFR) {
        return false;
    }
    const std::uint8_t command = bytes[3];
    switch (static_cast<UnitId>(bytes[2])) {
        case UnitId::MainUnit:
            switch (command) {
                case 0x43:
                case 0x44:
                case 0x49:
                case 0x4A:
                    return length >= 8;
                case 0x55:
                    return length >= 8 && (bytes[4] == 0x01 || bytes[4] == 0x02);
                default:
                    return false;
            }
        case UnitId::StandaloneChannelStrip:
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

std::uint32_t TesselIOProcessor::FilterDisplayMessages(const std::uint8_t* bytes,
                                                       std::uint32_t length, std::uint8_t* out,
                                                       std::uint32_t capacity) {
    if (!bytes || length == 0) {
        return 0;
    }
    // Messages that write no main-unit display pass unchanged, apart from the seven-bit cleaning.
    // Display text passes only when the selected layer's display took it.
    bool pass = true;
    const std::uint32_t display = DisplayOfRelayedMessage(bytes, length);
    if (display != kNoDisplay) {
        pass = TakeRelayedDisplayText(display, bytes, length);
    }
    if (!pass) {
        return 0;
    }
    // A message that does not fit the space left is dropped whole, never cut.
    if (length > capacity) {
        vnl::log::info("relayed data: a message of %u bytes does not fit the %u left; dropped",
                       length, capacity);
        return 0;
    }
    CopySevenBit(bytes, length, out);
    // The return value is the number of bytes written to out, and 0 means the message was dropped.
    return length;
}

// The main-unit display a relayed message writes, or kNoDisplay; blanking
// commands are carried out here.
std::uint32_t TesselIOProcessor::DisplayOfRelayedMessage(const std::uint8_t* bytes,
                                                         std::uint32_t length) {
    // Six bytes are needed because flags is read from bytes[5].
    if (length <= 5 || !BeginsWithUnit(bytes, length, UnitId::MainUnit)) {
        return kNoDisplay;
    }
    const std::uint8_t command = bytes[3];
    const std::uint8_t selector = bytes[4];
    const std::uint8_t flags = bytes[5];
    if (command == 0x43) {
        // Command 0x43 writes display 0, or display 1 when the selector is above 0x27.
        return selector > 0x27 ? 1 : 0;
    }
    if (command == 0x44 && selector == 0x00) {
        // After blanking, kNoDisplay lets the blanking message itself still pass to the unit.
        BlankLCDDisplay(0);
    } else if (command == 0x55 && selector == 0x01) {
        // Example: flags 0x60 give 4 + 1 = 5, 0x20 gives 3, and 0x00 gives 2.
        return ((flags & 0x40) ? 4 : 2) + ((flags & 0x20) ? 1 : 0);
    } else if (command == 0x55 && selector == 0x02 && (flags & ~0x40) == 0) {
        // Only when no flag other than 0x40 is set is display 4 or display 2 blanked.
        BlankLCDDisplay((flags & 0x40) ? 4 : 2);
    }
    return kNoDisplay;
}

// The text becomes the default text of that display on every layer where no
// action owns the display; the message reaches the unit only when the
// selected layer's display took it.
bool TesselIOProcessor::TakeRelayedDisplayText(std::uint32_t display, const std::uint8_t* bytes,
                                               std::uint32_t length) {
    VNL_DriverKeyset* keyset = Model() ? Model()->SelectedKeyset() : nullptr;
    if (!keyset) {
        // Without a selected keyset the text is stored nowhere and the message is not passed.
        return false;
    }
    bool pass = false;
    std::string text;
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        VNL_DriverDisplayControl* target =
            keyset->DisplayAt(layer, vnl::common::Index(DisplayGroup::MainLCD), display);
        // A display owned by an action keeps its text; only layers without one take the relayed
        // text.
        if (!target || target->Action()) {
            continue;
        }
        Context().DriverConstants()->GetTextForDisplayFromMIDIMessage(
            vnl::common::Index(DisplayGroup::MainLCD), display, bytes, length, text);
        const bool taken = target->SetDefaultTextToDisplay(text);
        // The message passes only when the selected layer's display reported that it took the
        // text; the other layers only store it.
        if (layer == keyset->SelectedLayerIndex() && taken) {
            pass = true;
        }
    }
    return pass;
}

void TesselIOProcessor::BlankLCDDisplay(std::uint32_t display) {
    VNL_DriverKeyset* keyset = Model() ? Model()->SelectedKeyset() : nullptr;
    if (!keyset) {
        return;
    }
    for (std::uint32_t layer = 0; layer < VNL_DriverKeyset::kLayerCount; ++layer) {
        VNL_DriverDisplayControl* target =
            keyset->DisplayAt(layer, vnl::common::Index(DisplayGroup::MainLCD), display);
        // Only displays with no action are cleared, on every layer of the selected keyset.
        if (target && !target->Action()) {
            target->SetDefaultTextToDisplay("");
        }
    }
}

bool TesselIOProcessor::CheckForExternalIDRequest(const std::uint8_t* bytes, std::uint32_t length) {
    const bool request = bytes && MessageIsKestrelIDRequest(bytes, length);
    // The forward flag is set for a request and cleared by any other message checked here.
    SetForwardNextIDReply(request);
    return request;
}

// ---------------------------------------------------------------------------
// Messages of the configuration application

void TesselIOProcessor::HandleChangeStandaloneKDState(bool on) {
    standaloneKD_ = on;
    // Turning one mode on turns the other three off. Turning it off leaves them as they were.
    if (on) {
        standaloneKDW_ = standaloneKDW2_ = standaloneKy_ = false;
    }
    // Unlike the other three handlers, this one keeps an outstanding wait, and it re-evaluates
    // held messages only when nothing waits.
    if (!waitingForAck_ && !held_.empty()) {
        ReevaluateHeldMessages();
    }
}

void TesselIOProcessor::HandleChangeStandaloneKDWState(bool on) {
    // The wait is cleared first so that the re-evaluation below can write messages instead of
    // holding them again.
    waitingForAck_ = false;
    standaloneKDW_ = on;
    if (on) {
        standaloneKD_ = standaloneKDW2_ = standaloneKy_ = false;
    }
    ReevaluateHeldMessages();
}

void TesselIOProcessor::HandleChangeStandaloneKDW2State(bool on) {
    waitingForAck_ = false;
    standaloneKDW2_ = on;
    if (on) {
        standaloneKD_ = standaloneKDW_ = standaloneKy_ = false;
    }
    ReevaluateHeldMessages();
}

void TesselIOProcessor::HandleChangeStandaloneKyState(bool on) {
    waitingForAck_ = false;
    standaloneKy_ = on;
    if (on) {
        standaloneKD_ = standaloneKDW_ = standaloneKDW2_ = false;
    }
    ReevaluateHeldMessages();
}

void TesselIOProcessor::HandleTesselKyMessage(std::uint32_t code, std::uint32_t value) {
    Tessel_DriverModelData* model = ProductModel();
    if (!model) {
        return;
    }
    // The bank and the action bank are set as given; the parameter bank wraps into the number of
    // parameter banks.
    if (code == FourCC("KyBk")) {
        model->SetTesselKyBank(value);
    } else if (code == FourCC("KyPB")) {
        model->SetTesselKyParamBank(value % Tessel_DriverKeyset::kTesselKyParameterBanks);
    } else if (code == FourCC("KyAB")) {
        model->SetTesselKyActionBank(value);
    }
}

void TesselIOProcessor::HandleUpdateTesselKyGroups(std::span<const std::uint8_t> data) {
    constexpr char kHandler[] = "HandleUpdateTesselKyGroups";
    const auto dictionary = PayloadDictionary(data, kHandler);
    if (!dictionary || !Model()) {
        return;
    }
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (VNL_Key_KeysetIndex)\n", kHandler);
    const auto index = dictionary->int32(vnl::common::VNL_Key_KeysetIndex);
    if (!index) {
        return;
    }
    auto* keyset =
        dynamic_cast<Tessel_DriverKeyset*>(Model()->KeysetAt(static_cast<std::uint32_t>(*index)));
    if (!keyset) {
        vnl::log::info("%s: there is no keyset %d", kHandler, *index);
        return;
    }
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (VNL_Key_TesselKyButtonGroups)\n", kHandler);
    const vnl::plist::Array* groups = dictionary->array(vnl::common::VNL_Key_TesselKyButtonGroups);
    // A missing or empty array leaves the keyset's groups as they were.
    if (groups && !groups->empty()) {
        keyset->UpdateTesselKyGroupsFromArchive(*groups);
    }
}

void TesselIOProcessor::HandleUpdateTesselLCDButtonsAndDisplays(
    std::span<const std::uint8_t> data) {
    constexpr char kHandler[] = "HandleUpdateTesselLCDButtonsAndDisplays";
    const auto dictionary = PayloadDictionary(data, kHandler);
    if (!dictionary || !Model()) {
        return;
    }
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (VNL_Key_KeysetIndex)\n", kHandler);
    const auto keysetIndex = dictionary->int32(vnl::common::VNL_Key_KeysetIndex);
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (VNL_Key_LayerIndex)\n", kHandler);
    const auto layerIndex = dictionary->int32(vnl::common::VNL_Key_LayerIndex);
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (NL_Key_TesselKyLCDButtonList)\n", kHandler);
    const vnl::plist::Dict* buttons = dictionary->dict(vnl::common::NL_Key_TesselKyLCDButtonList);
    vnl::log::debug("%s CFDictionaryGetValueIfPresent (NL_Key_TesselKyLCDButtonDisplayList)\n",
                    kHandler);
    const vnl::plist::Dict* displays =
        dictionary->dict(vnl::common::NL_Key_TesselKyLCDButtonDisplayList);
    // All four entries must be present, or nothing is read.
    if (!keysetIndex || !layerIndex || !buttons || !displays) {
        return;
    }
    VNL_DriverKeyset* keyset = Model()->KeysetAt(static_cast<std::uint32_t>(*keysetIndex));
    VNL_DriverLayer* layer =
        keyset ? keyset->LayerAt(static_cast<std::uint32_t>(*layerIndex)) : nullptr;
    if (!layer) {
        vnl::log::info("%s: there is no layer %d of keyset %d", kHandler, *layerIndex,
                       *keysetIndex);
        return;
    }
    for (const auto& [key, value] : *buttons) {
        const auto button = DecimalIndex(key);
        // Keys must be decimal button numbers below kMaxPerGroup. Other keys are logged and
        // skipped, and the rest of the list is still read.
        if (!button || *button >= vnl::common::kMaxPerGroup) {
            vnl::log::info("%s: \"%s\" is no LCD button number; ignored", kHandler, key.c_str());
            continue;
        }
        const vnl::plist::Dict* controlDictionary = value.dict();
        VNL_DriverControl* control =
            layer->ControlAt(vnl::common::Index(ControlGroup::KyLCDButtons), *button);
        if (control && controlDictionary) {
            control->ReadFromArchive(*controlDictionary);
        }
        // The display entry is looked up under the same key in the display list. The control and
        // the display are each read only when both the target and its dictionary exist.
        const vnl::plist::Dict* displayDictionary = displays->dict(key);
        VNL_DriverDisplayControl* display =
            layer->DisplayAt(vnl::common::Index(DisplayGroup::KyLCDButtons), *button);
        if (display && displayDictionary) {
            display->ReadFromArchive(*displayDictionary);
        }
    }
}

void TesselIOProcessor::HandleResetSocketMessage(std::string_view address, std::uint32_t port) {
    VNL_EtherMidiDriverBase* driver = EthernetDriver();
    if (!driver) {
        return;
    }
    // Clearing the identity makes the timer send identity requests again once the new socket is
    // up.
    SetIdentityConfirmed(false);
    driver->ResetSocket(address, port);
}

void TesselIOProcessor::HandleReverseRBButtons(std::uint32_t keysetIndex, bool reversed) {
    if (Tessel_DriverModelData* model = ProductModel()) {
        model->SetReverseRandBButtonsForKeysetAt(keysetIndex, reversed);
    }
}

void TesselIOProcessor::HandleChangeAppEthernetPort(std::uint32_t keysetIndex, std::int32_t port) {
    Tessel_DriverModelData* model = ProductModel();
    if (model == nullptr) {
        return;
    }
    model->SetEthernetPortForKeysetAt(keysetIndex, port);
    const VNL_DriverKeyset* keyset = model->KeysetAt(keysetIndex);
    // The server is told about the new port only when the keyset exists and a messenger was made.
    if (keyset && Messenger()) {
        Messenger()->SendAppPortMessageToServer(keyset->TargetID(), port);
    }
}

Tessel_DriverModelData* TesselIOProcessor::ProductModel() const {
    // Null when the model is of another type or missing; every caller checks.
    return dynamic_cast<Tessel_DriverModelData*>(Model());
}

VNL_EtherMidiDriverBase* TesselIOProcessor::EthernetDriver() const {
    return dynamic_cast<VNL_EtherMidiDriverBase*>(Context().Driver());
}

void TesselIOProcessor::WriteToUnit(const std::uint8_t* bytes, std::size_t length) {
    // Without a driver the bytes go nowhere and the call returns silently.
    if (VNLMIDIDriverBase* driver = Context().Driver()) {
        driver->MIDIToHardware(bytes, length);
    }
}

double TesselIOProcessor::Now() const {
    const VNLMasterTimer* timer = Context().MasterTimer();
    // Without a timer the time is 0, so waits measured with Now never grow.
    return timer ? timer->Now() : 0;
}
