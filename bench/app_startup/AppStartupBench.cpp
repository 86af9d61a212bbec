// app_startup_bench: how soon TesselQV shows its window with a stored model of
// many full keysets, beside Python's plistlib loading the same preference file.
//
// Every round runs both, one after the other, so that both see the same load
// from whatever else runs on the CPUs:
// - python3 loads the preference file with plistlib.load in a fresh process;
//   the load is timed inside Python (file opening and reading included), and
//   the process's whole life from here;
// - TesselQV starts on a private Xvfb with private XDG folders (no driver, no
//   session bus) and is timed from its spawn until the X server reports its
//   first top-level window mapped; then it is killed, so that it stores
//   nothing and every round starts from the same file.
// The file is the same in every round and read from the page cache by both.
// Figures are medians over the rounds. Usage: app_startup_bench [rounds [keysets]]

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "VNLCommon/VNL_KeyStrings.h"
#include "platform/plist/Value.h"
#include "platform/prefs/FileDomain.h"
#include "tests/VNL_MIDI_Drivers/ModelArchive.h"
#include "tests/fixtures/servers/ChildProcess.h"
#include "tests/fixtures/servers/XvfbServer.h"
#include "tests/support/PrivateXdgFolders.h"

// Last: Xlib's macros (None, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultRounds = 3;
constexpr std::size_t kDefaultKeysets = 50;
constexpr auto kWindowTimeout = 120s;
constexpr auto kPythonTimeout = 600s;
// The descriptor Python writes its figure to.
constexpr int kReportFd = 3;
constexpr double kMebibyte = 1024.0 * 1024.0;
// The aim: the window shown within plistlib's load of the same file.
constexpr double kAimOfPlistlib = 1.0;

constexpr char kPlistlibLoad[] =
    "import os, plistlib, sys, time\n"
    "start = time.perf_counter()\n"
    "with open(sys.argv[1], 'rb') as f:\n"
    "    plistlib.load(f)\n"
    "os.write(3, b'%f\\n' % ((time.perf_counter() - start) * 1000))\n";

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Watches the X server for the first top-level window mapped.
class MapWatch {
  public:
    explicit MapWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        if (display_) {
            XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
            XSync(display_, False);
        }
    }
    ~MapWatch() {
        if (display_) {
            XCloseDisplay(display_);
        }
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool ready() const { return display_ != nullptr; }

    // The time a window was seen mapped, or none within the timeout.
    std::optional<Clock::time_point> waitForMap(Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == MapNotify) {
                    return Clock::now();
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - Clock::now());
            if (left.count() <= 0) {
                return std::nullopt;
            }
            pollfd readable{ConnectionNumber(display_), POLLIN, 0};
            poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

  private:
    Display* display_;
};

struct Round {
    double windowMs;
    double plistlibMs;
    double pythonMs;
};

std::optional<Round> runRound(const std::string& display, const std::string& file) {
    Round round{};
    const auto pythonStart = Clock::now();
    vnl::test::ChildProcess python({"python3", "-c", kPlistlibLoad, file}, {kReportFd});
    const std::string figure = python.readLine(kReportFd, kPythonTimeout);
    if (figure.empty() || python.join() != 0) {
        std::fprintf(stderr, "python3 could not load the preference file with plistlib\n");
        return std::nullopt;
    }
    round.pythonMs = milliseconds(Clock::now() - pythonStart);
    round.plistlibMs = std::atof(figure.c_str());

    MapWatch watch(display);
    if (!watch.ready()) {
        std::fprintf(stderr, "cannot open the display %s\n", display.c_str());
        return std::nullopt;
    }
    const auto start = Clock::now();
    vnl::test::ChildProcess application({VNL_TESSELQV});
    if (!application.started()) {
        std::fprintf(stderr, "could not start %s\n", VNL_TESSELQV);
        return std::nullopt;
    }
    const auto shown = watch.waitForMap(kWindowTimeout);
    kill(application.pid(), SIGKILL);
    application.join();
    if (!shown) {
        std::fprintf(stderr, "TesselQV showed no window\n");
        return std::nullopt;
    }
    round.windowMs = milliseconds(*shown - start);
    return round;
}

vnl::plist::Dict preferences(std::size_t keysets) {
    vnl::plist::Dict prefs;
    prefs.set(vnl::common::VNL_Key_IPAddress, "127.0.0.1");
    prefs.set(vnl::common::VNL_Key_EthernetPort, std::int32_t{23});
    prefs.set(vnl::common::VNL_Key_ModelData,
              vnl::plist::Value(vnl::driver_tests::archive::FullModel(keysets)));
    return prefs;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRounds;
    const std::size_t keysets =
        argc > 2 ? static_cast<std::size_t>(std::max(1, std::atoi(argv[2]))) : kDefaultKeysets;
    if (!vnl::test::XvfbServer::available()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 1;
    }
    vnl::test_support::PrivateXdgFolders folders;
    // No session bus: nothing to find the accessibility bus on, and no bus
    // started on the application's behalf.
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vnl/session_bus_socket", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    vnl::test::XvfbServer xvfb;
    if (xvfb.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", xvfb.display().c_str(), 1);

    const auto domain = vnl::prefs::FileDomain::open(vnl::common::VNL_PreferencesDomain);
    if (!domain || !domain->write(preferences(keysets))) {
        std::fprintf(stderr, "could not write the preferences\n");
        return 1;
    }
    const std::string file = domain->path();
    const double fileMiB = static_cast<double>(fs::file_size(file)) / kMebibyte;
    std::printf(
        "TesselQV start to window mapped (Xvfb), beside python3's plistlib.load of the same "
        "file (timed in Python) and the python3 process; %zu keysets, file %.1f MiB, medians "
        "of %d rounds\n",
        keysets, fileMiB, rounds);
    std::vector<double> window, plistlib, python;
    for (int r = 0; r < rounds; ++r) {
        const auto round = runRound(xvfb.display(), file);
        if (!round) {
            return 1;
        }
        window.push_back(round->windowMs);
        plistlib.push_back(round->plistlibMs);
        python.push_back(round->pythonMs);
        std::printf("round %d: window %.0f ms, plistlib.load %.0f ms, python3 process %.0f ms\n",
                    r + 1, round->windowMs, round->plistlibMs, round->pythonMs);
    }
    const double shown = median(window), load = median(plistlib);
    std::printf(
        "window %.0f ms, plistlib.load %.0f ms (python3 process %.0f ms): %.2fx plistlib's "
        "load\n",
        shown, load, median(python), shown / load);
    std::printf("aim (window within %.1fx plistlib's load): %s\n", kAimOfPlistlib,
                shown <= kAimOfPlistlib * load ? "met" : "not met");
    return 0;
}
