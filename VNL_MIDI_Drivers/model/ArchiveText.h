#pragma once
// Text values of the keyset archive, read the way the driver's fixed buffers
// take them: a text that does not fit (with its terminating zero) counts as
// unreadable rather than being cut.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/Value.h"

namespace vnl::driver {

inline std::optional<std::string> ReadArchiveText(const plist::Dict& dictionary,
                                                  std::string_view key, std::size_t bufferSize) {
    const std::string* text = dictionary.string(key);
    if (!text || text->size() >= bufferSize) {
        return std::nullopt;
    }
    return *text;
}

// A four-character code stored as its text ("Tesl", "????"); anything that is
// not exactly one code is unreadable.
inline std::optional<std::uint32_t> ReadArchiveFourCC(const plist::Dict& dictionary,
                                                      std::string_view key) {
    const std::string* text = dictionary.string(key);
    if (!text) {
        return std::nullopt;
    }
    const std::uint32_t code = plist::fourCCFromString(*text);
    if (code == plist::kUnknownFourCC && *text != "????") {
        return std::nullopt;
    }
    return code;
}

}  // namespace vnl::driver
