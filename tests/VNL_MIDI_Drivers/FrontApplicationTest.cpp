// The front-application record, the keyset the I/O processor chooses from it,
// edit mode and the termination queue, with the desktop played by the fake
// workspace and held keys recorded by the recording event sink.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/actions/Tessel_DriverStandardActions.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/base/context/VNL_NeedsTermination.h"
#include "VNL_MIDI_Drivers/core/base/protocol/Tessel_Driver_Constants.h"
#include "VNL_MIDI_Drivers/core/driver/output/VNL_EventPoster.h"
#include "VNL_MIDI_Drivers/core/driver/processor/VNL_IOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/VNL_Driver_FrontAppObserver.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "VNL_MIDI_Drivers/model/controls/Tessel_DriverStandardControls.h"
#include "platform/events/RecordingEventSink.h"
#include "platform/log/Log.h"
#include "platform/plist/Value.h"
#include "platform/runloop/ManualClock.h"
#include "platform/workspace/FakeWorkspace.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"

namespace {

namespace keys = vnl::common;
namespace archive = vnl::driver_tests::archive;
using vnl::events::RecordingEventSink;
using vnl::plist::Array;
using vnl::plist::Dict;
using vnl::workspace::AppIdentity;
using vnl::workspace::FakeWorkspace;
using Event = RecordingEventSink::Event;

constexpr std::uint32_t kNoSignature = VNL_Driver_FrontAppObserver::kNoSignature;

std::uint32_t Code(const char* text) {
    return vnl::plist::fourCCFromString(text);
}

// The AppIdentity holds, in order, the bundle id, the signature code, the short version, a name
// that repeats the bundle id, and the pid. Two calls with the same bundle id and the default pid
// 100 describe the same process, so tests pass another pid to bring a new process to the front.
AppIdentity App(const std::string& bundleId, const char* signature = "????",
                const std::string& version = "", pid_t pid = 100) {
    return {bundleId, Code(signature), version, bundleId, pid};
}

// Keyset 0 the default; 1 by signature; 2 and 3 by bundle identifier.
Dict StoredModel() {
    Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    model.set(keys::VNL_Key_Keysets,
              Array{archive::KeysetEntry("Default", "----", ""),
                    archive::KeysetEntry("Editor", "EdIt", ""),
                    archive::KeysetEntry("Viewer", "????", "org.example.Viewer"),
                    archive::KeysetEntry("Final Cut", "????", "com.apple.FinalCut")});
    return model;
}

// A workspace on a machine without a display.
class NoDesktop : public FakeWorkspace {
  public:
    // With available() false the observer has no desktop to follow, which the test below expects
    // to find in the log.
    bool available() const override { return false; }
};

// Holds one key down from press() until it is told to let go, as a key
// sequence does while its button is held.
class HeldKey : public VNL_NeedsTermination {
  public:
    HeldKey(DriverContext* context, VNL_EventPoster& poster, std::uint16_t key)
        : VNL_NeedsTermination(context), poster_(poster), key_(key) {}
    // The key-down is posted on every press, but the termination queue holds the object at most
    // once, as the test with early pressed twice shows.
    void press() {
        poster_.PostKeystroke(key_, 0, true);
        SetNeedsTermination(true);
    }
    // Posts the key-up first, then leaves the rest to the base; afterwards the tests read
    // NeedsTermination as false.
    void PerformTermination() override {
        poster_.PostKeystroke(key_, 0, false);
        VNL_NeedsTermination::PerformTermination();
    }

  private:
    VNL_EventPoster& poster_;
    std::uint16_t key_;
};

// Any note-on is a press of control (data 1) in group (channel); the reports
// to the configuration application are recorded.
class FrontAppIOProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;

