/*
 * Reads sway's tree JSON in one pass with a recursive parser that keeps only what a window list
 * needs. Cursor walks the text with at_ as its sole position; every reader returns false at the
 * first error, and fail() keeps only that first reason with its byte offset. node() reads one
 * object's members and recurses into nodes and floating_nodes. Once an object's members are all
 * read, it is added to tree.windows if it carried app_id, pid or window_properties, so children
 * are stored before their parents. Other members are checked by skip() but not kept, and nesting,
 * window count and text length are capped.
 */
#include "platform/wayland/SwayTreeReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/plist/Utf8.h"

namespace vnl::wayland {
namespace {

using Window = SwayTreeReader::Window;
using Tree = SwayTreeReader::Tree;

// High surrogates run from 0xD800 to 0xDBFF, low ones from 0xDC00 to 0xDFFF, and 0xE000 is the
// first code past both.
constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kPastLowSurrogates = 0xE000;
constexpr std::uint32_t kSurrogateBits = 10;
constexpr std::uint32_t kFirstSupplementary = 0x10000;
// JSON strings may not hold raw bytes below 0x20; string() refuses them.
constexpr unsigned char kFirstPrintable = 0x20;
// UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 exactly for
// them.
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// What one node of the tree said about itself.
struct Node {
    // Set by any member only views carry (app_id, pid, window_properties). Only nodes with it set
    // become windows.
    bool view = false;
    std::string name;
    std::string appId;
    std::string xClass;
    // Kept as the double the parser reads. It is optional, so an absent pid stays apart from a pid
    // of 0.
    std::optional<double> pid;
    bool focused = false;
    bool visible = false;
    std::optional<Rect> rect;
    std::optional<Rect> windowRect;
};

// Cuts the text to at most `limit` bytes without splitting a character.
void cutAtCharacter(std::string& text, std::size_t limit) {
    if (text.size() <= limit) {
        return;
    }
    // Example: limit 5, with a two-byte character at bytes 4 and 5. text[5] is a continuation
    // byte, so end backs off to 4 and the whole character goes.
    std::size_t end = limit;
    // text[end] exists because end starts at limit, which is below size. If every byte back to 0
    // is a continuation byte, the text becomes empty.
    while (end > 0 &&
           (static_cast<unsigned char>(text[end]) & kContinuationMask) == kContinuation) {
        --end;
    }
    text.resize(end);
}

class Cursor {
  public:
    Cursor(std::string_view text, Tree& tree) : text_(text), tree_(tree) {}

    bool document() {
        skipSpace();
        // The top value must be an object, read as a node at depth 0.
        if (!peek('{') || !node(0)) {
            return fail("the answer is not a JSON object");
        }
        skipSpace();
        // Only whitespace may follow the tree; anything else fails.
        return at_ == text_.size() || fail("text follows the tree");
    }
    const std::string& error() const { return error_; }

