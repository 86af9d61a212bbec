#pragma once
// Localised strings of one language: the property-list dictionary in
// $XDG_DATA_HOME/Varnel/<code>.plist (for the code "de", de.plist), mapping
// English strings (the window titles the driver names) to that language's.
//
// Without a usable file (missing, unreadable, not a dictionary) every key
// stands for itself, so English titles are used. A language code that is not
// a plain code (letters first, then letters, digits, "-" or "_", at most 15
// characters) never becomes part of a file name: it gets no file.

#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/Value.h"

class CLanguageSupport {
  public:
    explicit CLanguageSupport(std::string_view languageCode);
    virtual ~CLanguageSupport() = default;

    // With a table: the table's text for the key, nothing when it has none.
    // Without: the key itself.
    std::optional<std::string> CopyStringForKey(std::string_view key) const;

    static bool IsLanguageCode(std::string_view code);
    // $XDG_DATA_HOME/Varnel/, the support folder the installer fills.
    static std::string SupportFolder();

    bool hasTable() const { return table_.has_value(); }
    const std::string& languageCode() const { return languageCode_; }

  private:
    std::string languageCode_;
    std::optional<vnl::plist::Dict> table_;
};
