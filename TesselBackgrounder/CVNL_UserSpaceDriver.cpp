#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/UFromBuffer.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"

namespace message = vnl::common::message;
using vnl::common::FindMessage;
using vnl::common::Program;
using vnl::ports::Bytes;
using Payload = std::span<const std::uint8_t>;

namespace {

// Accessibility work answers within this share of the driver's wait, leaving
// the rest for the reply to travel.
constexpr int kBudgetShareNumerator = 3;
constexpr int kBudgetShareDenominator = 4;
// The editor observation's share of one timer period.
constexpr std::chrono::milliseconds kObservationBudget{50};
constexpr std::size_t kStatusReplyBytes = vnl::common::kStatusValueCount * sizeof(std::uint32_t);
constexpr std::size_t kMaxLanguageCodeLength = vnl::common::kMaxLanguageCodeSize - 1;

template <class Record>
Bytes bytesOf(Record record) {
    auto bytes = record.Serialize();
    return Bytes(bytes.begin(), bytes.end());
}

// The identifier of the element a bare element-number payload names.
std::optional<std::string> elementIn(Payload payload) {
    vnl::common::SOneIntSpec number;
    if (!number.Deserialize(payload))
        return std::nullopt;
    return VNL_C_AXUtils::ElementIdentifier(number.value);
}

Bytes oneInt(std::uint32_t value) {
    return bytesOf(vnl::common::SOneIntSpec(value));
}

// How long the work for a message from the driver may take: a share of how
// long the driver waits for it (its reply time-out, else its send time-out).
std::chrono::milliseconds budgetFor(std::uint32_t code) {
    const auto* info = FindMessage(code, Program::Driver);
    if (info == nullptr)
        return {};
    auto wait = info->IsRequest() ? info->replyTimeout : info->sendTimeout;
    return wait * kBudgetShareNumerator / kBudgetShareDenominator;
}

}  // namespace

const CVNL_UserSpaceDriver::Route CVNL_UserSpaceDriver::kRoutes[] = {
    {message::kGlobalMouse, &CVNL_UserSpaceDriver::GlobalMouse},
    {message::kWindowPosition, &CVNL_UserSpaceDriver::WindowPosition},
    {message::kTargetWindowPosition, &CVNL_UserSpaceDriver::TargetWindowPosition},
    {message::kElementValue, &CVNL_UserSpaceDriver::ElementValue},
    {message::kElementStringAsInt, &CVNL_UserSpaceDriver::ElementStringAsInt},
    {message::kRadioGroupValue, &CVNL_UserSpaceDriver::RadioGroupValue},
    {message::kElementPosition, &CVNL_UserSpaceDriver::ElementPosition},
    {message::kElementParentPosition, &CVNL_UserSpaceDriver::ElementParentPosition},
    {message::kSetElementIntAsString, &CVNL_UserSpaceDriver::SetElementIntAsString},
    {message::kSetRadioGroupValue, &CVNL_UserSpaceDriver::SetRadioGroupValue},
    {message::kPressButton, &CVNL_UserSpaceDriver::PressButton},
    {message::kActivateFCPX, &CVNL_UserSpaceDriver::ActivateEditor},
    {message::kResetFCPXPaths, &CVNL_UserSpaceDriver::ResetEditorPaths},
    {message::kObserveClipSelection, &CVNL_UserSpaceDriver::ObserveClipSelection},
    {message::kObserveTimelineTimecode, &CVNL_UserSpaceDriver::ObserveTimelineTimecode},
    {message::kStopObserving, &CVNL_UserSpaceDriver::StopObserving},
    {message::kServerData, &CVNL_UserSpaceDriver::ServerData},
    {message::kServerPort, &CVNL_UserSpaceDriver::ServerPort},
};

CVNL_UserSpaceDriver::CVNL_UserSpaceDriver(Context context)
    : context_(context),
      front_(context.workspace.frontApplication()),
      relay_({context.executor, *this, front_, context.preferences}),
      driverPort_(context.executor),
      presence_(context.midi, [this] { DriverAppeared(); }),
      search_({context.accessibility, front_}),
      editor_({search_, front_,
               [this](std::string_view name) { return SendText(message::kFCPXClipName, name); },
               [this](std::string_view timecode) {
                   return SendText(message::kFCPXTimecode, timecode);
               }}),
      requests_({search_, front_, context.pointer, language_,
                 [this] { return editor_.versionIndex(); }, &context.workspace}) {
    context_.workspace.setFrontAppHandler(
        [this](const vnl::workspace::AppIdentity& application) { front_ = application; });
    timer_ = context_.executor.startRepeating(kTimerInterval, [this] { TimeoutCounter(); });
}