    std::optional<ControlEvent> ParseMessage(const std::uint8_t* message,
                                             std::uint32_t length) override {
        // Only a three-byte note-on counts. Its channel becomes the control group and its first
        // data byte the control, the velocity is ignored and the value is always 1.
        if (length != 3 || (message[0] & 0xF0) != 0x90) {
            return std::nullopt;
        }
        return ControlEvent{static_cast<vnl::common::ControlGroup>(message[0] & 0x0F), message[1],
                            1, ControlAxis::First};
    }
    // Records the keyset, layer, group and control of each report, so tests can count the reports
    // and check what entering edit mode chose.
    void SendCurrentControlInfoMessage() override {
        const CurrentControlRecord& current = CurrentControl();
        currentControlReports.push_back(
            {current.keyset, current.layer, current.group, current.control});
    }

    std::vector<std::array<std::uint32_t, 4>> currentControlReports;
};

class FrontApplicationTest : public ::testing::Test {
  protected:
    // The workspace and the event sink are handed to the observer and the poster, which own them
    // from then on. desktop and events keep raw pointers so the tests can drive and read them.
    FrontApplicationTest() {
        context.SetDriverConstants(&constants);
        context.SetControlCreator(&controlFactory);
        context.SetActionCreator(&actionFactory);
        auto workspace = std::make_unique<FakeWorkspace>();
        desktop = workspace.get();
        observer = std::make_unique<VNL_Driver_FrontAppObserver>(std::move(workspace));
        context.SetFrontAppObserver(observer.get());
        auto sink = std::make_unique<RecordingEventSink>();
        events = sink.get();
        poster = std::make_unique<VNL_EventPoster>(std::move(sink));
    }

    // The processor starts the observer with whatever is in front then.
    void start(std::optional<AppIdentity> inFront = std::nullopt) {
        // This has to happen before the processor is built, because building it is when the
        // observer takes its first look.
        if (inFront) {
            desktop->bringToFront(*inFront);
        }
        io = std::make_unique<FrontAppIOProcessor>(context);
        io->Parts().SetModel(std::make_unique<Tessel_DriverModelData>(context, StoredModel()));
    }
    // An activation, then the periodic check.
    void bringToFront(const AppIdentity& application) {
        // A desktop change alone does nothing in the driver. Only CheckForProcessChange reads the
        // observer and may switch keyset or release held keys.
        desktop->bringToFront(application);
        io->CheckForProcessChange();
    }
    std::uint32_t selected() const { return io->Model()->SelectedKeysetIndex(); }
    void pressControl(std::uint8_t group, std::uint8_t control) {
        // The channel nibble carries the group and velocity 0x7F makes it a press. ParseMessage
        // turns it into that control of that group.
        const std::uint8_t message[] = {static_cast<std::uint8_t>(0x90 | group), control, 0x7F};
        io->DispatchInputMessage(message, sizeof message);
    }
    std::vector<Event> keyEvents() const { return events->events(); }

    // The clock is declared before the timer, and the timer before the context that takes &timer,
    // because each is built from the one before. Members are destroyed in reverse, so io goes
    // before poster, observer and the factories.
    vnl::runloop::ManualClock clock;
    VNLMasterTimer timer{VNLMasterTimer::kDriverPeriod, nullptr, clock};
    DriverContext context{&timer};
    Tessel_Driver_Constants constants;
    Tessel_DriverStandardControls controlFactory;
    Tessel_DriverStandardActions actionFactory;
    FakeWorkspace* desktop = nullptr;
    std::unique_ptr<VNL_Driver_FrontAppObserver> observer;
    RecordingEventSink* events = nullptr;
    std::unique_ptr<VNL_EventPoster> poster;
    std::unique_ptr<FrontAppIOProcessor> io;
};

// ---- The record ------------------------------------------------------------

