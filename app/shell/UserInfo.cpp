/*
 * Stores each entry as a variant in a map ordered with std::less<>, so lookups take a string_view
 * without building a std::string. Setters replace an entry of any kind under the same key and
 * return the object for chaining. Getters convert only between integer and bool.
 */
#include "app/shell/UserInfo.h"

namespace vnl::shell {

UserInfo& UserInfo::setInteger(std::string_view key, std::int64_t value) {
    // insert_or_assign overwrites, so setting a key as a bool after an integer leaves only the
    // bool.
    entries_.insert_or_assign(std::string(key), Entry(value));
    return *this;
}

UserInfo& UserInfo::setBool(std::string_view key, bool value) {
    entries_.insert_or_assign(std::string(key), Entry(value));
    return *this;
}

UserInfo& UserInfo::setString(std::string_view key, std::string value) {
    entries_.insert_or_assign(std::string(key), Entry(std::move(value)));
    return *this;
}

UserInfo& UserInfo::setControl(std::string_view key, app::VNLControl* control) {
    // A null control also leaves any earlier entry under the key in place rather than removing it.
    if (control) {
        entries_.insert_or_assign(std::string(key), Entry(control));
    }
    return *this;
}

const UserInfo::Entry* UserInfo::find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> UserInfo::integer(std::string_view key) const {
    const Entry* entry = find(key);
    // An integer comes first, then a bool read as 1 or 0; a string or control entry reads as none.
    if (const auto* value = entry ? std::get_if<std::int64_t>(entry) : nullptr) {
        return *value;
    }
    if (const auto* flag = entry ? std::get_if<bool>(entry) : nullptr) {
        return *flag ? 1 : 0;
    }
    return std::nullopt;
}

std::optional<bool> UserInfo::boolean(std::string_view key) const {
    const Entry* entry = find(key);
    if (const auto* value = entry ? std::get_if<bool>(entry) : nullptr) {
        return *value;
    }
    if (const auto* number = entry ? std::get_if<std::int64_t>(entry) : nullptr) {
        // Any non-zero number is true; for example, 2 reads as true.
        return *number != 0;
    }
    return std::nullopt;
}

const std::string* UserInfo::string(std::string_view key) const {
    const Entry* entry = find(key);
    // The pointer points into the map and shows the new text if the key is set again.
    return entry ? std::get_if<std::string>(entry) : nullptr;
}

app::VNLControl* UserInfo::control(std::string_view key) const {
    const Entry* entry = find(key);
    const auto* value = entry ? std::get_if<app::VNLControl*>(entry) : nullptr;
    // A missing key and a key of another kind both give null, so the result cannot tell them
    // apart.
    return value ? *value : nullptr;
}

bool UserInfo::contains(std::string_view key) const {
    return find(key) != nullptr;
}

}  // namespace vnl::shell
