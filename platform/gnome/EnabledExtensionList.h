#pragma once
// GNOME Shell's enabled-extensions setting as gsettings prints and reads it:
// "@as []" when empty, else "['a@x.org', 'b@y.org']". Adding and taking out
// one extension keep the user's others as they stand.

#include <string>
#include <string_view>

namespace vnl::gnome {

class EnabledExtensionList {
  public:
    // Whether the list names the extension.
    static bool names(std::string_view list, std::string_view uuid);
    // The list with the extension added at its end; the list as it was when
    // it names it already or is no list (no closing bracket).
    static std::string with(std::string_view list, std::string_view uuid);
    // The list with every mention of the extension taken out, with the
    // separator beside it.
    static std::string without(std::string_view list, std::string_view uuid);
};

}  // namespace vnl::gnome
