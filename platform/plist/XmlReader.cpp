// XML property-list reader: the structure of a property list on top of
// XmlScanner, which checks the XML itself.
//
// Every container is allocated once at its final size: the children of the
// open <dict>s and <array>s wait on two shared stacks (values, and keys for
// dictionaries), and when a container closes its children move into a
// container made for exactly that many, in the arena of a large document.

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/plist/TreeArena.h"
#include "platform/plist/XmlEncoding.h"
#include "platform/plist/XmlScalars.h"
#include "platform/plist/XmlScanner.h"

namespace vnl::plist {
namespace {

// The order up to Date must match the name table in nameOf(); Unknown, last, has no name there.
enum class Element : std::uint8_t {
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

// Switching on the length first leaves at most five comparisons for any name.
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

std::string_view nameOf(Element element) {
    static constexpr std::string_view kNames[] = {"plist",  "dict",    "array", "key",
                                                  "string", "integer", "real",  "true",
                                                  "false",  "data",    "date"};
    // Reached only with named elements: Unknown is refused when the start tag is read.
    return kNames[static_cast<int>(element)];
}

class XmlReader {
  public:
    // The arena is chosen from the size of the UTF-8 text, after any conversion.
    XmlReader(std::string_view document, const ReadOptions& options)
        : scanner_(document),
          options_(options),
          arena_(document.size() >= options.arenaFromBytes ? TreeArena::open(document.size())
                                                           : nullptr) {}
    // Runs on success and failure alike, after read() has sealed the arena.
    ~XmlReader() {
        if (arena_)
            arena_->release();
    }
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    ReadResult read();

  private:
    // An open <plist>, <dict> or <array>; its children so far are the stack
    // entries from these positions on.
    struct Open {
        // Plist, Dict or Array only.
        Element element;
        // values_.size() when the element opened; its children are values_[firstValue..].
        std::size_t firstValue;
        // keys_.size() when the element opened; a dictionary's keys are keys_[firstKey..].
        std::size_t firstKey;
    };

    bool step();
    bool startElement(const XmlScanner::Tag& tag, std::size_t at);
    bool startContainer(Element element, const XmlScanner::Tag& tag, std::size_t at);
    bool readKey(const XmlScanner::Tag& tag, std::size_t at);
    bool readScalar(Element element, const XmlScanner::Tag& tag, std::size_t at);
    std::optional<std::string_view> scalarText(Element element, const XmlScanner::Tag& tag);
    bool placeScalar(Element element, std::string_view text, std::size_t at);
    bool endElement(std::size_t at);
    bool mayPlaceValue(std::string_view name, std::size_t at);
    bool place(Value&& value);
    void tellWatch(const Value& value);
    // More keys than values since the dictionary opened means the last key still waits. Example:
    // firstKey 2, firstValue 5, keys_ size 4, values_ size 6 gives two keys against one value.
    bool hasPendingKey(const Open& open) const {
        return keys_.size() - open.firstKey > values_.size() - open.firstValue;
    }
    Value closeDict(const Open& open);
    Value closeArray(const Open& open);
    bool textOutside(std::size_t at);
    bool fail(std::size_t at, std::string reason) { return scanner_.fail(at, std::move(reason)); }

