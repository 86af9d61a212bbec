#pragma once
// The built-in command list file as every built-in pane of the inspector
// shares it: read once for the application asked about and again only when
// the file changes or another application is asked about. A missing file is
// logged once, not by each pane at each keyset change.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/model/BuiltInCommandList.h"

namespace vnl::app {

class BuiltInCommandFile {
  public:
    explicit BuiltInCommandFile(std::filesystem::path file);

    const std::filesystem::path& path() const { return file_; }
    // The list of the application `key` (see BuiltInCommandList::keyFor);
    // empty while the file is missing or unreadable.
    const BuiltInCommandList& listFor(const std::string& key);

  private:
    // What tells one version of the file from the next.
    struct Stamp {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };

    std::filesystem::path file_;
    std::optional<Stamp> stamp_;
    std::string key_;
    BuiltInCommandList list_;
    bool missingLogged_ = false;
};

}  // namespace vnl::app
