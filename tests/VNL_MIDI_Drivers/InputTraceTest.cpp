// The input road's trace: silent unless switched on, and when on, one line
// per decoded control and per message it could not place, bounded a second.

#include "VNL_MIDI_Drivers/core/InputTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "VNL_MIDI_Drivers/core/TesselIOProcessor.h"
#include "platform/log/Log.h"

namespace vnl::driver_tests {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A main-unit switch (channel 16, controller 0x12) and a message of no unit.
const Bytes kSwitch = {0xBF, 0x12, 0x3D};
const Bytes kForeign = {0x80, 0x00, 0x05};

std::string TraceOf(bool on, const std::vector<Bytes>& messages) {
    if (on) {
        setenv(InputTrace::kEnvironmentVariable, "1", 1);
    }
    log::Capture capture;
    {
        DriverContext context;
        TesselIOProcessor processor(context, nullptr);
        unsetenv(InputTrace::kEnvironmentVariable);
        for (const Bytes& message : messages)
            processor.ProcessInput(message.data(), message.size());
    }
    return capture.all();
}

TEST(InputTraceTest, IsSilentUnlessTheEnvironmentSwitchesItOn) {
    EXPECT_EQ(TraceOf(false, {kSwitch, kForeign}).find("input:"), std::string::npos);
}

TEST(InputTraceTest, ShowsTheDecodedControlAndWhatItCouldNotPlace) {
    const std::string trace = TraceOf(true, {kSwitch, kForeign});
    EXPECT_NE(trace.find("input: group 14 control 4 value 1 axis 0"), std::string::npos) << trace;
    EXPECT_NE(trace.find("not recognised as a control: 80 00 05"), std::string::npos) << trace;
}

TEST(InputTraceTest, AFloodLeavesAtMostTheLinesOfASecond) {
    const std::string trace = TraceOf(true, std::vector<Bytes>(5000, kSwitch));
    const auto lines = std::count(trace.begin(), trace.end(), '\n');
    EXPECT_GE(lines, static_cast<long>(InputTrace::kLinesPerSecond));
    EXPECT_LE(lines, static_cast<long>(4 * InputTrace::kLinesPerSecond)) << "the trace floods";
}

}  // namespace
}  // namespace vnl::driver_tests