    XmlScanner scanner_;
    const ReadOptions& options_;
    TreeArena* arena_;  // the reader's count; none for a small document
    std::vector<Open> open_;
    std::vector<Value> values_;
    std::vector<std::string> keys_;
    std::vector<std::string_view> watchedKeys_;
    int depth_ = 0;  // open <dict>s and <array>s
    Value root_;
    bool haveRoot_ = false;
    bool sawElement_ = false;
    bool sawPlist_ = false;
    bool documentDone_ = false;  // the document element has ended
};

// Each step handles one item; the loop ends at the end of the document or on the first failure.
ReadResult XmlReader::read() {
    while (step()) {
    }
    // The arena is sealed whether reading succeeded or not.
    if (arena_)
        arena_->seal();
    if (scanner_.failed())
        return scanner_.takeError();
    return std::move(root_);
}

// Handles what comes next; false once the document is over or has failed.
bool XmlReader::step() {
    // skipMisc() moves past what carries no value; at is the position of what comes next, used for
    // errors.
    XmlScanner::Next next = scanner_.skipMisc();
    const std::size_t at = scanner_.position();
    if (scanner_.failed())
        return false;
    switch (next) {
        case XmlScanner::Next::End:
            // Input with nothing but a declaration, comments or whitespace.
            if (!sawElement_)
                return fail(at, "no element found");
            if (!documentDone_)
                return fail(at, "the document ends before all elements are closed");
            return false;
        case XmlScanner::Next::Text:
            return textOutside(at);
        case XmlScanner::Next::StartTag: {
            if (documentDone_)
                return fail(at, "junk after document element");
            XmlScanner::Tag tag;
            return scanner_.readStartTag(tag) && startElement(tag, at);
        }
        case XmlScanner::Next::EndTag:
            if (documentDone_)
                return fail(at, "junk after document element");
            return endElement(at);
    }
    return false;
}

bool XmlReader::textOutside(std::size_t at) {
    if (documentDone_)
        return fail(at, "junk after document element");
    if (!sawElement_)
        return fail(at, "syntax error");
    // Non-space text between elements, such as words directly inside a <dict>, is refused with the
    // trimmed text quoted.
    return fail(at,
                "text outside a value: " + scalars::quoted(scalars::trimmed(scanner_.textAhead())));
}

bool XmlReader::startElement(const XmlScanner::Tag& tag, std::size_t at) {
    sawElement_ = true;
    Element element = elementNamed(tag.name);
    switch (element) {
        case Element::Plist:
            // <plist> may only be the outermost element, once, before any value.
            if (sawPlist_ || !open_.empty() || haveRoot_)
                return fail(at, "misplaced <plist>");
            sawPlist_ = true;
            if (tag.empty)
                return fail(at, "<plist> holds no value");
            // <plist> is pushed but not counted in depth_, which counts only dictionaries and
            // arrays.
            open_.push_back(Open{Element::Plist, values_.size(), keys_.size()});
            return true;
        case Element::Unknown:
            return fail(at, "unknown element <" + scalars::shortened(tag.name) + ">");
        case Element::Key:
            return readKey(tag, at);
        case Element::Dict:
        case Element::Array:
            return startContainer(element, tag, at);
        default:
            return readScalar(element, tag, at);
    }
}

bool XmlReader::startContainer(Element element, const XmlScanner::Tag& tag, std::size_t at) {
    // Checked before opening: with maxDepth 64, the 65th nested container fails.
    if (depth_ >= options_.maxDepth)
        return fail(at, "nesting deeper than " + std::to_string(options_.maxDepth) + " levels");
    if (!mayPlaceValue(tag.name, at))
        return false;
    // An empty <dict/> or <array/> is placed at once and never opened.
    if (tag.empty)
        return place(element == Element::Dict ? Value(Dict{}) : Value(Array{}));
    open_.push_back(Open{element, values_.size(), keys_.size()});
    ++depth_;
    return true;
}

bool XmlReader::readKey(const XmlScanner::Tag& tag, std::size_t at) {
    if (open_.empty() || open_.back().element != Element::Dict)
        return fail(at, "<key> outside a <dict>");
    // Two keys in a row with no value between them are refused at the second.
    if (hasPendingKey(open_.back()))
        return fail(at, "key " + scalars::quoted(keys_.back()) + " has no value");
    std::optional<std::string_view> text = scalarText(Element::Key, tag);
    if (!text)
        return false;
    // The key waits on keys_ until its value is placed and its dictionary closes.
    keys_.emplace_back(*text);
    return true;
}

bool XmlReader::readScalar(Element element, const XmlScanner::Tag& tag, std::size_t at) {
    if (!mayPlaceValue(tag.name, at))
        return false;
    std::optional<std::string_view> text = scalarText(element, tag);
    // Errors in the value are placed after its end tag.
    return text && placeScalar(element, *text, scanner_.position());
}

// The text of a scalar element, its end tag read.
std::optional<std::string_view> XmlReader::scalarText(Element element, const XmlScanner::Tag& tag) {
    // A self-closing scalar reads as empty text, so <string/> is an empty string.
    if (tag.empty)
        return std::string_view();
    std::optional<std::string_view> text = scanner_.readText(nameOf(element));
    if (!text || !scanner_.readEndTag(nameOf(element)))
        return std::nullopt;
    return text;
}

bool XmlReader::placeScalar(Element element, std::string_view text, std::size_t at) {
    using scalars::quoted;
    using scalars::trimmed;
    switch (element) {
        case Element::String:
            return place(Value(std::string(text)));
        case Element::Integer: {
            std::int64_t i = 0;
            switch (scalars::parseInteger(text, i)) {
                case scalars::IntegerStatus::Ok:
                    return place(Value(i));
                case scalars::IntegerStatus::OutOfRange:
                    return fail(at, "integer out of range: " + quoted(trimmed(text)));
                case scalars::IntegerStatus::Bad:
                    return fail(at, "bad integer: " + quoted(trimmed(text)));
            }
            return false;
        }
        case Element::Real: {
            double r = 0;
            if (!scalars::parseReal(text, r))
                return fail(at, "bad real: " + quoted(trimmed(text)));
            return place(Value(r));
        }
        case Element::True:
        case Element::False:
            // <true> and <false> may hold only whitespace.
            if (!scalars::isAllSpace(text))
                return fail(at, "text inside <" + std::string(nameOf(element)) + "/>");
            return place(Value(element == Element::True));
        case Element::Data: {
            Data data;
            if (!scalars::decodeBase64(text, data.bytes))
                return fail(at, "bad base64 in <data>");
            return place(Value(std::move(data)));
        }
        case Element::Date: {
            double seconds = 0;
            if (!scalars::parseDate(text, seconds))
                return fail(at, "bad date: " + quoted(trimmed(text)));
            return place(Value(Date{seconds}));
        }
        default:
            return false;
    }
}

bool XmlReader::mayPlaceValue(std::string_view name, std::size_t at) {
    // At the top level or directly inside <plist>, only one value is allowed.
    if (open_.empty() || open_.back().element == Element::Plist) {
        if (haveRoot_)
            return fail(at, "<plist> holds more than one value");
        return true;
    }
    const Open& top = open_.back();
    // In a dictionary every value must follow its own key.
    if (top.element == Element::Dict && !hasPendingKey(top))
        return fail(at, "<" + std::string(name) + "> without a <key> in <dict>");
    return true;
}

// Callers have checked mayPlaceValue() at the start tag.
bool XmlReader::place(Value&& value) {
    // Inside a dictionary or array the value waits on values_; otherwise it becomes the root.
    if (!open_.empty() && open_.back().element != Element::Plist) {
        // With only dictionaries on the path, a value placed at depth_ has depth_ keys leading to
        // it, which is the count the watch is asked about.
        if (options_.watch && options_.watch->wants(static_cast<std::size_t>(depth_)))
            tellWatch(value);
        values_.push_back(std::move(value));
        return true;
    }
    root_ = std::move(value);
    haveRoot_ = true;
    // The document is over at once only for a bare value without <plist>; inside <plist> it ends
    // at </plist>.
    documentDone_ = open_.empty();
    return true;
}

// The value about to be placed in the innermost open container, with the keys
// that lead to it, when every container on the way is a dictionary.
void XmlReader::tellWatch(const Value& value) {
    // Walks the open elements from the outermost, skipping <plist>.
    watchedKeys_.clear();
    bool nested = false;
    for (const Open& open : open_) {
        if (open.element == Element::Plist)
            continue;
        // A value under any array is never told.
        if (open.element != Element::Dict)
            return;
        // A nested dictionary is the value of its parent's last key.
        if (nested)
            watchedKeys_.push_back(keys_[open.firstKey - 1]);
        nested = true;
    }
    // The innermost dictionary's pending key leads to this value.
    watchedKeys_.push_back(keys_.back());
    options_.watch->seen(watchedKeys_, value);
}

bool XmlReader::endElement(std::size_t at) {
    if (open_.empty())
        return fail(at, "not well-formed (invalid token)");
    // A copy, since the entry is popped before it is used.
    const Open top = open_.back();
    // The end tag must name the innermost open element.
    if (!scanner_.readEndTag(nameOf(top.element)))
        return false;
    switch (top.element) {
        case Element::Plist:
            if (!haveRoot_)
                return fail(at, "<plist> holds no value");
            open_.pop_back();
            documentDone_ = true;
            return true;
        case Element::Dict:
            if (hasPendingKey(top))
                return fail(at, "key " + scalars::quoted(keys_.back()) + " has no value");
            open_.pop_back();
            --depth_;
            // Popped before place() so the closed container goes to its parent, and the watch
            // hears of it after its children.
            return place(closeDict(top));
        default:
            open_.pop_back();
            --depth_;
            return place(closeArray(top));
    }
}

Value XmlReader::closeDict(const Open& open) {
    // The number of keys equals the number of values here, since no key is pending.
    const std::size_t count = values_.size() - open.firstValue;
    // Entries go into the arena of a large document; a small one has none.
    Dict dict{TreeAllocator<Dict::Entry>(arena_)};
    dict.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        dict.set(std::move(keys_[open.firstKey + i]), std::move(values_[open.firstValue + i]));
    // Both stacks shrink back to what they held when the dictionary opened, leaving the parent's
    // children untouched.
    keys_.resize(open.firstKey);
    values_.resize(open.firstValue);
    return Value(std::move(dict));
}

Value XmlReader::closeArray(const Open& open) {
    auto first = values_.begin() + static_cast<std::ptrdiff_t>(open.firstValue);
    // The children are moved into an array of exactly their count, then removed from the stack.
    Array array(std::make_move_iterator(first), std::make_move_iterator(values_.end()),
                TreeAllocator<Value>(arena_));
    values_.erase(first, values_.end());
    return Value(std::move(array));
}

}  // namespace

ReadResult readXml(std::string_view bytes, const ReadOptions& options) {
    if (bytes.size() > options.maxBytes) {
        return ParseError{0, "input of " + std::to_string(bytes.size()) +
                                 " bytes is larger than the limit of " +
                                 std::to_string(options.maxBytes) + " bytes"};
    }
    // Declared here because the document view may point into it, so it must outlive the reader.
    std::string converted;
    auto document = documentAsUtf8(bytes, converted);
    if (auto* error = std::get_if<ParseError>(&document))
        return std::move(*error);
    return XmlReader(std::get<std::string_view>(document), options).read();
}

}  // namespace vnl::plist
