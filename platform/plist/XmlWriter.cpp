// XML property-list writer, laid out like Apple's and Python's writers (tab
// indentation, <dict/> for an empty dictionary, base64 lines indented at the
// level of their <data> tag).
//
// Text is escaped so that the document is always well-formed XML 1.0 and reads
// back as written:
// - & < > become entities; CR becomes &#13; because XML readers turn a raw CR
//   into LF.
// - Characters that XML 1.0 cannot carry at all, not even as a character
//   reference (C0 controls other than tab, LF and CR; U+FFFE and U+FFFF), and
//   bytes that are not valid UTF-8 each become U+FFFD, the replacement
//   character. No form of them exists that every plist reader accepts, and
//   U+FFFD keeps the rest of the text and shows where something was lost.
//
// Reals use the shortest form that reads back bit-identical; NaN is written
// "nan" and infinities "inf"/"-inf" as Python writes them. Dates are written to
// the whole second (rounded down, as other writers do) and held to the years
// 0001 to 9999 that the format can express; a NaN date is written as the
// reference date.

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist/Utf8.h"
#include "platform/plist/Xml.h"

namespace vnl::plist {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// 0: copy as is; 1: needs an entity or replacement; 2: start of a multi-byte
// sequence that must be checked.
struct ByteClasses {
    std::uint8_t of[256];
    constexpr ByteClasses() : of() {
        for (int c = 0; c < 256; ++c) {
            if (c >= 0x80) {
                of[c] = 2;
            } else if ((c < 0x20 && c != '\t' && c != '\n') || c == '&' || c == '<' || c == '>') {
                of[c] = 1;
            } else {
                of[c] = 0;
            }
        }
    }
};
constexpr ByteClasses kBytes;

void appendEscaped(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && kBytes.of[static_cast<unsigned char>(text[run])] == 0)
            ++run;
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        char c = text[i];
        if (kBytes.of[static_cast<unsigned char>(c)] == 2) {
            utf8::Sequence seq = utf8::sequenceAt(text.substr(i));
            if (seq.length > 0) {
                if (seq.xmlChar) {
                    out.append(text.data() + i, seq.length);
                } else {
                    out += kReplacement;
                }
                i += seq.length;
                continue;
            }
            out += kReplacement;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '\r') {
            out += "&#13;";
        } else {
            out += kReplacement;
        }
        ++i;
    }
}

template <typename T>
void appendNumber(std::string& out, T number) {
    std::array<char, 32> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out.append(buffer.data(), end);
}

void appendReal(std::string& out, double r) {
    if (std::isnan(r)) {
        out += "nan";
    } else if (std::isinf(r)) {
        out += r < 0 ? "-inf" : "inf";
    } else {
        appendNumber(out, r);
    }
}

void appendTwoDigits(std::string& out, unsigned n) {
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
}

void appendDate(std::string& out, double secondsSinceReference) {
    using namespace std::chrono;
    constexpr sys_days kReference = sys_days{year{2001} / January / 1};
    constexpr double kFirst = (sys_days{year{1} / January / 1} - kReference).count() * 86400.0;
    constexpr double kLast =
        (sys_days{year{9999} / December / 31} - kReference).count() * 86400.0 + 86399.0;
    double s = std::isnan(secondsSinceReference) ? 0.0 : std::floor(secondsSinceReference);
    s = std::clamp(s, kFirst, kLast);
    auto total = static_cast<std::int64_t>(s);
    std::int64_t dayCount = total >= 0 ? total / 86400 : -((-total + 86399) / 86400);
    auto secondOfDay = static_cast<unsigned>(total - dayCount * 86400);
    year_month_day ymd{kReference + days{dayCount}};
    auto y = static_cast<unsigned>(static_cast<int>(ymd.year()));
    appendTwoDigits(out, y / 100);
    appendTwoDigits(out, y % 100);
    out += '-';
    appendTwoDigits(out, static_cast<unsigned>(ymd.month()));
    out += '-';
    appendTwoDigits(out, static_cast<unsigned>(ymd.day()));
    out += 'T';
    appendTwoDigits(out, secondOfDay / 3600);
    out += ':';
    appendTwoDigits(out, secondOfDay / 60 % 60);
    out += ':';
    appendTwoDigits(out, secondOfDay % 60);
    out += 'Z';
}

