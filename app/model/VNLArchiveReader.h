#pragma once
// Reads one dictionary of the keyset archive. Archives come from preference
// files, imported keyset files and the pasteboard, so nothing in them is
// trusted: a missing key, a value of the wrong kind and a key this application
// does not know each give the caller "no value" (it then takes its documented
// default) and one log line naming the dictionary and the key (debug level
// for absent and unknown keys, which older and newer archives have as a rule;
// info level for values of the wrong kind). Nothing throws.
//
// Every lookup marks its key as known; when the reader goes away it logs the
// keys that no reader of that level asked for. One reader is shared by every
// class level that reads the same dictionary (a control's base keys and its
// kind's keys), so the check sees the whole object.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/plist/Value.h"

namespace vnl::app {

class VNLArchiveReader {
  public:
    // Keys that are written always are Required: their absence is worth a log
    // line. Keys written only when set are Optional and silently absent.
    enum class Need { Optional, Required };

    // Implicit so that any archive initialiser also takes a plain dictionary,
    // read under the context name "archive".
    VNLArchiveReader(const plist::Dict& dict, std::string_view what = "archive");
    ~VNLArchiveReader();
    VNLArchiveReader(const VNLArchiveReader&) = delete;
    VNLArchiveReader& operator=(const VNLArchiveReader&) = delete;

    const plist::Dict& dictionary() const { return dict_; }
    const std::string& what() const { return what_; }

    bool has(std::string_view key) const;

    std::optional<std::int64_t> int64(std::string_view key, Need need = Need::Optional) const;
    std::optional<std::int32_t> int32(std::string_view key, Need need = Need::Optional) const;
    std::optional<std::uint32_t> uint32(std::string_view key, Need need = Need::Optional) const;
    // A whole number that is not negative.
    std::optional<std::uint64_t> uint64(std::string_view key, Need need = Need::Optional) const;
    std::optional<double> real(std::string_view key, Need need = Need::Optional) const;
    // An integer 0/1 or a boolean: set when not 0.
    std::optional<bool> flag(std::string_view key, Need need = Need::Optional) const;
    std::optional<std::string> string(std::string_view key, Need need = Need::Optional) const;
    const plist::Dict* dict(std::string_view key, Need need = Need::Optional) const;
    const plist::Array* array(std::string_view key, Need need = Need::Optional) const;
    const plist::Data* data(std::string_view key, Need need = Need::Optional) const;

    // Marks every key as known: the caller gave up on this dictionary and has
    // said so itself.
    void dismiss() const;

    // Logs a problem with this dictionary that the caller found itself.
    void note(std::string_view problem) const;

  private:
    const plist::Value* lookUp(std::string_view key, Need need) const;
    void wrongKind(std::string_view key, const char* expected) const;

    const plist::Dict& dict_;
    std::string what_;
    mutable std::set<std::string, std::less<>> known_;
};

}  // namespace vnl::app
