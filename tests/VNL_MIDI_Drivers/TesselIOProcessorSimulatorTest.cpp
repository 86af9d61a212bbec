// The product I/O processor in the driver, against the unit simulator on
// loopback: identification and the host-mode command per connection, the
// acknowledgement flow of the LCD-button units (timed with a manual clock),
// stand-alone mode changes with held messages, what each unit is sent, and
// the reset of the unit's address.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "VNLCommon/VNL_Driver_Constants.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/core/base/context/VNLMasterTimer.h"
#include "VNL_MIDI_Drivers/core/driver/processor/TesselIOProcessor.h"
#include "VNL_MIDI_Drivers/core/driver/runtime/TesselEtherMIDIDriver.h"
#include "VNL_MIDI_Drivers/core/driver/transport/MIDIServerGlue.h"
#include "VNL_MIDI_Drivers/model/Tessel_DriverModelData.h"
#include "platform/log/Log.h"
#include "platform/midi/DriverHost.h"
#include "platform/midi/LocalSystem.h"
#include "platform/power/ManualPowerSource.h"
#include "platform/prefs/MemoryDomain.h"
#include "platform/runloop/Executor.h"
#include "platform/runloop/ManualClock.h"
#include "tests/VNL_MIDI_Drivers/DriverTestBench.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/support/PrivateXdgFolders.h"

