#pragma once
// The lexical half of the property-list reader: walks one UTF-8 XML document
// held in memory and hands the reader its start tags, end tags and the text of
// scalar elements, checking well-formedness on the way (names, attributes,
// references, comments, processing instructions, CDATA sections, the XML
// declaration, characters that XML does not allow, invalid UTF-8).
//
// No DTD is ever read. A DOCTYPE may name an external one (never fetched) but
// an internal subset is refused, so no entity can be declared, and a reference
// to anything but the five predefined entities or a character is refused.
//
// The first failure is kept with its line; the caller stops at it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist/Xml.h"

namespace vnl::plist {

class XmlScanner {
  public:
    enum class Next { StartTag, EndTag, Text, End };

    struct Tag {
        std::string_view name;
        bool empty = false;  // <name/>
    };

    explicit XmlScanner(std::string_view document) : doc_(document) {}

    // Skips whitespace, comments and processing instructions (before the
    // document element also the XML declaration and a DOCTYPE) and tells what
    // comes next, position() being at it. After a failure it says End.
    Next skipMisc();
    // At a start tag: reads it whole; attributes are checked and ignored.
    bool readStartTag(Tag& tag);
    // At an end tag: reads it; it must close `name`.
    bool readEndTag(std::string_view name);
    // The character data of the element `owner` up to its end tag, which is
    // left for readEndTag(): references resolved, CDATA sections taken in,
    // comments and processing instructions left out, line ends made LF. The
    // view lasts until the next call.
    std::optional<std::string_view> readText(std::string_view owner);
    // The raw text from the position up to the next markup, for messages.
    std::string_view textAhead() const;

    std::size_t position() const { return pos_; }
    bool failed() const { return error_.has_value(); }
    // Keeps the first failure only; always returns false.
    bool fail(std::size_t at, std::string reason);
    ParseError takeError() { return std::move(*error_); }

  private:
    bool startsWith(std::string_view text) const { return doc_.substr(pos_, text.size()) == text; }
    bool skipSpace();
    bool scanPlainText();
    bool skipChar();
    bool readName(std::size_t tokenStart, std::string_view& name);
    bool skipAttribute(std::size_t tagStart);
    enum class Literal { Plain, AttributeValue, PublicId };
    bool skipQuoted(std::size_t tokenStart, Literal kind);
    bool appendReference(std::string& out);
    bool appendCData(std::string& out);
    bool skipComment();
    bool skipProcessingInstruction();
    bool readDeclaration(std::size_t start);
    bool skipDoctype();
    bool readInlineMarkup(std::string_view owner);
    bool failUnclosed(std::size_t tokenStart) { return fail(tokenStart, "unclosed token"); }
    bool failInvalid(std::size_t at) { return fail(at, "not well-formed (invalid token)"); }

    std::string_view doc_;
    std::size_t pos_ = 0;
    bool inProlog_ = true;  // no element seen yet
    bool sawDoctype_ = false;
    std::string text_;                          // decoded text when it differs from the input
    std::string scratch_;                       // attribute values, checked and dropped
    std::vector<std::string_view> attributes_;  // names in the current start tag
    std::optional<ParseError> error_;
};

}  // namespace vnl::plist
