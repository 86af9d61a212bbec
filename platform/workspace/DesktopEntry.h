#pragma once
// One installed desktop entry (a ".desktop" file), as far as application
// identity needs it: the keys of its [Desktop Entry] group that name the
// application, match its windows and give its signature and version.

#include <optional>
#include <string>
#include <string_view>

#include "platform/workspace/AppIdentity.h"

namespace vnl::workspace {

class DesktopEntry {
  public:
    // Bigger files are not desktop entries anyone wrote by hand; they are
    // refused unread.
    static constexpr std::size_t kMaxFileSize = 64 * 1024;

    // Reads the text of the file whose desktop-entry id (file name without
    // ".desktop", folders joined with "-") is `id`. Nothing when the text has
    // no [Desktop Entry] group or is too long.
    static std::optional<DesktopEntry> parse(std::string_view text, std::string id);

    const std::string& id() const { return id_; }
    const std::string& name() const { return name_; }
    const std::string& startupWMClass() const { return startupWMClass_; }
    std::uint32_t signature() const { return signature_; }
    const std::string& shortVersion() const { return shortVersion_; }
    // The icon: a name in the icon theme, or an absolute file path.
    const std::string& icon() const { return icon_; }
    // An application entry that is not marked deleted (Hidden=true). An entry
    // that is not usable still hides entries of the same id further down the
    // search path, as it does for menus.
    bool usable() const { return isApplication_ && !hidden_; }

    // The identity of the application this entry describes (no process).
    AppIdentity identity() const;

  private:
    explicit DesktopEntry(std::string id) : id_(std::move(id)) {}
    void take(std::string_view key, std::string_view value);

    std::string id_;
    std::string name_;
    std::string startupWMClass_;
    std::uint32_t signature_ = kNoSignature;
    std::string shortVersion_;
    std::string icon_;
    bool isApplication_ = false;
    bool hidden_ = false;
};

}  // namespace vnl::workspace
