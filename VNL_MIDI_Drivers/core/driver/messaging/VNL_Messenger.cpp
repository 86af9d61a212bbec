/*
 * Connects the driver to its message peers through ports_. It serializes what goes to application
 * clients and the background agent, decodes agent replies into points, sizes and numbers, and
 * turns incoming messages into model updates, I/O processor calls or answers. Incoming messages
 * arrive through Receive; while the stored model is pending, most codes wait in held_ until
 * ModelInstalled replays them oldest first. The port's gate, TakesNow, likewise keeps relay data
 * waiting in the port. MessageCallback dispatches by code and can be overridden; malformed
 * messages, or ones naming nothing in the model, are logged through Refuse at a limited rate and
 * get no reply.
 */
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"

#include <algorithm>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/UToBuffer.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/RelayData.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverKeyset.h"
#include "VNL_MIDI_Drivers/model/keysets/VNL_DriverLayer.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

using namespace vnl::common;
using vnl::ports::Bytes;

namespace {

// A 32-bit number as four bytes, low byte first (a bare element number or a
// connection flag).
struct BareInteger {
    explicit BareInteger(std::uint32_t value) : record(value) {}
    std::span<const std::uint8_t> Bytes() { return record.Serialize(); }
    SOneIntSpec record;
};

// Reads a reply record; false when the reply is shorter than the record.
template <class Record>
bool ReadReply(const std::optional<Bytes>& reply, Record& record) {
    // A missing reply, whether from a failed request or an empty one, counts as unreadable just
    // like a short one.
    return reply && record.Deserialize(*reply);
}

template <class Record>
vnl::events::Point PointOf(const Record& record) {
    // The record's integer coordinates are converted to double for the event point.
    return {static_cast<double>(record.x), static_cast<double>(record.y)};
}

template <class Record>
WindowSize SizeOf(const Record& record) {
    return {static_cast<double>(record.width), static_cast<double>(record.height)};
}

}  // namespace

// Both the receive handler and the gate capture this, so every incoming message is routed through
// this object's Receive and TakesNow.
VNL_Messenger::VNL_Messenger(DriverContext& context, vnl::runloop::FdWatcher& loop,
                             const vnl::runloop::Clock& clock, std::string_view localPortName,
                             std::string_view agentPortName)
    : context_(context),
      ports_(loop, clock, localPortName, agentPortName,
             [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
                 return Receive(code, payload);
             }) {
    // The gate decides for each message whether the port delivers it now or keeps it until
    // RetryHeld.
    ports_.SetGate([this](std::uint32_t code, std::span<const std::uint8_t> payload) {
        return TakesNow(code, payload);
    });
    // Registration comes after the gate is set, so the context is handed a messenger whose port
    // callbacks are already wired.
    context_.SetAgent(this);
}

VNL_Messenger::~VNL_Messenger() {
    // Clears the context's agent only while it still points here, so a messenger that registered
    // later stays in place.
    if (&context_.Agent() == this) {
        context_.SetAgent(nullptr);
    }
    // Messages still held because the model never finished are dropped, and their count is logged.
    if (const std::size_t count = held_.Clear()) {
        vnl::log::info(
            "%zu messages from the configuration application were not applied: the "
            "driver stopped before its stored model was ready",
            count);
    }
}

VNL_IOProcessor* VNL_Messenger::IOProcessor() const {
    return context_.IOProcessor();
}

// ---- To application clients ---------------------------------------------------

VNL_Messenger::Status VNL_Messenger::SendCFMessage(std::uint32_t code, std::uint32_t clientID,
                                                   SMessageSpec& record) {
    // Uses the one-way send with the table's send time-out; a code the ports do not send to
    // clients is refused there.
    return ports_.SendToClient(clientID, code, record.Serialize());
}

VNL_Messenger::Status VNL_Messenger::SendConnectStateMessage(std::uint32_t clientID,
                                                             bool connected) {
    BareInteger flag(connected ? 1 : 0);
    return ports_.SendToClient(clientID, message::kConnectState, flag.Bytes());
}

VNL_Messenger::Status VNL_Messenger::SendRawDataMessage(std::uint32_t clientID,
                                                        std::span<const std::uint8_t> bytes) {
    // Raw unit data goes to every registered client, starting with clientID, and only to ports
    // that take it at once.
    return ports_.ForwardToEveryClient(clientID, message::kRawData, bytes);
}

