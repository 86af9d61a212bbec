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

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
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

// Where the writer puts its text. The document is written twice: once into
// a Counter, which only adds up its length, then into a Cursor over a string
// made that long, so that a model of many megabytes is written without the
// string growing and being copied, and with no check of room per character.
class Counter {
  public:
    void put(char) { ++size_; }
    void put(std::string_view text) { size_ += text.size(); }
    void fill(std::size_t count, char) { size_ += count; }
    std::size_t size() const { return size_; }

  private:
    std::size_t size_ = 0;
};

class Cursor {
  public:
    explicit Cursor(char* at) : at_(at) {}
    void put(char c) { *at_++ = c; }
    void put(std::string_view text) {
        if (text.empty())
            return;
        std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
    }
    void fill(std::size_t count, char c) {
        std::memset(at_, c, count);
        at_ += count;
    }
    const char* at() const { return at_; }

  private:
    char* at_;
};

template <typename Sink>
void putEscaped(Sink& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t run = i;
        while (run < text.size() && kBytes.of[static_cast<unsigned char>(text[run])] == 0)
            ++run;
        out.put(text.substr(i, run - i));
        i = run;
        if (i == text.size())
            break;
        char c = text[i];
        if (kBytes.of[static_cast<unsigned char>(c)] == 2) {
            utf8::Sequence seq = utf8::sequenceAt(text.substr(i));
            if (seq.length > 0) {
                out.put(seq.xmlChar ? text.substr(i, seq.length) : kReplacement);
                i += seq.length;
                continue;
            }
            out.put(kReplacement);
        } else if (c == '&') {
            out.put("&amp;");
        } else if (c == '<') {
            out.put("&lt;");
        } else if (c == '>') {
            out.put("&gt;");
        } else if (c == '\r') {
            out.put("&#13;");
        } else {
            out.put(kReplacement);
        }
        ++i;
    }
}

template <typename Sink, typename T>
void putNumber(Sink& out, T number) {
    std::array<char, 32> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    out.put(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data())));
}

template <typename Sink>
void putReal(Sink& out, double r) {
    if (std::isnan(r)) {
        out.put("nan");
    } else if (std::isinf(r)) {
        out.put(r < 0 ? "-inf" : "inf");
    } else {
        putNumber(out, r);
    }
}

template <typename Sink>
void putTwoDigits(Sink& out, unsigned n) {
    out.put(static_cast<char>('0' + n / 10));
    out.put(static_cast<char>('0' + n % 10));
}

template <typename Sink>
void putDate(Sink& out, double secondsSinceReference) {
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
    putTwoDigits(out, y / 100);
    putTwoDigits(out, y % 100);
    out.put('-');
    putTwoDigits(out, static_cast<unsigned>(ymd.month()));
    out.put('-');
    putTwoDigits(out, static_cast<unsigned>(ymd.day()));
    out.put('T');
    putTwoDigits(out, secondOfDay / 3600);
    out.put(':');
    putTwoDigits(out, secondOfDay / 60 % 60);
    out.put(':');
    putTwoDigits(out, secondOfDay % 60);
    out.put('Z');
}

template <typename Sink>
class XmlWriter {
  public:
    explicit XmlWriter(Sink& out) : out_(out) {}

    void write(const Value& value, int level);
    void writeDict(const Dict& dict, int level);

  private:
    void indent(int level) { out_.fill(static_cast<std::size_t>(level), '\t'); }
    void writeArray(const Array& array, int level);
    void writeData(const Data& data, int level);
    void writeTextElement(std::string_view open, std::string_view text, std::string_view close);

    Sink& out_;
};

template <typename Sink>
void XmlWriter<Sink>::write(const Value& value, int level) {
    indent(level);
    switch (value.kind()) {
        case Value::Kind::Dict:
            writeDict(*value.dict(), level);
            return;
        case Value::Kind::Array:
            writeArray(*value.array(), level);
            return;
        case Value::Kind::String:
            writeTextElement("<string>", *value.string(), "</string>\n");
            return;
        case Value::Kind::Integer:
            out_.put("<integer>");
            putNumber(out_, *value.int64());
            out_.put("</integer>\n");
            return;
        case Value::Kind::Real:
            out_.put("<real>");
            putReal(out_, *value.real());
            out_.put("</real>\n");
            return;
        case Value::Kind::Boolean:
            out_.put(*value.boolean() ? "<true/>\n" : "<false/>\n");
            return;
        case Value::Kind::Data:
            writeData(*value.data(), level);
            return;
        case Value::Kind::Date:
            out_.put("<date>");
            putDate(out_, value.date()->secondsSinceReference);
            out_.put("</date>\n");
            return;
    }
}

