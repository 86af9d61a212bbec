#pragma once
// The user info of a notification: named numbers, flags, texts and model
// objects. An entry whose value is missing is left out. A reader asks for the
// kind it expects and gets none when the entry is absent or of another kind;
// numbers and flags read as each other (a flag is the number 1 or 0).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace vnl::app {
class VNLControl;
}

namespace vnl::shell {

class UserInfo {
  public:
    UserInfo& setInteger(std::string_view key, std::int64_t value);
    UserInfo& setBool(std::string_view key, bool value);
    UserInfo& setString(std::string_view key, std::string value);
    // A null control leaves the entry out.
    UserInfo& setControl(std::string_view key, app::VNLControl* control);

    std::optional<std::int64_t> integer(std::string_view key) const;
    std::optional<bool> boolean(std::string_view key) const;
    const std::string* string(std::string_view key) const;
    app::VNLControl* control(std::string_view key) const;

    bool contains(std::string_view key) const;
    bool empty() const { return entries_.empty(); }

  private:
    using Entry = std::variant<std::int64_t, bool, std::string, app::VNLControl*>;
    const Entry* find(std::string_view key) const;

    std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace vnl::shell
