#pragma once
// What the driver's keyset tests on the Wayland compositors share: the unit
// simulator, a private world with the stored keysets, midi-server with the
// plug-in, and the keys of the surface. The compositor, its windows and
// bringing one to the front stay with each test.

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/plist/Value.h"
#include "tests/fixtures/unit_simulator/UnitSimulator.h"
#include "tests/platform/midi/TempFolder.h"
#include "tests/support/DetachedChildren.h"

namespace vnl::driver_tests {

class KeysetsRig {
  public:
    static constexpr std::uint32_t kTappedKey = 0;  // M1
    static constexpr std::uint32_t kMarkKey = 1;    // M2
    static constexpr std::uint32_t kReadyKey = 2;   // M3
    static constexpr int kTaps = 100;
    static constexpr int kTapsThatMustArrive = 99;
    // The three applications' ids: One is known by its signature, Two by
    // its desktop id, Three by its signature.
    static inline const std::string kOne = "org.vnl.test.RecorderOne";
    static inline const std::string kTwo = "org.vnl.test.RecorderTwo";
    static inline const std::string kThree = "org.vnl.test.RecorderThree";

    KeysetsRig() = default;
    KeysetsRig(const KeysetsRig&) = delete;
    KeysetsRig& operator=(const KeysetsRig&) = delete;
    ~KeysetsRig() { stopServer(); }

    // Names the desktop, keeps midi-server off JACK and points the XDG
    // folders at a private root holding the plug-in and the stored keysets.
    bool enter(const char* desktop);
    // Starts midi-server and waits until the driver puts the unit in host
    // mode. Why not, if it did not.
    bool startServer(std::chrono::milliseconds patience, std::string& whyNot);
    void stopServer();

    // Presses and releases an M key on the unit.
    void tap(std::uint32_t key);

    const midi::test::TempFolder& root() const { return root_; }

  private:
    midi::test::TempFolder root_;
    test_support::DetachedChildren detachedServers_;
    fixtures::UnitSimulator sim_;
    bool serverStarted_ = false;
};

}  // namespace vnl::driver_tests
