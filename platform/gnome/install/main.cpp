// install-shell-extension: scripts/run's install step for our GNOME Shell
// extension, done as TesselQV's installer does it (ShellExtensionInstaller).
//
//   install-shell-extension VARIANTS EXTENSIONS PROGRAM...
//
// VARIANTS: the build's folder of the extension's generations; EXTENSIONS:
// the user's GNOME Shell extensions folder; PROGRAM: each of the suite's
// programs the extension answers. What was done goes to the standard output,
// what the user must know and do to the standard error, a line each. Where
// GNOME Shell is not installed nothing is done.

#include <cstdlib>
#include <iostream>

#include "platform/gnome/ShellExtensionInstaller.h"
#include "platform/gnome/ShellExtensionSwitch.h"

namespace {

constexpr int kUsageError = 2;
constexpr int kFirstProgram = 3;

}  // namespace

int main(int argc, char** argv) {
    using vnl::gnome::ShellExtensionInstaller;
    using vnl::gnome::ShellExtensionSwitch;
    if (argc < kFirstProgram) {
        std::cerr << "usage: install-shell-extension VARIANTS EXTENSIONS PROGRAM...\n";
        return kUsageError;
    }
    if (!ShellExtensionSwitch::shellInstalled()) {
        return EXIT_SUCCESS;
    }
    ShellExtensionInstaller::Request request;
    request.variants = argv[1];
    request.extensions = argv[2];
    for (int i = kFirstProgram; i < argc; ++i) {
        request.callers.emplace_back(argv[i]);
    }
    request.shellVersion = ShellExtensionSwitch::installedVersion();
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    request.wayland = wayland != nullptr && *wayland != '\0';
    const auto outcome = ShellExtensionInstaller::install(request);
    for (const std::string& line : outcome.done) {
        std::cout << line << '\n';
    }
    for (const std::string& line : outcome.notes) {
        std::cerr << line << '\n';
    }
    return EXIT_SUCCESS;
}
