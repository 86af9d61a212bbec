/*
 * Implements the plist Dict and Value accessors and the four-character code conversions. Dict
 * keeps its entries in insertion order in a vector. Once it holds kIndexThreshold entries, it also
 * keeps an index from key to position, which inserts, erases and copies must keep in step with the
 * vector. Value's numeric accessors convert between the integer, real and boolean kinds and give
 * nullopt when a value does not fit or has another kind.
 */
#include "platform/plist/Value.h"

#include <cmath>
#include <limits>

namespace vnl::plist {

// ---- Dict ----

Dict::Dict(const Dict& other) : entries_(other.entries_) {
    // The index is not copied; it is rebuilt from the copied entries.
    rebuildIndex();
}

Dict& Dict::operator=(const Dict& other) {
    if (this != &other) {
        entries_ = other.entries_;
        rebuildIndex();
    }
    return *this;
}

// Uses the index when there is one; otherwise it scans the entries in order.
std::optional<std::size_t> Dict::indexOf(std::string_view key) const {
    if (index_) {
        auto it = index_->find(key);
        if (it == index_->end())
            return std::nullopt;
        return it->second;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == key)
            return i;
    }
    return std::nullopt;
}

void Dict::rebuildIndex() {
    index_.reset();
    // Below the threshold a dict has no index and relies on the linear scan.
    if (entries_.size() < kIndexThreshold)
        return;
    index_ = std::make_unique<Index>();
    index_->reserve(entries_.size() * 2);
    for (std::size_t i = 0; i < entries_.size(); ++i)
        index_->emplace(entries_[i].first, i);
}

const Value* Dict::find(std::string_view key) const {
    auto i = indexOf(key);
    return i ? &entries_[*i].second : nullptr;
}

Value* Dict::find(std::string_view key) {
    auto i = indexOf(key);
    return i ? &entries_[*i].second : nullptr;
}

void Dict::set(std::string key, Value value) {
    // An existing key keeps its position and only its value is replaced, so keys stay unique.
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    // An existing index gets the new key at its position; a dict that has just reached the
    // threshold gets a full index instead.
    if (index_) {
        index_->emplace(entries_.back().first, entries_.size() - 1);
    } else if (entries_.size() >= kIndexThreshold) {
        rebuildIndex();
    }
}

void Dict::reserve(std::size_t count) {
    entries_.reserve(count);
    // The index is only reserved when the dict already has enough entries to have one; otherwise
    // rebuildIndex leaves it null.
    if (count < kIndexThreshold)
        return;
    if (!index_)
        rebuildIndex();
    if (index_)
        index_->reserve(count);
}

bool Dict::erase(std::string_view key) {
    auto i = indexOf(key);
    if (!i)
        return false;
    // Erasing shifts every later entry down by one, which makes the stored positions stale, so the
    // index is rebuilt.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(*i));
    rebuildIndex();
    return true;
}

bool Dict::operator==(const Dict& other) const {
    // Compares entries in order, so two dicts holding the same pairs in different orders are
    // unequal.
    return entries_ == other.entries_;
}

std::optional<std::int64_t> Dict::int64(std::string_view key) const {
    // A missing key and a value of another kind both give nullopt here, or null in the pointer
    // accessors below.
    const Value* v = find(key);
    return v ? v->int64() : std::nullopt;
}
std::optional<std::int32_t> Dict::int32(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->int32() : std::nullopt;
}
std::optional<std::uint32_t> Dict::uint32(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->uint32() : std::nullopt;
}
std::optional<double> Dict::real(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->real() : std::nullopt;
}
std::optional<bool> Dict::boolean(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->boolean() : std::nullopt;
}
const std::string* Dict::string(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->string() : nullptr;
}
const Dict* Dict::dict(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->dict() : nullptr;
}
const Array* Dict::array(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->array() : nullptr;
}
const Data* Dict::data(std::string_view key) const {
    const Value* v = find(key);
    return v ? v->data() : nullptr;
}