TEST_F(FrontApplicationTest, EachChangeIsReportedOnceWithTheLaterApplicationsValues) {
    std::uint32_t signature = 0;
    std::string bundleId;
    desktop->bringToFront(App("org.example.Editor", "EdIt", "2.1"));
    // observe() starts the observer with the Editor in front, so the first query reports that as a
    // change.
    observer->observe();
    ASSERT_TRUE(CFWorkspace_FrontApplicationSignatureAndID(observer.get(), signature, bundleId))
        << "the first check after start acts";
    EXPECT_EQ(bundleId, "org.example.Editor");
    // No activation has happened since, so the same query returns false.
    EXPECT_FALSE(CFWorkspace_FrontApplicationSignatureAndID(observer.get(), signature, bundleId));

    desktop->bringToFront(App("org.example.Viewer", "VieW", "1.0"));
    desktop->bringToFront(App("org.example.Plain"));
    signature = 0;
    ASSERT_TRUE(CFWorkspace_FrontApplicationSignatureAndID(observer.get(), signature, bundleId));
    EXPECT_EQ(bundleId, "org.example.Plain");
    EXPECT_EQ(signature, kNoSignature) << "nothing kept from the application before";
    std::string version = "stale";
    // Plain has no short version, so the query returns false and leaves the string as it was.
    EXPECT_FALSE(CFWorkspace_FrontApplicationShortVersion(observer.get(), version));
    EXPECT_EQ(version, "stale");
    EXPECT_FALSE(CFWorkspace_FrontApplicationSignatureAndID(observer.get(), signature, bundleId))
        << "two activations are one change";
    // The bundle identifier query does not depend on a pending change and still answers true.
    EXPECT_TRUE(CFWorkspace_FrontApplicationBundleID(observer.get(), bundleId));

    desktop->bringToFront(App(""));  // the desktop itself: no window in front
    // An empty bundle identifier means nothing is in front, so the query fails.
    EXPECT_FALSE(CFWorkspace_FrontApplicationBundleID(observer.get(), bundleId));
}

TEST_F(FrontApplicationTest, AnApplicationRunsWhenAWindowOfItsOwnIsOpen) {
    // The helper has the owner's bundle identifier but the accessibility helper name, and on its
    // own it does not make the application count as running.
    AppIdentity helper = App("org.example.Owner");
    helper.name = VNL_Driver_FrontAppObserver::kAccessibilityHelperName;
    desktop->setRunningApplications({helper, App("org.example.Other")});
    EXPECT_FALSE(IsAplicationRunning(observer.get(), "org.example.Owner", 0))
        << "only the helper carries the identifier";
    desktop->setRunningApplications({helper, App("org.example.Owner")});
    EXPECT_TRUE(IsAplicationRunning(observer.get(), "org.example.Owner", 0));
    // An empty identifier and a null observer both give false.
    EXPECT_FALSE(IsAplicationRunning(observer.get(), "", 0));
    EXPECT_FALSE(IsAplicationRunning(nullptr, "org.example.Owner", 0));
}

TEST_F(FrontApplicationTest, WithoutADesktopTheKeysetStaysAndTheDriverGoesOn) {
    // The fixture's observer is replaced before start, so the processor is built over a workspace
    // without a desktop. The keyset chosen by hand must survive the check.
    observer = std::make_unique<VNL_Driver_FrontAppObserver>(std::make_unique<NoDesktop>());
    context.SetFrontAppObserver(observer.get());
    vnl::log::Capture log;
    start();
    io->Model()->SetSelectedKeysetIndex(1);
    io->CheckForProcessChange();
    EXPECT_EQ(selected(), 1u);
    EXPECT_TRUE(log.contains("no desktop to follow"));
    EXPECT_FALSE(IsAplicationRunning(observer.get(), "org.example.Viewer", 0));
}

// ---- Keyset choice -----------------------------------------------------------

