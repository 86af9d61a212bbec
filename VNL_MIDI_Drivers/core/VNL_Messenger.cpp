/*
 * Turns each driver operation into a serialized record sent through MessengerPorts. Messages for
 * application clients go by client ID; one-way agent messages report only whether the send went
 * out; requests wait for the agent's reply and write their out-parameters only when the reply
 * parses into the expected record. Incoming messages reach the virtual MessageCallback through the
 * handler given to the ports, and the base answers none.
 */
#include "VNL_MIDI_Drivers/core/VNL_Messenger.h"

#include <algorithm>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"

using namespace vnl::common;
using vnl::ports::Bytes;

namespace {

// A 32-bit number as four bytes, low byte first (a bare element number or a
// connection flag).
struct BareInteger {
    // Wraps one number in the one-integer record so single-value payloads share its serialization.
    explicit BareInteger(std::uint32_t value) : record(value) {}
    std::span<const std::uint8_t> Bytes() { return record.Serialize(); }
    SOneIntSpec record;
};

// Reads a reply record; false when the reply is shorter than the record.
template <class Record>
bool ReadReply(const std::optional<Bytes>& reply, Record& record) {
    // Deserialize runs only when a reply came; a missing reply and one that fails to parse both
    // give false.
    return reply && record.Deserialize(*reply);
}

template <class Record>
vnl::events::Point PointOf(const Record& record) {
    // Record coordinates widen to double for the event point type.
    return {static_cast<double>(record.x), static_cast<double>(record.y)};
}

template <class Record>
WindowSize SizeOf(const Record& record) {
    return {static_cast<double>(record.width), static_cast<double>(record.height)};
}

}  // namespace

VNL_Messenger::VNL_Messenger(vnl::runloop::FdWatcher& loop, const vnl::runloop::Clock& clock,
                             std::string_view localPortName, std::string_view agentPortName)
    : ports_(loop, clock, localPortName, agentPortName,
             [this](std::uint32_t code, std::span<const std::uint8_t> payload) {
                 // Every incoming message goes through this virtual call, so a subclass override
                 // receives them.
                 return MessageCallback(code, payload);
             }) {}

VNL_Messenger::~VNL_Messenger() = default;

std::optional<Bytes> VNL_Messenger::MessageCallback(std::uint32_t /*code*/,
                                                    std::span<const std::uint8_t> /*payload*/) {
    // No code is answered, so every incoming message gets an empty optional.
    return std::nullopt;
}

// ---- To application clients ---------------------------------------------------

VNL_Messenger::Status VNL_Messenger::SendCFMessage(std::uint32_t code, std::uint32_t clientID,
                                                   SMessageSpec& record) {
    // The caller's record is serialized and sent to that one client only.
    return ports_.SendToClient(clientID, code, record.Serialize());
}

VNL_Messenger::Status VNL_Messenger::SendConnectStateMessage(std::uint32_t clientID,
                                                             bool connected) {
    // The connection flag travels as the integer 1 or 0.
    BareInteger flag(connected ? 1 : 0);
    return ports_.SendToClient(clientID, message::kConnectState, flag.Bytes());
}

VNL_Messenger::Status VNL_Messenger::SendRawDataMessage(std::uint32_t clientID,
                                                        std::span<const std::uint8_t> bytes) {
    std::vector<std::uint32_t> order = ports_.ClientIDs();
    if (order.empty()) {
        return Status::NoPort;
    }
    // Example: with clients 4, 7 and 9 and clientID 9, the rotate gives 9, 4, 7; an unknown
    // clientID leaves the ports' order.
    if (const auto named = std::find(order.begin(), order.end(), clientID); named != order.end()) {
        std::rotate(order.begin(), named, named + 1);
    }
    // Every client is tried even after a failure; result keeps the first status that is not Ok.
    Status result = Status::Ok;
    for (const std::uint32_t id : order) {
        const Status status = ports_.SendToClient(id, message::kRawData, bytes);
        if (result == Status::Ok) {
            result = status;
        }
    }
    return result;
}

// ---- One-way to the agent -------------------------------------------------------

bool VNL_Messenger::SendToAgent(std::uint32_t code, std::span<const std::uint8_t> payload) {
    // Folds the port status into a bool for the one-way messages below.
    return ports_.SendToAgent(code, payload) == Status::Ok;
}

VNL_Messenger::Status VNL_Messenger::SendOnlineMessage() {
    const std::string& name = ports_.AgentName();
    return ports_.SendToAgent(message::kOnline,
                              {reinterpret_cast<const std::uint8_t*>(name.data()), name.size()});
}

VNL_Messenger::Status VNL_Messenger::SendServerMessage(std::uint32_t serverID,
                                                       std::span<const std::uint8_t> bytes) {
    // The server ID and its bytes go together in one server record.
    SServerSpec record(serverID, bytes);
    const auto payload = record.Serialize();
    // An empty serialization is reported as TooLarge, and nothing is sent.
    if (payload.empty()) {
        return Status::TooLarge;
    }
    return ports_.SendToAgent(message::kServerData, payload);
}

VNL_Messenger::Status VNL_Messenger::SendAppPortMessageToServer(std::uint32_t signature,
                                                                std::int32_t port) {
    SServerPortSpec record(signature, port);
    // The application's signature and port number go together in one record.
    return ports_.SendToAgent(message::kServerPort, record.Serialize());
}

