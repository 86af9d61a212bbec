#pragma once
// Keyset files and the keyset on the clipboard: one keyset dictionary as an
// XML property list. Reading is for outside input: the size is capped, the
// property-list reader is the hardened one, and the dictionary must pass the
// keyset shape check before anybody builds a keyset from it. Writing replaces
// the file atomically.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "app/model/KeysetArchiveCheck.h"
#include "platform/plist/Value.h"

namespace vnl::app {

class KeysetFile {
  public:
    // A keyset with every control assigned is about 1.5 MB.
    static constexpr std::size_t kMaxFileBytes = 16u << 20;
    // Keyset dictionaries nest about eight deep.
    static constexpr int kMaxDepth = 24;

    struct Contents {
        std::optional<plist::Dict> keyset;
        // Why there is none, in words for the user.
        std::string problem;
    };

    static Contents parse(std::string_view bytes, const KeysetArchiveCheck& check);
    static Contents read(const std::filesystem::path& file, const KeysetArchiveCheck& check);
    static std::string serialize(const plist::Dict& keyset);
    // False, with the reason, when the file could not be written whole.
    static bool write(const std::filesystem::path& file, const plist::Dict& keyset,
                      std::string& problem);
};

}  // namespace vnl::app