// ---- One-way to the agent -------------------------------------------------------

bool VNL_Messenger::SendToAgent(std::uint32_t code, std::span<const std::uint8_t> payload) {
    // Collapses the port status to a bool, so a missing agent, a refusal and a time-out all read
    // as false.
    return ports_.SendToAgent(code, payload) == Status::Ok;
}

VNL_Messenger::Status VNL_Messenger::SendOnlineMessage() {
    const std::string& name = ports_.AgentName();
    // The payload is the agent port's name bytes with no terminating zero; a 10-character name
    // sends 10 bytes.
    return ports_.SendToAgent(message::kOnline,
                              {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

VNL_Messenger::Status VNL_Messenger::SendServerMessage(std::uint32_t serverID,
                                                       std::span<const std::uint8_t> bytes) {
    // SendRelayData builds and size-checks the relay record, returning TooLarge when the bytes do
    // not fit in one.
    return SendRelayData(ports_, serverID, bytes);
}

VNL_Messenger::Status VNL_Messenger::SendAppPortMessageToServer(std::uint32_t signature,
                                                                std::int32_t port) {
    SServerPortSpec record(signature, port);
    // Sends the signature and port in one record through the plain one-way send, not the forward
    // that gives up when the port is busy.
    return ports_.SendToAgent(message::kServerPort, record.Serialize());
}

bool VNL_Messenger::SetValueOfElementWithID(std::uint32_t element, std::int32_t value) {
    // The signed value is stored bit for bit: -1 goes into the record as 4294967295.
    STwoIntSpec record(element, static_cast<std::uint32_t>(value));
    return SendToAgent(message::kSetElementValue, record.Serialize());
}

bool VNL_Messenger::SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) {
    STwoIntSpec record(element, static_cast<std::uint32_t>(value));
    return SendToAgent(message::kSetElementIntAsString, record.Serialize());
}

bool VNL_Messenger::RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) {
    STwoIntSpec record(element, index);
    return SendToAgent(message::kSetRadioGroupValue, record.Serialize());
}

bool VNL_Messenger::RequestPressAXButtonWithID(std::uint32_t element) {
    BareInteger number(element);
    return SendToAgent(message::kPressButton, number.Bytes());
}

bool VNL_Messenger::RequestActivateFCPX(bool reset, bool observeTimecode, bool observeClip) {
    SThreeIntSpec record(reset ? 1 : 0, observeTimecode ? 1 : 0, observeClip ? 1 : 0);
    return SendToAgent(message::kActivateFCPX, record.Serialize());
}

bool VNL_Messenger::RequestResetFCPXPaths() {
    // Several agent commands carry no payload; the empty span still sends the code.
    return SendToAgent(message::kResetFCPXPaths, {});
}

bool VNL_Messenger::BuildPathToElementWithID(std::uint32_t element) {
    BareInteger number(element);
    return SendToAgent(message::kBuildElementPath, number.Bytes());
}

bool VNL_Messenger::RequestObserveFCPXClipSelection() {
    return SendToAgent(message::kObserveClipSelection, {});
}

bool VNL_Messenger::RequestObserveFCPXTimelineTimecode() {
    return SendToAgent(message::kObserveTimelineTimecode, {});
}

bool VNL_Messenger::RequestStopObserving() {
    return SendToAgent(message::kStopObserving, {});
}

// ---- Requests to the agent --------------------------------------------------------

std::optional<Bytes> VNL_Messenger::Request(std::uint32_t code,
                                            std::span<const std::uint8_t> payload) {
    // An Ok status with no bytes is treated as a failure, so callers get a reply only when there
    // is something to decode.
    MessengerPorts::Reply reply = ports_.RequestFromAgent(code, payload);
    if (reply.status != Status::Ok || reply.bytes.empty()) {
        return std::nullopt;
    }
    return std::move(reply.bytes);
}

std::optional<Bytes> VNL_Messenger::RequestForElement(std::uint32_t code, std::uint32_t element) {
    BareInteger number(element);
    // Every element query sends the element number as one bare four-byte integer.
    return Request(code, number.Bytes());
}

bool VNL_Messenger::RequestGlobalMouse(Point& point) {
    SPointSpec reply;
    // Returns false and leaves point unchanged when the agent gives no reply, or one too short for
    // a point.
    if (!ReadReply(Request(message::kGlobalMouse, {}), reply)) {
        return false;
    }
    point = PointOf(reply);
    return true;
}

bool VNL_Messenger::RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                        Point& point, WindowSize& size) {
    SWindowRequestSpec request(windowName, partial);
    SPointSizeSpec reply;
    // The window name and the partial-match flag go in one record; point and size are written
    // together, and only after the whole reply decodes.
    if (!ReadReply(Request(message::kWindowPosition, request.Serialize()), reply)) {
        return false;
    }
    point = PointOf(reply);
    size = SizeOf(reply);
    return true;
}

