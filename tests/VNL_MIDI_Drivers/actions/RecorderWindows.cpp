/*
 * Drives the recording windows of three test applications through a KeysetsRig and reads back the
 * lines each window reports. Windows start under X or native Wayland, each awaited until it
 * reports focus, and are kept in a map keyed by name and platform. Each helper taps keys through
 * the rig and then reads the window until an expected line arrives or the patience runs out. The
 * M1 helpers finish with the mark key, so the read stops at its plain d, and presses cuts the
 * lines down to what M1 typed.
 */
#include "tests/VNL_MIDI_Drivers/actions/RecorderWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace vnl::driver_tests {
namespace {

using namespace std::chrono_literals;

// The Shift key itself, pressed around the keys it modifies.
constexpr char kShiftPress[] = "key press 16777248 ";
// How long one tap of the ready key is given to arrive before the next.
constexpr auto kReadyStep = 500ms;

}  // namespace

RecorderWindows::RecorderWindows(KeysetsRig& rig, std::filesystem::path folder,
                                 std::chrono::milliseconds patience)
    : rig_(rig), folder_(std::move(folder)), patience_(patience) {}

void RecorderWindows::writeDesktopEntries(const std::filesystem::path& applications) {
    Window::writeDesktopEntry(applications, KeysetsRig::kOne, "RecorderOne", "ReC1");
    Window::writeDesktopEntry(applications, KeysetsRig::kTwo, "RecorderTwo", "");
    Window::writeDesktopEntry(applications, KeysetsRig::kThree, "RecorderThree", "ReC3");
}

void RecorderWindows::startAll() {
    start("RecorderOne", KeysetsRig::kOne, Window::Platform::X11);
    start("RecorderThree", KeysetsRig::kThree, Window::Platform::X11);
    start("RecorderTwo", KeysetsRig::kTwo, Window::Platform::Wayland);
    start("RecorderOne", KeysetsRig::kOne, Window::Platform::Wayland);
}

void RecorderWindows::start(const std::string& name, const std::string& appId,
                            Window::Platform platform) {
    // The window is stored only after it reports focus or the patience ends.
    auto window = std::make_unique<Window>(RECORDER_WINDOW, folder_, name, appId, platform);
    // Each window takes the focus as it maps.
    window->until([](const std::string& line) { return line == "focus in"; }, patience_);
    // RecorderOne runs twice, so the platform suffix keeps both in the map as "RecorderOne/x11"
    // and "RecorderOne/wayland".
    windows_[name + (platform == Window::Platform::X11 ? "/x11" : "/wayland")] = std::move(window);
}

bool RecorderWindows::tapUntil(Window& window, std::uint32_t key, const char* line) {
    // Retaps every kReadyStep until the patience is spent: with 5 s of patience, about ten taps.
    const auto end = std::chrono::steady_clock::now() + patience_;
    while (std::chrono::steady_clock::now() < end) {
        rig_.tap(key);
        auto seen =
            window.until([line](const std::string& got) { return got == line; }, kReadyStep);
        // The last line read equals the one awaited only when it arrived and was not cut off by
        // the timeout.
        if (!seen.empty() && seen.back() == line) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RecorderWindows::tapM1(Window& window, int times) {
    for (int i = 0; i < times; ++i) {
        rig_.tap(KeysetsRig::kTappedKey);
    }
    // The mark key types a plain d, which ends the read, so every line before it came from the M1
    // taps.
    rig_.tap(KeysetsRig::kMarkKey);
    return window.until([](const std::string& line) { return line == kPlainD; }, patience_);
}

std::vector<std::string> RecorderWindows::tapOnce(Window& window) {
    auto seen = tapM1(window, 1);
    // An empty read, or one not ending in the plain d, means the mark key timed out.
    EXPECT_FALSE(seen.empty() || seen.back() != kPlainD) << "the mark key never arrived";
    return presses(seen);
}

bool RecorderWindows::settle(Window& window, const char* typed) {
    const std::vector<std::string> expected{typed};
    const auto end = std::chrono::steady_clock::now() + patience_;
    while (std::chrono::steady_clock::now() < end) {
        // A match needs exactly the one typed line, so a tap that types extra presses, or none, is
        // tried again.
        if (tapOnce(window) == expected) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> RecorderWindows::presses(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    // The trailing space in kShiftPress matches the Shift key number exactly. Plain d and plain x
    // lines are dropped along with it.
    std::ranges::copy_if(lines, std::back_inserter(kept), [](const std::string& line) {
        return line.starts_with("key press") && !line.starts_with(kShiftPress) && line != kPlainD &&
               line != kPlainX;
    });
    return kept;
}

}  // namespace vnl::driver_tests