bool VNL_Messenger::SetValueOfElementWithID(std::uint32_t element, std::int32_t value) {
    // The signed value travels as its bit pattern: -1 is sent as 0xFFFFFFFF.
    STwoIntSpec record(element, static_cast<std::uint32_t>(value));
    return SendToAgent(message::kSetElementValue, record.Serialize());
}

bool VNL_Messenger::SetIntValueAsStringOfElementWithID(std::uint32_t element, std::int32_t value) {
    STwoIntSpec record(element, static_cast<std::uint32_t>(value));
    return SendToAgent(message::kSetElementIntAsString, record.Serialize());
}

// Element and index form a two-integer record like the value setters above.
bool VNL_Messenger::RequestSetValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t index) {
    STwoIntSpec record(element, index);
    return SendToAgent(message::kSetRadioGroupValue, record.Serialize());
}

bool VNL_Messenger::RequestPressAXButtonWithID(std::uint32_t element) {
    BareInteger number(element);
    return SendToAgent(message::kPressButton, number.Bytes());
}

bool VNL_Messenger::RequestActivateFCPX(bool reset, bool observeTimecode, bool observeClip) {
    // Each flag becomes 1 or 0 in a three-integer record, in argument order.
    SThreeIntSpec record(reset ? 1 : 0, observeTimecode ? 1 : 0, observeClip ? 1 : 0);
    return SendToAgent(message::kActivateFCPX, record.Serialize());
}

bool VNL_Messenger::RequestResetFCPXPaths() {
    // Messages without parameters send an empty payload.
    return SendToAgent(message::kResetFCPXPaths, {});
}

bool VNL_Messenger::BuildPathToElementWithID(std::uint32_t element) {
    // The element number alone is the payload, as for the press request.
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
    MessengerPorts::Reply reply = ports_.RequestFromAgent(code, payload);
    // A failed send or wait and an empty reply both become nullopt, so callers see a single
    // failure case.
    if (reply.status != Status::Ok || reply.bytes.empty()) {
        return std::nullopt;
    }
    return std::move(reply.bytes);
}

std::optional<Bytes> VNL_Messenger::RequestForElement(std::uint32_t code, std::uint32_t element) {
    BareInteger number(element);
    return Request(code, number.Bytes());
}

bool VNL_Messenger::RequestGlobalMouse(Point& point) {
    SPointSpec reply;
    // point is written only after the reply parses.
    if (!ReadReply(Request(message::kGlobalMouse, {}), reply)) {
        return false;
    }
    point = PointOf(reply);
    return true;
}

bool VNL_Messenger::RequestPositionAndSizeForWindowName(std::string_view windowName, bool partial,
                                                        Point& point, WindowSize& size) {
    // The name and the partial flag go in one request record.
    SWindowRequestSpec request(windowName, partial);
    SPointSizeSpec reply;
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
    // An empty serialized request is not sent and counts as failure.
    if (payload.empty() || !ReadReply(Request(message::kTargetWindowPosition, payload), reply)) {
        return false;
    }
    // index, point and size all come from the same reply and are written together.
    index = reply.index;
    point = PointOf(reply);
    size = SizeOf(reply);
    return true;
}

bool VNL_Messenger::RequestNumberOfElement(std::uint32_t code, std::uint32_t element,
                                           std::uint32_t& number) {
    // Shared by the element queries that differ only in message code.
    SOneIntSpec reply;
    if (!ReadReply(RequestForElement(code, element), reply)) {
        return false;
    }
    number = reply.value;
    return true;
}

bool VNL_Messenger::RequestPointOfElement(std::uint32_t code, std::uint32_t element, Point& point) {
    // Same pattern as the number query, decoding a point record instead.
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
    // The unsigned reply is read back as signed, so 0xFFFFFFFF gives -1, the reverse of the
    // setters.
    value = static_cast<std::int32_t>(number);
    return true;
}

bool VNL_Messenger::RequestStringValueAsIntOfElementWithID(std::uint32_t element,
                                                           std::int32_t& value) {
    std::uint32_t number = 0;
    if (!RequestNumberOfElement(message::kElementStringAsInt, element, number)) {
        return false;
    }
    // Same signed conversion as the value query.
    value = static_cast<std::int32_t>(number);
    return true;
}

bool VNL_Messenger::RequestValueOfRadioGroupWithID(std::uint32_t element, std::uint32_t& index) {
    // No conversion here: the index stays unsigned.
    return RequestNumberOfElement(message::kRadioGroupValue, element, index);
}

bool VNL_Messenger::RequestPositionOfElementWithID(std::uint32_t element, Point& point) {
    // Position and parent position differ only in message code.
    return RequestPointOfElement(message::kElementPosition, element, point);
}

bool VNL_Messenger::RequestParentPositionOfElementWithID(std::uint32_t element, Point& point) {
    return RequestPointOfElement(message::kElementParentPosition, element, point);
}

bool VNL_Messenger::RequestStringValueOfElementAtPath(std::uint32_t /*element*/,
                                                      std::uint32_t /*second*/,
                                                      std::span<const std::string> /*path*/,
                                                      std::string& text) {
    // Nothing is sent to the agent for this call.
    text.clear();
    return false;
}
