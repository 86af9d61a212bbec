/*
 * Maps code 0 and empty text to each other; every other value goes through the plist
 * four-character conversions.
 */
#include "app/model/VNLArchiveValues.h"

namespace vnl::app {

std::string fourCCText(std::uint32_t code) {
    return code == 0 ? std::string() : plist::fourCCToString(code);
}

std::uint32_t fourCCFromText(std::string_view text) {
    return text.empty() ? 0 : plist::fourCCFromString(text);
}

}  // namespace vnl::app
