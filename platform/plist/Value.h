#pragma once
// Property-list value tree: dictionaries (insertion order kept), arrays,
// strings, integers, reals, booleans, data and dates.
//
// Typed accessors never throw and never wrap: a value of the wrong kind or out
// of range gives std::nullopt / nullptr. Where a number is asked for, a
// boolean reads as 1 or 0 and a real is truncated toward zero when it fits.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/plist/TreeAllocator.h"

namespace vnl::plist {

class Value;

using Array = std::vector<Value, TreeAllocator<Value>>;

// Raw bytes (<data>).
struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
};

// Seconds since 2001-01-01T00:00:00Z, the property-list reference date.
struct Date {
    double secondsSinceReference = 0;
    bool operator==(const Date&) const = default;
};

// A dictionary that keeps its keys in insertion order (archives are written
// and compared in that order). Keys are unique: set() replaces in place.
class Dict {
  public:
    using Entry = std::pair<std::string, Value>;

    Dict() = default;
    // Entries from `allocator` (the reader's arena).
    explicit Dict(TreeAllocator<Entry> allocator);
    Dict(const Dict& other);
    Dict& operator=(const Dict& other);
    Dict(Dict&&) noexcept = default;
    Dict& operator=(Dict&&) noexcept = default;
    ~Dict() = default;

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string key, Value value);
    // Room for `count` entries, index included, so that filling a dictionary
    // of known size allocates once.
    void reserve(std::size_t count);
    bool erase(std::string_view key);

    // Defined after Value: clang instantiates the vector's constexpr members
    // where they are used, and they need the complete entry type.
    using Entries = std::vector<Entry, TreeAllocator<Entry>>;
    using iterator = Entries::iterator;
    using const_iterator = Entries::const_iterator;
    std::size_t size() const;
    bool empty() const;
    const_iterator begin() const;
    const_iterator end() const;
    // Mutable iteration is for values; changing a key through it is not supported.
    iterator begin();
    iterator end();

    // Typed lookups: missing key or wrong kind gives nullopt / nullptr.
    std::optional<std::int64_t> int64(std::string_view key) const;
    std::optional<std::int32_t> int32(std::string_view key) const;
    std::optional<std::uint32_t> uint32(std::string_view key) const;
    std::optional<double> real(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    const std::string* string(std::string_view key) const;
    const Dict* dict(std::string_view key) const;
    const Array* array(std::string_view key) const;
    const Data* data(std::string_view key) const;

    bool operator==(const Dict& other) const;

  private:
    // Large dictionaries (outside input can hold many keys) get a hash index so
    // that reading one stays linear; small ones, the common case, search the
    // entries directly.
    static constexpr std::size_t kIndexThreshold = 32;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    std::optional<std::size_t> indexOf(std::string_view key) const;
    void rebuildIndex();

    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;

    Entries entries_;
    std::unique_ptr<Index> index_;  // only for large dictionaries
};

class Value {
  public:
    enum class Kind { Dict, Array, String, Integer, Real, Boolean, Data, Date };

    Value() : storage_(std::string()) {}
    Value(Dict d) : storage_(std::move(d)) {}
    Value(Array a) : storage_(std::move(a)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(std::string_view s) : storage_(std::string(s)) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::int64_t i) : storage_(i) {}
    Value(std::int32_t i) : storage_(std::int64_t{i}) {}
    Value(std::uint32_t i) : storage_(std::int64_t{i}) {}
    Value(double r) : storage_(r) {}
    Value(bool b) : storage_(b) {}
    Value(Data d) : storage_(std::move(d)) {}
    Value(Date d) : storage_(d) {}

    Kind kind() const { return static_cast<Kind>(storage_.index()); }
    bool isDict() const { return kind() == Kind::Dict; }
    bool isArray() const { return kind() == Kind::Array; }
    bool isString() const { return kind() == Kind::String; }
    bool isNumber() const {
        return kind() == Kind::Integer || kind() == Kind::Real || kind() == Kind::Boolean;
    }

    std::optional<std::int64_t> int64() const;
    std::optional<std::int32_t> int32() const;
    std::optional<std::uint32_t> uint32() const;
    std::optional<double> real() const;
    // A boolean, or a number read as "not zero".
    std::optional<bool> boolean() const;

    const std::string* string() const { return std::get_if<std::string>(&storage_); }
    const Dict* dict() const { return std::get_if<Dict>(&storage_); }
    Dict* dict() { return std::get_if<Dict>(&storage_); }
    const Array* array() const { return std::get_if<Array>(&storage_); }
    Array* array() { return std::get_if<Array>(&storage_); }
    const Data* data() const { return std::get_if<Data>(&storage_); }
    const Date* date() const { return std::get_if<Date>(&storage_); }

    bool operator==(const Value& other) const { return storage_ == other.storage_; }

  private:
    // Order matches Kind.
    std::variant<Dict, Array, std::string, std::int64_t, double, bool, Data, Date> storage_;
};

inline Dict::Dict(TreeAllocator<Entry> allocator) : entries_(std::move(allocator)) {}
inline std::size_t Dict::size() const {
    return entries_.size();
}
inline bool Dict::empty() const {
    return entries_.empty();
}
inline Dict::const_iterator Dict::begin() const {
    return entries_.begin();
}
inline Dict::const_iterator Dict::end() const {
    return entries_.end();
}
inline Dict::iterator Dict::begin() {
    return entries_.begin();
}
inline Dict::iterator Dict::end() {
    return entries_.end();
}

// Four-character codes (signatures, message codes): first character in the
// most significant byte.
inline constexpr std::uint32_t kUnknownFourCC = 0x3F3F3F3F;  // "????"

// "Tesl" -> 'Tesl'. Anything that is not exactly four characters of
// U+0001..U+00FF gives kUnknownFourCC.
std::uint32_t fourCCFromString(std::string_view text);

// 'Tesl' -> "Tesl" (UTF-8; bytes above 0x7F as Latin-1). A zero byte inside a
// non-zero code becomes a blank so that no NUL ever reaches XML; other control
// bytes become '?'. The code 0 reads as "????".
std::string fourCCToString(std::uint32_t code);

}  // namespace vnl::plist