bool VNL_Messenger::RequestPositionAndSizeForTargetWindow(
    std::span<const VNL_Driver_TargetWindowInfo> targets, std::uint32_t& index, Point& point,
    WindowSize& size) {
    STargetWindowRequestSpec request(targets);
    const auto payload = request.Serialize();
    STargetPointSizeSpec reply;
    // An empty serialization means the target list could not be put into a request; nothing is
    // sent then, and index, point and size stay unchanged.
    if (payload.empty() || !ReadReply(Request(message::kTargetWindowPosition, payload), reply)) {
        return false;
    }
    index = reply.index;
    point = PointOf(reply);
    size = SizeOf(reply);
    return true;
}

bool VNL_Messenger::RequestNumberOfElement(std::uint32_t code, std::uint32_t element,
                                           std::uint32_t& number) {
    SOneIntSpec reply;
    // Shared by the element-value, string-as-int and radio-group queries: one element number goes
    // out and one number comes back.
    if (!ReadReply(RequestForElement(code, element), reply)) {
        return false;
    }
    number = reply.value;
    return true;
}

bool VNL_Messenger::RequestPointOfElement(std::uint32_t code, std::uint32_t element, Point& point) {
    SPointSpec reply;
    if (!ReadReply(RequestForElement(code, element), reply)) {
        return false;
    }
    point = PointOf(reply);
    return true;
}

bool VNL_Messenger::RequestValueOfElementWithID(std::uint32_t element, std::int32_t& value) {
    std::uint32_t number = 0;
    if (!RequestNumberOfElement(message::kElementValue, element, number)) {
        return false;
    }
    // The reply's unsigned number is reinterpreted as signed, so 4294967295 comes back as -1.
    value = static_cast<std::int32_t>(number);
    return true;
}

bool VNL_Messenger::RequestStringValueAsIntOfElementWithID(std::uint32_t element,
                                                           std::int32_t& value) {
    std::uint32_t number = 0;
    if (!RequestNumberOfElement(message::kElementStringAsInt, element, number)) {
        return false;
    }
    value = static_cast<std::int32_t>(number);
    return true;
}

bool VNL_Messenger::RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) {
    return RequestNumberOfElement(message::kRadioGroupValue, element, index);
}

bool VNL_Messenger::RequestPositionOfElementWithID(std::uint32_t element, Point& point) {
    return RequestPointOfElement(message::kElementPosition, element, point);
}

bool VNL_Messenger::RequestParentPositionOfElementWithID(std::uint32_t element, Point& point) {
    return RequestPointOfElement(message::kElementParentPosition, element, point);
}

bool VNL_Messenger::RequestStringValueOfElementAtPath(std::uint32_t /*element*/,
                                                      std::uint32_t /*second*/,
                                                      std::span<const std::string> /*path*/,
                                                      std::string& text) {
    text.clear();
    return false;
}

// ---- Incoming ----------------------------------------------------------------------

// Answered requests cannot wait, and the port and language notices do not
// touch the model.
bool VNL_Messenger::HoldsForTheModel(std::uint32_t code) const {
    // The listed codes bypass holding. Every other code is held while the I/O processor reports
    // its model pending or while held messages are being replayed; with no I/O processor, only the
    // replay flag can hold a message.
    switch (code) {
        case message::kPortConnect:
        case message::kPortDisconnect:
        case message::kConnectStatusRequest:
        case message::kRequestCurrentControl:
        case message::kStatusRequest:
        case message::kAgentLanguage:
            return false;
        default:
            break;
    }
    // Later messages stay behind the held ones while those are applied.
    return applyingHeld_ || (IOProcessor() != nullptr && IOProcessor()->Parts().ModelPending());
}

VNL_Messenger::Reply VNL_Messenger::Receive(std::uint32_t code,
                                            std::span<const std::uint8_t> payload) {
    // A held message gets no reply now; ModelInstalled passes it to MessageCallback later, oldest
    // first.
    if (HoldsForTheModel(code)) {
        held_.Hold(code, payload);
        return std::nullopt;
    }
    return MessageCallback(code, payload);
}

