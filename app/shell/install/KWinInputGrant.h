#pragma once
// The desktop entries through which KDE Plasma's compositor grants our
// programs its fake input and its window list: KWin offers them only to a
// program whose installed entry (found through its executable) names them in
// X-KDE-Wayland-Interfaces. The driver runs inside the MIDI server, the agent
// is a program of its own, and both live in the support folder; one entry
// each goes to the applications folder, hidden from menus. Elsewhere than
// KDE Plasma the entries do nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/install/InstallLocations.h"

namespace vnl::shell {

class KWinInputGrant {
  public:
    static constexpr char kTemplate[] = "KWinInputGrant.desktop.in";

    // In the applications folder.
    static constexpr char kServerEntry[] = "TesselMidiServerInput.desktop";
    static constexpr char kAgentEntry[] = "TesselBackgroundInput.desktop";

    // agentName: the agent's program in the support folder. Nothing when
    // every entry is in place; otherwise why not (the last failure).
    static std::optional<std::string> install(const InstallLocations& locations,
                                              const std::string& agentName);
    // Where the entries go, for the uninstaller.
    static std::vector<std::filesystem::path> entries(const InstallLocations& locations);
};

}  // namespace vnl::shell
