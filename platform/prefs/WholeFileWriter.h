#pragma once
// Replaces a file with new contents so that readers see the old file or the
// new one, never a part: the bytes go to a temporary file of a name nobody
// else holds, in the target's folder, are flushed to the disk and renamed
// over the target. A file that happens to be called like the temporary is
// never touched, and a failed write leaves the target as it was.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vnl::prefs {

class WholeFileWriter {
  public:
    // A new file is readable by everyone and writable by its owner; a
    // replaced one keeps its permissions.
    static constexpr std::filesystem::perms kNewFilePermissions =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
        std::filesystem::perms::group_read | std::filesystem::perms::others_read;

    // Nothing when the file holds the bytes; otherwise why not, in words.
    static std::optional<std::string> write(const std::filesystem::path& file,
                                            std::string_view bytes);
    // Writes all of bytes to fd, going on after interruptions and short writes.
    static bool writeAll(int fd, std::string_view bytes);
};

}  // namespace vnl::prefs