bool VNL_Messenger::TakesNow(std::uint32_t code, std::span<const std::uint8_t> payload) const {
    // Only relay data is ever kept waiting in the port; every other code is taken and then either
    // held or handled by Receive.
    if (code != message::kServerData) {
        return true;
    }
    if (HoldsForTheModel(code)) {
        return false;
    }
    SServerSpec record;
    // A record that does not decode is taken at once, so that CheckExternalMessage refuses and
    // logs it instead of leaving it waiting; a valid one waits until the context can take that
    // many bytes.
    return !record.Deserialize(payload) || context_.TakesRelayed(record.Bytes().size());
}

void VNL_Messenger::RetryHeldMessages() {
    ports_.RetryHeld();
}

void VNL_Messenger::ModelInstalled() {
    // Returns at once when reached from inside the replay loop below, so that loop is never
    // re-entered.
    if (applyingHeld_) {
        return;
    }
    if (held_.Count() > 0) {
        vnl::log::info(
            "applying %zu messages from the configuration application that came while the "
            "stored model was built",
            held_.Count());
        // Set before the loop so that HoldsForTheModel keeps holding anything that arrives
        // meanwhile; the loop ends only when the queue is empty.
        applyingHeld_ = true;
        while (std::optional<HeldAppMessages::Message> message = held_.TakeOldest()) {
            MessageCallback(message->code, message->payload);
        }
        applyingHeld_ = false;
    }
    // Relay data waited in the port meanwhile.
    RetryHeldMessages();
}

namespace {

// The longest user name the driver keeps, in bytes.
constexpr std::size_t kMaxUserNameBytes = 511;
// Emulation modes: none, A, B, C.
constexpr std::uint32_t kMaxEmulationMode = 3;
// The status answer: the driver serves one unit.
constexpr std::uint32_t kUnitsServed = 1;

}  // namespace

VNL_Messenger::Reply VNL_Messenger::MessageCallback(std::uint32_t code,
                                                    std::span<const std::uint8_t> payload) {
    // Each branch decodes its own payload. Only the three status requests return bytes; everything
    // else returns no reply, and unknown codes are refused and logged.
    switch (code) {
        case message::kPortConnect:
            HandlePortConnectMessage(payload);
            break;
        case message::kPortDisconnect:
            HandlePortDisconnectMessage(payload);
            break;
        case message::kControlOffColor:
        case message::kControlBrightness:
        case message::kControlColor:
        case message::kJogSensitivity:
        case message::kJoystickSensitivity:
            HandleControlNumberMessage(code, payload);
            break;
        case message::kControlLatch:
            HandleControlLatchMessage(payload);
            break;
        case message::kControlUserName:
            HandleControlUserNameMessage(payload);
            break;
        case message::kInsertAction:
        case message::kInsertDisplayAction:
            HandleInsertActionMessage(code, payload);
            break;
        case message::kAddKeyset:
            HandleAddKeysetMessage(payload);
            break;
        case message::kUpdateKeyset:
            HandleUpdateKeysetMessage(payload);
            break;
        case message::kDeleteKeyset:
            HandleDeleteKeysetMessage(payload);
            break;
        case message::kOwnerKeyset:
            HandleChangedOwnerKeyset(payload);
            break;
        case message::kEmulationMode:
            HandleEmulationModeChange(payload);
            break;
        case message::kModifierFunction:
            HandleModifierFunction(payload);
            break;
        case message::kEditKeyset:
        case message::kEditLayer:
        case message::kControlState:
        case message::kServerData:
            CheckExternalMessage(code, payload);
            break;
        case message::kFCPXClipName:
            // IncomingPayload::ReadText bounds the text by the given size before it reaches the
            // I/O processor.
            HandleFCPXClipChange(IncomingPayload::ReadText(payload, kMaxClipNameSize));
            break;
        case message::kFCPXTimecode:
            HandleFCPXTimelineTimecodeChange(IncomingPayload::ReadText(payload, kMaxTimecodeSize));
            break;
        case message::kConnectStatusRequest:
            return HandleConnectStatusRequest();
        case message::kRequestCurrentControl:
            return HandleCurrentControlInfoRequest();
        case message::kStatusRequest:
            return HandleStatusRequest();
        case message::kAgentLanguage:
            // The driver shows no text of its own: the language is only reported.
            VNL_LOG_LIMITED(LOG_INFO, "The agent's interface language is \"%s\"",
                            IncomingPayload::ReadText(payload, kMaxLanguageCodeSize).c_str());
            break;
        default:
            return Refuse(code, "the driver has no use for it");
    }
    return std::nullopt;
}

