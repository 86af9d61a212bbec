/*
 * Every typed reader goes through lookUp, which marks the key known and logs the absence of a
 * Required key. The reader then checks the value's kind and logs a mismatch. The destructor
 * reports any key that no lookup, has or dismiss call marked. Since known_ grows as each class
 * level reads, the report covers the whole object only if the reader outlives all of them.
 */
#include "app/model/VNLArchiveReader.h"

#include "platform/log/Log.h"

namespace vnl::app {

// Only a reference to dict is kept, so the dictionary must outlive the reader, including the
// destructor's scan of its keys.
VNLArchiveReader::VNLArchiveReader(const plist::Dict& dict, std::string_view what)
    : dict_(dict), what_(what) {}

VNLArchiveReader::~VNLArchiveReader() {
    // Runs only at destruction, so each level has already asked for its keys. After dismiss,
    // nothing here is reported.
    for (const auto& [key, value] : dict_) {
        if (!known_.contains(key)) {
            log::debug(
                            "keyset archive: unknown key \"%s\" in %s dictionary ignored",
                            key.c_str(), what_.c_str());
        }
    }
}

bool VNLArchiveReader::has(std::string_view key) const {
    // Marks the key even though has only tests presence, so a key the caller recognised is never
    // later reported as unknown.
    known_.emplace(key);
    return dict_.contains(key);
}

const plist::Value* VNLArchiveReader::lookUp(std::string_view key, Need need) const {
    known_.emplace(key);
    const plist::Value* value = dict_.find(key);
    // An absent Optional key logs nothing. A key that is present never logs here, whatever its
    // kind.
    if (!value && need == Need::Required) {
        log::debug(
                        "keyset archive: key \"%.*s\" missing in %s dictionary; using the default",
                        static_cast<int>(key.size()), key.data(), what_.c_str());
    }
    return value;
}

void VNLArchiveReader::wrongKind(std::string_view key, const char* expected) const {
    log::info(
                    "keyset archive: key \"%.*s\" in %s dictionary is not %s; using the default",
                    static_cast<int>(key.size()), key.data(), what_.c_str(), expected);
}

// After this, every present key counts as known, so the destructor reports nothing for this
// dictionary.
void VNLArchiveReader::dismiss() const {
    for (const auto& entry : dict_)
        known_.insert(entry.first);
}

void VNLArchiveReader::note(std::string_view problem) const {
    log::info("keyset archive: %s dictionary: %.*s", what_.c_str(),
                    static_cast<int>(problem.size()), problem.data());
}

std::optional<std::int64_t> VNLArchiveReader::int64(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto number = value->int64();
    // The empty result is returned as it is, so the caller falls back to its default just as it
    // would for a missing key.
    if (!number)
        wrongKind(key, "a whole number");
    return number;
}

std::optional<std::int32_t> VNLArchiveReader::int32(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto number = value->int32();
    if (!number)
        wrongKind(key, "a 32-bit whole number");
    return number;
}

std::optional<std::uint32_t> VNLArchiveReader::uint32(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto number = value->uint32();
    if (!number)
        wrongKind(key, "an unsigned 32-bit whole number");
    return number;
}

std::optional<std::uint64_t> VNLArchiveReader::uint64(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto number = value->int64();
    // A negative integer counts as the wrong kind. For example, -1 logs and gives nullopt instead
    // of wrapping to a huge unsigned value.
    if (!number || *number < 0) {
        wrongKind(key, "an unsigned whole number");
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(*number);
}

std::optional<double> VNLArchiveReader::real(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto number = value->real();
    if (!number)
        wrongKind(key, "a number");
    return number;
}

std::optional<bool> VNLArchiveReader::flag(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    auto truth = value->boolean();
    if (!truth)
        wrongKind(key, "a flag");
    return truth;
}

std::optional<std::string> VNLArchiveReader::string(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return std::nullopt;
    // Copies the text out, so the returned string does not depend on the dictionary staying alive.
    if (const std::string* text = value->string())
        return *text;
    wrongKind(key, "a string");
    return std::nullopt;
}

const plist::Dict* VNLArchiveReader::dict(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return nullptr;
    // The pointer comes from the archive's own value, so the dictionary must stay alive while the
    // caller uses it.
    if (const plist::Dict* dict = value->dict())
        return dict;
    wrongKind(key, "a dictionary");
    return nullptr;
}

const plist::Array* VNLArchiveReader::array(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return nullptr;
    if (const plist::Array* array = value->array())
        return array;
    wrongKind(key, "an array");
    return nullptr;
}

const plist::Data* VNLArchiveReader::data(std::string_view key, Need need) const {
    const plist::Value* value = lookUp(key, need);
    if (!value)
        return nullptr;
    if (const plist::Data* data = value->data())
        return data;
    wrongKind(key, "data");
    return nullptr;
}

}  // namespace vnl::app