TEST_F(FrontApplicationTest, TheKeysetIsFoundBySignatureElseByBundleIdentifier) {
    // Cases run in order, and each must look like a new front process. Consecutive rows with the
    // same bundle id therefore use distinct pids. Viewer with "VieW" has no keyset for that
    // signature and falls back to its bundle id, giving 2. Viewer with "EdIt" gets 1 because the
    // signature is tried first. Unknown applications get 0.
    start();
    struct Case {
        AppIdentity application;
        std::uint32_t keyset;
    };
    const Case cases[] = {
        {App("org.example.Editor", "EdIt"), 1},
        {App("org.example.Viewer"), 2},
        {App("org.example.Viewer", "VieW", "", 101), 2},  // no keyset of its signature
        {App("org.example.Viewer", "EdIt", "", 102), 1},  // the signature's keyset first
        {App("org.example.Unknown", "Zzzz"), 0},
        {App("org.example.Unknown", "????", "", 101), 0},
        {App("com.apple.FinalCut"), 3},
    };
    for (const Case& c : cases) {
        bringToFront(c.application);
        EXPECT_EQ(selected(), c.keyset) << c.application.bundleId;
    }
}

TEST_F(FrontApplicationTest, NothingToMatchSelectsNothingAndTheFirstRealCheckStillReleases) {
    // The desktop (empty bundle id) is in front at start. The first check finds nothing to match,
    // keeps the keyset 2 chosen by hand and uses up the pending change.
    start(App(""));
    io->Model()->SetSelectedKeysetIndex(2);
    io->CheckForProcessChange();  // the desktop in front: the change is spent
    EXPECT_EQ(selected(), 2u);

    HeldKey key(&context, *poster, 40);
    key.press();
    // Keyset 2 is already selected, yet this first check that finds an application still releases
    // the held key.
    bringToFront(App("org.example.Viewer"));  // keyset 2, already selected
    EXPECT_EQ(selected(), 2u);
    EXPECT_EQ(keyEvents().back(), Event::key(false, 40, 0))
        << "the first check that runs through releases even without a switch";

    key.press();
    // Same bundle id and keyset but pid 200: a different process counts as a change and releases
    // the key again.
    bringToFront(App("org.example.Viewer", "????", "", 200));  // same keyset, another process
    EXPECT_EQ(keyEvents().back(), Event::key(false, 40, 0))
        << "another process in front: released on the same keyset too";
}

TEST_F(FrontApplicationTest, FinalCutProXVersionComesFromItsShortVersion) {
    start();
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"10.4.1", BuiltInProcedureState::kFCPXOtherVersion},
        {"10.2.3", BuiltInProcedureState::kFCPXVersion10_2},
        {"10.3", BuiltInProcedureState::kFCPXVersion10_3},
    };
    pid_t pid = 300;
    // The Editor comes forward between rows, so each row is a fresh activation of keyset 3's
    // application with a new pid. 10.2.3 and 10.3 select their own constants, and 10.4.1 selects
    // the other-version one.
    for (const auto& [version, expected] : cases) {
        bringToFront(App("org.example.Editor", "EdIt"));
        bringToFront(App("com.apple.FinalCut", "????", version, ++pid));
        EXPECT_EQ(io->Services().Procedures().FCPXVersion(), expected) << version;
    }
    // An empty version cannot be read, so the previous value, the 10.3 constant, stays.
    bringToFront(App("com.apple.FinalCut", "????", "", ++pid));
    EXPECT_EQ(io->Services().Procedures().FCPXVersion(), BuiltInProcedureState::kFCPXVersion10_3)
        << "an unreadable version leaves the last one";
}

// ---- Edit mode ---------------------------------------------------------------