VNL_Messenger::Reply VNL_Messenger::Refuse(std::uint32_t code, const std::string& reason) {
    // Logging goes through refusals_ so a peer that repeats a bad message is rate-limited, and the
    // code is shown as its four characters. Returning an empty reply lets MessageCallback return
    // Refuse directly.
    vnl::log::limited(refusals_, LOG_INFO, "Ignored the message '%s': %s",
                      vnl::plist::fourCCToString(code).c_str(), reason.c_str());
    return std::nullopt;
}

std::optional<vnl::plist::Dict> VNL_Messenger::DictionaryOf(std::uint32_t code,
                                                            std::span<const std::uint8_t> payload) {
    std::string reason;
    // The reader fills reason with why the payload is not a dictionary, and that reason is what
    // gets logged.
    auto dictionary = IncomingPayload::ReadDictionary(payload, reason);
    if (!dictionary) {
        Refuse(code, reason);
    }
    return dictionary;
}

std::optional<std::uint32_t> VNL_Messenger::ExistingKeyset(std::uint32_t code,
                                                           const vnl::plist::Dict& dictionary,
                                                           bool insertion) {
    std::string reason;
    const std::optional<std::uint32_t> index = IncomingPayload::ReadKeysetIndex(dictionary, reason);
    const VNL_DriverModelData* model = context_.ModelData();
    if (!index) {
        Refuse(code, reason);
        return std::nullopt;
    }
    // An insertion may name one past the end. With 3 keysets, index 3 is accepted for an add but
    // refused for an update or delete; with no model the limit is 0, so every index is refused.
    const std::uint32_t limit = model ? model->NumKeysets() + (insertion ? 1 : 0) : 0;
    if (*index >= limit) {
        Refuse(code, "there is no keyset " + std::to_string(*index));
        return std::nullopt;
    }
    return index;
}

void VNL_Messenger::HandlePortConnectMessage(std::span<const std::uint8_t> payload) {
    SPortConnectDisconnectSpec record;
    if (!record.Deserialize(payload)) {
        Refuse(message::kPortConnect, "shorter than a client identifier");
        return;
    }
    // Registering an identifier again replaces its earlier port instead of adding a second entry.
    ports_.RegisterClient(record.clientID);
}

void VNL_Messenger::HandlePortDisconnectMessage(std::span<const std::uint8_t> payload) {
    SPortConnectDisconnectSpec record;
    if (!record.Deserialize(payload)) {
        Refuse(message::kPortDisconnect, "shorter than a client identifier");
        return;
    }
    ports_.UnregisterClient(record.clientID);
}

std::optional<ControlPath> VNL_Messenger::ControlPathFromArchive(const vnl::plist::Dict& dictionary,
                                                                 std::string& reason) {
    // Each index is read only if the one before it was found, so reason holds the first missing
    // key; a dictionary without a layer index reports that and never looks for the group or
    // control.
    const auto keyset = IncomingPayload::ReadIndex(dictionary, VNL_Key_KeysetIndex, reason);
    const auto layer =
        keyset ? IncomingPayload::ReadIndex(dictionary, VNL_Key_LayerIndex, reason) : std::nullopt;
    const auto group =
        layer ? IncomingPayload::ReadIndex(dictionary, VNL_Key_GroupID, reason) : std::nullopt;
    const auto control =
        group ? IncomingPayload::ReadIndex(dictionary, VNL_Key_ControlIndex, reason) : std::nullopt;
    if (!control) {
        return std::nullopt;
    }
    return ControlPath{*keyset, *layer, *group, *control};
}

bool VNL_Messenger::HandleMIDIReply(const vnl::midi::PacketList& packets) {
    return replies_.HandleMIDIReply(packets);
}

