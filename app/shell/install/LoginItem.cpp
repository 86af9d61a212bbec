/*
 * Turns the login item on by writing the autostart entry from the template with the launcher's
 * path. Turns it off by removing that entry through ComponentInstaller.
 */
#include "app/shell/install/LoginItem.h"

#include "app/shell/install/ComponentInstaller.h"
#include "app/shell/install/DesktopEntryTemplate.h"
#include "platform/log/Log.h"

namespace vnl::shell {

std::optional<std::string> LoginItem::enable(const std::filesystem::path& entryTemplate,
                                             const std::filesystem::path& launcher,
                                             const std::filesystem::path& entry) {
    if (auto failed = DesktopEntryTemplate::write(entryTemplate, launcher, entry)) {
        // The prefix tells the caller which step failed.
        return "cannot register the login item: " + *failed;
    }
    log::info("login item %s runs %s", entry.c_str(), launcher.c_str());
    return std::nullopt;
}

std::optional<std::string> LoginItem::disable(const std::filesystem::path& entry) {
    // An entry that was not there counts as removed.
    return ComponentInstaller::remove(entry);
}

}  // namespace vnl::shell
