#pragma once
// The login item: an XDG autostart entry that runs the launcher from the
// support folder at each login, made from the launcher's desktop-entry
// template (DesktopEntryTemplate).

#include <filesystem>
#include <optional>
#include <string>

namespace vnl::shell {

class LoginItem {
  public:
    // Nothing when the entry is in place; otherwise why not.
    static std::optional<std::string> enable(const std::filesystem::path& entryTemplate,
                                             const std::filesystem::path& launcher,
                                             const std::filesystem::path& entry);
    static std::optional<std::string> disable(const std::filesystem::path& entry);
};

}  // namespace vnl::shell
