/*
 * Serves the driver's messages by looking each code up in kRoutes. An executor handler answers at
 * once when it has a reply; otherwise a JobMaker builds a Job, and handOver posts it to the
 * accessibility worker and records an Unanswered entry by id. finish answers that entry once,
 * either with the worker's result or, for a request, when its one-shot timer fires with nothing.
 * Closures that come back to the executor hold weak pointers to alive_, so they do nothing once
 * the driver is gone. The repeating timer tells the language and asks the status until each
 * succeeds, and DriverAppeared clears both flags so that happens again.
 */
#include "TesselBackgrounder/CVNL_UserSpaceDriver.h"

#include <algorithm>
#include <future>
#include <utility>

#include "VNLCommon/MessageCodes.h"
#include "VNLCommon/MessageTable.h"
#include "VNLCommon/UFromBuffer.h"
#include "VNLCommon/VNL_RemoteMessaging.h"
#include "platform/ax/DeadlineScope.h"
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
// The status reply carries kStatusValueCount 32-bit values; RequestKTRStatus reads only the first
// two, unit count then channel count.
constexpr std::size_t kStatusReplyBytes = vnl::common::kStatusValueCount * sizeof(std::uint32_t);
// One byte of kMaxLanguageCodeSize is kept for the zero that SendText appends.
constexpr std::size_t kMaxLanguageCodeLength = vnl::common::kMaxLanguageCodeSize - 1;

template <class Record>
Bytes bytesOf(Record record) {
    auto bytes = record.Serialize();
    return Bytes(bytes.begin(), bytes.end());
}

// The identifier of the element a bare element-number payload names.
std::optional<std::string> elementIn(Payload payload) {
    // A payload that does not deserialize gives nullopt here. The Job makers turn that into an
    // empty Job, which MessageCallback refuses.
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
std::chrono::milliseconds budgetFor(const vnl::common::MessageInfo& info) {
    // The multiply runs before the divide on the duration: a request with a 1000 ms reply time-out
    // gets a 750 ms budget.
    auto wait = info.IsRequest() ? info.replyTimeout : info.sendTimeout;
    return wait * kBudgetShareNumerator / kBudgetShareDenominator;
}

template <class Record>
std::optional<Bytes> replyOf(const std::optional<Record>& record) {
    return record ? std::optional(bytesOf(*record)) : std::nullopt;
}

std::optional<Bytes> oneIntOf(const auto& value) {
    // An empty result becomes "no reply". A value is cast to 32 bits unsigned, so −1 is sent as
    // 0xFFFFFFFF.
    return value ? std::optional(oneInt(static_cast<std::uint32_t>(*value))) : std::nullopt;
}

const std::string kQueueFull =
    std::to_string(AccessibilityWorker::kMaxWaiting) + " waited already behind a slow application";
constexpr const char* kTimePassed = "their time passed while earlier ones were served";

}  // namespace

// Searched linearly by code. Only kWindowPosition has both steps: the desktop's frame first, then
// accessibility when the desktop gives none.
const CVNL_UserSpaceDriver::Route CVNL_UserSpaceDriver::kRoutes[] = {
    {message::kGlobalMouse, &CVNL_UserSpaceDriver::GetGlobalMouse, nullptr},
    {message::kWindowPosition, &CVNL_UserSpaceDriver::WindowFrameFromDesktop,
     &CVNL_UserSpaceDriver::WindowPosition},
    {message::kTargetWindowPosition, nullptr, &CVNL_UserSpaceDriver::TargetWindowPosition},
    {message::kElementValue, nullptr, &CVNL_UserSpaceDriver::ElementValue},
    {message::kElementStringAsInt, nullptr, &CVNL_UserSpaceDriver::ElementStringAsInt},
    {message::kRadioGroupValue, nullptr, &CVNL_UserSpaceDriver::RadioGroupValue},
    {message::kElementPosition, nullptr, &CVNL_UserSpaceDriver::ElementPosition},
    {message::kElementParentPosition, nullptr, &CVNL_UserSpaceDriver::ElementParentPosition},
    {message::kSetElementIntAsString, nullptr, &CVNL_UserSpaceDriver::SetElementIntAsString},
    {message::kSetRadioGroupValue, nullptr, &CVNL_UserSpaceDriver::SetRadioGroupValue},
    {message::kPressButton, nullptr, &CVNL_UserSpaceDriver::PressButton},
    {message::kActivateFCPX, nullptr, &CVNL_UserSpaceDriver::ActivateEditor},
    {message::kResetFCPXPaths, nullptr, &CVNL_UserSpaceDriver::ResetEditorPaths},
    {message::kObserveClipSelection, nullptr, &CVNL_UserSpaceDriver::ObserveClipSelection},
    {message::kObserveTimelineTimecode, nullptr, &CVNL_UserSpaceDriver::ObserveTimelineTimecode},
    {message::kStopObserving, nullptr, &CVNL_UserSpaceDriver::StopObserving},
    {message::kServerData, &CVNL_UserSpaceDriver::ServerData, nullptr},
    {message::kServerPort, &CVNL_UserSpaceDriver::ServerPort, nullptr},
};