std::optional<VNL_Messenger::ControlChange> VNL_Messenger::ReadControlChange(
    std::uint32_t code, std::span<const std::uint8_t> payload, bool display) {
    // Three checks run in order: the payload must be a dictionary, it must carry a full control
    // path, and that path must name an existing control or display while an I/O processor exists.
    // Each failure is logged here and yields nothing.
    std::optional<vnl::plist::Dict> dictionary = DictionaryOf(code, payload);
    if (!dictionary) {
        return std::nullopt;
    }
    std::string reason;
    const std::optional<ControlPath> path = ControlPathFromArchive(*dictionary, reason);
    if (!path) {
        Refuse(code, reason);
        return std::nullopt;
    }
    const VNL_DriverModelData* model = context_.ModelData();
    // display selects DisplayAt rather than ControlAt, so the same path can be valid for a control
    // and invalid for a display.
    const bool exists =
        model != nullptr &&
        (display
             ? model->DisplayAt(path->keyset, path->layer, path->group, path->control) != nullptr
             : model->ControlAt(path->keyset, path->layer, path->group, path->control) != nullptr);
    if (!exists || IOProcessor() == nullptr) {
        Refuse(code, "keyset " + std::to_string(path->keyset) + ", layer " +
                         std::to_string(path->layer) + " has no " +
                         (display ? "display " : "control ") + std::to_string(path->control) +
                         " in group " + std::to_string(path->group));
        return std::nullopt;
    }
    // The dictionary is moved into the result, so each handler reads its value key from it without
    // decoding again.
    return ControlChange{std::move(*dictionary), *path};
}

void VNL_Messenger::HandleControlNumberMessage(std::uint32_t code,
                                               std::span<const std::uint8_t> payload) {
    // The key is picked from the code; the last arm covers the joystick code, since only five
    // codes are routed here.
    const char* key = code == message::kControlOffColor     ? VNL_Key_OffColor
                      : code == message::kControlBrightness ? VNL_Key_Brightness
                      : code == message::kControlColor      ? VNL_Key_Color
                      : code == message::kJogSensitivity    ? VNL_Key_JogSensitivity
                                                            : VNL_Key_Joystick_Sensitivity;
    const std::optional<ControlChange> change = ReadControlChange(code, payload, false);
    if (!change) {
        return;
    }
    const std::optional<std::int32_t> value = change->dictionary.int32(key);
    if (!value) {
        Refuse(code, std::string("no number under ") + key);
        return;
    }
    const ControlPath& at = change->path;
    // The colors and brightness take the value as unsigned bits, so -1 becomes 4294967295, while
    // the two sensitivities keep the signed value.
    const auto unsignedValue = static_cast<std::uint32_t>(*value);
    switch (code) {
        case message::kControlOffColor:
            updates_.UpdateControlOffColor(unsignedValue, at.keyset, at.layer, at.group,
                                           at.control);
            break;
        case message::kControlBrightness:
            updates_.UpdateControlBrightness(unsignedValue, at.keyset, at.layer, at.group,
                                             at.control);
            break;
        case message::kControlColor:
            updates_.UpdateControlColor(unsignedValue, at.keyset, at.layer, at.group, at.control);
            break;
        case message::kJogSensitivity:
            updates_.UpdateJogSensitivity(*value, at.keyset, at.layer, at.group, at.control);
            break;
        default:
            updates_.UpdateJoystickSensitivity(*value, at.keyset, at.layer, at.group, at.control);
            break;
    }
}

void VNL_Messenger::HandleControlLatchMessage(std::span<const std::uint8_t> payload) {
    const std::optional<ControlChange> change =
        ReadControlChange(message::kControlLatch, payload, false);
    if (!change) {
        return;
    }
    // Any nonzero latch value counts as latched.
    const std::optional<std::int64_t> latch = change->dictionary.int64(VNL_Key_Latched);
    if (!latch) {
        std::string reason = "no number under ";
        reason += VNL_Key_Latched;
        Refuse(message::kControlLatch, reason);
        return;
    }
    const ControlPath& at = change->path;
    updates_.UpdateControlLatch(*latch != 0, at.keyset, at.layer, at.group, at.control);
}

void VNL_Messenger::HandleControlUserNameMessage(std::span<const std::uint8_t> payload) {
    const std::optional<ControlChange> change =
        ReadControlChange(message::kControlUserName, payload, false);
    if (!change) {
        return;
    }
    const std::string* name = change->dictionary.string(VNL_Key_UserName);
    // The limit counts bytes, not characters: a 511-byte name is kept and a 512-byte one is
    // refused.
    if (name == nullptr || name->size() > kMaxUserNameBytes) {
        Refuse(message::kControlUserName,
               name ? "a user name over 511 bytes" : "no text under VNLUName");
        return;
    }
    const ControlPath& at = change->path;
    updates_.UpdateControlUserName(*name, at.keyset, at.layer, at.group, at.control);
}

