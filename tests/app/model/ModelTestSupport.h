#pragma once
// Small helpers shared by the model tests: literal archive dictionaries and
// writing an object into a fresh dictionary.

#include <initializer_list>
#include <string>
#include <utility>

#include "platform/plist/Value.h"

namespace vnl::app::test {

using plist::Array;
using plist::Data;
using plist::Dict;
using plist::Value;

inline Dict D(std::initializer_list<std::pair<const char*, Value>> entries) {
    Dict dict;
    for (const auto& [key, value] : entries)
        dict.set(key, value);
    return dict;
}

template <typename Object>
Dict written(const Object& object) {
    Dict dict;
    object.writeTo(dict);
    return dict;
}

}  // namespace vnl::app::test
