#pragma once
// The runtime half of the driver object: it owns the master timer, the I/O
// processor, the device's sources, the deferred-response ring and the host's
// sleep state, and carries the four roads between the outside and the I/O
// processor: bytes from the unit (DoHandleInput), MIDI from applications
// (SendIt), MIDI for applications (MIDIToHost) and bytes for the unit
// (MIDIToHardware). Its parts reach it, and one another, through the
// driver's context (Context()).
//
// Threads: the driver keeps one executor thread of its own, the driver I/O
// executor, and everything of the driver runs there: the master timer, the
// transport, the I/O processor. The MIDI server's calls (start, stop, send)
// arrive on the server's thread and are handed over; power notices arrive on
// the power source's thread and are posted. The plug-in carries its own copy
// of the event-loop code, which must only ever drive an event loop of its own.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "VNLCommon/CCircularBuffer.h"
#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/services/HardwareOutput.h"
#include "platform/log/DropReport.h"
#include "platform/log/Log.h"
#include "platform/midi/Types.h"
#include "platform/plist/Value.h"
#include "platform/plist/ValueWatch.h"
#include "platform/runloop/SteadyClock.h"
#include "platform/runloop/Timer.h"

namespace vnl::desktop {
class DesktopBackends;
}
namespace vnl::midi {
class DriverHost;
class PacketList;
}  // namespace vnl::midi
namespace vnl::power {
class PowerSource;
enum class PowerNotice;
}  // namespace vnl::power
namespace vnl::prefs {
class Domain;
}
namespace vnl::runloop {
class Clock;
class Executor;
}  // namespace vnl::runloop

namespace vnl::workspace {
class Workspace;
}

class VNL_Driver_FrontAppObserver;
class VNL_IOProcessor;

class VNLMIDIDriverBase : public HardwareOutput {
  public:
    // preferences: the configuration application's domain (may be null);
    // power: the system's sleep and wake notices (may be null: always awake);
    // manualClock: for tests, a clock the master timer reads instead of the
    // steady clock; the timer then ticks only when its TimerTask is called.
    VNLMIDIDriverBase(vnl::midi::DriverHost& host, std::unique_ptr<vnl::prefs::Domain> preferences,
                      std::unique_ptr<vnl::power::PowerSource> power,
                      const vnl::runloop::Clock* manualClock = nullptr);
    // Destroy the driver from any thread but its own executor's.
    ~VNLMIDIDriverBase() override;
    VNLMIDIDriverBase(const VNLMIDIDriverBase&) = delete;
    VNLMIDIDriverBase& operator=(const VNLMIDIDriverBase&) = delete;

    // Flagged MIDI for applications, received on the public source.
    void MIDIToHost(const std::uint8_t* flagged, std::size_t length);
    // Plain MIDI for the unit, through the driver's Output.
    std::int64_t MIDIToHardware(const std::uint8_t* bytes, std::size_t length) override;
    // Flagged MIDI for applications that must not be sent from the calling
    // code path; it leaves with the next response queued with fireNow.
    void DeferResponse(const std::uint8_t* flagged, std::size_t length, bool fireNow);

    virtual void DoHandleInput(std::uint64_t timestamp, const std::uint8_t* bytes,
                               std::size_t length);
    // The unit's bytes a connection left unread as it ended: counted, under
    // why (before the I/O processor exists, because the driver was not ready).
    void UnitInputLost(std::size_t length);
    // MIDI an application sent to either destination of the device.
    virtual int SendIt(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef destination);
    virtual std::int64_t Output(const std::uint8_t* bytes, std::size_t length) = 0;
    virtual bool OkayToWrite();
    virtual bool IsConnected();
    virtual bool IsHostSleeping();
    // The second half of starting: the I/O processor and the endpoints.
    virtual void CompleteStartup();
    virtual void RequestVNLDeviceID() = 0;
    // The product's I/O processor, built on the driver's context.
    virtual std::unique_ptr<VNL_IOProcessor> MakeIOProcessor();
    // The desktop whose front application chooses the keyset: the session's
    // workspace (DesktopBackends), followed on the driver I/O executor.
    virtual std::unique_ptr<vnl::workspace::Workspace> MakeWorkspace();
    virtual std::string GetBoxName() = 0;
    virtual std::string GetPublicCableName() = 0;
    virtual std::string GetBundleID() = 0;
    virtual std::string GetImageName() = 0;

