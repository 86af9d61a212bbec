/*
 * Runs the driver object. The constructor routes power notices onto the executor and starts it.
 * Start-up goes ReadPreferencesInBackground, then PreferencesRead on the executor, then
 * CompleteStartup, which makes the I/O processor, starts its model build and finds the public
 * source. The two background threads hand their results over under readMutex_ and post through
 * PostToDriver, which alive_ guards. ShutDown joins both threads, tears down on the executor and
 * stops it.
 */
#include "VNL_MIDI_Drivers/core/driver/runtime/VNLMIDIDriverBase.h"

#include <chrono>
#include <future>
#include <vector>

#include "VNL_MIDI_Drivers/core/driver/host/UMIDI.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverModelData.h"
#include "platform/desktop/DesktopBackends.h"
#include "platform/log/Log.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/PacketList.h"
#include "platform/power/PowerSource.h"
#include "platform/prefs/Domain.h"
#include "platform/runloop/Executor.h"
#include "platform/workspace/Workspace.h"

namespace {

// Size of the stack buffer SendIt gives PreprocessOutput for the unit-bound bytes of one packet
// list.
constexpr std::size_t kSendItBufferSize = 8192;

}  // namespace

VNLMIDIDriverBase::VNLMIDIDriverBase(vnl::midi::DriverHost& host,
                                     std::unique_ptr<vnl::prefs::Domain> preferences,
                                     std::unique_ptr<vnl::power::PowerSource> power,
                                     const vnl::runloop::Clock* manualClock)
    : host_(host),
      executor_(std::make_unique<vnl::runloop::Executor>()),
      preferences_(std::move(preferences)),
      masterTimer_(VNLMasterTimer::kDriverPeriod, manualClock ? nullptr : executor_.get(),
                   manualClock ? *manualClock : clock_),
      power_(std::move(power)),
      alive_(std::make_shared<VNLMIDIDriverBase*>(this)) {
    context_.SetDriver(this, this);
    if (power_) {
        auto& executor = *executor_;
        std::weak_ptr<VNLMIDIDriverBase*> alive = alive_;
        // The handler captures the executor by reference and only posts, so SleepCallBack always
        // runs on the executor; once alive_ is reset in ShutDown, notices still queued are
        // dropped.
        power_->setHandler([&executor, alive](vnl::power::PowerNotice notice) {
            executor.post([alive, notice] {
                if (auto self = alive.lock()) {
                    (*self)->SleepCallBack(notice);
                }
            });
        });
    }
    executor_->start();
}

VNLMIDIDriverBase::~VNLMIDIDriverBase() {
    // Qualified call: ShutDown's shutDown_ flag makes it a no-op when the derived destructor
    // already ran it.
    VNLMIDIDriverBase::ShutDown();
    context_.SetDriver(nullptr, nullptr);
}

void VNLMIDIDriverBase::ShutDown() {
    if (shutDown_) {
        return;
    }
    if (power_) {
        // An empty handler stops new notices from being posted before the executor stops.
        power_->setHandler({});
    }
    // Its result is posted to the executor, which must still run then.
    if (preferencesReader_.joinable()) {
        preferencesReader_.join();
    }
    // Teardown runs on the executor so it cannot interleave with timer or transport work there;
    // resetting alive_ first makes any PostToDriver work queued later do nothing.
    RunOnExecutor([this] {
        alive_.reset();
        // The builder works on the processor; a start that was under way may
        // have set it going just now.
        if (modelBuilder_.joinable()) {
            modelBuilder_.join();
        }
        // Built on the processor's factories: it goes before them.
        builtModel_.reset();
        deferredResponseTimer_.cancel();
        ioProcessor_.reset();
        context_.SetFrontAppObserver(nullptr);
        frontAppObserver_.reset();
    });
    // shutDown_ is set only after the executor thread has ended.
    executor_->stop();
    executor_->join();
    shutDown_ = true;
}

void VNLMIDIDriverBase::RunOnExecutor(const std::function<void()>& work) {
    // On the executor thread itself, posting and waiting would never return, so the work runs
    // inline.
    if (executor_->isCurrentThread()) {
        work();
        return;
    }
    std::promise<void> done;
    // Capturing by reference is sound because this frame waits on the future until the work has
    // run.
    executor_->post([&] {
        work();
        done.set_value();
    });
    done.get_future().wait();
}

