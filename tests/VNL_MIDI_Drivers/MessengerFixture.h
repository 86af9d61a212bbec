#pragma once
// Messaging tests over real ports: a private port folder, an executor standing
// in for the driver's, a manual clock for the agent's lookup interval, a
// driver context (empty unless the test puts parts in), and onLoop() to run
// driver-side calls on that executor as the driver does.

#include <utility>

#include "VNL_MIDI_Drivers/core/base/context/DriverContext.h"
#include "platform/runloop/ManualClock.h"
#include "tests/fixtures/RunOn.h"
#include "tests/platform/ports/PortFixture.h"

namespace vnl::driver_tests {

class MessengerFixture : public ports::PortFixture {
  protected:
    template <class Work>
    auto onLoop(Work work) {
        return test::runOn(executor, std::move(work));
    }

    runloop::ManualClock clock;
    DriverContext context;
};

}  // namespace vnl::driver_tests
