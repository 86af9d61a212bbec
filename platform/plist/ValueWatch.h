#pragma once
// Values of a document told to a caller as soon as each is complete, while the
// rest is still being read: a program can act on a setting near the top of a
// very large property list long before the whole tree is there.
//
// Only values reached through dictionaries alone, at most `depth` of them
// below the root, are told, each with the keys that lead to it (one key: a
// value of the root dictionary). A container is told after its children. What
// is told can still be undone by a later value under the same key or by an
// error further on, and a value may be told again (a reader may look at the
// start of a file before it reads all of it): the finished tree stays the
// authority.

#include <functional>
#include <span>
#include <string_view>

namespace vnl::plist {

class Dict;
class Value;

struct ValueWatch {
    using Seen = std::function<void(std::span<const std::string_view> keys, const Value& value)>;

    int depth = 0;
    Seen seen;

    bool wants(std::size_t keyCount) const {
        return seen && keyCount >= 1 && keyCount <= static_cast<std::size_t>(depth);
    }
};

// Tells watch of a tree already read, in the order a reader would have.
void tellWatch(const Dict& root, const ValueWatch& watch);

}  // namespace vnl::plist