// 'InAc' for a control, 'IDAc' for a display.
void VNL_Messenger::HandleInsertActionMessage(std::uint32_t code,
                                              std::span<const std::uint8_t> payload) {
    // The code decides both which lookup validates the path and which update receives the action
    // dictionary.
    const bool display = code == message::kInsertDisplayAction;
    const std::optional<ControlChange> change = ReadControlChange(code, payload, display);
    if (!change) {
        return;
    }
    const vnl::plist::Dict* action = change->dictionary.dict(VNL_Key_ActionObject);
    if (action == nullptr) {
        Refuse(code, "no dictionary under VNActionObject");
        return;
    }
    const ControlPath& at = change->path;
    if (display) {
        updates_.UpdateDisplayAction(*action, at.keyset, at.layer, at.group, at.control);
    } else {
        updates_.UpdateControlAction(*action, at.keyset, at.layer, at.group, at.control);
    }
}

void VNL_Messenger::HandleAddKeysetMessage(std::span<const std::uint8_t> payload) {
    const std::optional<vnl::plist::Dict> keyset = DictionaryOf(message::kAddKeyset, payload);
    const std::optional<std::uint32_t> index =
        keyset ? ExistingKeyset(message::kAddKeyset, *keyset, true) : std::nullopt;
    if (index && IOProcessor()) {
        updates_.AddKeyset(*index, *keyset);
    }
}

void VNL_Messenger::HandleUpdateKeysetMessage(std::span<const std::uint8_t> payload) {
    const std::optional<vnl::plist::Dict> keyset = DictionaryOf(message::kUpdateKeyset, payload);
    const std::optional<std::uint32_t> index =
        keyset ? ExistingKeyset(message::kUpdateKeyset, *keyset) : std::nullopt;
    if (index && IOProcessor()) {
        updates_.UpdateKeyset(*index, *keyset);
    }
}

void VNL_Messenger::HandleDeleteKeysetMessage(std::span<const std::uint8_t> payload) {
    const std::optional<vnl::plist::Dict> dictionary =
        DictionaryOf(message::kDeleteKeyset, payload);
    const std::optional<std::uint32_t> index =
        dictionary ? ExistingKeyset(message::kDeleteKeyset, *dictionary) : std::nullopt;
    if (index && IOProcessor()) {
        updates_.DeleteKeyset(*index);
    }
}

void VNL_Messenger::HandleChangedOwnerKeyset(std::span<const std::uint8_t> payload) {
    const std::optional<vnl::plist::Dict> owner = DictionaryOf(message::kOwnerKeyset, payload);
    // The owner dictionary is passed on whole; no keyset index is checked here.
    if (owner && IOProcessor()) {
        updates_.ChangeOwnerKeyset(*owner);
    }
}

void VNL_Messenger::HandleEmulationModeChange(std::span<const std::uint8_t> payload) {
    SOneIntSpec mode;
    // Values above kMaxEmulationMode, such as 4, and payloads too short for a number share one
    // refusal.
    if (!mode.Deserialize(payload) || mode.value > kMaxEmulationMode) {
        Refuse(message::kEmulationMode, "no emulation mode from 0 to 3");
        return;
    }
    if (IOProcessor()) {
        updates_.ChangeEmulationMode(mode.value);
    }
}

void VNL_Messenger::HandleModifierFunction(std::span<const std::uint8_t> payload) {
    SOneIntSpec function;
    if (!function.Deserialize(payload)) {
        Refuse(message::kModifierFunction, "shorter than a number");
        return;
    }
    if (IOProcessor()) {
        // The modifier function number is passed on without a range check; any value that decodes
        // is applied.
        updates_.ChangeModifierFunction(function.value);
    }
}

void VNL_Messenger::CheckExternalMessage(std::uint32_t code,
                                         std::span<const std::uint8_t> payload) {
    // Only a message with no problem reaches HandleExternalMessage; the problem text becomes the
    // logged reason.
    if (const std::optional<std::string> problem = ExternalMessageProblem(code, payload)) {
        Refuse(code, *problem);
        return;
    }
    HandleExternalMessage(code, payload);
}