CVNL_UserSpaceDriver::CVNL_UserSpaceDriver(Context context)
    : context_(context),
      front_(context.workspace.frontApplication()),
      relay_({context.executor, *this, front_, context.preferences}),
      driverPort_(context.executor),
      presence_(context.midi, [this] { DriverAppeared(); }) {
    // The code is cut to kMaxLanguageCodeLength before the worker is given it below.
    language_.setCode(AgentLanguage::FromLocale().substr(0, kMaxLanguageCodeLength));
    // The worker reports what it observes through TellFromWorker, which hands the send to the
    // executor.
    worker_ = std::make_unique<AccessibilityWorker>(AccessibilityWorker::Context{
        context.accessibility, context.clock,
        [this](std::uint32_t code, std::string_view text) { return TellFromWorker(code, text); },
        language_.code(), context.workspace.whyNoWindowFrames()});
    worker_->setFront(front_);
    context_.workspace.setFrontAppHandler([this](const vnl::workspace::AppIdentity& application) {
        front_ = application;
        worker_->setFront(application);
    });
    // The repeating timer drives TimeoutCounter every kTimerInterval, 100 ms.
    timer_ = context_.executor.startRepeating(kTimerInterval, [this] { TimeoutCounter(); });
}

CVNL_UserSpaceDriver::~CVNL_UserSpaceDriver() {
    // The worker is released before any pending answer is given. The map is swapped out first, so
    // a finish that still arrives finds no entry, and each waiting message is answered with
    // nothing exactly once.
    worker_.reset();
    for (auto& [id, waiting] : std::exchange(handedOver_, {}))
        waiting.answer(std::nullopt);
    timer_.cancel();
    context_.workspace.setFrontAppHandler({});
}

CVNL_UserSpaceDriver::Answer CVNL_UserSpaceDriver::AnswerBy(vnl::ports::LocalPort::Reply reply) {
    // std::function needs a copyable callable, so the reply is held through a shared pointer that
    // every copy of the Answer shares.
    auto held = std::make_shared<vnl::ports::LocalPort::Reply>(std::move(reply));
    return [held](std::optional<Bytes> bytes) { held->send(std::move(bytes)); };
}

void CVNL_UserSpaceDriver::MessageCallback(std::uint32_t code, Payload payload, Answer answer) {
    const auto* route = std::ranges::find(kRoutes, code, &Route::code);
    // Codes without a handler here ('VSEV', 'VPth', the driver's on-line
    // notice, unknown ones) change nothing and get no reply.
    const auto* info = FindMessage(code, Program::Driver);
    // Both the route and the message table entry are needed; a code known to only one of them is
    // also answered with nothing.
    if (route == std::end(kRoutes) || info == nullptr) {
        answer(std::nullopt);
        return;
    }
    // A maxSize of 0 means no upper bound; for example, with minSize 4 a 3-byte payload is
    // refused.
    if (payload.size() < info->minSize || (info->maxSize > 0 && payload.size() > info->maxSize)) {
        answer(refuse(code, payload.size()));
        return;
    }
    if (route->onExecutor != nullptr) {
        auto reply = (this->*route->onExecutor)(payload);
        // A reply from the executor handler answers at once. An empty one does too when there is
        // no worker step; with a worker step, the message goes on to the worker.
        if (reply || route->onWorker == nullptr) {
            answer(std::move(reply));
            return;
        }
    }
    Job job = route->onWorker(payload);
    if (!job) {
        answer(refuse(code, payload.size()));
        return;
    }
    handOver(code, std::move(job), std::move(answer));
}