TEST_F(FrontApplicationTest, TheConfigurationApplicationShowsTheLastControlsKeyset) {
    start();
    bringToFront(App("com.apple.FinalCut"));
    // Group 2 control 7 is pressed while keyset 3 and layer 0 are selected; edit mode later
    // reports this control.
    pressControl(2, 7);  // on keyset 3, layer 0
    bringToFront(App("org.example.Editor", "EdIt"));
    ASSERT_EQ(selected(), 1u);
    HeldKey key(&context, *poster, 12);
    key.press();

    // Entering edit mode selects the keyset of the last pressed control (3) rather than a match
    // for the application. It sends one report {3, 0, 2, 7} and releases the key held on keyset 1.
    bringToFront(App("TesselQV", "Tesl"));
    EXPECT_TRUE(io->Services().Editor().EditorInFront());
    EXPECT_EQ(selected(), 3u);
    ASSERT_EQ(io->currentControlReports.size(), 1u);
    EXPECT_EQ(io->currentControlReports[0], (std::array<std::uint32_t, 4>{3, 0, 2, 7}));
    EXPECT_EQ(keyEvents().back(), Event::key(false, 12, 0)) << "released on entering edit mode";

    // Another process of the same application keeps edit mode on and sends no second report.
    bringToFront(App("TesselQV", "Tesl", "", 999));  // another window of the application
    EXPECT_TRUE(io->Services().Editor().EditorInFront());
    EXPECT_EQ(io->currentControlReports.size(), 1u);

    // On leaving edit mode the keyset chosen while editing is dropped and the new front
    // application's match (1) is selected. The key pressed in the meantime is released.
    io->Model()->SetSelectedKeysetIndex(2);  // what the application selects while editing
    key.press();
    bringToFront(App("org.example.Editor", "EdIt"));
    EXPECT_FALSE(io->Services().Editor().EditorInFront());
    EXPECT_EQ(selected(), 1u);
    EXPECT_EQ(keyEvents().back(), Event::key(false, 12, 0));
}

// ---- Termination queue -------------------------------------------------------

TEST_F(FrontApplicationTest, AKeyHeldOnOneKeysetIsReleasedWhenTheFrontApplicationChanges) {
    start(App("org.example.Editor", "EdIt"));
    // This check puts keyset 1 in use and uses up the first change before any key is held.
    io->CheckForProcessChange();
    HeldKey shift(&context, *poster, 56);
    HeldKey letter(&context, *poster, 0);
    shift.press();
    letter.press();
    // Each press queued its object once.
    EXPECT_EQ(io->Services().Terminations().Size(), 2u);

    bringToFront(App("org.example.Viewer"));
    EXPECT_EQ(selected(), 2u);
    // Keys are released in queue order, which is the order they were pressed, and the queue ends
    // empty.
    EXPECT_EQ(keyEvents(), (std::vector<Event>{Event::key(true, 56, 0), Event::key(true, 0, 0),
                                               Event::key(false, 56, 0), Event::key(false, 0, 0)}))
        << "released in the order they were held";
    EXPECT_EQ(io->Services().Terminations().Size(), 0u);
    EXPECT_FALSE(shift.NeedsTermination());
}

TEST_F(FrontApplicationTest, AKeyHeldIsReleasedWhenTheNewApplicationSharesTheKeyset) {
    start(App("org.example.First"));
    io->CheckForProcessChange();
    ASSERT_EQ(selected(), 0u);
    HeldKey key(&context, *poster, 7);
    key.press();
    // Second has no keyset and gets keyset 0 like First, so nothing switches, but the change of
    // process still releases the key.
    bringToFront(App("org.example.Second"));
    EXPECT_EQ(selected(), 0u);
    EXPECT_FALSE(key.NeedsTermination());
    EXPECT_EQ(keyEvents().back(), Event::key(false, 7, 0));
}

TEST_F(FrontApplicationTest, EveryKeysetAndLayerSwitchReleasesWhatIsHeld) {
    start(App("org.example.Editor", "EdIt"));
    io->CheckForProcessChange();
    HeldKey key(&context, *poster, 3);

    key.press();
    // Going from layer 0 to 2 is a switch and releases the key. Selecting layer 2 again is no
    // switch and leaves the key held.
    ASSERT_TRUE(io->Model()->SetSelectedLayerIndex(2));
    EXPECT_FALSE(key.NeedsTermination()) << "layer switch";

    key.press();
    ASSERT_TRUE(io->Model()->SetSelectedLayerIndex(2));
    EXPECT_TRUE(key.NeedsTermination()) << "the same layer again switches nothing";

    // A keyset switch made through the model, not by the front application, also releases. The
    // four events are down, up, down, up.
    ASSERT_TRUE(io->Model()->SetSelectedKeysetIndex(3));
    EXPECT_FALSE(key.NeedsTermination()) << "keyset switch chosen by the application";
    EXPECT_EQ(keyEvents().size(), 4u);
}