void VNL_Messenger::HandleExternalMessage(std::uint32_t code,
                                          std::span<const std::uint8_t> payload) {
    updates_.HandleExternalMessage(code, payload);
}

std::optional<std::string> VNL_Messenger::ExternalMessageProblem(
    std::uint32_t code, std::span<const std::uint8_t> payload) {
    const VNL_DriverModelData* model = context_.ModelData();
    // Relay data needs an I/O processor but no model; the other three codes are checked against
    // the model, so for them it must exist.
    if (IOProcessor() == nullptr || (model == nullptr && code != message::kServerData)) {
        return "the driver has no model yet";
    }
    if (code == message::kEditKeyset) {
        SKeysetIndexSpec keyset;
        if (!keyset.Deserialize(payload) || keyset.keyset >= model->NumKeysets()) {
            return "there is no such keyset";
        }
    } else if (code == message::kEditLayer) {
        SLayerIndexSpec layer;
        // A layer index must be below VNL_DriverKeyset::kLayerCount; no model lookup is made for
        // it.
        if (!layer.Deserialize(payload) || layer.layer >= VNL_DriverKeyset::kLayerCount) {
            return "there is no such layer";
        }
    } else if (code == message::kControlState) {
        SControlSpec control;
        // The control state names only a group and a control, which the model resolves with its
        // two-argument ControlAt.
        if (!control.Deserialize(payload) ||
            model->ControlAt(control.group, control.control) == nullptr) {
            return "the selected layer has no such control";
        }
    } else {
        // For relay data only the record framing is checked: its stated byte count must fit within
        // the payload.
        SServerSpec data;
        if (!data.Deserialize(payload)) {
            return "its byte count runs past the payload";
        }
    }
    return std::nullopt;
}

void VNL_Messenger::HandleFCPXClipChange(std::string_view text) {
    if (IOProcessor()) {
        // Clip and timecode text go straight to the I/O processor; with no processor they are
        // dropped.
        IOProcessor()->HandleFCPXClipChange(text);
    }
}

void VNL_Messenger::HandleFCPXTimelineTimecodeChange(std::string_view text) {
    if (IOProcessor()) {
        IOProcessor()->HandleFCPXTimelineTimecodeChange(text);
    }
}

VNL_Messenger::Reply VNL_Messenger::HandleConnectStatusRequest() {
    // Reports not connected when there is no I/O processor, without asking anything else.
    const bool connected = IOProcessor() && IOProcessor()->HandleConnectStatusRequest();
    BareInteger flag(connected ? 1 : 0);
    const auto bytes = flag.Bytes();
    // The reply owns its bytes, so the serialized flag is copied into a Bytes value.
    return Bytes(bytes.begin(), bytes.end());
}

VNL_Messenger::Reply VNL_Messenger::HandleCurrentControlInfoRequest() {
    // With no I/O processor, the reply is the default-constructed record, so the agent still gets
    // a serialized answer.
    SCurrentControlInfoSpec current;
    if (IOProcessor()) {
        const CurrentControlRecord& record = IOProcessor()->CurrentControl();
        current =
            SCurrentControlInfoSpec(record.keyset, record.layer, record.group, record.control);
    }
    const auto bytes = current.Serialize();
    return Bytes(bytes.begin(), bytes.end());
}

// The agent asks until it has an answer; the driver gives one so that it stops:
// one unit and the number of fader channels of the layer in use, big-endian.
VNL_Messenger::Reply VNL_Messenger::HandleStatusRequest() {
    // The channel count stays 0 when there is no model, no selected keyset or no layer at the
    // selected index.
    std::uint32_t channels = 0;
    if (const VNL_DriverModelData* model = context_.ModelData()) {
        if (VNL_DriverKeyset* keyset = model->SelectedKeyset()) {
            if (VNL_DriverLayer* layer = keyset->LayerAt(model->SelectedLayerIndex())) {
                channels = layer->ControlCountInGroup(Index(ControlGroup::Faders));
            }
        }
    }
    // The buffer holds kStatusValueCount zero-filled words, and only the first two are written;
    // with 8 faders on the selected layer it starts 00 00 00 01 00 00 00 08.
    Bytes status(kStatusValueCount * sizeof(std::uint32_t), 0);
    UToBuffer::StoreLong(kUnitsServed, status.data());
    UToBuffer::StoreLong(channels, status.data() + sizeof(std::uint32_t));
    return status;
}
