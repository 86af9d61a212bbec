/*
 * Sets up what the keyset tests on a desktop share: a stored model of four keysets, a private
 * world that holds it, midi-server started against the unit simulator, and taps on the simulated M
 * keys. enter must run before startServer, because it sets the environment and the preference file
 * that the server reads when it starts. serverStarted_ records a successful start. stopServer,
 * which the destructor also runs, uses it to quit the server only once, and only if it was
 * started.
 */
#include "tests/VNL_MIDI_Drivers/actions/KeysetsRig.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/midi/ServerControl.h"
#include "tests/VNL_MIDI_Drivers/actions/MidiServerWorld.h"
#include "tests/fixtures/Bounds.h"

namespace vnl::driver_tests {
namespace {

namespace keys = common;

// Stored key codes and modifier flags.
constexpr std::int64_t kKeyCodeA = 0x00;
constexpr std::int64_t kKeyCodeB = 0x0B;
constexpr std::int64_t kKeyCodeC = 0x08;
constexpr std::int64_t kKeyCodeD = 0x02;
constexpr std::int64_t kKeyCodeX = 0x07;
constexpr std::int64_t kKeyCodeZ = 0x06;
constexpr std::int64_t kShift = 0x20000;
constexpr std::int64_t kKeySequenceAction = 0x102;

// Builds one keystroke action: a single key code with its modifier flags, no delay and no repeat.
plist::Dict KeySequence(std::int64_t keyCode, std::int64_t modifiers) {
    plist::Dict keystroke;
    keystroke.set(keys::VNL_Key_KeyCode, keyCode);
    keystroke.set(keys::VNL_Key_Modifiers, modifiers);
    plist::Dict action;
    action.set(keys::VNL_Key_ActionType, kKeySequenceAction);
    action.set(keys::VNL_Key_Sequence, plist::Array{std::move(keystroke)});
    action.set(keys::VNL_Key_Delay, 0.0);
    action.set(keys::VNL_Key_Repeat, std::int64_t{0});
    return action;
}

// A keyset whose M1 types the key; M2 types d and M3 x in every keyset.
plist::Dict Keyset(const std::string& name, const std::string& signature,
                   const std::string& bundleId, std::int64_t tappedCode, std::int64_t modifiers) {
    // Lays out the three keys through StoredMKeysModel, then keeps only its one keyset and renames
    // it, so every keyset here has the same layers and the same M2 and M3 actions.
    plist::Dict stored =
        StoredMKeysModel({{KeysetsRig::kTappedKey, KeySequence(tappedCode, modifiers)},
                          {KeysetsRig::kMarkKey, KeySequence(kKeyCodeD, 0)},
                          {KeysetsRig::kReadyKey, KeySequence(kKeyCodeX, 0)}});
    plist::Dict keyset = *stored.find(keys::VNL_Key_Keysets)->array()->front().dict();
    keyset.set(keys::VNL_Key_Name, name);
    keyset.set(keys::VNL_Key_Signature, signature);
    // An empty id leaves the key out, so One and Three can be matched only by signature.
    if (!bundleId.empty()) {
        keyset.set(keys::VNL_Key_AppBundleID, bundleId);
    }
    return keyset;
}

// One by signature, Two by desktop id, Three by signature; Default types z.
// M1 types a shifted A, B and C in One, Two and Three.
plist::Dict StoredModel() {
    plist::Dict model;
    model.set(keys::VNL_Key_HasOwnerKeyset, false);
    // Default comes first; each other keyset differs from it only in name, signature, id and the
    // key M1 types.
    model.set(keys::VNL_Key_Keysets,
              plist::Array{Keyset("Default", "----", "", kKeyCodeZ, 0),
                           Keyset("One", "ReC1", "", kKeyCodeA, kShift),
                           Keyset("Two", "????", KeysetsRig::kTwo, kKeyCodeB, kShift),
                           Keyset("Three", "ReC3", "", kKeyCodeC, kShift)});
    return model;
}

}  // namespace

bool KeysetsRig::enter(const char* desktop) {
    setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    // No JACK here: the driver's keys need none.
    setenv("JACK_NO_START_SERVER", "1", 1);
    // With auto-start off, this sets a default server name unique to the process, such as
    // vnl-none-4242 for pid 4242, which names no running JACK server.
    setenv("JACK_DEFAULT_SERVER", ("vnl-none-" + std::to_string(getpid())).c_str(), 1);
    return EnterPrivateWorld(root_, MIDI_SERVER_PATH, VNL_DRIVER_PLUGIN, sim_.port(),
                             StoredModel());
}

bool KeysetsRig::startServer(std::chrono::milliseconds patience, std::string& whyNot) {
    if (midi::ServerControl::start(vnl::test::kStartBound) != midi::Status::Ok) {
        whyNot = "midi-server did not start";
        return false;
    }
    // Set before the wait, so a server whose driver never answers is still quit by stopServer.
    serverStarted_ = true;
    if (!sim_.waitForSequence({0xF0, 0x7D, 0x25, 0x02, 0x01, 0x01, 0x00, 0x00, 0xF7}, patience)) {
        whyNot = "the driver never put the unit in host mode";
        return false;
    }
    return true;
}

void KeysetsRig::stopServer() {
    if (serverStarted_) {
        midi::ServerControl::quit();
        serverStarted_ = false;
    }
}

void KeysetsRig::tap(std::uint32_t key) {
    // Press with value 1, then release with value 0; EXPECT rather than ASSERT records a failed
    // send without leaving the release unsent.
    EXPECT_TRUE(sim_.send(PressOf(kMKeys, key, 1)));
    EXPECT_TRUE(sim_.send(PressOf(kMKeys, key, 0)));
}

}  // namespace vnl::driver_tests
