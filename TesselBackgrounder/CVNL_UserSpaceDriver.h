#pragma once
// The agent's core: answers the driver's messages on the agent's port,
// tells the driver the interface language and asks its status, and runs the
// keysets' local TCP relays on one executor; the work that reaches into other
// applications (the driver's element and window requests, the editor
// observation) runs on the accessibility worker.
//
// Requests that reach into another application run under a deadline short
// of the driver's own wait, and are answered by then whatever the worker is
// still busy with, so a busy application costs the driver unanswered
// requests, never the agent's loop.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>

#include "TesselBackgrounder/AccessibilityWorker.h"
#include "TesselBackgrounder/AgentLanguage.h"
#include "TesselBackgrounder/CServerBackend.h"
#include "TesselBackgrounder/CServerManager.h"
#include "TesselBackgrounder/DriverPort.h"
#include "TesselBackgrounder/DriverPresence.h"
#include "platform/ax/Accessibility.h"
#include "platform/events/EventSink.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/Client.h"
#include "platform/ports/LocalPort.h"
#include "platform/ports/Status.h"
#include "platform/prefs/Domain.h"
#include "platform/runloop/Clock.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/Workspace.h"

class CVNL_UserSpaceDriver : public CServerBackend {
  public:
    struct Context {
        vnl::runloop::Executor& executor;
        const vnl::runloop::Clock& clock;
        vnl::ax::Accessibility* accessibility;  // nullptr: nothing is found
        vnl::workspace::Workspace& workspace;
        vnl::events::EventSink& pointer;
        vnl::midi::Client* midi;  // nullptr: the driver never counts as present
        // The configuration application's domain, for the keysets that ask
        // for a relay; nullptr: no relays until the driver opens one.
        const vnl::prefs::Domain* preferences = nullptr;
    };

    static constexpr auto kTimerInterval = std::chrono::milliseconds(100);
    // How long the editor observation waits for the executor to hand the
    // driver what it read.
    static constexpr auto kTellLimit = AccessibilityWorker::kObservationBudget;

    // How a message from the driver is answered: once, on the executor, when
    // it has been handled; a request's reply, or nothing ("no reply", and
    // what a one-way message gets).
    using Answer = std::function<void(std::optional<vnl::ports::Bytes>)>;

    // Opens the relays and starts the 0.1 s timer on the executor; make it on
    // the executor's thread, after the signals to end are blocked there (the
    // accessibility worker's thread inherits the mask).
    explicit CVNL_UserSpaceDriver(Context context);
    ~CVNL_UserSpaceDriver() override;
    CVNL_UserSpaceDriver(const CVNL_UserSpaceDriver&) = delete;
    CVNL_UserSpaceDriver& operator=(const CVNL_UserSpaceDriver&) = delete;

    // The handler of the agent's port. What reaches into another application
    // is answered once the accessibility worker has done it, a request at
    // the latest by its deadline; the rest at once.
    void MessageCallback(std::uint32_t code, std::span<const std::uint8_t> payload,
                         Answer answer);
    // An Answer through the port's reply.
    static Answer AnswerBy(vnl::ports::LocalPort::Reply reply);
    // One-way to the driver.
    vnl::ports::Status SendMessage(std::uint32_t code, std::span<const std::uint8_t> payload);
    // One timer tick.
    void TimeoutCounter();
    // A run of a relay client's filtered messages, to the driver as one
    // 'VDat' when its port takes it at once; Later when the port is full (the
    // relays offer their waiting runs again once it has room), Dropped when
    // the driver cannot be reached.
    CClientState::Delivery HandleDataFromServer(std::uint32_t targetID,
                                                std::span<const std::uint8_t> bytes) override;

    bool driverPresent() const { return presence_.present(); }
    bool statusKnown() const { return statusKnown_; }
    std::uint16_t unitCount() const { return unitCount_; }
    std::uint16_t channelCount() const { return channelCount_; }
    bool languageSent() const { return languageSent_; }
    const CServerManager& relays() const { return relay_; }

  private:
    using Reply = std::optional<vnl::ports::Bytes>;
    // The part of a message's handling done on the accessibility worker.
    using Job = std::function<Reply(AccessibilityWorker::Desk& desk)>;
    using Handler = Reply (CVNL_UserSpaceDriver::*)(std::span<const std::uint8_t>);
    using JobMaker = Job (*)(std::span<const std::uint8_t>);
    // A code's handling: on the executor, then (when that gave no reply) on
    // the worker; either may be missing. An empty Job: a malformed payload.
    struct Route {
        std::uint32_t code;
        Handler onExecutor;
        JobMaker onWorker;
    };
    static const Route kRoutes[];
    // A message handed to the worker, until it is answered.
    struct Unanswered {
        Answer answer;
        vnl::runloop::Timer deadline;
    };

    void DriverAppeared();
    // Whether the driver's port took the language.
    bool GetLocale();
    void RequestKTRStatus();
    bool SendText(std::uint32_t code, std::string_view text);
    // SendText from the worker's thread, on the executor.
    bool TellFromWorker(std::uint32_t code, std::string_view text);
    Reply refuse(std::uint32_t code, std::size_t size);
    void handOver(std::uint32_t code, Job job, Answer answer);
    void finish(std::uint64_t id, Reply reply);

    Reply GetGlobalMouse(std::span<const std::uint8_t> payload);
    Reply WindowFrameFromDesktop(std::span<const std::uint8_t> payload);
    Reply ServerData(std::span<const std::uint8_t> payload);
    Reply ServerPort(std::span<const std::uint8_t> payload);
    static Job WindowPosition(std::span<const std::uint8_t> payload);
    static Job TargetWindowPosition(std::span<const std::uint8_t> payload);
    static Job ElementValue(std::span<const std::uint8_t> payload);
    static Job ElementStringAsInt(std::span<const std::uint8_t> payload);
    static Job RadioGroupValue(std::span<const std::uint8_t> payload);
    static Job ElementPosition(std::span<const std::uint8_t> payload);
    static Job ElementParentPosition(std::span<const std::uint8_t> payload);
    static Job SetElementIntAsString(std::span<const std::uint8_t> payload);
    static Job SetRadioGroupValue(std::span<const std::uint8_t> payload);
    static Job PressButton(std::span<const std::uint8_t> payload);
    static Job ActivateEditor(std::span<const std::uint8_t> payload);
    static Job ResetEditorPaths(std::span<const std::uint8_t> payload);
    static Job ObserveClipSelection(std::span<const std::uint8_t> payload);
    static Job ObserveTimelineTimecode(std::span<const std::uint8_t> payload);
    static Job StopObserving(std::span<const std::uint8_t> payload);

    Context context_;
    vnl::workspace::AppIdentity front_;
    CServerManager relay_;
    AgentLanguage language_;
    bool languageSent_ = false;
    bool statusKnown_ = false;
    std::uint16_t unitCount_ = 1;
    std::uint16_t channelCount_ = 0;
    DriverPort driverPort_;
    DriverPresence presence_;
    vnl::log::SiteLimiter refusedLog_;
    vnl::log::DropReport dropped_{LOG_WARNING, "agent",
                                  "accessibility message(s) from the driver"};
    std::map<std::uint64_t, Unanswered> handedOver_;
    std::uint64_t nextHandOver_ = 0;
    // What the worker's results reach the executor through: gone with this.
    std::shared_ptr<void> alive_ = std::make_shared<char>();
    vnl::runloop::Timer timer_;
    std::unique_ptr<AccessibilityWorker> worker_;
};
