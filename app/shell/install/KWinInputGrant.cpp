/*
 * Writes one desktop entry per program, the MIDI server and the agent, from the carried template
 * through DesktopEntryTemplate. Each entry names that program's path in the support folder.
 * entries lists the same two paths so they can be removed.
 */
#include "app/shell/install/KWinInputGrant.h"

#include "app/shell/install/DesktopEntryTemplate.h"
#include "platform/log/Log.h"

namespace vnl::shell {

namespace {

struct Grant {
    std::string program;
    const char* entry;
};

}  // namespace

std::optional<std::string> KWinInputGrant::install(const InstallLocations& locations,
                                                   const std::string& agentName) {
    std::optional<std::string> failed;
    // Both grants are attempted even when the first fails; failed keeps the last message.
    const Grant grants[] = {{InstallLocations::kMidiServerProgram, kServerEntry},
                            {agentName, kAgentEntry}};
    for (const Grant& grant : grants) {
        const auto program = locations.supportFolder() / grant.program;
        const auto entry = locations.applicationsFolder / grant.entry;
        // The same template serves both entries; only the program path differs.
        if (auto why = DesktopEntryTemplate::write(locations.helpers / kTemplate, program, entry)) {
            failed =
                "cannot let KDE Plasma take keys and clicks from " + program.string() + ": " + *why;
        } else {
            log::info("%s lets KDE Plasma take keys and clicks from %s", entry.c_str(),
                      program.c_str());
        }
    }
    return failed;
}

std::vector<std::filesystem::path> KWinInputGrant::entries(const InstallLocations& locations) {
    return {locations.applicationsFolder / kServerEntry,
            locations.applicationsFolder / kAgentEntry};
}

}  // namespace vnl::shell
