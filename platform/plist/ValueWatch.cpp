/*
 * Replays a finished tree to a ValueWatch depth-first, keeping the key path on one shared stack,
 * so that each nested dictionary is told after its values, in the order the reader itself tells
 * them.
 */
#include "platform/plist/ValueWatch.h"

#include <string>
#include <vector>

#include "platform/plist/Value.h"

namespace vnl::plist {
namespace {

void tellDict(const Dict& dict, const ValueWatch& watch, std::vector<std::string_view>& keys) {
    for (const auto& [key, value] : dict) {
        keys.push_back(key);
        // keys.size() + 1 is the key count of the inner dictionary's values; descending only when
        // the watch wants that many keeps every seen() call within its depth.
        if (const Dict* inner = value.dict(); inner && watch.wants(keys.size() + 1)) {
            tellDict(*inner, watch, keys);
        }
        watch.seen(keys, value);
        keys.pop_back();
    }
}

}  // namespace

void tellWatch(const Dict& root, const ValueWatch& watch) {
    if (!watch.wants(1)) {
        return;
    }
    std::vector<std::string_view> keys;
    tellDict(root, watch, keys);
}

}  // namespace vnl::plist