class XmlWriter {
  public:
    explicit XmlWriter(std::string& out) : out_(out) {}

    void write(const Value& value, int level);
    void writeDict(const Dict& dict, int level);

  private:
    void indent(int level) { out_.append(static_cast<std::size_t>(level), '\t'); }
    void writeArray(const Array& array, int level);
    void writeData(const Data& data, int level);
    void writeTextElement(std::string_view tag, std::string_view text);

    std::string& out_;
};

void XmlWriter::write(const Value& value, int level) {
    indent(level);
    switch (value.kind()) {
        case Value::Kind::Dict:
            writeDict(*value.dict(), level);
            return;
        case Value::Kind::Array:
            writeArray(*value.array(), level);
            return;
        case Value::Kind::String:
            writeTextElement("string", *value.string());
            return;
        case Value::Kind::Integer:
            out_ += "<integer>";
            appendNumber(out_, *value.int64());
            out_ += "</integer>\n";
            return;
        case Value::Kind::Real:
            out_ += "<real>";
            appendReal(out_, *value.real());
            out_ += "</real>\n";
            return;
        case Value::Kind::Boolean:
            out_ += *value.boolean() ? "<true/>\n" : "<false/>\n";
            return;
        case Value::Kind::Data:
            writeData(*value.data(), level);
            return;
        case Value::Kind::Date:
            out_ += "<date>";
            appendDate(out_, value.date()->secondsSinceReference);
            out_ += "</date>\n";
            return;
    }
}

void XmlWriter::writeTextElement(std::string_view tag, std::string_view text) {
    out_ += '<';
    out_ += tag;
    out_ += '>';
    appendEscaped(out_, text);
    out_ += "</";
    out_ += tag;
    out_ += ">\n";
}

void XmlWriter::writeDict(const Dict& dict, int level) {
    if (dict.empty()) {
        out_ += "<dict/>\n";
        return;
    }
    out_ += "<dict>\n";
    for (const auto& [key, value] : dict) {
        indent(level + 1);
        writeTextElement("key", key);
        write(value, level + 1);
    }
    indent(level);
    out_ += "</dict>\n";
}

void XmlWriter::writeArray(const Array& array, int level) {
    if (array.empty()) {
        out_ += "<array/>\n";
        return;
    }
    out_ += "<array>\n";
    for (const Value& value : array)
        write(value, level + 1);
    indent(level);
    out_ += "</array>\n";
}

// Lines as Python writes them: 76 columns less the indentation (a tab counted
// as eight), at least 16, in whole groups of four characters.
void XmlWriter::writeData(const Data& data, int level) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out_ += "<data>\n";
    const std::size_t lineBytes = static_cast<std::size_t>(std::max(16, 76 - 8 * level)) / 4 * 3;
    const auto& bytes = data.bytes;
    for (std::size_t line = 0; line < bytes.size(); line += lineBytes) {
        indent(level);
        std::size_t end = std::min(bytes.size(), line + lineBytes);
        std::size_t i = line;
        for (; i + 3 <= end; i += 3) {
            std::uint32_t v =
                (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
            out_ += kAlphabet[v >> 18];
            out_ += kAlphabet[(v >> 12) & 0x3F];
            out_ += kAlphabet[(v >> 6) & 0x3F];
            out_ += kAlphabet[v & 0x3F];
        }
        if (i < end) {
            std::uint32_t v = std::uint32_t{bytes[i]} << 16;
            if (i + 1 < end)
                v |= std::uint32_t{bytes[i + 1]} << 8;
            out_ += kAlphabet[v >> 18];
            out_ += kAlphabet[(v >> 12) & 0x3F];
            out_ += i + 1 < end ? kAlphabet[(v >> 6) & 0x3F] : '=';
            out_ += '=';
        }
        out_ += '\n';
    }
    indent(level);
    out_ += "</data>\n";
}

}  // namespace

namespace {

constexpr std::string_view kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kDocumentEnd = "</plist>\n";

}  // namespace

std::string writeXml(const Value& root) {
    std::string out(kDocumentStart);
    XmlWriter(out).write(root, 0);
    out += kDocumentEnd;
    return out;
}

std::string writeXml(const Dict& root) {
    std::string out(kDocumentStart);
    XmlWriter(out).writeDict(root, 0);
    out += kDocumentEnd;
    return out;
}

}  // namespace vnl::plist