namespace vnl::driver_tests {
namespace io_processor_simulator_test {
namespace {

constexpr std::uint8_t MFR = VNL_Driver_Constants::kManufacturerID;
const Bytes kMainIDRequest{0xF0, MFR, 0x25, 0x03, 0xF7};
const Bytes kStandaloneIDRequest{0xF0, MFR, 0x26, 0x01, 0xF7};
const Bytes kKyIDRequest{0xF0, MFR, 0x2D, 0x08, 0xF7};
const Bytes kHostMode{0xF0, MFR, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7};
const Bytes kAcknowledgementOn{0xF0, MFR, 0x26, 0x04, 0x00, 0x07, 0x01, 0xF7};
const Bytes kAcknowledgement{0xF8};
// Written straight to the unit after a step: once it has arrived, everything
// the step wrote has too.
const Bytes kMarker{0xF0, MFR, 0x7F, 0x7F, 0xF7};

Bytes StandaloneReply(std::uint8_t whole, std::uint8_t hundredths) {
    return {0xF0, MFR, 0x26, 0x01, whole, hundredths, 0xF7};
}

// Text for one KDW LCD button: screen data, which the unit acknowledges.
Bytes ScreenData(std::uint8_t button, std::uint8_t a, std::uint8_t b = 0x20) {
    return {0xF0, MFR, 0x26, 0x04, button, 0x03, 0x00, a, b, 0xF7};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class TesselIOProcessorSimulatorTest : public ::testing::Test {
  protected:
    TesselIOProcessorSimulatorTest() { executor.start(); }

    ~TesselIOProcessorSimulatorTest() override {
        destroyDriver();
        executor.stop();
        executor.join();
    }

    // standaloneKey: the preference that picks the connected unit, or none.
    void start(const char* standaloneKey = nullptr) {
        plist::Dict prefs = preferencesFor(sim.port());
        if (standaloneKey) {
            prefs.set(standaloneKey, std::int32_t{1});
        }
        // The driver's master timer reads the test's clock and is ticked by hand.
        auto made = std::make_unique<TesselEtherMIDIDriver>(
            host, std::make_unique<prefs::MemoryDomain>("com.varnel.TesselQV", std::move(prefs)),
            std::make_unique<power::ManualPowerSource>(), &clock);
        driver = made.get();
        glue = std::make_unique<MIDIServerGlue>(std::move(made));
        system.setDriver(kDriverName, glue.get());
        glue->start(host.driverDevices());
        ASSERT_TRUE(eventually([&] { return onLoop([&] { return driver->IsConnected(); }); }));
        // The connection can come up before the driver has made its processor.
        ASSERT_TRUE(eventually([&] {
            processor = onLoop([&] { return dynamic_cast<TesselIOProcessor*>(driver->IOProcessor()); });
            return processor != nullptr;
        })) << "the driver never made its I/O processor";
        ASSERT_TRUE(eventually([&] {
            return onLoop([&] { return !processor->Parts().ModelPending(); });
        })) << "the stored model was never built";
    }

    // The unit answers the stand-alone identity request with this version.
    void answerStandalone(std::uint8_t whole, std::uint8_t hundredths) {
        sim.setAnswers({{kStandaloneIDRequest, StandaloneReply(whole, hundredths)}});
    }

    template <typename F>
    auto onLoop(F&& f) -> std::invoke_result_t<F> {
        std::packaged_task<std::invoke_result_t<F>()> task(std::forward<F>(f));
        auto result = task.get_future();
        driver->IOExecutor().post([&task] { task(); });
        return result.get();
    }

    // One run of the I/O processor's timer work, `step` after the last tick.
    void tick(std::chrono::milliseconds step = 26ms) {
        clock.advance(step);
        onLoop([&] { driver->Context().MasterTimer()->TimerTask(); });
    }

    bool identified() {
        return processor != nullptr &&
               onLoop([&] { return processor->Handshake().IdentityConfirmed(); });
    }
    void identify() {
        tick();
        ASSERT_TRUE(eventually([&] { return identified(); })) << "the unit was not identified";
    }

    void output(const Bytes& bytes) {
        onLoop([&] { processor->CustomQueueOutputMessage(bytes.data(), bytes.size()); });
    }
    // The unit acknowledges; what that releases is expected to arrive.
    Bytes acknowledge(const Bytes& expected) {
        EXPECT_TRUE(sim.send(kAcknowledgement));
        EXPECT_TRUE(sim.waitForSequence(expected, ::vnl::test::kEventBound));
        return received();
    }

    // What the unit received since the last call, in order.
    Bytes received() {
        onLoop([&] { driver->MIDIToHardware(kMarker.data(), kMarker.size()); });
        EXPECT_TRUE(sim.waitForBytes(
            [](const Bytes& b) { return UnitSimulator::find(b, kMarker) != UnitSimulator::npos; },
            2s));
        Bytes all = sim.received();
        sim.clearReceived();
        all.resize(UnitSimulator::find(all, kMarker));
        return all;
    }

    Tessel_DriverModelData* productModel() {
        return dynamic_cast<Tessel_DriverModelData*>(processor->Model());
    }

    std::size_t held() {
        return onLoop([&] { return processor->HeldMessageCount(); });
    }
    bool waiting() {
        return onLoop([&] { return processor->IsWaitingForAcknowledgement(); });
    }

    // The driver opens its message port there, apart from other runs.
    test_support::PrivateXdgFolders folders;
    runloop::Executor executor;
    midi::LocalSystem system{executor};
    midi::DriverHost& host = system.addDriver(kDriverName);
    UnitSimulator sim;
    runloop::ManualClock clock;
    void destroyDriver() {
        if (glue) {
            system.setDriver(kDriverName, nullptr);
            glue.reset();
            driver = nullptr;
        }
    }

    std::unique_ptr<MIDIServerGlue> glue;
    TesselEtherMIDIDriver* driver = nullptr;
    TesselIOProcessor* processor = nullptr;
};

// --- Identification and host mode ----------------------------------------------

TEST_F(TesselIOProcessorSimulatorTest, AnUnansweredIdentityRequestIsLoggedAndAskedAgain) {
    sim.setIdentityReply({});
    log::Capture log;
    start();
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    // The one of the connection, which the unit may still be answering.
    EXPECT_EQ(received(), kMainIDRequest);
    EXPECT_TRUE(onLoop([&] { return processor->IsAwaitingIdentity(); }));

    tick(std::chrono::duration_cast<std::chrono::milliseconds>(IdentityRequestPacing::kAnswerWait));
    tick();
    EXPECT_EQ(received(), kMainIDRequest);
    EXPECT_TRUE(log.contains("has not answered the identity request within 1000 ms"))
        << log.all();

    sim.setIdentityReply(UnitSimulator::defaultIdentityAnswer().reply);
    tick(std::chrono::duration_cast<std::chrono::milliseconds>(IdentityRequestPacing::kAnswerWait));
    ASSERT_TRUE(eventually([&] { return identified(); })) << "the unit was not identified";
    received();
    for (int i = 0; i < 4; ++i) {
        tick(std::chrono::duration_cast<std::chrono::milliseconds>(
            IdentityRequestPacing::kAnswerWait));
    }
    // Identified: the host-mode command once, and no more requests.
    EXPECT_EQ(received(), kHostMode);
}

// A peer that takes the connection and never answers (a unit whose firmware
// hangs, another service on the unit's port): asked again every second for
// as long as it stays silent, over a minute of the driver's time, and told
// in a few lines; the last says how many requests went unanswered, when the
// unit answers at last or when the connection ends.
TEST_F(TesselIOProcessorSimulatorTest, ASilentUnitIsAskedOnAndToldInAFewLines) {
    enum class Ending { Answers, HangsUp };
    for (const Ending ending : {Ending::Answers, Ending::HangsUp}) {
        SCOPED_TRACE(ending == Ending::Answers ? "the unit answers" : "the unit hangs up");
        sim.setIdentityReply({});
        start();
        received();
        log::Capture log;
        constexpr auto kStep = 250ms;
        constexpr auto kMinute = 60s;
        for (auto passed = 0ms; passed < kMinute; passed += kStep) {
            tick(kStep);
        }
        const Bytes asked = received();
        std::size_t requests = 0;
        for (std::size_t at = UnitSimulator::find(asked, kMainIDRequest); at != UnitSimulator::npos;
             at = UnitSimulator::find(asked, kMainIDRequest, at + 1)) {
            ++requests;
        }
        // Once a second, the one of the connection aside.
        EXPECT_GE(requests, 59u);
        EXPECT_LE(requests, 60u);
        const std::string minute = log.all();
        EXPECT_LE(std::count(minute.begin(), minute.end(), '\n'), 3) << minute;
        EXPECT_TRUE(log.contains("has not answered the identity request within 1000 ms")) << minute;
        EXPECT_TRUE(log.contains("has still not answered: ")) << minute;
        const std::uint32_t unanswered =
            onLoop([&] { return driver->IdentityRequests().UnansweredOnConnection(); });
        EXPECT_EQ(unanswered, requests);

        const auto total = [](std::uint32_t requests) {
            return std::to_string(requests) + " identity request(s) went unanswered";
        };
        if (ending == Ending::Answers) {
            // The request it answers is the next one, which the last one
            // left unanswered makes due.
            sim.setIdentityReply(UnitSimulator::defaultIdentityAnswer().reply);
            tick(std::chrono::duration_cast<std::chrono::milliseconds>(
                IdentityRequestPacing::kAnswerWait));
            ASSERT_TRUE(eventually([&] { return identified(); })) << "the unit was not identified";
            EXPECT_TRUE(log.contains("the unit answered after " + total(unanswered + 1)))
                << log.all();
        } else {
            sim.closeConnection();
            EXPECT_TRUE(eventually([&] {
                return log.contains("the connection to the unit ended after " + total(unanswered));
            })) << log.all();
        }
        destroyDriver();
    }
}

TEST_F(TesselIOProcessorSimulatorTest, AReconnectionIdentifiesTheUnitAgainAndRestoresIt) {
    start();
    identify();
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    const Bytes first = received();
    EXPECT_EQ(UnitSimulator::find(first, kHostMode), first.size() - kHostMode.size());

    // The driver reconnects at once and asks the new connection who is there.
    sim.closeConnection();
    ASSERT_TRUE(sim.waitForConnections(2, ::vnl::test::kEventBound));
    ASSERT_TRUE(sim.waitForSequence(kMainIDRequest, ::vnl::test::kEventBound));
    identify();
    for (int i = 0; i < 3; ++i) {
        tick();
    }
    const Bytes second = received();
    const std::size_t hostMode = UnitSimulator::find(second, kHostMode);
    ASSERT_NE(hostMode, UnitSimulator::npos) << "no host-mode command after the reconnection";
    EXPECT_EQ(UnitSimulator::find(second, kHostMode, hostMode + 1), UnitSimulator::npos);
    // The keyset's displays follow the host-mode command: the main LCD lines.
    const Bytes lcdLine{0xF0, MFR, 0x25, 0x43};
    EXPECT_NE(UnitSimulator::find(second, lcdLine, hostMode), UnitSimulator::npos);
    EXPECT_NE(UnitSimulator::find(second, kMainIDRequest), UnitSimulator::npos);
}

TEST_F(TesselIOProcessorSimulatorTest, AnAddressResetMovesToTheNewUnitAndRestoresIt) {
    start();
    identify();
    tick();
    UnitSimulator other;
    EXPECT_FALSE(onLoop([&] {
        processor->HandleResetSocketMessage("127.0.0.1", other.port());
        return processor->Handshake().IdentityConfirmed();
    }));
    ASSERT_TRUE(other.waitForConnections(1, ::vnl::test::kEventBound));
    ASSERT_TRUE(other.waitForSequence(kMainIDRequest, ::vnl::test::kEventBound));
    ASSERT_TRUE(eventually([&] { return identified(); }));
    tick();
    EXPECT_TRUE(other.waitForSequence(kHostMode, ::vnl::test::kEventBound));
    // The new unit knows nothing of the old one's displays: they follow.
    const Bytes lcdLine{0xF0, MFR, 0x25, 0x43};
    EXPECT_TRUE(other.waitForBytes(
        [&](const Bytes& b) {
            const std::size_t hostMode = UnitSimulator::find(b, kHostMode);
            return hostMode != UnitSimulator::npos &&
                   UnitSimulator::find(b, lcdLine, hostMode) != UnitSimulator::npos;
        },
        2s));
}

// --- Acknowledgement flow ------------------------------------------------------

TEST_F(TesselIOProcessorSimulatorTest, AKDWFrom122AcknowledgesEachScreenDataMessage) {
    answerStandalone(1, 22);
    start(common::VNL_Key_StandaloneKDW);
    identify();
    // Acknowledgements on; a stand-alone unit gets no host-mode command.
    tick();
    tick();
    EXPECT_EQ(received(), Join({kMainIDRequest, kStandaloneIDRequest, kAcknowledgementOn}));
    ASSERT_EQ(onLoop([&] { return processor->AcknowledgementMode(); }),
              TesselIOProcessor::kUnitAcknowledges);

    const Bytes lamp{0xB2, 0x46, 0x7F};
    output(Join({ScreenData(0, 'A'), ScreenData(1, 'B'), lamp}));
    EXPECT_EQ(received(), ScreenData(0, 'A'));
    EXPECT_EQ(held(), 2u);

    EXPECT_EQ(acknowledge(ScreenData(1, 'B')), ScreenData(1, 'B'));
    EXPECT_EQ(acknowledge(lamp), lamp);
    EXPECT_FALSE(waiting());
    // Nothing waits now: a stray acknowledgement writes nothing, and what
    // follows goes out at once.
    ASSERT_TRUE(sim.send(kAcknowledgement));
    output(lamp);
    EXPECT_EQ(received(), lamp);
}

TEST_F(TesselIOProcessorSimulatorTest, HeldScreenDataLeavesAfter40msWithoutAnAcknowledgement) {
    struct Case {
        std::uint8_t hundredths;
        std::uint32_t mode;
    };
    // Mode 2 is released by time alone; mode 1 too, when an acknowledgement is lost.
    for (const Case& c : {Case{20, TesselIOProcessor::kTimedRelease},
                          Case{22, TesselIOProcessor::kUnitAcknowledges}}) {
        SCOPED_TRACE(c.hundredths);
        answerStandalone(1, c.hundredths);
        start(common::VNL_Key_StandaloneKDW);
        identify();
        ASSERT_EQ(onLoop([&] { return processor->AcknowledgementMode(); }), c.mode);
        received();

        output(Join({ScreenData(0, 'A'), ScreenData(1, 'B'), ScreenData(2, 'C')}));
        EXPECT_EQ(received(), ScreenData(0, 'A'));
        tick(39ms);
        EXPECT_EQ(received(), Bytes{});
        tick(26ms);  // 65 ms after A
        EXPECT_EQ(received(), ScreenData(1, 'B'));
        tick(40ms);  // exactly 40 ms after B
        EXPECT_EQ(received(), ScreenData(2, 'C'));
        EXPECT_EQ(held(), 0u);

        destroyDriver();
        sim.closeConnection();
    }
}

TEST_F(TesselIOProcessorSimulatorTest, AStandaloneModeChangeNeverStallsHeldMessages) {
    answerStandalone(1, 22);
    start(common::VNL_Key_StandaloneKDW);
    identify();
    received();

    const Bytes lamp{0xB2, 0x46, 0x7F};
    output(Join({ScreenData(0, 'A'), ScreenData(1, 'B'), lamp}));
    EXPECT_EQ(received(), ScreenData(0, 'A'));

    // The application switches to the KDW2: what was held goes on under the
    // new mode's rules instead of waiting for an acknowledgement nobody awaits.
    onLoop([&] { processor->HandleChangeStandaloneKDW2State(true); });
    EXPECT_EQ(received(), ScreenData(1, 'B'));
    EXPECT_TRUE(waiting());
    EXPECT_EQ(acknowledge(lamp), lamp);

    // To the 24-channel unit: held KDW messages mean nothing to it and go;
    // its own messages are not held behind them.
    output(Join({ScreenData(2, 'C'), ScreenData(3, 'D')}));
    EXPECT_EQ(received(), ScreenData(2, 'C'));
    onLoop([&] { processor->HandleChangeStandaloneKyState(true); });
    EXPECT_EQ(held(), 0u);
    output({0x80, 0x00, 0x05});
    EXPECT_EQ(received(), (Bytes{0x80, 0x00, 0x05}));
}

TEST_F(TesselIOProcessorSimulatorTest, AFullQueueDropsTheOldestScreenData) {
    answerStandalone(1, 22);
    start(common::VNL_Key_StandaloneKDW);
    identify();
    received();

    const Bytes lamp{0xB2, 0x46, 0x7F};
    output(ScreenData(0, 'A'));  // written; the unit is now awaited
    output(lamp);
    Bytes many;
    for (std::uint32_t i = 0; i < TesselIOProcessor::kMaxHeldMessages; ++i) {
        const Bytes message =
            ScreenData(1, static_cast<std::uint8_t>(i / 128), static_cast<std::uint8_t>(i % 128));
        many.insert(many.end(), message.begin(), message.end());
    }
    log::Capture log;
    output(many);
    EXPECT_EQ(held(), TesselIOProcessor::kMaxHeldMessages);
    EXPECT_TRUE(
        log.contains("1 message(s) dropped (256 messages wait for an acknowledgement; the "
                     "oldest screen data goes)"))
        << log.all();

    // Released to the main unit all at once: the lamp stayed, the first
    // screen-data message held made room.
    received();
    onLoop([&] { processor->HandleChangeStandaloneKDWState(false); });
    const Bytes released = received();
    EXPECT_EQ(UnitSimulator::find(released, lamp), 0u);
    EXPECT_EQ(UnitSimulator::find(released, ScreenData(1, 0, 0)), UnitSimulator::npos);
    EXPECT_NE(UnitSimulator::find(released, ScreenData(1, 0, 1)), UnitSimulator::npos);
    EXPECT_EQ(released.size(), lamp.size() + (TesselIOProcessor::kMaxHeldMessages - 1) * 10);
}

TEST_F(TesselIOProcessorSimulatorTest, TheTesselKyBankButtonsPickTheBank) {
    sim.setAnswers({{kKyIDRequest, {0xF0, MFR, 0x2D, 0x08, 0x01, 0x00, 0xF7}}});
    start(common::VNL_Key_StandaloneKy);
    identify();
    auto bank = [&] { return onLoop([&] { return productModel()->TesselKyBank(); }); };
    ASSERT_EQ(bank(), 0u);
    // Bank button 3 pressed, then released: both select bank 3.
    ASSERT_TRUE(sim.send({0x80, 0x00, 0x2B}));
    EXPECT_TRUE(eventually([&] { return bank() == 3u; }));
    onLoop([&] { productModel()->SetTesselKyBank(1); });
    ASSERT_TRUE(sim.send({0x80, 0x01, 0x2B}));
    EXPECT_TRUE(eventually([&] { return bank() == 3u; }));
}

// --- What each unit is sent ------------------------------------------------------

TEST_F(TesselIOProcessorSimulatorTest, EachUnitIsSentOnlyWhatItUnderstands) {
    start();
    identify();
    received();

    const Bytes kdLamp{0xB3, 0x07, 0x40};
    const Bytes kdwText = ScreenData(0, 'A');
    const Bytes mainLamp{0xBF, 0x12, 0x05};
    const Bytes mainText{0xF0, MFR, 0x25, 0x43, 0x00, 0x01, 0x41, 0xF7};
    const Bytes kyButton{0x80, 0x00, 0x05};
    const Bytes kyNoteOn{0x90, 0x00, 0x05};
    const Bytes kyLamp{0xF0, MFR, 0x2D, 0x03, 0x28, 0x01, 0xF7};
    const Bytes everything =
        Join({kdLamp, kdwText, mainLamp, mainText, kyButton, kyNoteOn, kyLamp});

    struct Case {
        const char* unit;
        std::function<void(TesselIOProcessor&)> enter;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"main unit", [](TesselIOProcessor& p) { p.HandleChangeStandaloneKDState(false); },
         everything},
        {"KD", [](TesselIOProcessor& p) { p.HandleChangeStandaloneKDState(true); },
         Join({kdLamp, kdwText})},
        // Every message of the buffer, not only the first.
        {"TesselKy", [](TesselIOProcessor& p) { p.HandleChangeStandaloneKyState(true); },
         Join({kyButton, kyLamp})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        onLoop([&] { c.enter(*processor); });
        output(everything);
        EXPECT_EQ(received(), c.expected);
    }

    // A buffer ends at a byte that starts no message, or at a message cut short.
    onLoop([&] { processor->HandleChangeStandaloneKyState(false); });
    output(Join({mainLamp, {0x40, 0x01}, mainLamp}));
    output(Join({mainLamp, {0xBF, 0x12}}));
    EXPECT_EQ(received(), Join({mainLamp, mainLamp}));
}

TEST_F(TesselIOProcessorSimulatorTest, TextFromOutsideReachesTheUnitAsSevenBitASCII) {
    start();
    identify();
    received();
    // As a host application would write it (through the driver's destination).
    output({0xF0, MFR, 0x25, 0x43, 0x00, 0x04, 'C', 0xC3, 0xA9, 'e', 0xF7});
    EXPECT_EQ(received(), (Bytes{0xF0, MFR, 0x25, 0x43, 0x00, 0x04, 'C', '?', '?', 'e', 0xF7}));
}

}  // namespace
}  // namespace io_processor_simulator_test
}  // namespace vnl::driver_tests
