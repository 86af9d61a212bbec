/*
 * Scans a property-list XML document held in doc_, moving pos_ forward and checking
 * well-formedness as it goes. The checks cover character validity, names, references, comments,
 * CDATA, processing instructions, the XML declaration and a DOCTYPE without internal subset. A
 * caller drives it: skipMisc says what comes next, then readStartTag, readEndTag or readText
 * consumes that item. fail() keeps only the first error with its line and moves pos_ to the end,
 * so later calls find the document exhausted. Byte-class tables built at compile time keep the
 * loops over text, whitespace and names to one lookup per byte.
 */
#include "platform/plist/XmlScanner.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

#include "platform/plist/Utf8.h"
#include "platform/plist/XmlEncoding.h"
#include "platform/plist/XmlScalars.h"

namespace vnl::plist {
namespace {

constexpr std::string_view kCommentStart = "<!--";
constexpr std::string_view kCDataStart = "<![CDATA[";
constexpr std::string_view kCDataEnd = "]]>";
constexpr std::string_view kDoctypeStart = "<!DOCTYPE";
constexpr std::string_view kPiEnd = "?>";
// Bytes from here up begin a multibyte UTF-8 sequence; bytes below kFirstPrintable are control
// characters.
constexpr unsigned char kFirstNonAscii = 0x80;
constexpr unsigned char kFirstPrintable = 0x20;

// What a byte means inside character data.
enum TextByte : std::uint8_t {
    kPlain,      // taken as it is
    kStop,       // '<', '&' or CR: the plain run ends
    kBracket,    // ']': "]]>" may not appear in text
    kMultiByte,  // lead of a UTF-8 sequence, checked
    kInvalid,    // a control character that XML does not allow
};

// Two per-byte tables indexed by the unsigned byte value and filled at compile time: the
// character-data class used by scanPlainText and the whitespace test used by skipSpace.
struct TextBytes {
    std::array<TextByte, 256> of{};
    std::array<bool, 256> isSpace{};
    constexpr TextBytes() {
        for (int c = 0; c < 256; ++c) {
            isSpace[c] = c == ' ' || c == '\t' || c == '\n' || c == '\r';
            // CR ends a plain run so that readText can turn CR and CRLF into a single LF. Tab and
            // LF stay plain, while the other control characters are invalid.
            if (c == '<' || c == '&' || c == '\r')
                of[c] = kStop;
            else if (c == ']')
                of[c] = kBracket;
            else if (c >= kFirstNonAscii)
                of[c] = kMultiByte;
            else if (c < kFirstPrintable && c != '\t' && c != '\n')
                of[c] = kInvalid;
            else
                of[c] = kPlain;
        }
    }
};
constexpr TextBytes kTextBytes;

// What a byte means in a name.
enum NameByte : std::uint8_t { kNotName, kNameStart, kNameOnly, kNameMultiByte };

struct NameBytes {
    std::array<NameByte, 256> of{};
    constexpr NameBytes() {
        for (int c = 0; c < 256; ++c) {
            // ':' counts as a name start; digits, '-' and '.' may only follow. Bytes from 0x80 up
            // are decided by decoding the UTF-8 sequence and consulting isNonAsciiNameChar.
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':')
                of[c] = kNameStart;
            else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                of[c] = kNameOnly;
            else if (c >= kFirstNonAscii)
                of[c] = kNameMultiByte;
            else
                of[c] = kNotName;
        }
    }
};
constexpr NameBytes kNameBytes;

struct CodePointRange {
    std::uint32_t low, high;
};

// XML 1.0 name characters beyond ASCII.
bool isNonAsciiNameChar(std::uint32_t cp, bool first) {
    static constexpr CodePointRange kStart[] = {
        {0xC0, 0xD6},     {0xD8, 0xF6},     {0xF8, 0x2FF},    {0x370, 0x37D},
        {0x37F, 0x1FFF},  {0x200C, 0x200D}, {0x2070, 0x218F}, {0x2C00, 0x2FEF},
        {0x3001, 0xD7FF}, {0xF900, 0xFDCF}, {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}};
    static constexpr CodePointRange kFollowing[] = {{0xB7, 0xB7}, {0x300, 0x36F}, {0x203F, 0x2040}};
    auto in = [cp](const auto& ranges) {
        return std::any_of(std::begin(ranges), std::end(ranges),
                           [cp](CodePointRange r) { return cp >= r.low && cp <= r.high; });
    };
    // A first character must fall in the start ranges; later characters may also fall in the
    // following-only ranges.
    return in(kStart) || (!first && in(kFollowing));
}

// Characters a public identifier may hold.
bool isPublicIdChar(char c) {
    constexpr std::string_view kPunctuation = "-'()+,./:=?;!*#@$_% \r\n";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kPunctuation.find(c) != std::string_view::npos;
}

bool isProperPrefixOfAny(std::string_view rest, std::initializer_list<std::string_view> tokens) {
    // True only when rest is shorter than a token and matches its beginning, which means the
    // document ends inside that token: "<!-" at the very end is unclosed, not invalid.
    return std::any_of(tokens.begin(), tokens.end(), [&](std::string_view token) {
        return rest.size() < token.size() && token.substr(0, rest.size()) == rest;
    });
}

std::optional<char> predefinedEntity(std::string_view name) {
    // Only the five entities XML predefines resolve; appendReference reports any other name.
    if (name == "amp")
        return '&';
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    return std::nullopt;
}

// The pseudo-attributes of an XML declaration, in the order XML fixes.
bool isVersion(std::string_view v) {
    // "1.0" and "1.10" pass; "1.", "2.0" and "1.0a" fail.
    return v.size() > 2 && v.substr(0, 2) == "1." &&
           std::all_of(v.begin() + 2, v.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isEncodingName(std::string_view v) {
    // A letter first, then letters, digits, '.', '_' or '-': "UTF-8" passes, "8bit" does not.
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return !v.empty() && letter(v.front()) && std::all_of(v.begin(), v.end(), [&](char c) {
        return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    });
}

}  // namespace

bool XmlScanner::fail(std::size_t at, std::string reason) {
    // Only the first error is kept, so failures that follow from it do not replace its reason.
    // Moving pos_ to the end stops every loop that tests for the end, and returning false lets
    // callers write return fail(...).
    if (!error_)
        error_ = ParseError{lineAt(doc_, at), std::move(reason)};
    pos_ = doc_.size();
    return false;
}

// Indentation is most of the bytes between the elements of a deep document.
bool XmlScanner::skipSpace() {
    const char* const data = doc_.data();
    const std::size_t size = doc_.size();
    std::size_t at = pos_;
    while (at < size && kTextBytes.isSpace[static_cast<unsigned char>(data[at])])
        ++at;
    // Callers use the result where XML requires whitespace, such as before each attribute or after
    // the DOCTYPE keyword.
    const bool skipped = at != pos_;
    pos_ = at;
    return skipped;
}

// One character of markup that is not character data (comments, literals,
// processing instructions, CDATA): it must be one that XML allows.
bool XmlScanner::skipChar() {
    // The caller ensures pos_ is before the end. A non-ASCII byte is checked as a whole UTF-8
    // sequence, and pos_ moves past all of its bytes.
    auto c = static_cast<unsigned char>(doc_[pos_]);
    if (c < kFirstNonAscii) {
        if (c < kFirstPrintable && !scalars::isXmlSpace(static_cast<char>(c)))
            return failInvalid(pos_);
        ++pos_;
        return true;
    }
    utf8::Sequence seq = utf8::sequenceAt(doc_.substr(pos_));
    if (seq.length == 0 || !seq.xmlChar)
        return failInvalid(pos_);
    pos_ += seq.length;
    return true;
}

// A run of character data that reads as it stands; stops at '<', '&', CR or
// the end.
bool XmlScanner::scanPlainText() {
    const char* const data = doc_.data();
    const std::size_t size = doc_.size();
    std::size_t at = pos_;
    for (;;) {
        // The inner loop takes plain bytes with one table lookup each; only the other classes
        // leave it.
        while (at < size && kTextBytes.of[static_cast<unsigned char>(data[at])] == kPlain)
            ++at;
        if (at == size)
            break;
        TextByte kind = kTextBytes.of[static_cast<unsigned char>(data[at])];
        if (kind == kStop)
            break;
        if (kind == kBracket) {
            // A lone ']' is plain text; only the full "]]>" is refused.
            if (doc_.substr(at, kCDataEnd.size()) == kCDataEnd)
                return failInvalid(at);
            ++at;
        } else if (kind == kMultiByte) {
            utf8::Sequence seq = utf8::sequenceAt(doc_.substr(at));
            if (seq.length == 0 || !seq.xmlChar)
                return failInvalid(at);
            at += seq.length;
        } else {
            return failInvalid(at);
        }
    }
    // A kStop byte is left for the caller, with pos_ resting on it.
    pos_ = at;
    return true;
}

bool XmlScanner::readName(std::size_t tokenStart, std::string_view& name) {
    // tokenStart is where an unclosed error is reported: the start of the enclosing tag or
    // reference rather than of the name.
    const std::size_t start = pos_;
    if (pos_ == doc_.size())
        return failUnclosed(tokenStart);
    while (pos_ < doc_.size()) {
        const bool first = pos_ == start;
        NameByte kind = kNameBytes.of[static_cast<unsigned char>(doc_[pos_])];
        // Digits, '-' and '.' continue a name but cannot begin one, so "<1a>" leaves the name
        // empty and fails below.
        if (kind == kNameStart || (kind == kNameOnly && !first)) {
            ++pos_;
            continue;
        }
        // Any other byte just ends the name; the caller decides whether what follows is allowed.
        if (kind != kNameMultiByte)
            break;
        utf8::Sequence seq = utf8::sequenceAt(doc_.substr(pos_));
        // Malformed UTF-8 is an error even where it would only end the name; a valid non-name
        // character ends the name without error.
        if (seq.length == 0 || !seq.xmlChar)
            return failInvalid(pos_);
        if (!isNonAsciiNameChar(seq.codePoint, first))
            break;
        pos_ += seq.length;
    }
    if (pos_ == start)
        return failInvalid(pos_);
    name = doc_.substr(start, pos_ - start);
    return true;
}

XmlScanner::Next XmlScanner::skipMisc() {
    for (;;) {
        // This loop consumes whitespace, comments, processing instructions and the DOCTYPE. It
        // returns at the first item the caller must handle itself, and returns End on failure or
        // at the end of the document.
        skipSpace();
        if (failed() || pos_ == doc_.size())
            return Next::End;
        // Any byte other than '<' starts character data, and so does a CDATA section below.
        if (doc_[pos_] != '<')
            return Next::Text;
        std::string_view rest = doc_.substr(pos_);
        // A lone '<' as the last byte of the document.
        if (rest.size() < 2) {
            failUnclosed(pos_);
            return Next::End;
        }
        if (rest[1] == '/')
            return Next::EndTag;
        // Start tags are by far the most common markup: tell them first.
        if (rest[1] != '?' && rest[1] != '!')
            return Next::StartTag;
        if (rest[1] == '?') {
            skipProcessingInstruction();
        } else if (startsWith(kCommentStart)) {
            skipComment();
        } else if (startsWith(kDoctypeStart)) {
            skipDoctype();
        } else if (startsWith(kCDataStart)) {
            return Next::Text;
        } else if (isProperPrefixOfAny(rest, {kCommentStart, kCDataStart, kDoctypeStart})) {
            failUnclosed(pos_);
        } else {
            failInvalid(pos_);
        }
    }
}

bool XmlScanner::readStartTag(Tag& tag) {
    const std::size_t start = pos_;
    // pos_ was on '<'. tag.name is a view into doc_.
    ++pos_;
    if (!readName(start, tag.name))
        return false;
    tag.empty = false;
    // attributes_ collects this tag's names only for the duplicate check; values are checked but
    // not kept.
    attributes_.clear();
    for (;;) {
        bool spaced = skipSpace();
        if (pos_ == doc_.size())
            return failUnclosed(start);
        char c = doc_[pos_];
        if (c == '>') {
            ++pos_;
            break;
        }
        if (c == '/') {
            if (pos_ + 1 == doc_.size())
                return failUnclosed(start);
            if (doc_[pos_ + 1] != '>')
                return failInvalid(pos_);
            pos_ += 2;
            tag.empty = true;
            break;
        }
        // An attribute must follow whitespace: in <a b="1"c="2"> the 'c' fails.
        if (!spaced)
            return failInvalid(pos_);
        if (!skipAttribute(start))
            return false;
    }
    // After the first start tag the prolog is over, so skipDoctype refuses any later DOCTYPE.
    inProlog_ = false;
    // Sorted rather than compared pairwise, so that a tag with very many
    // attributes cannot make reading quadratic.
    std::sort(attributes_.begin(), attributes_.end());
    // After sorting, equal names sit next to each other, so one pass finds any duplicate.
    if (std::adjacent_find(attributes_.begin(), attributes_.end()) != attributes_.end())
        return fail(start, "duplicate attribute");
    return true;
}

bool XmlScanner::skipAttribute(std::size_t tagStart) {
    std::string_view name;
    if (!readName(tagStart, name))
        return false;
    attributes_.push_back(name);
    // Whitespace is allowed on both sides of '='.
    skipSpace();
    if (pos_ == doc_.size())
        return failUnclosed(tagStart);
    if (doc_[pos_] != '=')
        return failInvalid(pos_);
    ++pos_;
    skipSpace();
    return skipQuoted(tagStart, Literal::AttributeValue);
}

// A quoted literal. Attribute values may not hold '<' and their references
// must be sound; public identifiers keep to their own few characters.
bool XmlScanner::skipQuoted(std::size_t tokenStart, Literal kind) {
    // pos_ must be on the opening quote. The literal ends at the next matching quote, so the other
    // quote character may appear inside it.
    const bool attribute = kind == Literal::AttributeValue;
    if (pos_ == doc_.size())
        return failUnclosed(tokenStart);
    const char quote = doc_[pos_];
    if (quote != '"' && quote != '\'')
        return failInvalid(pos_);
    ++pos_;
    for (;;) {
        if (pos_ == doc_.size())
            return failUnclosed(tokenStart);
        char c = doc_[pos_];
        if (c == quote) {
            ++pos_;
            return true;
        }
        if (attribute && c == '<')
            return failInvalid(pos_);
        if (kind == Literal::PublicId && !isPublicIdChar(c))
            return failInvalid(pos_);
        if (attribute && c == '&') {
            // A reference in an attribute value is decoded into scratch_ only to check it; the
            // result is discarded.
            scratch_.clear();
            if (!appendReference(scratch_))
                return false;
        } else if (!skipChar()) {
            return false;
        }
    }
}

bool XmlScanner::readEndTag(std::string_view name) {
    // pos_ is on "</", and name is the name of the element being closed.
    const std::size_t start = pos_;
    const std::size_t nameAt = start + 2;
    // The usual case, "</name>", without the general path.
    if (doc_.substr(nameAt, name.size()) == name && nameAt + name.size() < doc_.size() &&
        doc_[nameAt + name.size()] == '>') {
        pos_ = nameAt + name.size() + 1;
        return true;
    }
    // Otherwise the name is read in full. "</integer >" is accepted with its whitespace, while
    // "</integerX>" against name "integer" fails as mismatched.
    pos_ = nameAt;
    std::string_view found;
    if (!readName(start, found))
        return false;
    skipSpace();
    if (pos_ == doc_.size())
        return failUnclosed(start);
    if (doc_[pos_] != '>')
        return failInvalid(pos_);
    ++pos_;
    // The whole end tag is consumed before a mismatch is reported, and the error points at the
    // tag's start.
    if (found != name)
        return fail(start, "mismatched tag");
    return true;
}

std::optional<std::string_view> XmlScanner::readText(std::string_view owner) {
    // Returns a view into doc_ when the text is one plain run up to "</", so nothing is copied.
    // Otherwise it builds the decoded text in text_ and returns a view of that, which the next
    // call overwrites. The end tag is left unconsumed; nullopt means an error was recorded.
    const std::size_t start = pos_;
    if (!scanPlainText())
        return std::nullopt;
    if (startsWith("</"))
        return doc_.substr(start, pos_ - start);
    text_.assign(doc_.substr(start, pos_ - start));
    for (;;) {
        if (pos_ == doc_.size()) {
            // Reaching the end inside a scalar element means its end tag is missing.
            fail(pos_, "the document ends before all elements are closed");
            return std::nullopt;
        }
        char c = doc_[pos_];
        if (c == '&') {
            if (!appendReference(text_))
                return std::nullopt;
        } else if (c == '\r') {
            // CR and CRLF both become one LF, so "a" CR LF "b" reads as "a" LF "b".
            text_ += '\n';
            ++pos_;
            if (pos_ < doc_.size() && doc_[pos_] == '\n')
                ++pos_;
        } else if (startsWith("</")) {
            return std::string_view(text_);
        } else if (!readInlineMarkup(owner)) {
            return std::nullopt;
        }
        // After each reference, line end or piece of markup, the next plain run is appended, so
        // text_ grows in document order.
        const std::size_t run = pos_;
        if (!scanPlainText())
            return std::nullopt;
        text_.append(doc_.substr(run, pos_ - run));
    }
}

// Markup met inside a scalar element other than its end tag.
bool XmlScanner::readInlineMarkup(std::string_view owner) {
    if (startsWith(kCDataStart))
        return appendCData(text_);
    if (startsWith(kCommentStart))
        return skipComment();
    if (startsWith("<?"))
        return skipProcessingInstruction();
    const std::size_t start = pos_;
    std::string_view rest = doc_.substr(pos_);
    // A document that ends partway into one of these tokens is unclosed rather than invalid.
    if (isProperPrefixOfAny(rest, {kCommentStart, kCDataStart, "</", "<?"}))
        return failUnclosed(start);
    // Any other tag is an element nested in a scalar; its name is read only to name it in the
    // error.
    ++pos_;
    std::string_view name;
    if (!readName(start, name))
        return false;
    return fail(start,
                "element <" + scalars::shortened(name) + "> inside <" + std::string(owner) + ">");
}

std::string_view XmlScanner::textAhead() const {
    // Text from pos_ to the next '<' after it, or to the end; searching from pos_ + 1 keeps a '<'
    // at pos_ inside the result.
    std::size_t end = doc_.find('<', pos_ + 1);
    return doc_.substr(pos_, end == std::string_view::npos ? end : end - pos_);
}

bool XmlScanner::appendReference(std::string& out) {
    // pos_ is on '&'. On success the referenced character is appended to out and pos_ moves past
    // the ';'.
    const std::size_t start = pos_;
    ++pos_;
    if (pos_ == doc_.size())
        return failUnclosed(start);
    if (doc_[pos_] != '#') {
        std::string_view name;
        if (!readName(start, name))
            return false;
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (doc_[pos_] != ';')
            return failInvalid(pos_);
        ++pos_;
        if (auto c = predefinedEntity(name)) {
            out += *c;
            return true;
        }
        // With a DOCTYPE the entity could have been declared in a DTD that is
        // never read; without one it cannot exist at all.
        if (sawDoctype_)
            return fail(start, "reference to undeclared entity " + scalars::quoted(name));
        return fail(start, "undefined entity");
    }
    ++pos_;
    // Only a lowercase 'x' marks hex, so "&#X3C;" has no digits and fails.
    const bool hex = pos_ < doc_.size() && doc_[pos_] == 'x';
    if (hex)
        ++pos_;
    constexpr std::uint32_t kBeyondUnicode = 0x110000;
    std::uint32_t cp = 0;
    std::size_t digits = 0;
    for (; pos_ < doc_.size(); ++pos_, ++digits) {
        char c = doc_[pos_];
        std::uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else
            break;
        // Clamped at kBeyondUnicode, one past the last Unicode code point, so however many digits
        // follow, the value cannot wrap around 32 bits back into range.
        cp = std::min(cp * (hex ? 16u : 10u) + digit, kBeyondUnicode);
    }
    if (pos_ == doc_.size())
        return failUnclosed(start);
    // "&#;" and "&#x;" have no digits and fail.
    if (doc_[pos_] != ';' || digits == 0)
        return failInvalid(pos_);
    ++pos_;
    // Sound syntax is not enough: the number must name a character XML allows.
    if (!utf8::isXmlChar(cp))
        return fail(start, "reference to invalid character number");
    utf8::append(out, cp);
    return true;
}

bool XmlScanner::appendCData(std::string& out) {
    const std::size_t start = pos_;
    // pos_ was on "<![CDATA[". Content up to the first "]]>" is copied as it stands, '<' and '&'
    // included. Only line ends are normalised, and each character is checked.
    pos_ += kCDataStart.size();
    for (;;) {
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (startsWith(kCDataEnd)) {
            pos_ += kCDataEnd.size();
            return true;
        }
        if (doc_[pos_] == '\r') {
            out += '\n';
            ++pos_;
            if (pos_ < doc_.size() && doc_[pos_] == '\n')
                ++pos_;
            continue;
        }
        const std::size_t at = pos_;
        if (!skipChar())
            return false;
        out.append(doc_.substr(at, pos_ - at));
    }
}

bool XmlScanner::skipComment() {
    // "--" inside a comment must close it: "<!-- a -- b -->" fails at the first "--", and so does
    // a comment ending in "--->".
    const std::size_t start = pos_;
    pos_ += kCommentStart.size();
    for (;;) {
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (startsWith("--")) {
            if (pos_ + 2 == doc_.size())
                return failUnclosed(start);
            if (doc_[pos_ + 2] != '>')
                return failInvalid(pos_);
            pos_ += 3;
            return true;
        }
        if (!skipChar())
            return false;
    }
}

bool XmlScanner::skipProcessingInstruction() {
    const std::size_t start = pos_;
    pos_ += 2;
    std::string_view target;
    if (!readName(start, target))
        return false;
    // Every letter case of "xml" is reserved as a target. Only exact lowercase "xml" at the very
    // start of the document is a declaration, so "<?XML ...?>" or a declaration after anything
    // else fails.
    if (equalsIgnoringCase(target, "xml")) {
        if (start != 0 || target != "xml")
            return fail(start, "XML or text declaration not at start of entity");
        return readDeclaration(start);
    }
    // Other targets must be followed by whitespace or an immediate "?>"; the content is then
    // skipped one checked character at a time.
    if (!startsWith(kPiEnd) && !skipSpace()) {
        if (pos_ == doc_.size())
            return failUnclosed(start);
        return failInvalid(pos_);
    }
    for (;;) {
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (startsWith(kPiEnd)) {
            pos_ += kPiEnd.size();
            return true;
        }
        if (!skipChar())
            return false;
    }
}

// <?xml version="1.x" encoding="..." standalone="yes|no"?>, the last two
// optional, in that order. The encoding itself was dealt with before scanning.
bool XmlScanner::readDeclaration(std::size_t start) {
    static constexpr std::string_view kOrder[] = {"version", "encoding", "standalone"};
    // next points at the earliest attribute still allowed and only moves forward.
    const auto* next = std::begin(kOrder);
    for (;;) {
        bool spaced = skipSpace();
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (startsWith(kPiEnd)) {
            pos_ += kPiEnd.size();
            // "<?xml?>" fails because version is required.
            return next != std::begin(kOrder) || fail(start, "XML declaration not well-formed");
        }
        std::string_view name;
        if (!spaced || !readName(start, name))
            return fail(start, "XML declaration not well-formed");
        const auto* found = std::find(next, std::end(kOrder), name);
        // The first attribute must be version. After it, attributes may be left out but not
        // repeated or reordered, since the search starts at next: version, standalone, encoding
        // fails at encoding.
        if (found == std::end(kOrder) || (next == std::begin(kOrder) && found != next))
            return fail(start, "XML declaration not well-formed");
        next = found + 1;
        skipSpace();
        if (pos_ == doc_.size())
            return failUnclosed(start);
        if (doc_[pos_] != '=')
            return fail(start, "XML declaration not well-formed");
        ++pos_;
        skipSpace();
        // valueAt is just past the opening quote and pos_ - 1 is the closing quote, so value holds
        // the literal without its quotes.
        const std::size_t valueAt = pos_ + 1;
        if (!skipQuoted(start, Literal::Plain))
            return false;
        std::string_view value = doc_.substr(valueAt, pos_ - 1 - valueAt);
        bool good = (name == "version" && isVersion(value)) ||
                    (name == "encoding" && isEncodingName(value)) ||
                    (name == "standalone" && (value == "yes" || value == "no"));
        if (!good)
            return fail(start, "XML declaration not well-formed");
    }
}

// <!DOCTYPE name>, <!DOCTYPE name SYSTEM "uri"> or <!DOCTYPE name PUBLIC "id"
// "uri">, before the document element, once. The external DTD is never read.
bool XmlScanner::skipDoctype() {
    const std::size_t start = pos_;
    // A DOCTYPE is accepted only in the prolog and only once.
    if (!inProlog_ || sawDoctype_)
        return failInvalid(start);
    pos_ += kDoctypeStart.size();
    std::string_view name;
    // Whitespace must separate the keyword from the name.
    if (!skipSpace())
        return pos_ == doc_.size() ? failUnclosed(start) : failInvalid(pos_);
    if (!readName(start, name))
        return false;
    constexpr std::string_view kSystem = "SYSTEM";
    constexpr std::string_view kPublic = "PUBLIC";
    bool spaced = skipSpace();
    int literals = 0;  // a system literal, or a public one and a system one
    // SYSTEM is followed by one literal and PUBLIC by two, each after whitespace; only the first
    // PUBLIC literal is held to public-identifier characters.
    if (spaced && startsWith(kSystem)) {
        literals = 1;
        pos_ += kSystem.size();
    } else if (spaced && startsWith(kPublic)) {
        literals = 2;
        pos_ += kPublic.size();
    }
    if (literals > 0) {
        for (int i = 0; i < literals; ++i) {
            if (!skipSpace())
                return pos_ == doc_.size() ? failUnclosed(start) : fail(pos_, "syntax error");
            const bool publicId = literals == 2 && i == 0;
            if (!skipQuoted(start, publicId ? Literal::PublicId : Literal::Plain))
                return false;
        }
        skipSpace();
    }
    if (pos_ == doc_.size())
        return failUnclosed(start);
    // An internal subset is refused rather than skipped.
    if (doc_[pos_] == '[')
        return fail(start, "a DOCTYPE with an internal subset is not accepted");
    if (doc_[pos_] != '>')
        return fail(pos_, "syntax error");
    ++pos_;
    // Set only after the whole DOCTYPE is read; from then on appendReference reports unknown
    // entities as undeclared rather than undefined.
    sawDoctype_ = true;
    return true;
}

}  // namespace vnl::plist
