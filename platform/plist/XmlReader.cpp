// XML property-list reader on expat.
//
// Values are built in place: each open <dict>/<array> is a pointer into the
// tree being built, so a value is moved once into its final slot. The text
// of the one open scalar element collects in a single reused buffer.
//
// Hardening: no DTD is ever loaded (expat never fetches by itself, and no
// external-entity handler is installed); a DOCTYPE with an internal subset,
// any entity declaration and any reference to an undeclared entity stop the
// parse. Without those, no entity can expand, so nothing can blow up.

#include <expat.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/plist/Xml.h"

namespace vnl::plist {
namespace {

enum class Element : std::uint8_t {
    None,
    Plist,
    Dict,
    Array,
    Key,
    String,
    Integer,
    Real,
    True,
    False,
    Data,
    Date,
    Unknown,
};

Element elementNamed(std::string_view name) {
    switch (name.size()) {
        case 3:
            if (name == "key")
                return Element::Key;
            break;
        case 4:
            if (name == "dict")
                return Element::Dict;
            if (name == "real")
                return Element::Real;
            if (name == "true")
                return Element::True;
            if (name == "data")
                return Element::Data;
            if (name == "date")
                return Element::Date;
            break;
        case 5:
            if (name == "plist")
                return Element::Plist;
            if (name == "array")
                return Element::Array;
            if (name == "false")
                return Element::False;
            break;
        case 6:
            if (name == "string")
                return Element::String;
            break;
        case 7:
            if (name == "integer")
                return Element::Integer;
            break;
        default:
            break;
    }
    return Element::Unknown;
}

const char* nameOf(Element element) {
    static constexpr const char* kNames[] = {"",        "plist", "dict", "array", "key",  "string",
                                             "integer", "real",  "true", "false", "data", "date"};
    return kNames[static_cast<int>(element)];
}

inline bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

inline bool isAllSpace(std::string_view text) {
    for (char c : text) {
        if (!isXmlSpace(c))
            return false;
    }
    return true;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isXmlSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isXmlSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Offending text goes into error reasons, cut short so that a huge bad value
// does not make a huge message.
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    out.append(text.substr(0, kShown));
    if (text.size() > kShown)
        out += "...";
    out += '"';
    return out;
}

// Decimal or 0x hexadecimal, with an optional sign, as CoreFoundation reads it.
enum class IntegerStatus { Ok, Bad, OutOfRange };

IntegerStatus parseInteger(std::string_view text, std::int64_t& out) {
    std::string_view s = trimmed(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return IntegerStatus::Bad;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (ec == std::errc::result_out_of_range)
        return IntegerStatus::OutOfRange;
    if (ec != std::errc() || end != s.data() + s.size())
        return IntegerStatus::Bad;
    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    if (negative) {
        if (magnitude > kMaxPositive + 1)
            return IntegerStatus::OutOfRange;
        out = magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                            : -static_cast<std::int64_t>(magnitude);
    } else {
        if (magnitude > kMaxPositive)
            return IntegerStatus::OutOfRange;
        out = static_cast<std::int64_t>(magnitude);
    }
    return IntegerStatus::Ok;
}

// from_chars reports overflow and total underflow without a value; other
// readers give infinity and zero there, so do the same. The decimal order of
// magnitude tells which of the two it was.
double outOfRangeReal(std::string_view s) {
    bool negative = !s.empty() && s.front() == '-';
    if (negative)
        s.remove_prefix(1);
    long order = 0;
    bool seenDigit = false;
    bool afterPoint = false;
    std::size_t i = 0;
    for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
        if (s[i] == '.') {
            afterPoint = true;
        } else if (!seenDigit && s[i] == '0') {
            if (afterPoint)
                --order;
        } else if (!seenDigit) {
            seenDigit = true;
            if (afterPoint)
                --order;
        } else if (!afterPoint) {
            ++order;
        }
    }
    long exponent = 0;
    if (i + 1 < s.size()) {
        std::string_view e = s.substr(i + 1);
        bool expNegative = e.front() == '-';
        if (e.front() == '-' || e.front() == '+')
            e.remove_prefix(1);
        auto [end, ec] = std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (ec == std::errc::result_out_of_range)
            exponent = LONG_MAX / 2;
        if (expNegative)
            exponent = -exponent;
    }
    double magnitude = order + exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// Decimal reals, "nan", "inf"/"infinity" with an optional sign (Python writes
// "inf" and "nan", CoreFoundation "+infinity").
bool parseReal(std::string_view text, double& out) {
    std::string_view s = trimmed(text);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+'))
            return false;
    }
    if (s.empty())
        return false;
    auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
    if (end != s.data() + s.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        out = outOfRangeReal(s);
        return true;
    }
    return ec == std::errc();
}

constexpr std::uint8_t kNotBase64 = 0xFF;
constexpr std::uint8_t kBase64Space = 0xFE;
constexpr std::uint8_t kBase64Pad = 0xFD;

struct Base64Table {
    std::uint8_t values[256];
    constexpr Base64Table() : values() {
        for (auto& v : values)
            v = kNotBase64;
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (std::uint8_t i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(alphabet[i])] = i;
        values[static_cast<unsigned char>(' ')] = kBase64Space;
        values[static_cast<unsigned char>('\t')] = kBase64Space;
        values[static_cast<unsigned char>('\n')] = kBase64Space;
        values[static_cast<unsigned char>('\r')] = kBase64Space;
        values[static_cast<unsigned char>('=')] = kBase64Pad;
    }
};
constexpr Base64Table kBase64;

// Whitespace anywhere; padding optional, but when present it must complete
// the last group and nothing but whitespace may follow it.
bool decodeBase64(std::string_view text, std::vector<std::uint8_t>& out) {
    out.reserve(text.size() / 4 * 3 + 3);
    std::uint32_t bits = 0;
    int count = 0;  // characters in the current group of four
    int pads = 0;
    for (char ch : text) {
        std::uint8_t v = kBase64.values[static_cast<unsigned char>(ch)];
        if (v == kBase64Space)
            continue;
        if (v == kBase64Pad) {
            ++pads;
            continue;
        }
        if (v == kNotBase64 || pads > 0)
            return false;
        bits = (bits << 6) | v;
        if (++count == 4) {
            out.push_back(static_cast<std::uint8_t>(bits >> 16));
            out.push_back(static_cast<std::uint8_t>(bits >> 8));
            out.push_back(static_cast<std::uint8_t>(bits));
            bits = 0;
            count = 0;
        }
    }
    if (count == 1)
        return false;
    if (pads > 0 && (count == 0 || count + pads != 4))
        return false;
    if (count == 2) {
        out.push_back(static_cast<std::uint8_t>(bits >> 4));
    } else if (count == 3) {
        out.push_back(static_cast<std::uint8_t>(bits >> 10));
        out.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return true;
}

bool readDigits(std::string_view s, std::size_t at, std::size_t count, int& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

// "YYYY-MM-DDTHH:MM:SSZ" to seconds since 2001-01-01T00:00:00Z.
bool parseDate(std::string_view text, double& out) {
    std::string_view s = trimmed(text);
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
        s[16] != ':' || s[19] != 'Z') {
        return false;
    }
    int y, mo, d, h, mi, se;
    if (!readDigits(s, 0, 4, y) || !readDigits(s, 5, 2, mo) || !readDigits(s, 8, 2, d) ||
        !readDigits(s, 11, 2, h) || !readDigits(s, 14, 2, mi) || !readDigits(s, 17, 2, se)) {
        return false;
    }
    using namespace std::chrono;
    year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (y < 1 || !ymd.ok() || h > 23 || mi > 59 || se > 59)
        return false;
    constexpr sys_days kReference = sys_days{year{2001} / January / 1};
    auto days = (sys_days{ymd} - kReference).count();
    out = static_cast<double>(days * 86400LL + h * 3600LL + mi * 60LL + se);
    return true;
}

class XmlReader {
  public:
    explicit XmlReader(const ReadOptions& options) : options_(options) {}

    ReadResult read(std::string_view bytes);

  private:
    struct Container {
        Value* value;
        bool isDict;
        bool hasKey = false;
        std::string key;
    };

    static void XMLCALL onStart(void* self, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL onEnd(void* self, const XML_Char* name);
    static void XMLCALL onText(void* self, const XML_Char* text, int length);
    static void XMLCALL onDoctype(void* self, const XML_Char* name, const XML_Char* systemId,
                                  const XML_Char* publicId, int hasInternalSubset);
    static void XMLCALL onEntityDecl(void* self, const XML_Char* name, int isParameterEntity,
                                     const XML_Char* value, int valueLength, const XML_Char* base,
                                     const XML_Char* systemId, const XML_Char* publicId,
                                     const XML_Char* notationName);
    static void XMLCALL onSkippedEntity(void* self, const XML_Char* name, int isParameterEntity);

    void start(std::string_view name);
    void end();
    void text(std::string_view chars);
    void finishScalar();
    void finishKey();
    void closeContainer();

    bool mayPlaceValue(std::string_view name);
    Value* place(Value&& value);
    void fail(std::string reason);
    ReadResult finish(XML_Status status);

    const ReadOptions& options_;
    XML_Parser parser_ = nullptr;
    std::optional<ParseError> error_;

    Value root_;
    bool haveRoot_ = false;
    bool sawElement_ = false;
    bool sawPlist_ = false;
    bool inPlist_ = false;
    std::vector<Container> open_;
    Element scalar_ = Element::None;
    std::string text_;
};

ReadResult XmlReader::read(std::string_view bytes) {
    if (bytes.size() > options_.maxBytes) {
        return ParseError{0, "input of " + std::to_string(bytes.size()) +
                                 " bytes is larger than the limit of " +
                                 std::to_string(options_.maxBytes) + " bytes"};
    }
    std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parser(
        XML_ParserCreate(nullptr), &XML_ParserFree);
    if (!parser)
        return ParseError{0, "out of memory"};
    parser_ = parser.get();
    XML_SetUserData(parser_, this);
    XML_SetElementHandler(parser_, &XmlReader::onStart, &XmlReader::onEnd);
    XML_SetCharacterDataHandler(parser_, &XmlReader::onText);
    XML_SetStartDoctypeDeclHandler(parser_, &XmlReader::onDoctype);
    XML_SetEntityDeclHandler(parser_, &XmlReader::onEntityDecl);
    XML_SetSkippedEntityHandler(parser_, &XmlReader::onSkippedEntity);
    XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
    text_.reserve(256);

    // Fed in slices: expat copies what it is given into its own buffer, and a
    // small buffer that stays in cache is much cheaper than a copy of the
    // whole input (XML_Parse also takes only an int length).
    constexpr std::size_t kSlice = 256u * 1024u;
    XML_Status status = XML_STATUS_OK;
    do {
        std::size_t n = std::min(bytes.size(), kSlice);
        bool last = n == bytes.size();
        status = XML_Parse(parser_, bytes.data(), static_cast<int>(n), last ? 1 : 0);
        bytes.remove_prefix(n);
    } while (status == XML_STATUS_OK && !bytes.empty());
    return finish(status);
}

ReadResult XmlReader::finish(XML_Status status) {
    auto line = [this] {
        return static_cast<int>(
            std::min<XML_Size>(XML_GetCurrentLineNumber(parser_), static_cast<XML_Size>(INT_MAX)));
    };
    if (error_)
        return std::move(*error_);
    if (status != XML_STATUS_OK) {
        XML_Error code = XML_GetErrorCode(parser_);
        // expat says "no element found" also when the input stops inside the
        // document, which reads as if the document were empty.
        if (code == XML_ERROR_NO_ELEMENTS && sawElement_) {
            return ParseError{line(), "the document ends before all elements are closed"};
        }
        return ParseError{line(), XML_ErrorString(code)};
    }
    if (!haveRoot_)
        return ParseError{line(), "the property list holds no value"};
    return std::move(root_);
}

void XmlReader::fail(std::string reason) {
    if (error_)
        return;
    auto line = XML_GetCurrentLineNumber(parser_);
    error_ = ParseError{static_cast<int>(std::min<XML_Size>(line, INT_MAX)), std::move(reason)};
    XML_StopParser(parser_, XML_FALSE);
}

void XMLCALL XmlReader::onStart(void* self, const XML_Char* name, const XML_Char**) {
    static_cast<XmlReader*>(self)->start(name);
}

void XMLCALL XmlReader::onEnd(void* self, const XML_Char*) {
    static_cast<XmlReader*>(self)->end();
}

void XMLCALL XmlReader::onText(void* self, const XML_Char* text, int length) {
    static_cast<XmlReader*>(self)->text(std::string_view(text, static_cast<std::size_t>(length)));
}

void XMLCALL XmlReader::onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                  int hasInternalSubset) {
    if (hasInternalSubset) {
        static_cast<XmlReader*>(self)->fail("a DOCTYPE with an internal subset is not accepted");
    }
}

void XMLCALL XmlReader::onEntityDecl(void* self, const XML_Char* name, int, const XML_Char*, int,
                                     const XML_Char*, const XML_Char*, const XML_Char*,
                                     const XML_Char*) {
    static_cast<XmlReader*>(self)->fail(std::string("entity declaration \"") + name +
                                        "\" is not accepted");
}

void XMLCALL XmlReader::onSkippedEntity(void* self, const XML_Char* name, int) {
    static_cast<XmlReader*>(self)->fail(std::string("reference to undeclared entity \"") + name +
                                        "\"");
}

void XmlReader::start(std::string_view name) {
    if (error_)
        return;
    sawElement_ = true;
    if (scalar_ != Element::None) {
        fail("element <" + std::string(name) + "> inside <" + nameOf(scalar_) + ">");
        return;
    }
    Element element = elementNamed(name);
    switch (element) {
        case Element::Plist:
            if (sawPlist_ || !open_.empty() || haveRoot_) {
                fail("misplaced <plist>");
                return;
            }
            sawPlist_ = inPlist_ = true;
            return;
        case Element::Unknown:
            fail("unknown element <" + std::string(name) + ">");
            return;
        case Element::Key:
            if (open_.empty() || !open_.back().isDict) {
                fail("<key> outside a <dict>");
                return;
            }
            if (open_.back().hasKey) {
                fail("key " + quoted(open_.back().key) + " has no value");
                return;
            }
            break;
        case Element::Dict:
        case Element::Array: {
            if (static_cast<int>(open_.size()) >= options_.maxDepth) {
                fail("nesting deeper than " + std::to_string(options_.maxDepth) + " levels");
                return;
            }
            if (!mayPlaceValue(name))
                return;
            bool isDict = element == Element::Dict;
            Value* slot = place(isDict ? Value(Dict{}) : Value(Array{}));
            open_.push_back(Container{slot, isDict, false, {}});
            return;
        }
        default:
            if (!mayPlaceValue(name))
                return;
            break;
    }
    scalar_ = element;
    text_.clear();
}

bool XmlReader::mayPlaceValue(std::string_view name) {
    if (open_.empty()) {
        if (haveRoot_) {
            fail("<plist> holds more than one value");
            return false;
        }
        return true;
    }
    const Container& top = open_.back();
    if (top.isDict && !top.hasKey) {
        fail("<" + std::string(name) + "> without a <key> in <dict>");
        return false;
    }
    return true;
}

// Callers have checked mayPlaceValue() at the start tag.
Value* XmlReader::place(Value&& value) {
    if (open_.empty()) {
        root_ = std::move(value);
        haveRoot_ = true;
        return &root_;
    }
    Container& top = open_.back();
    if (!top.isDict) {
        Array& array = *top.value->array();
        array.push_back(std::move(value));
        return &array.back();
    }
    // A repeated key keeps its first position and takes the later value.
    Dict& dict = *top.value->dict();
    top.hasKey = false;
    const std::size_t before = dict.size();
    dict.set(top.key, std::move(value));
    if (dict.size() > before)
        return &std::prev(dict.end())->second;
    return dict.find(top.key);
}

void XmlReader::end() {
    if (error_)
        return;
    if (scalar_ == Element::Key) {
        finishKey();
    } else if (scalar_ != Element::None) {
        finishScalar();
    } else if (!open_.empty()) {
        closeContainer();
    } else if (inPlist_) {
        if (!haveRoot_)
            fail("<plist> holds no value");
        inPlist_ = false;
    }
}

void XmlReader::finishKey() {
    Container& top = open_.back();
    top.key.assign(text_);
    top.hasKey = true;
    scalar_ = Element::None;
}

void XmlReader::closeContainer() {
    const Container& top = open_.back();
    if (top.isDict && top.hasKey) {
        fail("key " + quoted(top.key) + " has no value");
        return;
    }
    open_.pop_back();
}

void XmlReader::finishScalar() {
    Element element = scalar_;
    scalar_ = Element::None;
    switch (element) {
        case Element::String:
            place(Value(std::string(text_)));
            return;
        case Element::Integer: {
            std::int64_t i = 0;
            switch (parseInteger(text_, i)) {
                case IntegerStatus::Ok:
                    place(Value(i));
                    return;
                case IntegerStatus::OutOfRange:
                    fail("integer out of range: " + quoted(trimmed(text_)));
                    return;
                case IntegerStatus::Bad:
                    fail("bad integer: " + quoted(trimmed(text_)));
                    return;
            }
            return;
        }
        case Element::Real: {
            double r = 0;
            if (!parseReal(text_, r)) {
                fail("bad real: " + quoted(trimmed(text_)));
                return;
            }
            place(Value(r));
            return;
        }
        case Element::True:
        case Element::False:
            if (!isAllSpace(text_)) {
                fail(std::string("text inside <") + nameOf(element) + "/>");
                return;
            }
            place(Value(element == Element::True));
            return;
        case Element::Data: {
            Data data;
            if (!decodeBase64(text_, data.bytes)) {
                fail("bad base64 in <data>");
                return;
            }
            place(Value(std::move(data)));
            return;
        }
        case Element::Date: {
            double seconds = 0;
            if (!parseDate(text_, seconds)) {
                fail("bad date: " + quoted(trimmed(text_)));
                return;
            }
            place(Value(Date{seconds}));
            return;
        }
        default:
            return;
    }
}

void XmlReader::text(std::string_view chars) {
    if (error_)
        return;
    if (scalar_ != Element::None) {
        text_.append(chars);
    } else if (!isAllSpace(chars)) {
        fail("text outside a value: " + quoted(trimmed(chars)));
    }
}

}  // namespace

ReadResult readXml(std::string_view bytes, const ReadOptions& options) {
    return XmlReader(options).read(bytes);
}

}  // namespace vnl::plist
