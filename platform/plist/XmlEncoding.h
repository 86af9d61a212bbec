#pragma once
// Character encodings of XML documents. The reader scans UTF-8 only; a
// document in another encoding that XML readers commonly take is converted
// first.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/plist/Xml.h"

namespace vnl::plist {

// The document as UTF-8: a view of `bytes` (UTF-8 or US-ASCII; a UTF-8 byte
// order mark is skipped) or of `storage`, which receives the converted text of
// a UTF-16 document (with byte order mark) or of an ISO-8859-1 one. An encoding
// other than these gives an error.
std::variant<std::string_view, ParseError> documentAsUtf8(std::string_view bytes,
                                                          std::string& storage);

// ASCII letters compared without case (encoding names, the "xml" target).
bool equalsIgnoringCase(std::string_view a, std::string_view b);

// The 1-based line of a byte offset; LF, CR LF and a lone CR each end a line.
int lineAt(std::string_view text, std::size_t offset);

}  // namespace vnl::plist