// Each unit in flagged is one flag byte followed by GetLengthForFlag(flag) bytes, and all units
// share one timestamp; with no public source everything is dropped unlogged.
void VNLMIDIDriverBase::MIDIToHost(const std::uint8_t* flagged, std::size_t length) {
    if (publicSource_ == vnl::midi::kNoObject) {
        return;
    }
    vnl::midi::PacketList packets;
    const vnl::midi::Timestamp now = vnl::midi::now();
    std::size_t p = 0;
    while (p < length) {
        const std::size_t n = UMIDI::GetLengthForFlag(flagged[p]);
        // A flag of unknown length ends parsing; the units before it are still delivered.
        if (n == 0) {
            break;
        }
        // E.g. length 5, p 2, n 3: 2 + 1 + 3 = 6 > 5, so the last unit is logged and dropped.
        if (p + 1 + n > length) {
            VNL_LOG_LIMITED(LOG_INFO, "MIDIToHost: a unit of %zu bytes runs past the end; dropped",
                            n);
            break;
        }
        packets.add(now, {flagged + p + 1, n});
        // E.g. a flag giving n 3 at p 0: packet bytes 1 to 3, next flag at 4.
        p += n + 1;
    }
    if (!packets.empty()) {
        host_.received(publicSource_, packets);
    }
}

std::int64_t VNLMIDIDriverBase::MIDIToHardware(const std::uint8_t* bytes, std::size_t length) {
    return Output(bytes, length);
}

void VNLMIDIDriverBase::DeferResponse(const std::uint8_t* flagged, std::size_t length,
                                      bool fireNow) {
    if (length == 0) {
        return;
    }
    // When the ring cannot take the bytes, their count is reported as dropped.
    if (!deferredResponses_.AddBytes(flagged, length)) {
        droppedResponses_.add(length, "too many wait to leave");
    }
    if (fireNow) {
        // A zero-delay one-shot on the executor; without fireNow the bytes wait in the ring for a
        // later call that sets it.
        deferredResponseTimer_ = IOExecutor().startOneShot(
            std::chrono::steady_clock::duration::zero(), [this] { DeferedResponseCallback(); });
    }
}

void VNLMIDIDriverBase::DeferedResponseCallback() {
    // Drains the whole ring in one read and delivers it only if every byte came back.
    const std::size_t n = deferredResponses_.BytesRemaining();
    if (n == 0) {
        return;
    }
    std::vector<std::uint8_t> buffer(n);
    if (deferredResponses_.GetBytes(buffer.data(), n) == n) {
        MIDIToHost(buffer.data(), n);
    }
}

void VNLMIDIDriverBase::DoHandleInput(std::uint64_t, const std::uint8_t* bytes,
                                      std::size_t length) {
    if (ioProcessor_) {
        ioProcessor_->ProcessInput(bytes, length);
        return;
    }
    // The transport holds the unit's bytes back until the I/O processor is
    // there; what reaches this point is of a connection that ended first.
    UnitInputLost(length);
}

void VNLMIDIDriverBase::UnitInputLost(std::size_t length) {
    // The reason depends on whether the I/O processor exists when the loss is counted.
    droppedEarlyInput_.add(length, ioProcessor_ ? "the connection to the unit ended before the "
                                                  "driver read them"
                                                : "the driver is not ready yet");
}

int VNLMIDIDriverBase::SendIt(const vnl::midi::PacketList& packets, vnl::midi::EndpointRef) {
    // Before start-up the packet list's bytes count as host MIDI drops; both paths return -1.
    if (!ioProcessor_) {
        context_.HostMIDIDrops().add(packets.byteCount(), "the driver has not started yet");
        return -1;
    }
    // Whatever reaches the wire from here on, the responders' answers
    // included, is the application's: its losses are counted as host MIDI's.
    writingHostMIDI_ = true;
    std::uint8_t out[kSendItBufferSize];
    // PreprocessOutput returns how many bytes it wrote into out; zero means nothing is queued.
    const std::uint32_t n = ioProcessor_->PreprocessOutput(packets, out, sizeof out);
    if (n != 0) {
        ioProcessor_->CustomQueueOutputMessage(out, n);
    }
    writingHostMIDI_ = false;
    return -1;
}

bool VNLMIDIDriverBase::OkayToWrite() {
    // Writing needs a connection that has come up at least once and a host that is awake.
    return ready_ && !hostSleeping_;
}

bool VNLMIDIDriverBase::IsConnected() {
    return connected_;
}

bool VNLMIDIDriverBase::IsHostSleeping() {
    return hostSleeping_;
}

void VNLMIDIDriverBase::CompleteStartup() {
    // A second start of the same driver object keeps its I/O processor: a
    // second one would register with the master timer a second time.
    if (!frontAppObserver_) {
        // Each part is made only once per driver object, but endpoints are looked up again on
        // every start.
        frontAppObserver_ = std::make_unique<VNL_Driver_FrontAppObserver>(MakeWorkspace());
        context_.SetFrontAppObserver(frontAppObserver_.get());
    }
    if (!ioProcessor_) {
        ioProcessor_ = MakeIOProcessor();
        BuildModelInBackground();
    }
    FindEndpoints();
}

void VNLMIDIDriverBase::FindEndpoints() {
    const auto entities = host_.entities(device_);
    auto firstOf = [](const std::vector<vnl::midi::EndpointRef>& endpoints) {
        return endpoints.empty() ? vnl::midi::kNoObject : endpoints.front();
    };
    // Entity 0 is "Private", entity 1 the public entity for applications.
    publicSource_ =
        entities.size() > 1 ? firstOf(host_.sources(entities[1])) : vnl::midi::kNoObject;
}