    // The driver I/O executor.
    vnl::runloop::Executor& IOExecutor() { return *executor_; }
    // The backends of the desktop session the server runs in, found at the
    // first call (on the driver I/O executor).
    vnl::desktop::DesktopBackends& Desktop();
    // What the driver's parts reach one another through.
    DriverContext& Context() { return context_; }
    // The configuration application's preference domain, or null.
    vnl::prefs::Domain* Preferences() { return preferences_.get(); }
    VNL_IOProcessor* IOProcessor() { return ioProcessor_.get(); }
    vnl::midi::DeviceRef Device() const { return device_; }
    // Runs the work on the driver I/O executor and waits for it (at once when
    // called there).
    void RunOnExecutor(const std::function<void()>& work);
    // Ends everything that runs on the driver executor (I/O processor, timers)
    // and stops it. The owner calls it before destroying the driver, and the
    // most derived driver first thing in its destructor: work that ran on the
    // executor while the driver was being destroyed would otherwise call into
    // a half-destroyed object (a virtual call dispatched to a part already
    // gone). Safe to call twice.
    virtual void ShutDown();

  protected:
    // Reads and parses the preference domain once, on a thread of its own, so
    // that the MIDI server's start() never waits for a large stored model;
    // PreferencesRead then runs on the executor with the tree.
    void ReadPreferencesInBackground();
    // The domain's tree is here: the base completes the start-up.
    virtual void PreferencesRead();
    // Told of values while the preferences are read at start, on the reading
    // thread; keeper holds what the watch refers to until the reading ends.
    // Nothing by default.
    virtual vnl::plist::ValueWatch StartPreferencesWatch(std::shared_ptr<void>& keeper);
    // Runs work on the executor unless the driver is shut down by then (from
    // any thread the driver joins before it shuts down).
    void PostToDriver(std::function<void()> work);
    // The tree read at start, moved out for the I/O processor (read now when
    // it was not read yet).
    vnl::plist::Dict TakeStartPreferences();
    // The tree read at start, while PreferencesRead runs.
    const vnl::plist::Dict& StartPreferences() const;
    bool PreferencesWereRead() const { return preferencesWereRead_; }
    // Builds the I/O processor's pending model on a thread of its own and
    // installs it on the executor.
    void BuildModelInBackground();

    bool IsShutDown() const { return shutDown_; }

    vnl::midi::DriverHost& host_;
    // Set the first time the connection comes up and never cleared.
    bool ready_ = false;
    vnl::midi::DeviceRef device_ = vnl::midi::kNoObject;
    vnl::midi::EndpointRef publicSource_ = vnl::midi::kNoObject;
    bool connected_ = false;
    bool hostSleeping_ = false;
    // While an application's MIDI is handled (SendIt): what goes to the unit
    // now is the application's.
    bool writingHostMIDI_ = false;

  private:
    void DeferedResponseCallback();
    void SleepCallBack(vnl::power::PowerNotice notice);
    void FindEndpoints();

    // Declared before everything made on it, so that it outlives its timers and sockets.
    std::unique_ptr<vnl::runloop::Executor> executor_;
    std::unique_ptr<vnl::prefs::Domain> preferences_;
    vnl::common::CCircularBuffer deferredResponses_;
    vnl::log::DropReport droppedResponses_{LOG_WARNING, "responses to applications",
                                           "byte(s) of flagged MIDI"};
    vnl::log::DropReport droppedEarlyInput_{LOG_INFO, "input from the unit", "byte(s)"};
    vnl::runloop::Timer deferredResponseTimer_;
    vnl::runloop::SteadyClock clock_;
    VNLMasterTimer masterTimer_;
    DriverContext context_{&masterTimer_};
    // Made on the executor before the I/O processor, which starts it.
    std::unique_ptr<vnl::desktop::DesktopBackends> desktop_;
    std::unique_ptr<VNL_Driver_FrontAppObserver> frontAppObserver_;
    std::unique_ptr<VNL_IOProcessor> ioProcessor_;
    std::unique_ptr<vnl::power::PowerSource> power_;
    // Posted power notices reach the driver only while this lives.
    std::shared_ptr<VNLMIDIDriverBase*> alive_;
    std::thread preferencesReader_;
    std::mutex readMutex_;
    std::optional<vnl::plist::Dict> readPreferences_;  // guarded by readMutex_
    std::optional<vnl::plist::Dict> startPreferences_;
    bool preferencesWereRead_ = false;
    std::thread modelBuilder_;
    std::unique_ptr<VNL_DriverModelData> builtModel_;  // guarded by readMutex_
    bool shutDown_ = false;
};