  private:
    bool fail(const std::string& why) {
        // Only the first reason is kept. The readers unwinding after it also call fail(), and
        // their messages must not replace it.
        if (error_.empty()) {
            error_ = why + " (at byte " + std::to_string(at_) + ")";
        }
        return false;
    }
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t')) {
            ++at_;
        }
    }
    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool take(char c) {
        skipSpace();
        if (!peek(c)) {
            return fail(std::string("'") + c + "' expected");
        }
        ++at_;
        return true;
    }
    // Does not skip whitespace itself; every caller skips it first.
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return fail("a value expected");
        }
        at_ += word.size();
        return true;
    }

    // A string; what it says is kept up to kMaxTextBytes when `out` is given.
    bool string(std::string* out) {
        if (!take('"')) {
            return false;
        }
        std::string kept;
        while (at_ < text_.size() && text_[at_] != '"') {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c < kFirstPrintable) {
                return fail("a control character in a string");
            }
            if (c != '\\') {
                // Kept text grows until it passes the limit by one character, then stops. The rest
                // of the string is still checked to its end, and cutAtCharacter() trims the excess
                // at a character boundary.
                if (out != nullptr && kept.size() <= SwayTreeReader::kMaxTextBytes) {
                    kept += static_cast<char>(c);
                }
                ++at_;
                continue;
            }
            std::uint32_t code = 0;
            if (!escape(code)) {
                return false;
            }
            if (out != nullptr && kept.size() <= SwayTreeReader::kMaxTextBytes) {
                plist::utf8::append(kept, code);
            }
        }
        // The loop ends either at the closing quote or at the end of the text. In the second case
        // this take fails.
        if (!take('"')) {
            return fail("a string without its end");
        }
        if (out != nullptr) {
            cutAtCharacter(kept, SwayTreeReader::kMaxTextBytes);
            *out = std::move(kept);
        }
        return true;
    }
    bool hex(std::uint32_t& value) {
        if (at_ + 4 > text_.size()) {
            return fail("a \\u escape cut short");
        }
        value = 0;
        const char* begin = text_.data() + at_;
        // Exactly four hex digits, in either case. A short run like "12G4" fails because end stops
        // before begin + 4.
        const auto [end, error] = std::from_chars(begin, begin + 4, value, 16);
        if (error != std::errc{} || end != begin + 4) {
            return fail("a \\u escape that is not four hex digits");
        }
        at_ += 4;
        return true;
    }
    // After the backslash; a pair of \u surrogates makes one character.
    bool escape(std::uint32_t& code) {
        ++at_;
        if (at_ >= text_.size()) {
            return fail("an escape cut short");
        }
        const char kind = text_[at_++];
        switch (kind) {
            case '"':
            case '\\':
            case '/':
                code = static_cast<unsigned char>(kind);
                return true;
            case 'b':
                code = '\b';
                return true;
            case 'f':
                code = '\f';
                return true;
            case 'n':
                code = '\n';
                return true;
            case 'r':
                code = '\r';
                return true;
            case 't':
                code = '\t';
                return true;
            case 'u':
                break;
            default:
                return fail("an unknown escape");
        }
        if (!hex(code)) {
            return false;
        }
        // Anything outside 0xD800 to 0xDFFF is a character by itself.
        if (code < kFirstHighSurrogate || code >= kPastLowSurrogates) {
            return true;
        }
        std::uint32_t low = 0;
        if (code >= kFirstLowSurrogate || text_.substr(at_, 2) != "\\u") {
            return fail("a lone surrogate");
        }
        at_ += 2;
        if (!hex(low) || low < kFirstLowSurrogate || low >= kPastLowSurrogates) {
            return fail("a lone surrogate");
        }
        code = kFirstSupplementary + ((code - kFirstHighSurrogate) << kSurrogateBits) +
               (low - kFirstLowSurrogate);
        return true;
    }
    bool startsNumber() {
        skipSpace();
        // A JSON number starts with a minus sign or a digit; that decides whether a number is read
        // or the value is skipped.
        return at_ < text_.size() &&
               (text_[at_] == '-' || (text_[at_] >= '0' && text_[at_] <= '9'));
    }
    bool number(double& value) {
        if (!startsNumber()) {
            return fail("a number expected");
        }
        const char* begin = text_.data() + at_;
        const char* last = text_.data() + text_.size();
        // Parses from at_ as far as a number goes. A value that overflows, or parses as infinite,
        // is refused.
        const auto [end, error] = std::from_chars(begin, last, value);
        if (error != std::errc{} || !std::isfinite(value)) {
            return fail("a number out of range");
        }
        at_ += static_cast<std::size_t>(end - begin);
        return true;
    }
    bool boolean(bool& value) {
        skipSpace();
        // The first letter decides: 't' demands "true", anything else demands "false".
        value = peek('t');
        return takeWord(value ? "true" : "false");
    }

    // Any value, checked and not kept.
    bool skip(int depth) {
        // Each nested object or array adds one to depth. The cap bounds this recursion, so deep
        // input fails instead of exhausting the stack.
        if (depth > SwayTreeReader::kMaxDepth) {
            return fail("nesting deeper than " + std::to_string(SwayTreeReader::kMaxDepth));
        }
        skipSpace();
        if (peek('"')) {
            return string(nullptr);
        }
        if (peek('{')) {
            return members([&](const std::string&) { return skip(depth + 1); });
        }
        if (peek('[')) {
            return items([&] { return skip(depth + 1); });
        }
        if (peek('t') || peek('f')) {
            bool ignored = false;
            return boolean(ignored);
        }
        if (peek('n')) {
            return takeWord("null");
        }
        // Anything that is neither string, object, array, boolean nor null must be a number, else
        // "a number expected".
        double ignored = 0;
        return number(ignored);
    }

    // An object; `member` reads each value after its name.
    template <class Member>
    bool members(Member&& member) {
        if (!take('{')) {
            return false;
        }
        skipSpace();
        // An empty object has no members to read.
        if (peek('}')) {
            ++at_;
            return true;
        }
        do {
            std::string name;
            if (!string(&name) || !take(':') || !member(name)) {
                return false;
            }
            skipSpace();
        } while (peek(',') && take(','));
        return take('}');
    }
    template <class Item>
    bool items(Item&& item) {
        if (!take('[')) {
            return false;
        }
        skipSpace();
        if (peek(']')) {
            ++at_;
            return true;
        }
        do {
            if (!item()) {
                return false;
            }
            skipSpace();
        } while (peek(',') && take(','));
        return take(']');
    }

    // A rect that is not an object is skipped as any value and leaves out unset. A member that is
    // absent, or not a number, leaves its field at 0.
    bool rect(std::optional<Rect>& out, int depth) {
        skipSpace();
        if (!peek('{')) {
            return skip(depth);
        }
        Rect read;
        bool ok = members([&](const std::string& name) {
            double* field = name == "x"        ? &read.x
                            : name == "y"      ? &read.y
                            : name == "width"  ? &read.width
                            : name == "height" ? &read.height
                                               : nullptr;
            // Known fields holding a number are read; anything else is skipped as a value.
            return field != nullptr && startsNumber() ? number(*field) : skip(depth + 1);
        });
        out = read;
        return ok;
    }
    bool text(std::string& out, int depth) {
        skipSpace();
        // A value that is not a string, such as null, is skipped and leaves out as it was.
        return peek('"') ? string(&out) : skip(depth);
    }
    // Objects in the array are read as nodes, and other items are only checked.
    bool children(int depth) {
        skipSpace();
        if (!peek('[')) {
            return skip(depth);
        }
        return items([&] {
            skipSpace();
            return peek('{') ? node(depth + 1) : skip(depth + 1);
        });
    }

    // One node of the tree, its children before it.
    bool node(int depth) {
        if (depth > SwayTreeReader::kMaxDepth) {
            return fail("nesting deeper than " + std::to_string(SwayTreeReader::kMaxDepth));
        }
        Node self;
        bool ok = members([&](const std::string& name) {
            if (name == "nodes" || name == "floating_nodes") {
                return children(depth + 1);
            }
            if (name == "name") {
                return text(self.name, depth + 1);
            }
            if (name == "app_id") {
                // Even app_id: null marks a view; text() then skips the null and appId stays
                // empty.
                self.view = true;
                return text(self.appId, depth + 1);
            }
            if (name == "pid") {
                self.view = true;
                if (!startsNumber()) {
                    return skip(depth + 1);
                }
                // A pid that is not a number, such as null, is skipped but still marks the node as
                // a view.
                self.pid.emplace();
                return number(*self.pid);
            }
            if (name == "focused" || name == "visible") {
                skipSpace();
                if (!peek('t') && !peek('f')) {
                    return skip(depth + 1);
                }
                // Reads into whichever of the two flags this member names.
                return boolean(name == "focused" ? self.focused : self.visible);
            }
            if (name == "rect") {
                return rect(self.rect, depth + 1);
            }
            if (name == "window_rect") {
                return rect(self.windowRect, depth + 1);
            }

            if (name == "window_properties") {
                self.view = true;
                return properties(self, depth + 1);
            }
            return skip(depth + 1);
        });
        // Kept only once all members are read, so windows nested inside this node are already
        // stored and this one follows them.
        if (ok && self.view) {
            keep(self);
        }
        return ok;
    }
    bool properties(Node& self, int depth) {
        skipSpace();
        if (!peek('{')) {
            return skip(depth);
        }
        return members([&](const std::string& name) {
            return name == "class" ? text(self.xClass, depth + 1) : skip(depth + 1);
        });
    }

    void keep(const Node& node) {
        // Past kMaxWindows a window is only counted in skipped.
        if (tree_.windows.size() >= SwayTreeReader::kMaxWindows) {
            ++tree_.skipped;
            return;
        }
        Window window;
        // The app_id wins; when it is empty or absent, the X window class is used instead.
        window.appId = node.appId.empty() ? node.xClass : node.appId;
        // A pid of 0 or less, or above 1 << 22, is left unset. Otherwise the cast drops any
        // fraction, so 1234.0 gives 1234.
        if (node.pid && *node.pid > 0 && *node.pid <= kMaxPid) {
            window.pid = static_cast<pid_t>(*node.pid);
        }
        window.focused = node.focused;
        window.visible = node.visible;
        window.frame.title = node.name;
        if (node.rect) {
            Rect content = *node.rect;
            // window_rect is taken as an offset inside rect. Example: rect 100,50 and window_rect
            // 2,24 796x574 give content 102,74 796x574.
            if (node.windowRect) {
                content = {node.rect->x + node.windowRect->x, node.rect->y + node.windowRect->y,
                           node.windowRect->width, node.windowRect->height};
            }

            // An implausible frame leaves window.frame's position and size as a fresh Window has
            // them; the title is still kept.
            if (plausible(content)) {
                window.frame.x = content.x;
                window.frame.y = content.y;
                window.frame.width = content.width;
                window.frame.height = content.height;
            }
        }
        tree_.windows.push_back(std::move(window));
    }
    static bool plausible(const Rect& r) {
        constexpr double kMax = SwayTreeReader::kMaxCoordinate;
        // Both sizes must be positive, and sizes and the absolute position must all stay within
        // kMaxCoordinate.
        return r.width > 0 && r.height > 0 && r.width <= kMax && r.height <= kMax &&
               std::abs(r.x) <= kMax && std::abs(r.y) <= kMax;
    }

    static constexpr double kMaxPid = 1 << 22;

    std::string_view text_;
    std::size_t at_ = 0;
    Tree& tree_;
    std::string error_;
};

}  // namespace

std::optional<SwayTreeReader::Tree> SwayTreeReader::read(std::string_view json,
                                                         std::string& whyNot) {
    // The cursor fills this tree as it reads. On any error the partly filled tree is dropped and
    // only the reason is passed on.
    Tree tree;
    Cursor cursor(json, tree);
    if (!cursor.document()) {
        whyNot = cursor.error();
        return std::nullopt;
    }
    return tree;
}

}  // namespace vnl::wayland