// A request's deadline runs from its arrival, as the driver's wait does, and
// it is answered by then whatever the worker is busy with; a one-way
// command's budget runs from the moment its work starts.
void CVNL_UserSpaceDriver::handOver(std::uint32_t code, Job job, Answer answer) {
    // info is not null here, because MessageCallback checked it before building the job.
    const auto* info = FindMessage(code, Program::Driver);
    const auto budget = budgetFor(*info);
    const bool request = info->IsRequest();
    // Only requests get an absolute deadline. A request that arrives at time t with a 750 ms
    // budget is answered with nothing at t + 750 ms by the timer below. If the worker reaches it
    // after that, the job is skipped and counted as kTimePassed.
    const auto deadline =
        request ? std::optional(context_.clock.now() + budget) : std::nullopt;
    // Ids only grow and key handedOver_, so a late result cannot answer a newer message.
    const std::uint64_t id = nextHandOver_++;
    auto work = [this, job = std::move(job), deadline, budget, id,
                 alive = std::weak_ptr<void>(alive_)](AccessibilityWorker::Desk& desk) {
        Reply reply;
        if (deadline && desk.clock.now() >= *deadline) {
            dropped_.add(1, kTimePassed);
        } else {
            // Accessibility calls are bounded by the request's own deadline, or for a one-way
            // command by its budget from now.
            vnl::ax::DeadlineScope scope(desk.accessibility,
                                         deadline.value_or(desk.clock.now() + budget));
            reply = job(desk);
        }
        // The reply goes back to the executor, where alive_ is checked before finish touches this
        // object.
        context_.executor.post([this, alive, id, reply = std::move(reply)]() mutable {
            if (!alive.expired())
                finish(id, std::move(reply));
        });
    };
    // A full queue is counted and answered with nothing at once, and no entry is recorded.
    if (!worker_->post(std::move(work))) {
        dropped_.add(1, kQueueFull);
        answer(std::nullopt);
        return;
    }
    vnl::runloop::Timer answerBy;
    if (request)
        answerBy = context_.executor.startOneShot(budget, [this, id] { finish(id, std::nullopt); });
    handedOver_.emplace(id, Unanswered{std::move(answer), std::move(answerBy)});
}

void CVNL_UserSpaceDriver::finish(std::uint64_t id, Reply reply) {
    auto found = handedOver_.find(id);
    if (found == handedOver_.end())
        return;
    // The answer is moved out and the entry erased before the call, so any later finish for this
    // id returns early.
    Answer answer = std::move(found->second.answer);
    handedOver_.erase(found);
    answer(std::move(reply));
}

std::optional<Bytes> CVNL_UserSpaceDriver::refuse(std::uint32_t code, std::size_t size) {
    // The log is limited through refusedLog_. The method always returns nullopt, so callers can
    // pass it straight on as the reply.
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
    // The callback lets the relays offer their unsent runs again later. Ok maps to Taken, TimedOut
    // to Later, and any other status to Dropped.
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
    // The driver receives the text zero-terminated.
    bytes.push_back(0);
    return SendMessage(code, bytes) == vnl::ports::Status::Ok;
}

// The driver's port belongs to the executor; the worker waits for the send
// a little, never past what the observation's tick may take.
bool CVNL_UserSpaceDriver::TellFromWorker(std::uint32_t code, std::string_view text) {
    // The promise is shared, so the executor's task can still set it after the worker has stopped
    // waiting. The text is copied because the view may not outlive this call.
    auto told = std::make_shared<std::promise<bool>>();
    auto sent = told->get_future();
    context_.executor.post([this, told, code, text = std::string(text),
                            alive = std::weak_ptr<void>(alive_)] {
        told->set_value(!alive.expired() && SendText(code, text));
    });
    // A send not done within kTellLimit counts as not told, even if the executor sends it
    // afterwards.
    return sent.wait_for(kTellLimit) == std::future_status::ready && sent.get();
}

// A driver that comes up (after the agent, or again: midi-server restarted)
// has a port of its own, may serve another unit, has not heard the interface
// language and has read the stored keysets afresh: everything the agent does
// at its start is done again.
void CVNL_UserSpaceDriver::DriverAppeared() {
    // Clearing both flags makes the next timer ticks tell the language and ask the status again.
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
    // Asked on every 100 ms tick while the driver is present, until a full reply arrives.
    if (presence_.present() && !statusKnown_)
        RequestKTRStatus();
}

bool CVNL_UserSpaceDriver::GetLocale() {
    const std::string& code = language_.code();
    if (!SendText(message::kAgentLanguage, code))
        return false;
    vnl::log::info("told the driver the interface language \"%s\"", code.c_str());
    return true;
}

void CVNL_UserSpaceDriver::RequestKTRStatus() {
    auto reply = driverPort_.request(message::kStatusRequest);
    // A failed or short reply leaves statusKnown_ false, so the next tick asks again.
    if (reply.status != vnl::ports::Status::Ok || reply.bytes.size() < kStatusReplyBytes)
        return;
    // Each 32-bit value is cut to 16 bits.
    unitCount_ = static_cast<std::uint16_t>(vnl::common::UFromBuffer::GetLong(reply.bytes.data()));
    channelCount_ = static_cast<std::uint16_t>(
        vnl::common::UFromBuffer::GetLong(reply.bytes.data() + sizeof(std::uint32_t)));
    statusKnown_ = true;
    vnl::log::info("driver status: %u unit(s), %u channel(s)", unitCount_, channelCount_);
}

