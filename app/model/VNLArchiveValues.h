#pragma once
// Small helpers shared by every writer and reader of the keyset archive.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist/Value.h"

namespace vnl::app {

// Sets `key` in an archive dictionary (the key constants are string views).
inline void put(plist::Dict& dict, std::string_view key, plist::Value value) {
    dict.set(std::string(key), std::move(value));
}

// A four-character code as archive text. The code 0 ("no code") is written as
// the empty text so that it reads back as 0 and not as "????", which is a
// real signature meaning "matched by bundle identifier".
std::string fourCCText(std::uint32_t code);
std::uint32_t fourCCFromText(std::string_view text);

}  // namespace vnl::app
