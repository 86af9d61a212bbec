#pragma once
// The recording windows of the keyset tests' three applications on a
// Wayland compositor, native and X, and the keys of the surface typed into
// them: what the tests on sway and GNOME share. Bringing a window to the
// front is the compositor's, and stays with each test.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/VNL_MIDI_Drivers/actions/KeysetsRig.h"
#include "tests/fixtures/wayland/RecorderWindowProcess.h"

namespace vnl::driver_tests {

class RecorderWindows {
  public:
    using Window = test::RecorderWindowProcess;

    // What the recording window writes for the stored keys (Qt's key
    // numbers and modifier bits).
    static constexpr char kShiftedA[] = "key press 65 2000000 A";
    static constexpr char kShiftedB[] = "key press 66 2000000 B";
    static constexpr char kShiftedC[] = "key press 67 2000000 C";
    static constexpr char kPlainD[] = "key press 68 0 d";
    static constexpr char kPlainX[] = "key press 88 0 x";

    // folder: where the windows' reports go, one the compositor's user can
    // write; patience: a bound for one step on a busy machine.
    RecorderWindows(KeysetsRig& rig, std::filesystem::path folder,
                    std::chrono::milliseconds patience);

    // The three applications' desktop entries.
    static void writeDesktopEntries(const std::filesystem::path& applications);
    // Starts One and Three on X, then Two and One natively, each taking the
    // focus as it maps.
    void startAll();
    // "RecorderOne/wayland", "RecorderThree/x11" and so on.
    Window& at(const std::string& key) { return *windows_.at(key); }
    void clear() { windows_.clear(); }

    // Taps the key until the window reports the line.
    bool tapUntil(Window& window, std::uint32_t key, const char* line);
    // Taps M1 `times` and the mark key after them: all the window reported,
    // up to the mark.
    std::vector<std::string> tapM1(Window& window, int times);
    // Taps M1 once and the mark key after it: what M1 typed, up to the mark.
    std::vector<std::string> tapOnce(Window& window);
    // Taps M1 until it types what the window's keyset says: the driver looks
    // at the application in front at its periodic check (a few timer steps
    // apart), so the taps right after a start or a switch may still type the
    // keyset before it.
    bool settle(Window& window, const char* typed);
    // The key presses among the lines, without Shift and the mark and ready
    // keys.
    static std::vector<std::string> presses(const std::vector<std::string>& lines);

  private:
    void start(const std::string& name, const std::string& appId, Window::Platform platform);

    KeysetsRig& rig_;
    std::filesystem::path folder_;
    std::chrono::milliseconds patience_;
    std::map<std::string, std::unique_ptr<Window>> windows_;
};

}  // namespace vnl::driver_tests
