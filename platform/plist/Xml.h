#pragma once
// XML property-list reader and writer.
//
// The reader is for outside input. It takes UTF-8 (or US-ASCII), UTF-16 with a
// byte order mark and ISO-8859-1 documents. The standard plist DOCTYPE line (an
// external identifier only) is accepted and never fetched; an internal DTD
// subset (so any entity declaration) and any reference to an entity other than
// the five predefined ones are refused, nesting deeper than ReadOptions::maxDepth
// is refused, input larger than the size cap is refused, and malformed input
// gives a ParseError with the line and a reason. It never throws.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "platform/plist/Value.h"
#include "platform/plist/ValueWatch.h"

namespace vnl::plist {

struct ParseError {
    int line = 0;  // 1-based; 0 when the failure is not tied to a line (size cap)
    std::string reason;
};

struct ReadOptions {
    std::size_t maxBytes = 64u * 1024u * 1024u;
    int maxDepth = 64;
    // A document of at least this many bytes is read into one TreeArena (a
    // stored model: millions of containers); a smaller one into the heap.
    std::size_t arenaFromBytes = 1024u * 1024u;
    // Told of values as they complete (see ValueWatch); none when null.
    const ValueWatch* watch = nullptr;
};

// Either the root value or the error.
class ReadResult {
  public:
    ReadResult(Value v) : r_(std::move(v)) {}
    ReadResult(ParseError e) : r_(std::move(e)) {}
    bool ok() const { return r_.index() == 0; }
    explicit operator bool() const { return ok(); }
    const Value& value() const& { return std::get<Value>(r_); }
    Value&& value() && { return std::get<Value>(std::move(r_)); }
    const ParseError& error() const { return std::get<ParseError>(r_); }

  private:
    std::variant<Value, ParseError> r_;
};

ReadResult readXml(std::string_view bytes, const ReadOptions& options = {});

// The standard XML plist document (header, DOCTYPE line, <plist version="1.0">),
// tab-indented like other writers, so that any plist reader takes it back.
std::string writeXml(const Value& root);
// The same for a dictionary at the root, without making a value of it.
std::string writeXml(const Dict& root);

}  // namespace vnl::plist
