// A host application plays its side of the mode A handshake over JACK against
// the driver's public ports (run through with_jack.sh): midi-server loads the
// driver plug-in, which reads a stored keyset in emulation mode A whose M3 key
// is the emulated button of note 0x5E. The host asks for the device, answers
// the surface's challenge with the response the published formula gives, and
// sees the surface confirm; then M3 pressed on the unit simulator reaches the
// host as the emulated button.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/Bounds.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/platform/midi/JackProbe.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using midi::test::eventually;
namespace keys = common;

constexpr std::uint32_t kButtonKey = 2;  // M3
constexpr std::int32_t kModeA = 1;
// A few JACK cycles and the driver's work, on a busy machine.
constexpr int kAttempts = 10;
constexpr auto kAnswerWait = 1000ms;

Bytes Sysex(std::uint8_t command, const Bytes& data) {
    Bytes message{0xF0, 0x00, 0x00, 0x66, 0x14, command};
    message.insert(message.end(), data.begin(), data.end());
    message.push_back(0xF7);
    return message;
}

// What a host computes from the surface's challenge (the published formula).
Bytes ResponseTo(const Bytes& l) {
    return {static_cast<std::uint8_t>(0x7F & (l[0] + (l[1] ^ 0xA) - l[3])),
            static_cast<std::uint8_t>(0x7F & ((l[2] >> 4) ^ (l[0] + l[3]))),
            static_cast<std::uint8_t>(0x7F & ((l[3] - (l[2] << 2)) ^ (l[0] | l[1]))),
            static_cast<std::uint8_t>(0x7F & (l[1] - l[2] + (0xF0 ^ (l[3] << 4))))};
}

// The first message the host received with this head, or none.
std::optional<Bytes> Received(midi::test::JackProbe& probe, const Bytes& head) {
    for (const Bytes& message : probe.received()) {
        if (message.size() >= head.size() &&
            std::equal(head.begin(), head.end(), message.begin())) {
            return message;
        }
    }
    return std::nullopt;
}

TEST(EmulationJackTest, AHostBringsTheSurfaceOnLineAndHearsItsButtons) {
    if (!std::getenv("WITH_JACK_INNER")) {
        GTEST_SKIP() << "run through with_jack.sh";
    }
    plist::Dict button;
    button.set(keys::VNL_Key_ActionType, std::int64_t{0x106});
    button.set(keys::VNL_Key_EmulatedGroupIndex, std::int32_t{0});
    button.set(keys::VNL_Key_EmulatedControlIndex, std::int32_t{3});
    midi::test::TempFolder root;
    fixtures::UnitSimulator sim;
    ASSERT_TRUE(EnterPrivateWorld(root, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim.port(),
                                  StoredMKeysModel({{kButtonKey, button}}, kModeA)));
    ASSERT_EQ(midi::ServerControl::start(vnl::test::kStartBound), midi::Status::Ok);
    struct Quit {
        ~Quit() { midi::ServerControl::quit(); }
    } quit;
    midi::test::JackProbe probe;
    ASSERT_TRUE(probe.ok());
    const std::string publicOut = "Tessel Ethernet:Tessel out";
    ASSERT_TRUE(
        eventually([&] { return jack_port_by_name(probe.client(), publicOut.c_str()); }, 5000ms))
        << "the driver's public entity never appeared in JACK";
    ASSERT_TRUE(midi::test::connectPorts(probe.client(), publicOut, probe.name("in")));
    ASSERT_TRUE(
        midi::test::connectPorts(probe.client(), probe.name("out"), "Tessel Ethernet:Tessel in"));
    ASSERT_TRUE(sim.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7},
                                    ::vnl::test::kEventBound))
        << "the driver never put the unit in host mode";

    // JACK can lose a message in a cycle a client missed (and the first
    // cycles after a connection): every step is sent again until it is
    // answered, as a host does.
    const Bytes queryHead{0xF0, 0x00, 0x00, 0x66, 0x14, 0x01};
    std::optional<Bytes> query;
    for (int attempt = 0; attempt < kAttempts && !query; ++attempt) {
        ASSERT_TRUE(probe.send({0xF0, 0x00, 0x00, 0x66, 0x14, 0x00, 0xF7}));
        eventually([&] { return (query = Received(probe, queryHead)).has_value(); }, kAnswerWait);
    }
    ASSERT_TRUE(query) << "the surface never answered the device query";
    ASSERT_EQ(query->size(), 18u);
    const Bytes serial(query->begin() + 6, query->begin() + 13);
    Bytes reply = serial;
    const Bytes response = ResponseTo(Bytes(query->begin() + 13, query->begin() + 17));
    reply.insert(reply.end(), response.begin(), response.end());
    bool confirmed = false;
    for (int attempt = 0; attempt < kAttempts && !confirmed; ++attempt) {
        ASSERT_TRUE(probe.send(Sysex(0x02, reply)));
        confirmed = eventually(
            [&] { return midi::test::contains(probe.received(), Sysex(0x03, serial)); },
            kAnswerWait);
    }
    EXPECT_TRUE(confirmed) << "the surface never confirmed the connection";
    EXPECT_FALSE(Received(probe, {0xF0, 0x00, 0x00, 0x66, 0x14, 0x04}).has_value())
        << "the surface refused the right response";

    bool heard = false;
    for (int attempt = 0; attempt < kAttempts && !heard; ++attempt) {
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kButtonKey, 1)));
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kButtonKey, 0)));
        heard = eventually(
            [&] {
                return midi::test::contains(probe.received(), {0x90, 0x5E, 0x7F});
            },
            kAnswerWait);
    }
    EXPECT_TRUE(heard) << "the emulated button never reached the host";
}

}  // namespace
}  // namespace vnl::driver_tests