template <typename Sink>
void XmlWriter<Sink>::writeTextElement(std::string_view open, std::string_view text,
                                       std::string_view close) {
    out_.put(open);
    putEscaped(out_, text);
    out_.put(close);
}

template <typename Sink>
void XmlWriter<Sink>::writeDict(const Dict& dict, int level) {
    if (dict.empty()) {
        out_.put("<dict/>\n");
        return;
    }
    out_.put("<dict>\n");
    for (const auto& [key, value] : dict) {
        indent(level + 1);
        writeTextElement("<key>", key, "</key>\n");
        write(value, level + 1);
    }
    indent(level);
    out_.put("</dict>\n");
}

template <typename Sink>
void XmlWriter<Sink>::writeArray(const Array& array, int level) {
    if (array.empty()) {
        out_.put("<array/>\n");
        return;
    }
    out_.put("<array>\n");
    for (const Value& value : array)
        write(value, level + 1);
    indent(level);
    out_.put("</array>\n");
}

// Lines as Python writes them: 76 columns less the indentation (a tab counted
// as eight), at least 16, in whole groups of four characters.
template <typename Sink>
void XmlWriter<Sink>::writeData(const Data& data, int level) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    out_.put("<data>\n");
    const std::size_t lineBytes = static_cast<std::size_t>(std::max(16, 76 - 8 * level)) / 4 * 3;
    const auto& bytes = data.bytes;
    for (std::size_t line = 0; line < bytes.size(); line += lineBytes) {
        indent(level);
        std::size_t end = std::min(bytes.size(), line + lineBytes);
        if constexpr (std::is_same_v<Sink, Counter>) {
            out_.fill((end - line + 2) / 3 * 4 + 1, '\n');
            continue;
        }
        std::size_t i = line;
        for (; i + 3 <= end; i += 3) {
            std::uint32_t v =
                (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
            out_.put(kAlphabet[v >> 18]);
            out_.put(kAlphabet[(v >> 12) & 0x3F]);
            out_.put(kAlphabet[(v >> 6) & 0x3F]);
            out_.put(kAlphabet[v & 0x3F]);
        }
        if (i < end) {
            std::uint32_t v = std::uint32_t{bytes[i]} << 16;
            if (i + 1 < end)
                v |= std::uint32_t{bytes[i + 1]} << 8;
            out_.put(kAlphabet[v >> 18]);
            out_.put(kAlphabet[(v >> 12) & 0x3F]);
            out_.put(i + 1 < end ? kAlphabet[(v >> 6) & 0x3F] : '=');
            out_.put('=');
        }
        out_.put('\n');
    }
    indent(level);
    out_.put("</data>\n");
}

}  // namespace

namespace {

constexpr std::string_view kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kDocumentEnd = "</plist>\n";

constexpr std::uintptr_t kHugePage = 2u * 1024u * 1024u;

// The text of a large document is asked to be backed by huge pages before it
// is first touched: faulting in tens of megabytes 4 KiB at a time costs more
// than writing them. Only advice; the memory is the string's, as allocated.
void adviseHugePages(char* text, std::size_t size) {
    const auto begin = reinterpret_cast<std::uintptr_t>(text);
    const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (begin + size) / kHugePage * kHugePage;
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// Writes the document twice: counted, then into a string of that length.
template <typename Body>
std::string writeDocument(Body body) {
    Counter counter;
    counter.put(kDocumentStart);
    body(counter);
    counter.put(kDocumentEnd);
    std::string out;
    out.reserve(counter.size());
    adviseHugePages(out.data(), counter.size());
    out.resize(counter.size());
    Cursor cursor(out.data());
    cursor.put(kDocumentStart);
    body(cursor);
    cursor.put(kDocumentEnd);
    return out;
}

}  // namespace

std::string writeXml(const Value& root) {
    return writeDocument([&root](auto& sink) { XmlWriter(sink).write(root, 0); });
}

std::string writeXml(const Dict& root) {
    return writeDocument([&root](auto& sink) { XmlWriter(sink).writeDict(root, 0); });
}

}  // namespace vnl::plist