std::optional<Bytes> CVNL_UserSpaceDriver::GetGlobalMouse(Payload) {
    return replyOf(AccessibilityRequests::GetGlobalMouse(context_.pointer));
}

// Nothing when the desktop tells no frame for the window: accessibility is
// asked then.
std::optional<Bytes> CVNL_UserSpaceDriver::WindowFrameFromDesktop(Payload payload) {
    vnl::common::SWindowRequestSpec request;
    if (!request.Deserialize(payload))
        return std::nullopt;
    return replyOf(AccessibilityRequests::GetPosAndSizeFromDesktop(
        context_.workspace, request.Name(), request.Partial()));
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::WindowPosition(Payload payload) {
    vnl::common::SWindowRequestSpec request;
    if (!request.Deserialize(payload))
        return {};
    // The name is copied into the job, because the payload's bytes may not outlive the message
    // while the job runs later on the worker.
    return [name = std::string(request.Name()), partial = request.Partial()](auto& desk) {
        return replyOf(desk.requests.GetPosAndSizeForWindowName(name, partial));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::TargetWindowPosition(Payload payload) {
    vnl::common::STargetWindowRequestSpec request;
    if (!request.Deserialize(payload))
        return {};
    // The targets are copied into a vector for the same reason: the job outlives the payload.
    return [targets = std::vector(request.Targets().begin(), request.Targets().end())](
               auto& desk) { return replyOf(desk.requests.GetPosAndSizeForTargetWindow(targets)); };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ElementValue(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) {
        return oneIntOf(desk.requests.GetValueOfElementWithID(element));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ElementStringAsInt(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) {
        return oneIntOf(desk.requests.GetStringValueOfElementWithID(element));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::RadioGroupValue(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) {
        return oneIntOf(desk.requests.GetValueOfAXRadioGroupWithID(element));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ElementPosition(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) {
        return replyOf(desk.requests.GetPositionOfElementWithID(element));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ElementParentPosition(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) {
        return replyOf(desk.requests.GetParentPositionOfElementWithID(element));
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::SetElementIntAsString(Payload payload) {
    vnl::common::STwoIntSpec request;
    if (!request.Deserialize(payload))
        return {};
    return [request](auto& desk) -> Reply {
        desk.requests.SetIntValueAsStringOfElementWithID(
            VNL_C_AXUtils::ElementIdentifier(request.element),
            static_cast<std::int32_t>(request.value));
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::SetRadioGroupValue(Payload payload) {
    vnl::common::STwoIntSpec request;
    if (!request.Deserialize(payload))
        return {};
    return [request](auto& desk) -> Reply {
        desk.requests.SetValueOfAXRadioGroupWithID(
            VNL_C_AXUtils::ElementIdentifier(request.element), request.value);
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::PressButton(Payload payload) {
    auto element = elementIn(payload);
    if (!element)
        return {};
    return [element = *element](auto& desk) -> Reply {
        desk.requests.PressButtonWithID(element);
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ActivateEditor(Payload payload) {
    vnl::common::SThreeIntSpec request;
    if (!request.Deserialize(payload))
        return {};
    return [request](auto& desk) -> Reply {
        // Each of the three numbers counts as true when it is non-zero.
        desk.editor.Activate(request.first != 0, request.second != 0, request.third != 0);
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ResetEditorPaths(Payload) {
    return [](auto& desk) -> Reply {
        desk.editor.Reset();
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ObserveClipSelection(Payload) {
    return [](auto& desk) -> Reply {
        desk.editor.ObserveFCPXClipSelectionChange();
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::ObserveTimelineTimecode(Payload) {
    return [](auto& desk) -> Reply {
        desk.editor.ObserveFCPXTimelineTimecode();
        return std::nullopt;
    };
}

CVNL_UserSpaceDriver::Job CVNL_UserSpaceDriver::StopObserving(Payload) {
    return [](auto& desk) -> Reply {
        desk.editor.Stop();
        return std::nullopt;
    };
}

std::optional<Bytes> CVNL_UserSpaceDriver::ServerData(Payload payload) {
    vnl::common::SServerSpec record;
    // A malformed record is logged as refused. A good one goes to the relay client with its server
    // ID, and the driver gets no reply either way.
    if (!record.Deserialize(payload))
        return refuse(message::kServerData, payload.size());
    relay_.SendToClientWithID(record.ServerID(), record.Bytes());
    return std::nullopt;
}

std::optional<Bytes> CVNL_UserSpaceDriver::ServerPort(Payload payload) {
    vnl::common::SServerPortSpec record;
    // A malformed port record is ignored without a log, unlike ServerData.
    if (record.Deserialize(payload))
        relay_.RemoteSetPortForServerID(record.signature, record.port);
    return std::nullopt;
}