TEST_F(FrontApplicationTest, AnObjectGoneBeforeTheRunIsNeverReached) {
    start();
    // early lives on the heap so it can be destroyed while it is still queued.
    auto early = std::make_unique<HeldKey>(&context, *poster, 1);
    HeldKey late(&context, *poster, 2);
    early->press();
    late.press();
    // The second press posts another key-down but does not queue early again, so the queue holds
    // two objects.
    early->press();  // already queued: once only
    EXPECT_EQ(io->Services().Terminations().Size(), 2u);
    // early is destroyed while queued and the run must not reach it. Only late is released, giving
    // down 1, down 2, down 1, up 2.
    early.reset();
    io->Services().Terminations().RunTerminator();
    EXPECT_EQ(keyEvents().back(), Event::key(false, 2, 0));
    EXPECT_EQ(keyEvents().size(), 4u);

    late.press();
    // Clearing the flag by hand means the run has nothing to do for late. No key-up follows, so
    // the last event is still its key-down.
    late.SetNeedsTermination(false);  // let go by itself
    io->Services().Terminations().RunTerminator();
    EXPECT_EQ(keyEvents().back(), Event::key(true, 2, 0));
}

// One member of the queue ends another while the queue runs.
class EndsAnother : public VNL_NeedsTermination {
  public:
    // Keeps a reference to the owner of another queued object so it can destroy that object from
    // inside the run.
    EndsAnother(DriverContext* context, std::unique_ptr<HeldKey>& victim)
        : VNL_NeedsTermination(context), victim_(victim) {}
    void PerformTermination() override {
        victim_.reset();
        VNL_NeedsTermination::PerformTermination();
        // Setting the flag again after the base keeps the object in the queue; the test expects a
        // size of 1 after the run.
        SetNeedsTermination(true);  // holds again at once: stays for the next run
    }

  private:
    std::unique_ptr<HeldKey>& victim_;
};

TEST_F(FrontApplicationTest, AnObjectEndedDuringTheRunIsSkipped) {
    start();
    auto victim = std::make_unique<HeldKey>(&context, *poster, 9);
    EndsAnother ender(&context, victim);
    // ender is queued before victim, so ender's termination destroys victim before the run reaches
    // it. The single event is victim's key-down, and only ender stays queued.
    ender.SetNeedsTermination(true);
    victim->press();
    io->Services().Terminations().RunTerminator();
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(keyEvents().size(), 1u) << "the ended object was not called";
    EXPECT_EQ(io->Services().Terminations().Size(), 1u);
    EXPECT_TRUE(ender.NeedsTermination());
}

// ---- Periodic work -----------------------------------------------------------

// Counts what the periodic work asks for instead of doing it.
class PacingIOProcessor : public VNL_IOProcessor {
  public:
    using VNL_IOProcessor::VNL_IOProcessor;
    // Each override only counts, so the test sees how often the timer asks for each piece of work
    // without sending any traffic.
    void SendIDRequest() override { ++idRequests; }
    void SendHostModeCommand() override { ++hostModeCommands; }
    void CheckForProcessChange() override { ++checks; }

    int idRequests = 0;
    int hostModeCommands = 0;
    int checks = 0;
};

class PacingDriver : public vnl::driver_tests::TestDriver {
  public:
    using TestDriver::TestDriver;
    // The driver owns the processor; the raw pointer lets the test read the counts.
    std::unique_ptr<VNL_IOProcessor> MakeIOProcessor() override {
        auto processor = std::make_unique<PacingIOProcessor>(Context());
        pacing = processor.get();
        return processor;
    }
    PacingIOProcessor* pacing = nullptr;
};

