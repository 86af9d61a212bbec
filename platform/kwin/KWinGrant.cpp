#include "platform/kwin/KWinGrant.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/wayland/WaylandConnection.h"

namespace vnl::kwin {
namespace {

// Only KWin lists KDE's globals.
bool isKWin(const wayland::WaylandConnection& connection) {
    return std::ranges::any_of(connection.globals(), [](const auto& global) {
        return global.interface.starts_with("org_kde_");
    });
}

}  // namespace

std::string KWinGrant::refusal(const wayland::WaylandConnection& connection,
                               std::string_view interface) {
    if (connection.global(interface) != nullptr) {
        return {};
    }
    if (!isKWin(connection)) {
        return "the Wayland compositor at \"" + connection.socket() +
               "\" is not KWin (it offers none of KDE's interfaces)";
    }
    const char* lost = interface == kFakeInput
                           ? "keys, clicks and scrolls from the surface reach no window"
                           : "the keyset cannot follow the application in front";
    return std::string(lost) + ": KWin offers " + std::string(interface) +
           " only to programs whose installed desktop entry lists it in " +
           std::string(kInterfacesKey) + ", and no entry does so for " + executablePath() +
           "; install the suite again (TesselQV's installer or scripts/run writes such entries "
           "into ~/.local/share/applications for the installed MIDI server and agent) and start "
           "this program again (a Plasma session started before the entries were written may "
           "need a new login)";
}

std::string KWinGrant::executablePath() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("this program") : path.string();
}

}  // namespace vnl::kwin
