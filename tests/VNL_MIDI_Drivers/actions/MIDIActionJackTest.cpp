// A MIDI action's message through the whole road, beside a private JACK
// server (run through with_jack.sh): midi-server loads the driver plug-in,
// the driver connects to the unit simulator and reads a stored keyset whose
// M5 key sends a custom note; the simulator presses M5 and a JACK application
// connected to the driver's public port receives the note.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "VNLCommon/ControlGroups.h"
#include "VNLCommon/VNL_KeyStrings.h"
#include "VNL_MIDI_Drivers/model/VNL_DriverControl.h"
#include "tests/VNL_MIDI_Drivers/actions/DriverBesideJack.h"

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using midi::test::eventually;
namespace keys = common;

constexpr std::uint32_t kMKeys = common::Index(common::ControlGroup::MKeys);
constexpr std::uint32_t kNoteKey = 4;  // M5
const Bytes kNote{0x90, 0x3C, 0x7F};

// One keyset whose M5 key sends kNote.
plist::Dict StoredModel() {
    plist::Dict midi;
    midi.set(keys::VNL_Key_ActionType, std::int64_t{0x104});
    midi.set(keys::VNL_Key_MIDIMode, std::int64_t{2});
    midi.set(keys::VNL_Key_MIDIMessage, plist::Data{{0x90, 0x3C, 0xF1}});
    return OneKeyModel(kNoteKey, midi, 0);
}

TEST(MIDIActionJackTest, AKeysNoteReachesAJackApplication) {
    if (!std::getenv("WITH_JACK_INNER")) {
        GTEST_SKIP() << "run through with_jack.sh";
    }
    DriverBesideJack run;
    run.start(StoredModel());
    if (HasFatalFailure()) {
        return;
    }
    auto& sim = run.sim;
    auto& probe = run.probe;

    // The first cycles after a connection can lose a message: press again
    // until the note comes through.
    bool heard = false;
    for (int attempt = 0; attempt < 10 && !heard; ++attempt) {
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 1)));
        ASSERT_TRUE(sim.send(PressOf(kMKeys, kNoteKey, 0)));
        heard = eventually([&] { return midi::test::contains(probe.received(), kNote); }, 500ms);
    }
    EXPECT_TRUE(heard);
    // The release travels after the press: under load it can come a little later.
    EXPECT_TRUE(eventually(
        [&] {
            return midi::test::contains(probe.received(), {0x90, 0x3C, 0x00});
        },
        2000ms));
}

}  // namespace
}  // namespace vnl::driver_tests
