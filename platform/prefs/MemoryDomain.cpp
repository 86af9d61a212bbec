/*
 * Keeps one dictionary behind a mutex. Every call takes the lock, reads return copies, and every
 * set or write reports success, since there is no file that could fail.
 */
#include "platform/prefs/MemoryDomain.h"

namespace vnl::prefs {

MemoryDomain::MemoryDomain(std::string name, plist::Dict initial)
    : name_(std::move(name)), values_(std::move(initial)) {}

std::optional<plist::Value> MemoryDomain::value(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (const plist::Value* v = values_.find(key)) {
        return *v;
    }
    return std::nullopt;
}

plist::Dict MemoryDomain::dictionary() const {
    std::lock_guard lock(mutex_);
    return values_;
}

bool MemoryDomain::setValue(std::string_view key, plist::Value value) {
    std::lock_guard lock(mutex_);
    values_.set(std::string(key), std::move(value));
    return true;
}

bool MemoryDomain::setValues(const plist::Dict& values) {
    std::lock_guard lock(mutex_);
    // Merges: keys in values overwrite, and keys missing from it stay as they were. write, by
    // contrast, replaces the whole dictionary.
    for (const auto& [key, value] : values) {
        values_.set(key, value);
    }
    return true;
}

bool MemoryDomain::write(const plist::Dict& all) {
    std::lock_guard lock(mutex_);
    values_ = all;
    return true;
}

}  // namespace vnl::prefs
