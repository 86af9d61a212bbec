#pragma once
// The built-in command list: for each supported application (its bundle
// identifier, or its signature as four characters) the command groups in
// display order, each command a keystroke the application knows (mode 0) or a
// procedure the driver carries out for it. It comes from the file
// "VNL_Built_In_Commands.xml" in the support folder.
//
// The file is outside input: every group and command is checked on its own,
// and one of the wrong shape is left out with a log line while the rest of the
// list stands.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vnl::app {

class VNLKeyset;

struct BuiltInCommand {
    std::string name;
    std::string usage;  // the control kind the command is made for
    std::int64_t mode = 0;
    std::int64_t procedure = 0;
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
};

// A group of a list filtered for one control kind; a separator line has no
// commands (no other group is left without).
struct BuiltInCommandGroup {
    std::string name;
    std::vector<BuiltInCommand> commands;

    bool isSeparator() const { return commands.empty(); }
};

class BuiltInCommandList {
  public:
    static constexpr char kFileName[] = "VNL_Built_In_Commands.xml";
    static constexpr char kSeparatorName[] = "_______";
    static constexpr std::size_t kMaxFileBytes = 4u << 20;

    BuiltInCommandList() = default;
    // The groups of the application `key` in `document`; an unreadable
    // document or one without that application gives an empty list.
    BuiltInCommandList(std::string_view document, const std::string& key);
    static BuiltInCommandList read(const std::filesystem::path& file, const std::string& key);

    // The key of a keyset's application: its bundle identifier, or its
    // signature when it has none.
    static std::string keyFor(const VNLKeyset& keyset);

    // The groups with the commands made for `usage` (compared exactly), in
    // file order; a group left without commands goes, except a separator line.
    std::vector<BuiltInCommandGroup> groupsFor(std::string_view usage) const;

    // The flags of a modifier string: "cmd", "shift", "opt" and "ctrl" found
    // anywhere in it (case-sensitive); none for a missing string or one with a
    // blank.
    static std::uint64_t parseModifierString(const std::string* text);

  private:
    struct Group {
        std::string name;
        std::vector<BuiltInCommand> commands;
    };
    std::vector<Group> groups_;
};

}  // namespace vnl::app
