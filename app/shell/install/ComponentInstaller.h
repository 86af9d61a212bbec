#pragma once
// Puts one component (a file or a folder) in place: it is copied to a
// temporary name beside its destination and renamed into place only when the
// copy is whole, so a failed copy leaves the installed component working and
// leaves no half-copied file behind.

#include <filesystem>
#include <optional>
#include <string>

namespace vnl::shell {

class ComponentInstaller {
  public:
    // Nothing when the component is in place; otherwise why not, naming the
    // destination. Symbolic links in `source` are copied as what they point at.
    static std::optional<std::string> install(const std::filesystem::path& source,
                                              const std::filesystem::path& destination);
    // Removes a file or a folder; nothing when it is gone (or was not there).
    static std::optional<std::string> remove(const std::filesystem::path& path);

  private:
    static std::filesystem::path besideName(const std::filesystem::path& destination,
                                            const char* suffix);
};

}  // namespace vnl::shell