class PeriodicWorkTest : public vnl::driver_tests::DriverBench {
  protected:
    // The master timer ticks only when the test runs it.
    void buildPacingDriver() {
        // Given the manual clock, the master timer moves only as runFor moves it. Preferences come
        // from an in-memory domain.
        auto made = std::make_unique<PacingDriver>(
            host,
            std::make_unique<vnl::prefs::MemoryDomain>(
                "com.varnel.TesselQV", vnl::driver_tests::preferencesFor(sim.port())),
            nullptr, &manualClock);
        pacingDriver = made.get();
        adopt(std::move(made));
    }
    // Runs the master timer for a while as the executor would, ticking only
    // where it set a tick; the number of ticks.
    int runFor(double seconds) {
        // Steps the clock to each tick the timer has scheduled, runs TimerTask there and counts
        // the tick, stopping before the first tick past end. The clock then moves to end, so
        // consecutive calls cover adjoining spans. With ticks about 150 ms apart, one second holds
        // six or seven of them, depending on where the first falls.
        return onLoop([this, seconds] {
            VNLMasterTimer& timer = *pacingDriver->Context().MasterTimer();
            const auto end =
                manualClock.now() + std::chrono::duration_cast<vnl::runloop::Clock::Duration>(
                                        std::chrono::duration<double>(seconds));
            int ticks = 0;
            for (auto next = timer.NextTick(); next && *next <= end; next = timer.NextTick()) {
                manualClock.advance(*next - manualClock.now());
                timer.TimerTask();
                ++ticks;
            }
            manualClock.advance(end - manualClock.now());
            return ticks;
        });
    }
    // Identity requests, host-mode commands and front-application checks.
    std::array<int, 3> counts() {
        // The counters are read through onLoop, the same way runFor runs the timer.
        return onLoop([this] {
            const PacingIOProcessor& io = *pacingDriver->pacing;
            return std::array<int, 3>{io.idRequests, io.hostModeCommands, io.checks};
        });
    }
    void confirmIdentity(bool confirmed) {
        onLoop([this, confirmed] {
            // Sets the identity flag directly, as the unit's answer, or a new connection, would.
            pacingDriver->pacing->Handshake().SetIdentityConfirmed(confirmed);
            return 0;
        });
    }

    vnl::runloop::ManualClock manualClock;
    PacingDriver* pacingDriver = nullptr;
};

// Once the unit is identified and in host mode the processor has only the
// front-application check to do, and the timer sleeps between checks.
TEST_F(PeriodicWorkTest, IdentityUntilAnsweredThenHostModeOnceThenOnlyTheFrontApplication) {
    buildPacingDriver();
    startConnected();
    // Until the identity is confirmed, each tick sends an identity request and nothing else. That
    // means at least three in 0.1 s, with host-mode commands and front-application checks still at
    // zero.
    runFor(0.1);
    const int asked = counts()[0];
    EXPECT_GE(asked, 3) << "asked on every run until it answers";
    EXPECT_EQ(counts(), (std::array<int, 3>{asked, 0, 0}));

    confirmIdentity(true);
    // Within 0.04 s of confirmation exactly one host-mode command goes out.
    runFor(0.04);
    EXPECT_EQ(counts(), (std::array<int, 3>{asked, 1, 0}));
    const int ticks = runFor(1.0);
    const int checks = counts()[2];
    EXPECT_GE(checks, 5) << "about every 150 ms";
    EXPECT_LE(checks, 7);
    // Equal tick and check counts mean the timer scheduled no tick that did anything else, so it
    // slept between checks.
    EXPECT_EQ(ticks, checks) << "no tick between checks";
    EXPECT_EQ(counts()[1], 1) << "host mode is never repeated";

    // A new connection: the identity request comes at the short interval.
    confirmIdentity(false);
    runFor(0.04);
    EXPECT_GT(counts()[0], asked);
}

}  // namespace
