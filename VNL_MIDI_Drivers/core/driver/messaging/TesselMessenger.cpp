/*
 * Handles the product's own codes before the shared messenger sees them. Each handler decodes and
 * checks its payload, logs through Refuse what it cannot use, and acts only when the driver's I/O
 * processor is the product's, as found by dynamic_cast. Bank numbers, dictionaries and per-keyset
 * properties go to applicationMessages_, while stand-alone states and socket resets go to the
 * processor itself. Every other code falls back to VNL_Messenger::MessageCallback.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/TesselMessenger.h"

#include <arpa/inet.h>

#include <limits>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"

using namespace vnl::common;

namespace {

// Ports accepted by IsPort run from 1 through 65535, so 0 is never taken as a port.
constexpr std::uint32_t kLowestPort = 1;
constexpr std::uint32_t kHighestPort = std::numeric_limits<std::uint16_t>::max();

// Takes a 64-bit value so that an out-of-range number such as 70000 or -5 fails the comparison
// instead of being narrowed into the range first.
bool IsPort(std::int64_t port) {
    return port >= kLowestPort && port <= kHighestPort;
}

// Dotted IPv4 text only: the unit is reached by address, never by a name
// that would have to be looked up.
bool IsDottedIPv4(const std::string& address) {
    in_addr parsed{};
    return inet_pton(AF_INET, address.c_str(), &parsed) == 1;
}

}  // namespace

// Null both when there is no I/O processor and when the processor is not the product's, so each
// handler tests a single pointer.
TesselIOProcessor* TesselMessenger::ProductIOProcessor() const {
    return dynamic_cast<TesselIOProcessor*>(IOProcessor());
}

TesselMessenger::Reply TesselMessenger::MessageCallback(std::uint32_t code,
                                                        std::span<const std::uint8_t> payload) {
    // Each product code is consumed here and returns no reply; only the default branch can return
    // the base messenger's reply.
    switch (code) {
        case message::kTesselKyBank:
        case message::kTesselKyParameterBank:
        case message::kTesselKyActionBank:
            HandleTesselKyMessage(code, payload);
            break;
        case message::kAppEthernetPort:
        case message::kReverseRBButtons:
            HandleKeysetProperty(code, payload);
            break;
        case message::kStandaloneKD:
        case message::kStandaloneKDW:
        case message::kStandaloneKDW2:
        case message::kStandaloneKy:
            HandleChangeStandaloneState(code, payload);
            break;
        case message::kTesselKyButtonGroups:
        case message::kTesselKyLCDButtons:
            HandleTesselKyDictionary(code, payload);
            break;
        case message::kResetSocket:
            HandleResetSocketMessage(payload);
            break;
        // Accepted and dropped, so it is not logged as a refusal by the base messenger's default
        // branch.
        case message::kTesselKyIgnored:
            break;
        default:
            return VNL_Messenger::MessageCallback(code, payload);
    }
    return std::nullopt;
}

void TesselMessenger::HandleTesselKyMessage(std::uint32_t code,
                                            std::span<const std::uint8_t> payload) {
    SOneIntSpec bank;
    // The payload is checked even when no product processor exists, so a malformed message is
    // still logged.
    if (!bank.Deserialize(payload)) {
        Refuse(code, "shorter than a bank number");
        return;
    }
    if (ProductIOProcessor()) {
        applicationMessages_.HandleTesselKyMessage(code, bank.value);
    }
}

void TesselMessenger::HandleChangeStandaloneState(std::uint32_t code,
                                                  std::span<const std::uint8_t> payload) {
    SOneIntSpec state;
    TesselIOProcessor* processor = ProductIOProcessor();
    if (!state.Deserialize(payload)) {
        Refuse(code, "shorter than a number");
        return;
    }
    if (processor == nullptr) {
        return;
    }
    // Any nonzero value turns the state on; 2 counts as on just as 1 does.
    const bool on = state.value != 0;
    switch (code) {
        case message::kStandaloneKD:
            processor->HandleChangeStandaloneKDState(on);
            break;
        case message::kStandaloneKDW:
            processor->HandleChangeStandaloneKDWState(on);
            break;
        case message::kStandaloneKDW2:
            processor->HandleChangeStandaloneKDW2State(on);
            break;
        default:
            // Only four codes are routed here, so the default branch is reached only by
            // kStandaloneKy.
            processor->HandleChangeStandaloneKyState(on);
            break;
    }
}

void TesselMessenger::HandleTesselKyDictionary(std::uint32_t code,
                                               std::span<const std::uint8_t> payload) {
    if (ProductIOProcessor() == nullptr) {
        return;
    }
    // The dictionary payload is passed on undecoded; the LCD-buttons code takes the other branch.
    if (code == message::kTesselKyButtonGroups) {
        applicationMessages_.HandleUpdateTesselKyGroups(payload);
    } else {
        applicationMessages_.HandleUpdateTesselLCDButtonsAndDisplays(payload);
    }
}

void TesselMessenger::HandleResetSocketMessage(std::span<const std::uint8_t> payload) {
    SResetSocketSpec reset;
    if (!reset.Deserialize(payload)) {
        Refuse(message::kResetSocket, "no address and port");
        return;
    }
    // A port of 0 or 70000 is refused outright, and nothing changes.
    if (!IsPort(reset.Port())) {
        Refuse(message::kResetSocket, std::to_string(reset.Port()) + " is not a port (1-65535)");
        return;
    }
    // Without an address (the short form, or text that is no IPv4 address)
    // the unit keeps its address and only the port changes.
    const std::string address = IsDottedIPv4(reset.Address()) ? reset.Address() : std::string();
    // A non-empty address that fails to parse is logged, but the message still goes on:
    // "unit.local" with port 5000 is applied as port 5000 with an empty address.
    if (address.empty() && !reset.Address().empty()) {
        Refuse(message::kResetSocket,
               "'" + reset.Address() + "' is not an IPv4 address; the port alone is taken");
    }
    if (TesselIOProcessor* processor = ProductIOProcessor()) {
        processor->HandleResetSocketMessage(address, reset.Port());
    }
}

void TesselMessenger::HandleKeysetProperty(std::uint32_t code,
                                           std::span<const std::uint8_t> payload) {
    // DictionaryOf and ExistingKeyset each log their own failure, so the handler only stops on an
    // empty result; the keyset must already exist in the model.
    const std::optional<vnl::plist::Dict> dictionary = DictionaryOf(code, payload);
    const std::optional<std::uint32_t> keyset =
        dictionary ? ExistingKeyset(code, *dictionary) : std::nullopt;
    if (!keyset) {
        return;
    }
    const std::optional<std::int64_t> value = dictionary->int64(VNL_Key_Prop_Value);
    if (!value) {
        Refuse(code, std::string("no number under ") + VNL_Key_Prop_Value);
        return;
    }
    const bool product = ProductIOProcessor() != nullptr;
    // The R/B order needs no range check, because any nonzero value means reversed.
    if (code == message::kReverseRBButtons) {
        if (product) {
            applicationMessages_.HandleReverseRBButtons(*keyset, *value != 0);
        }
        return;
    }
    // The relay port must be 1-65535 or the close value, so the later narrowing to 32 bits cannot
    // change it.
    if (!IsPort(*value) && *value != SServerPortSpec::kClosePort) {
        Refuse(code, std::to_string(*value) + " is neither a port (1-65535) nor -1");
        return;
    }
    if (product) {
        applicationMessages_.HandleChangeAppEthernetPort(*keyset,
                                                         static_cast<std::int32_t>(*value));
    }
}
