#pragma once
// The login item: an XDG autostart entry that runs the launcher from the
// support folder at each login. The entry is made from the launcher's
// desktop-entry template, with the launcher's path quoted by the
// desktop-entry rules, and written whole (temporary file, then rename).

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

    // The Exec value that runs exactly `program`; none for a path no entry
    // can hold (a line break).
    static std::optional<std::string> execValue(const std::string& program);
};

}  // namespace vnl::shell
