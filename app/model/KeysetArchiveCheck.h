#pragma once
// Checks the shape of a keyset dictionary that comes from outside the
// application (a keyset file, the clipboard) before a keyset is built from
// it: a dictionary with a signature, at most the keyset's layers, no more
// groups, controls and displays than the hardware has, controls of known
// types with actions of known type codes, texts of bounded length and an
// icon that is PNG data within the size cap. The archive readers would
// tolerate much of this silently; an import should rather be refused with a
// reason the user can read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/plist/Value.h"

namespace vnl::app {

class VNL_Constant_Server;

class KeysetArchiveCheck {
  public:
    // Texts the model keeps (names, key sequences, display texts) are short;
    // a longer one is not something this application wrote.
    static constexpr std::size_t kMaxTextBytes = 4096;
    // A keyset dictionary holds a few tens of thousands of values.
    static constexpr std::size_t kMaxValues = 500000;
    // Control type codes run from 0 to this.
    static constexpr std::int64_t kMaxControlType = 12;

    struct Shape {
        const VNL_Constant_Server& layout;
        std::int64_t layers = 0;
        std::int64_t controlGroups = 0;
        std::int64_t displayGroups = 0;
    };

    explicit KeysetArchiveCheck(Shape shape) : shape_(shape) {}

    // Why the value is not a keyset this application can take; none when it is.
    std::optional<std::string> problemWith(const plist::Value& root) const;

  private:
    std::optional<std::string> checkIdentity(const plist::Dict& keyset) const;
    std::optional<std::string> checkLayer(const plist::Dict& layer, std::size_t index) const;
    std::optional<std::string> checkGroups(const plist::Value* groups, bool displays,
                                           std::size_t layer) const;
    std::optional<std::string> checkEntry(const plist::Value& entry) const;
    // Counts values and measures texts of the whole tree.
    std::optional<std::string> checkSizes(const plist::Value& value, std::size_t& count) const;

    Shape shape_;
};

}  // namespace vnl::app
