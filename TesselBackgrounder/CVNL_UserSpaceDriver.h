#pragma once
// The agent's core: answers the driver's messages on the agent's port,
// tells the driver the interface language and asks its status, runs the
// editor observation and the keysets' local TCP relays, all on one executor.
//
// Requests that reach into another application run under a deadline short
// of the driver's own wait, so a busy application costs the driver one
// unanswered request, never the agent's loop.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "TesselBackgrounder/AccessibilityRequests.h"
#include "TesselBackgrounder/AgentLanguage.h"
#include "TesselBackgrounder/CServerBackend.h"
#include "TesselBackgrounder/CServerManager.h"
#include "TesselBackgrounder/DriverPort.h"
#include "TesselBackgrounder/DriverPresence.h"
#include "TesselBackgrounder/EditorObservation.h"
#include "TesselBackgrounder/VNL_C_AXUtils.h"
#include "platform/ax/Accessibility.h"
#include "platform/ax/DeadlineScope.h"
#include "platform/events/EventSink.h"
#include "platform/log/Log.h"
#include "platform/midi/Client.h"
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

    // Opens the relays and starts the 0.1 s timer on the executor; make it on
    // the executor's thread.
    explicit CVNL_UserSpaceDriver(Context context);
    ~CVNL_UserSpaceDriver() override;
    CVNL_UserSpaceDriver(const CVNL_UserSpaceDriver&) = delete;
    CVNL_UserSpaceDriver& operator=(const CVNL_UserSpaceDriver&) = delete;

    // The handler of the agent's port: the reply, or nothing.
    std::optional<vnl::ports::Bytes> MessageCallback(std::uint32_t code,
                                                     std::span<const std::uint8_t> payload);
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
    using Handler = Reply (CVNL_UserSpaceDriver::*)(std::span<const std::uint8_t>);
    struct Route {
        std::uint32_t code;
        Handler handler;
    };
    static const Route kRoutes[];

    void DriverAppeared();
    // Whether the driver's port took the language.
    bool GetLocale();
    void RequestKTRStatus();
    bool SendText(std::uint32_t code, std::string_view text);
    Reply refuse(std::uint32_t code, std::size_t size);

    Reply GlobalMouse(std::span<const std::uint8_t> payload);
    Reply WindowPosition(std::span<const std::uint8_t> payload);
    Reply TargetWindowPosition(std::span<const std::uint8_t> payload);
    Reply ElementValue(std::span<const std::uint8_t> payload);
    Reply ElementStringAsInt(std::span<const std::uint8_t> payload);
    Reply RadioGroupValue(std::span<const std::uint8_t> payload);
    Reply ElementPosition(std::span<const std::uint8_t> payload);
    Reply ElementParentPosition(std::span<const std::uint8_t> payload);
    Reply SetElementIntAsString(std::span<const std::uint8_t> payload);
    Reply SetRadioGroupValue(std::span<const std::uint8_t> payload);
    Reply PressButton(std::span<const std::uint8_t> payload);
    Reply ActivateEditor(std::span<const std::uint8_t> payload);
    Reply ResetEditorPaths(std::span<const std::uint8_t> payload);
    Reply ObserveClipSelection(std::span<const std::uint8_t> payload);
    Reply ObserveTimelineTimecode(std::span<const std::uint8_t> payload);
    Reply StopObserving(std::span<const std::uint8_t> payload);
    Reply ServerData(std::span<const std::uint8_t> payload);
    Reply ServerPort(std::span<const std::uint8_t> payload);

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
    VNL_C_AXUtils search_;
    EditorObservation editor_;
    AccessibilityRequests requests_;
    vnl::log::SiteLimiter refusedLog_;
    vnl::runloop::Timer timer_;
};