void VNLMIDIDriverBase::ReadPreferencesInBackground() {
    // The thread stays joinable until ShutDown joins it, so the domain is read at most once per
    // driver.
    if (preferencesReader_.joinable()) {
        return;
    }
    std::shared_ptr<void> keeper;
    vnl::plist::ValueWatch watch = StartPreferencesWatch(keeper);
    // Moving watch and keeper into the thread keeps what the watch refers to alive until reading
    // ends.
    preferencesReader_ = std::thread([this, watch = std::move(watch), keeper = std::move(keeper)] {
        // A null domain reads as an empty tree.
        vnl::plist::Dict read =
            preferences_ ? preferences_->watchedDictionary(watch) : vnl::plist::Dict{};
        {
            std::lock_guard lock(readMutex_);
            readPreferences_ = std::move(read);
        }
        // The tree is held in startPreferences_ only while PreferencesRead runs; StartPreferences
        // then returns the empty kNone.
        PostToDriver([this] {
            {
                std::lock_guard lock(readMutex_);
                startPreferences_ = std::move(readPreferences_);
                readPreferences_.reset();
            }
            // Set before PreferencesRead, so code it calls already sees PreferencesWereRead true.
            preferencesWereRead_ = true;
            PreferencesRead();
            startPreferences_.reset();
        });
    });
}

vnl::plist::ValueWatch VNLMIDIDriverBase::StartPreferencesWatch(std::shared_ptr<void>&) {
    return {};
}

void VNLMIDIDriverBase::PostToDriver(std::function<void()> work) {
    std::weak_ptr<VNLMIDIDriverBase*> alive = alive_;
    // alive_ is sampled at posting time; work reaching the executor after ShutDown reset it is
    // skipped.
    executor_->post([alive, work = std::move(work)] {
        if (alive.lock()) {
            work();
        }
    });
}

void VNLMIDIDriverBase::BuildModelInBackground() {
    // At most one build per driver: none without a processor or pending model, or once the builder
    // thread exists.
    if (!ioProcessor_ || !ioProcessor_->Parts().ModelPending() || modelBuilder_.joinable()) {
        return;
    }
    VNL_IOProcessor* processor = ioProcessor_.get();
    // The raw processor pointer stays valid because ShutDown joins this thread before it resets
    // ioProcessor_.
    modelBuilder_ = std::thread([this, processor] {
        std::unique_ptr<VNL_DriverModelData> model = processor->BuildPendingModel();
        {
            std::lock_guard lock(readMutex_);
            builtModel_ = std::move(model);
        }
        PostToDriver([this] {
            std::unique_ptr<VNL_DriverModelData> built;
            {
                std::lock_guard lock(readMutex_);
                built = std::move(builtModel_);
            }
            // A model arriving after the processor is gone is discarded with built.
            if (ioProcessor_) {
                ioProcessor_->InstallBuiltModel(std::move(built));
            }
        });
    });
}

void VNLMIDIDriverBase::PreferencesRead() {
    CompleteStartup();
}

const vnl::plist::Dict& VNLMIDIDriverBase::StartPreferences() const {
    // An empty tree with static lifetime, so the returned reference never dangles.
    static const vnl::plist::Dict kNone;
    return startPreferences_ ? *startPreferences_ : kNone;
}

vnl::plist::Dict VNLMIDIDriverBase::TakeStartPreferences() {
    // When nothing is held, because reading has not finished or the tree was taken, the domain is
    // read again on the calling thread; a null domain gives an empty tree.
    if (!startPreferences_) {
        return preferences_ ? preferences_->dictionary() : vnl::plist::Dict{};
    }
    vnl::plist::Dict taken = std::move(*startPreferences_);
    startPreferences_.reset();
    return taken;
}

std::unique_ptr<VNL_IOProcessor> VNLMIDIDriverBase::MakeIOProcessor() {
    // With no processor, BuildModelInBackground returns at once and SendIt drops everything.
    return nullptr;
}

std::unique_ptr<vnl::workspace::Workspace> VNLMIDIDriverBase::MakeWorkspace() {
    return Desktop().makeWorkspace(IOExecutor());
}

vnl::desktop::DesktopBackends& VNLMIDIDriverBase::Desktop() {
    // Created on first use with no lock, so calls must stay on one thread, the executor.
    if (!desktop_) {
        desktop_ = std::make_unique<vnl::desktop::DesktopBackends>(
            vnl::desktop::DesktopSession::find());
    }
    return *desktop_;
}

void VNLMIDIDriverBase::SleepCallBack(vnl::power::PowerNotice notice) {
    // Any other notice leaves hostSleeping_ as it is.
    switch (notice) {
        case vnl::power::PowerNotice::WillSleep:
            hostSleeping_ = true;
            break;
        case vnl::power::PowerNotice::HasPoweredOn:
            hostSleeping_ = false;
            break;
    }
}
