#pragma once
// Desktop entries made from a template shipped with the application: its
// @LAUNCHER@ becomes a program's path, quoted by the desktop-entry rules, and
// the entry is written whole (temporary file, then rename). The login item
// and the entries through which KWin grants our programs its input are made
// this way, by the installer here and by scripts/run alike.

#include <filesystem>
#include <optional>
#include <string>

namespace vnl::shell {

class DesktopEntryTemplate {
  public:
    // Nothing when the entry is in place; otherwise why not.
    static std::optional<std::string> write(const std::filesystem::path& entryTemplate,
                                            const std::filesystem::path& program,
                                            const std::filesystem::path& entry);

    // The Exec value that runs exactly `program`; none for a path no entry
    // can hold (a line break).
    static std::optional<std::string> execValue(const std::string& program);
};

}  // namespace vnl::shell