// ---- Value ----

std::optional<std::int64_t> Value::int64() const {
    // Booleans read as 1 or 0; any kind not listed gives nullopt.
    switch (kind()) {
        case Kind::Integer:
            return std::get<std::int64_t>(storage_);
        case Kind::Boolean:
            return std::get<bool>(storage_) ? 1 : 0;
        case Kind::Real: {
            // Truncation goes toward zero: 3.9 gives 3, and -3.9 gives -3.
            double r = std::trunc(std::get<double>(storage_));
            // 2^63 is exactly representable; anything at or above it does not fit.
            if (!std::isfinite(r) || r < -9223372036854775808.0 || r >= 9223372036854775808.0) {
                return std::nullopt;
            }
            // Here r lies in [-2^63, 2^63), so the cast is exact, and -2^63 itself is accepted.
            return static_cast<std::int64_t>(r);
        }
        default:
            return std::nullopt;
    }
}

std::optional<std::int32_t> Value::int32() const {
    auto v = int64();
    // Values accepted by int64() are range-checked: 3000000000 fits uint32 but not int32, while -1
    // fits int32 but not uint32.
    if (!v || *v < std::numeric_limits<std::int32_t>::min() ||
        *v > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*v);
}

std::optional<std::uint32_t> Value::uint32() const {
    auto v = int64();
    if (!v || *v < 0 || *v > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

std::optional<double> Value::real() const {
    switch (kind()) {
        case Kind::Real:
            return std::get<double>(storage_);
        case Kind::Integer:
            // Integers beyond 2^53 may lose precision in this conversion.
            return static_cast<double>(std::get<std::int64_t>(storage_));
        case Kind::Boolean:
            return std::get<bool>(storage_) ? 1.0 : 0.0;
        default:
            return std::nullopt;
    }
}

std::optional<bool> Value::boolean() const {
    switch (kind()) {
        case Kind::Boolean:
            return std::get<bool>(storage_);
        case Kind::Integer:
            // Any non-zero integer or real reads as true.
            return std::get<std::int64_t>(storage_) != 0;
        case Kind::Real:
            return std::get<double>(storage_) != 0.0;
        default:
            return std::nullopt;
    }
}

// ---- four-character codes ----

std::uint32_t fourCCFromString(std::string_view text) {
    // Reads exactly four characters and packs them big-endian. Each is a code point 1..255,
    // written either as one ASCII byte or as a two-byte UTF-8 sequence. E.g. "abcd" gives
    // 0x61626364, and "é" (C3 A9) contributes the byte 0xE9.
    std::uint32_t code = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        unsigned cp;
        if (c < 0x80) {
            cp = c;
            i += 1;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            i += 2;
        } else {
            // Three- and four-byte sequences, stray continuation bytes and a cut-off two-byte
            // sequence all give kUnknownFourCC.
            return kUnknownFourCC;
        }
        // A NUL, a character above 0xFF or a fifth character gives kUnknownFourCC; fewer than four
        // characters is caught at the return.
        if (cp == 0 || cp > 0xFF || ++count > 4)
            return kUnknownFourCC;
        code = (code << 8) | cp;
    }
    return count == 4 ? code : kUnknownFourCC;
}

std::string fourCCToString(std::uint32_t code) {
    // Zero reads as unknown and is shown as four question marks.
    if (code == 0)
        return "????";
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Takes the bytes from the highest down, so 0x61626364 gives "abcd".
        unsigned char c = static_cast<unsigned char>(code >> shift);
        if (c == 0) {
            // A zero byte inside a nonzero code shows as a space.
            out += ' ';
        } else if (c < 0x20 || c == 0x7F) {
            out += '?';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0xA0) {
            out += '?';  // C1 controls are not valid XML characters either
        } else {
            // Bytes from 0xA0 up are written in their two-byte UTF-8 form, e.g. 0xE9 as C3 A9,
            // which is the form fourCCFromString reads back.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace vnl::plist
