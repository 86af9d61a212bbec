#pragma once
// A list of GNOME Shell extensions as gsettings prints and reads it (the
// enabled-extensions and disabled-extensions settings): GVariant's text of an
// array of strings, "@as []" when empty, else "['a@x.org', "b'c@y.org"]".
// Entries are read whole, quotes and escapes included, so that an entry that
// merely contains our extension's name is not ours, and every entry but ours
// keeps its value when ours is added or taken out.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::gnome {

class EnabledExtensionList {
  public:
    // What gsettings prints is bounded before it gets here; this bounds what
    // a list may hold.
    static constexpr std::size_t kMaxEntries = 4096;

    // The entries; nothing when the text is no list of strings.
    static std::optional<std::vector<std::string>> read(std::string_view text);
    // The entries as gsettings reads them back.
    static std::string write(const std::vector<std::string>& entries);

    // Whether the list names the extension.
    static bool names(std::string_view list, std::string_view uuid);
    // The list with the extension added at its end; the list as it was when
    // it names it already or is no list.
    static std::string with(std::string_view list, std::string_view uuid);
    // The list without the extension; the list as it was when it is no list.
    static std::string without(std::string_view list, std::string_view uuid);
};

}  // namespace vnl::gnome
