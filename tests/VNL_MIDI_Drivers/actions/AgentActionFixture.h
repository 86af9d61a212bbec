#pragma once
// Actions that ask the background agent: the action bench with the driver's
// messenger on the fixture's executor and the fake agent answering on real
// ports. The bench's services keep the editor observations asked and hand
// every other request to the messenger. Actions run on that executor, as in
// the driver.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "VNLCommon/MessageCodes.h"
#include "VNL_MIDI_Drivers/core/driver/messaging/VNL_Messenger.h"
#include "tests/VNL_MIDI_Drivers/MessengerFixture.h"
#include "tests/VNL_MIDI_Drivers/actions/ActionBench.h"
#include "tests/fixtures/fake_agent/FakeAgent.h"

namespace vnl::action_tests {

class AgentActionFixture : public driver_tests::MessengerFixture, public ActionBench {
  protected:
    void SetUp() override {
        messenger = onLoop([this] {
            return std::make_unique<VNL_Messenger>(
                ActionBench::context, executor, MessengerFixture::clock,
                common::VNL_TesselCFMessagePortName, common::VNL_TesselServerCFMessagePortName);
        });
        ActionBench::context.SetMessenger(messenger.get());
        services.HandOnTo(messenger.get());
        ActionBench::context.SetAgent(&services);
    }
    void TearDown() override {
        ActionBench::context.SetMessenger(nullptr);
        services.HandOnTo(nullptr);
        onLoop([this] {
            model.reset();
            messenger.reset();
            return 0;
        });
    }

    // Runs one event of a control's action on the driver's loop.
    void execute(VNL_DriverAction* action, std::int32_t value,
                 ControlAxis axis = ControlAxis::First) {
        onLoop([&] {
            action->Execute(axis, value, nullptr);
            return 0;
        });
    }

    // Lets the driver's clock run on (a little over the time asked, so that
    // an interval of exactly that time has passed), then runs the master
    // timer once on the driver's loop.
    void tick(double seconds) {
        constexpr double kOver = 0.001;
        ActionBench::clock.advance(std::chrono::duration_cast<runloop::Clock::Duration>(
            std::chrono::duration<double>(seconds + kOver)));
        onLoop([this] {
            timer.TimerTask();
            return 0;
        });
    }

    fixtures::FakeAgent agent;
    std::unique_ptr<VNL_Messenger> messenger;
};

}  // namespace vnl::action_tests
