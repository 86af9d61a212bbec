/*
 * Builds one constant table of every message, grouped by sender and receiver, from small constexpr
 * helpers that each fill in a MessageInfo, and exposes it through MessageTable() and a lookup by
 * code and sender. The helpers differ only in which fields they fix. OneWay zeroes the reply
 * fields. Request derives the receiver from the sender and takes a reply time-out. The narrower
 * helpers fix the direction, payload kind, sizes and time-outs that a family of rows shares. The
 * table is immutable static data, so readers need no order of calls.
 */
#include "VNLCommon/MessageTable.h"

#include <array>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/VNL_RemoteMessaging.h"

namespace vnl::common {

namespace {

using namespace std::chrono_literals;
using namespace message;
using std::chrono::milliseconds;

// A, G and D name the application, agent and driver in the rows below.
constexpr Program A = Program::Application;
constexpr Program G = Program::Agent;
constexpr Program D = Program::Driver;

// As a maxSize, 0 sets no per-message limit, leaving only the port's cap (see
// MessageInfo::maxSize).
constexpr std::uint32_t kNoLimit = 0;
// The byte count of one 32-bit field, used for BareInteger and Flag payloads and for the status
// reply, which is 7 × 4 = 28 bytes.
constexpr std::uint32_t kIntegerSize = 4;
// 'VEdO' carries the agent port's name, at most 127 characters.
constexpr std::uint32_t kMaxPortNameText = 127;

constexpr MessageInfo OneWay(std::uint32_t code, Program from, Program to, PayloadKind payload,
                             std::uint32_t minSize, std::uint32_t maxSize, milliseconds send) {
    // A zero reply time-out makes IsRequest() false; the reply kind is None and the reply size 0.
    return {code, from, to, payload, minSize, maxSize, send, 0ms, PayloadKind::None, 0};
}

template <class Record>
constexpr MessageInfo FixedRecord(std::uint32_t code, Program from, Program to, milliseconds send) {
    // Least and most are both the record's kWireSize, so a payload of any other length is out of
    // range; Record must expose kWireSize.
    return OneWay(code, from, to, PayloadKind::Record, Record::kWireSize, Record::kWireSize, send);
}

constexpr MessageInfo Request(std::uint32_t code, Program from, PayloadKind payload,
                              std::uint32_t minSize, std::uint32_t maxSize, milliseconds send,
                              milliseconds reply, PayloadKind replyKind, std::uint32_t replySize) {
    // A driver request goes to the agent, and any other sender's request goes to the driver. For
    // example, kStatusRequest from G goes to D, and kGlobalMouse from D goes to G. No
    // driver-to-application request can be written with this helper.
    const Program to = from == D ? G : D;
    return {code, from, to, payload, minSize, maxSize, send, reply, replyKind, replySize};
}

constexpr MessageInfo ApplicationDictionary(std::uint32_t code) {
    // A property list of at least one byte, with no per-message upper bound.
    return OneWay(code, A, D, PayloadKind::PropertyList, 1, kNoLimit, kApplicationSendTimeout);
}

constexpr MessageInfo ApplicationNumber(std::uint32_t code) {
    // Fixed at SOneIntSpec's wire size in both directions of the bound.
    return FixedRecord<SOneIntSpec>(code, A, D, kApplicationSendTimeout);
}

constexpr MessageInfo ElementRequest(std::uint32_t code, std::uint32_t replySize) {
    // A driver-to-agent request carrying one 4-byte element number, sent within 400 ms, with a
    // reply awaited for 500 ms. The caller picks the reply record's size: SOneIntSpec for values,
    // SPointSpec for positions.
    return Request(code, D, PayloadKind::BareInteger, kIntegerSize, kIntegerSize, 400ms, 500ms,
                   PayloadKind::Record, replySize);
}

constexpr MessageInfo AgentOneWay(std::uint32_t code, PayloadKind payload, std::uint32_t minSize,
                                  std::uint32_t maxSize, milliseconds send) {
    // Fixes the direction as driver to agent; the caller supplies payload, sizes and send
    // time-out.
    return OneWay(code, D, G, payload, minSize, maxSize, send);
}

// The long form is 31 address characters, their zero and the 4-byte port, so 36 bytes. The
// matching least is kPortOnlySize, 4 bytes, for the port-only form.
constexpr std::uint32_t kResetSocketMaxSize =
    SResetSocketSpec::kMaxAddressLength + 1 + SResetSocketSpec::kPortOnlySize;

// The element type and count are deduced from the initialisers. kControlState and kServerData each
// appear twice, with different senders, payloads and time-outs; FindMessage tells those rows apart
// by the sender.
constexpr std::array kTable{
    // Application to driver.
    FixedRecord<SPortConnectDisconnectSpec>(kPortConnect, A, D, kApplicationSendTimeout),
    FixedRecord<SPortConnectDisconnectSpec>(kPortDisconnect, A, D, kApplicationSendTimeout),
    FixedRecord<SControlSpec>(kControlState, A, D, kApplicationSendTimeout),
    FixedRecord<SKeysetIndexSpec>(kEditKeyset, A, D, kApplicationSendTimeout),
    FixedRecord<SLayerIndexSpec>(kEditLayer, A, D, kApplicationSendTimeout),
    Request(kRequestCurrentControl, A, PayloadKind::None, 0, 0, kApplicationSendTimeout,
            kApplicationReplyTimeout, PayloadKind::Record, SCurrentControlInfoSpec::kWireSize),
    Request(kConnectStatusRequest, A, PayloadKind::None, 0, 0, kApplicationSendTimeout,
            kApplicationReplyTimeout, PayloadKind::Flag, kIntegerSize),
    ApplicationNumber(kEmulationMode),
    ApplicationNumber(kModifierFunction),
    ApplicationDictionary(kInsertAction),
    ApplicationDictionary(kControlLatch),
    ApplicationDictionary(kControlColor),
    ApplicationDictionary(kControlOffColor),
    ApplicationDictionary(kControlBrightness),
    ApplicationDictionary(kControlUserName),
    ApplicationDictionary(kJogSensitivity),
    ApplicationDictionary(kJoystickSensitivity),
    ApplicationDictionary(kInsertDisplayAction),
    ApplicationDictionary(kAddKeyset),
    ApplicationDictionary(kUpdateKeyset),
    ApplicationDictionary(kDeleteKeyset),
    ApplicationDictionary(kOwnerKeyset),
    ApplicationDictionary(kReverseRBButtons),
    ApplicationDictionary(kAppEthernetPort),
    OneWay(kResetSocket, A, D, PayloadKind::Record, SResetSocketSpec::kPortOnlySize,
           kResetSocketMaxSize, kApplicationSendTimeout),
    ApplicationNumber(kStandaloneKD),
    ApplicationNumber(kStandaloneKDW),
    ApplicationNumber(kStandaloneKDW2),
    ApplicationNumber(kStandaloneKy),
    ApplicationNumber(kTesselKyBank),
    ApplicationNumber(kTesselKyParameterBank),
    ApplicationNumber(kTesselKyActionBank),
    ApplicationDictionary(kTesselKyButtonGroups),
    ApplicationDictionary(kTesselKyLCDButtons),
    OneWay(kTesselKyIgnored, A, D, PayloadKind::None, 0, kNoLimit, kApplicationSendTimeout),

    // Driver to application clients.
    FixedRecord<SControlSpec>(kControlState, D, A, 50ms),
    FixedRecord<SCurrentControlInfoSpec>(kCurrentControl, D, A, 50ms),
    OneWay(kConnectState, D, A, PayloadKind::Flag, kIntegerSize, kIntegerSize, 10ms),
    OneWay(kRawData, D, A, PayloadKind::RawBytes, 1, kNoLimit, 10ms),

    // Driver to agent.
    AgentOneWay(kOnline, PayloadKind::RawBytes, 1, kMaxPortNameText, 50ms),
    AgentOneWay(kServerData, PayloadKind::Record, SServerSpec::kHeaderSize, kNoLimit, 50ms),
    AgentOneWay(kServerPort, PayloadKind::Record, SServerPortSpec::kWireSize,
                SServerPortSpec::kWireSize, 50ms),
    Request(kGlobalMouse, D, PayloadKind::None, 0, 0, 600ms, 1000ms, PayloadKind::Record,
            SPointSpec::kWireSize),
    Request(kWindowPosition, D, PayloadKind::Record, SWindowRequestSpec::kFixedSize, kNoLimit,
            600ms, 1000ms, PayloadKind::Record, SPointSizeSpec::kWireSize),
    Request(kTargetWindowPosition, D, PayloadKind::Record, kIntegerSize, kNoLimit, 100ms, 100ms,
            PayloadKind::Record, STargetPointSizeSpec::kWireSize),
    ElementRequest(kElementValue, SOneIntSpec::kWireSize),
    ElementRequest(kElementStringAsInt, SOneIntSpec::kWireSize),
    ElementRequest(kRadioGroupValue, SOneIntSpec::kWireSize),
    ElementRequest(kElementPosition, SPointSpec::kWireSize),
    ElementRequest(kElementParentPosition, SPointSpec::kWireSize),
    AgentOneWay(kSetElementValue, PayloadKind::Record, STwoIntSpec::kWireSize,
                STwoIntSpec::kWireSize, 500ms),
    AgentOneWay(kSetElementIntAsString, PayloadKind::Record, STwoIntSpec::kWireSize,
                STwoIntSpec::kWireSize, 500ms),
    AgentOneWay(kSetRadioGroupValue, PayloadKind::Record, STwoIntSpec::kWireSize,
                STwoIntSpec::kWireSize, 500ms),
    AgentOneWay(kPressButton, PayloadKind::BareInteger, kIntegerSize, kIntegerSize, 500ms),
    AgentOneWay(kActivateFCPX, PayloadKind::Record, SThreeIntSpec::kWireSize,
                SThreeIntSpec::kWireSize, 500ms),
    AgentOneWay(kResetFCPXPaths, PayloadKind::None, 0, 0, 500ms),
    AgentOneWay(kBuildElementPath, PayloadKind::BareInteger, kIntegerSize, kIntegerSize, 500ms),
    AgentOneWay(kObserveClipSelection, PayloadKind::None, 0, 0, 100ms),
    AgentOneWay(kObserveTimelineTimecode, PayloadKind::None, 0, 0, 100ms),
    AgentOneWay(kStopObserving, PayloadKind::None, 0, 0, 100ms),

    // Agent to driver.
    OneWay(kFCPXClipName, G, D, PayloadKind::Text, 0, kMaxClipNameSize, kAgentTimeout),
    OneWay(kFCPXTimecode, G, D, PayloadKind::Text, 0, kMaxTimecodeSize, kAgentTimeout),
    OneWay(kServerData, G, D, PayloadKind::Record, SServerSpec::kHeaderSize, kNoLimit,
           kAgentTimeout),
    Request(kStatusRequest, G, PayloadKind::None, 0, 0, kAgentTimeout, kAgentTimeout,
            PayloadKind::StatusValues, kStatusValueCount* kIntegerSize),
    OneWay(kAgentLanguage, G, D, PayloadKind::Text, 0, kMaxLanguageCodeSize, kAgentTimeout),
};

}  // namespace

std::span<const MessageInfo> MessageTable() {
    // The span views static storage, so it stays valid for the whole run of the program.
    return kTable;
}

// A linear scan returns the first row that matches both code and sender, or null. For example,
// FindMessage(kCurrentControl, A) is null because only the driver sends kCurrentControl.
const MessageInfo* FindMessage(std::uint32_t code, Program from) {
    for (const MessageInfo& info : kTable) {
        if (info.code == code && info.from == from) {
            return &info;
        }
    }
    return nullptr;
}

}  // namespace vnl::common