CVNL_UserSpaceDriver::~CVNL_UserSpaceDriver() {
    timer_.cancel();
    context_.workspace.setFrontAppHandler({});
}

std::optional<Bytes> CVNL_UserSpaceDriver::MessageCallback(std::uint32_t code, Payload payload) {
    for (const auto& route : kRoutes) {
        if (route.code != code)
            continue;
        const auto* info = FindMessage(code, Program::Driver);
        if (info != nullptr && (payload.size() < info->minSize ||
                                (info->maxSize > 0 && payload.size() > info->maxSize)))
            return refuse(code, payload.size());
        vnl::ax::DeadlineScope deadline(context_.accessibility,
                                        context_.clock.now() + budgetFor(code));
        return (this->*route.handler)(payload);
    }
    // Codes without a handler here ('VSEV', 'VPth', the driver's on-line
    // notice, unknown ones) change nothing and get no reply.
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::refuse(std::uint32_t code, std::size_t size) {
    vnl::log::limited(refusedLog_, LOG_WARNING,
                      "dropped a malformed message %08x from the driver (%zu bytes)", code, size);
    return std::nullopt;
}

vnl::ports::Status CVNL_UserSpaceDriver::SendMessage(std::uint32_t code, Payload payload) {
    return driverPort_.send(code, payload);
}

CClientState::Delivery CVNL_UserSpaceDriver::HandleDataFromServer(
    std::uint32_t targetID, std::span<const std::uint8_t> bytes) {
    vnl::common::SServerSpec record(targetID, bytes);
    switch (driverPort_.offerRelayData(record.Serialize(), [this] { relay_.OfferUnsent(); })) {
        case vnl::ports::Status::Ok:
            return CClientState::Delivery::Taken;
        case vnl::ports::Status::TimedOut:
            return CClientState::Delivery::Later;
        default:
            return CClientState::Delivery::Dropped;
    }
}

bool CVNL_UserSpaceDriver::SendText(std::uint32_t code, std::string_view text) {
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return SendMessage(code, bytes) == vnl::ports::Status::Ok;
}

// A driver that comes up (after the agent, or again: midi-server restarted)
// has a port of its own, may serve another unit, has not heard the interface
// language and has read the stored keysets afresh: everything the agent does
// at its start is done again.
void CVNL_UserSpaceDriver::DriverAppeared() {
    driverPort_.lookUp();
    statusKnown_ = false;
    languageSent_ = false;
    relay_.OpenStoredRelays();
}

void CVNL_UserSpaceDriver::TimeoutCounter() {
    // Once per run while no driver is seen; to a driver that is, until its
    // port takes it (the driver's device appears before its port opens).
    if (!languageSent_)
        languageSent_ = GetLocale() || !presence_.present();
    if (context_.accessibility != nullptr) {
        // Nothing here observes changes, but the bus's notices must not pile up.
        context_.accessibility->deliverChanges();
        vnl::ax::DeadlineScope deadline(context_.accessibility,
                                        context_.clock.now() + kObservationBudget);
        editor_.Tick();
    }
    if (presence_.present() && !statusKnown_)
        RequestKTRStatus();
}

bool CVNL_UserSpaceDriver::GetLocale() {
    std::string code = AgentLanguage::FromLocale().substr(0, kMaxLanguageCodeLength);
    language_.setCode(code);
    if (!SendText(message::kAgentLanguage, code))
        return false;
    vnl::log::info("told the driver the interface language \"%s\"", code.c_str());
    return true;
}

void CVNL_UserSpaceDriver::RequestKTRStatus() {
    auto reply = driverPort_.request(message::kStatusRequest);
    if (reply.status != vnl::ports::Status::Ok || reply.bytes.size() < kStatusReplyBytes)
        return;
    unitCount_ = static_cast<std::uint16_t>(vnl::common::UFromBuffer::GetLong(reply.bytes.data()));
    channelCount_ = static_cast<std::uint16_t>(
        vnl::common::UFromBuffer::GetLong(reply.bytes.data() + sizeof(std::uint32_t)));
    statusKnown_ = true;
    vnl::log::info("driver status: %u unit(s), %u channel(s)", unitCount_, channelCount_);
}

std::optional<Bytes> CVNL_UserSpaceDriver::GlobalMouse(Payload) {
    auto pointer = requests_.GetGlobalMouse();
    return pointer ? std::optional(bytesOf(*pointer)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::WindowPosition(Payload payload) {
    vnl::common::SWindowRequestSpec request;
    if (!request.Deserialize(payload))
        return refuse(message::kWindowPosition, payload.size());
    auto frame = requests_.GetPosAndSizeForWindowName(request.Name(), request.Partial());
    return frame ? std::optional(bytesOf(*frame)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::TargetWindowPosition(Payload payload) {
    vnl::common::STargetWindowRequestSpec request;
    if (!request.Deserialize(payload))
        return refuse(message::kTargetWindowPosition, payload.size());
    auto match = requests_.GetPosAndSizeForTargetWindow(request.Targets());
    return match ? std::optional(bytesOf(*match)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ElementValue(Payload payload) {
    auto element = elementIn(payload);
    auto value = element ? requests_.GetValueOfElementWithID(*element) : std::nullopt;
    return value ? std::optional(oneInt(static_cast<std::uint32_t>(*value))) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ElementStringAsInt(Payload payload) {
    auto element = elementIn(payload);
    auto value = element ? requests_.GetStringValueOfElementWithID(*element) : std::nullopt;
    return value ? std::optional(oneInt(static_cast<std::uint32_t>(*value))) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::RadioGroupValue(Payload payload) {
    auto element = elementIn(payload);
    auto index = element ? requests_.GetValueOfAXRadioGroupWithID(*element) : std::nullopt;
    return index ? std::optional(oneInt(*index)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ElementPosition(Payload payload) {
    auto element = elementIn(payload);
    auto point = element ? requests_.GetPositionOfElementWithID(*element) : std::nullopt;
    return point ? std::optional(bytesOf(*point)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ElementParentPosition(Payload payload) {
    auto element = elementIn(payload);
    auto point = element ? requests_.GetParentPositionOfElementWithID(*element) : std::nullopt;
    return point ? std::optional(bytesOf(*point)) : std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::SetElementIntAsString(Payload payload) {
    vnl::common::STwoIntSpec request;
    if (request.Deserialize(payload)) {
        requests_.SetIntValueAsStringOfElementWithID(
            VNL_C_AXUtils::ElementIdentifier(request.element),
            static_cast<std::int32_t>(request.value));
    }
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::SetRadioGroupValue(Payload payload) {
    vnl::common::STwoIntSpec request;
    if (request.Deserialize(payload)) {
        requests_.SetValueOfAXRadioGroupWithID(VNL_C_AXUtils::ElementIdentifier(request.element),
                                               request.value);
    }
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::PressButton(Payload payload) {
    if (auto element = elementIn(payload))
        requests_.PressButtonWithID(*element);
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ActivateEditor(Payload payload) {
    vnl::common::SThreeIntSpec request;
    if (request.Deserialize(payload))
        editor_.Activate(request.first != 0, request.second != 0, request.third != 0);
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ResetEditorPaths(Payload) {
    editor_.Reset();
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ObserveClipSelection(Payload) {
    editor_.ObserveFCPXClipSelectionChange();
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ObserveTimelineTimecode(Payload) {
    editor_.ObserveFCPXTimelineTimecode();
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::StopObserving(Payload) {
    editor_.Stop();
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ServerData(Payload payload) {
    vnl::common::SServerSpec record;
    if (!record.Deserialize(payload))
        return refuse(message::kServerData, payload.size());
    relay_.SendToClientWithID(record.ServerID(), record.Bytes());
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ServerPort(Payload payload) {
    vnl::common::SServerPortSpec record;
    if (record.Deserialize(payload))
        relay_.RemoteSetPortForServerID(record.signature, record.port);
    return std::nullopt;
}
