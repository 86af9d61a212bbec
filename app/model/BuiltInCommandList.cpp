/*
 * Parses the built-in command property list and filters it by control kind. read bounds the file
 * and loads it, and the constructor parses it with size and depth limits, keeping only the named
 * application's groups. readCommand and wholeNumber check each command, and leaveOut logs whatever
 * is dropped. groupsFor later filters the kept groups by usage, and parseModifierString turns
 * Modifiers text into flags.
 */
#include "app/model/BuiltInCommandList.h"

#include <syslog.h>
#include <charconv>
#include <fstream>
#include <limits>
#include <optional>

#include "app/model/VNLKeyset.h"
#include "app/model/VNLKeystrokeElement.h"
#include "platform/log/Log.h"
#include "platform/plist/Xml.h"

namespace vnl::app {

namespace {

constexpr char kGroupName[] = "GroupName";
constexpr char kCommands[] = "Commands";
constexpr char kCommandName[] = "CommandName";
constexpr char kUsage[] = "Usage";
constexpr char kMode[] = "Mode";
constexpr char kProc[] = "Proc";
constexpr char kKeyCode[] = "KeyCode";
constexpr char kModifiers[] = "Modifiers";
constexpr std::int64_t kKeystrokeMode = 0;
// Only the low 16 bits of KeyCode are kept: 0x10024 becomes 0x0024.
constexpr std::int64_t kKeyCodeMask = 0xFFFF;
// Nesting limit handed to the XML reader; the application list, its groups and their commands need
// far fewer levels.
constexpr int kMaxDepth = 16;

struct ModifierName {
    std::string_view name;
    std::uint64_t flag;
};
// Matched as substrings; each name found adds its flag.
constexpr ModifierName kModifierNames[] = {{"cmd", ModifierFlag::Command},
                                           {"shift", ModifierFlag::Shift},
                                           {"opt", ModifierFlag::Option},
                                           {"ctrl", ModifierFlag::Control}};

// A number, or a string holding one (an optional sign and decimal digits,
// blanks around them allowed): the list's writers use both.
std::optional<std::int64_t> wholeNumber(const plist::Value* value) {
    if (!value) {
        return std::nullopt;
    }
    // A value that is not a string is taken as the reader's own integer, if it has one.
    const std::string* text = value->string();
    if (!text) {
        return value->int64();
    }
    std::string_view digits(*text);
    // Only spaces are trimmed, then one leading plus is removed: "  +42 " becomes "42" and reads
    // 42. A minus is left for from_chars, so "-7" reads -7.
    while (!digits.empty() && digits.front() == ' ') {
        digits.remove_prefix(1);
    }
    while (!digits.empty() && digits.back() == ' ') {
        digits.remove_suffix(1);
    }
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // The whole rest must be digits: "4 2" stops at the inner space and "" has none, so neither
    // gives a number.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return number;
}

void leaveOut(const std::string& key, std::size_t group, std::size_t command, const char* problem) {
    // Command number 0 stands for the group itself; commands are counted from 1, as groups are.
    if (command == 0) {
        VNL_LOG_LIMITED(LOG_WARNING, "built-in commands of %s: group %zu left out: %s", key.c_str(),
                        group, problem);
    } else {
        VNL_LOG_LIMITED(LOG_WARNING,
                        "built-in commands of %s: command %zu of group %zu left out: %s",
                        key.c_str(), command, group, problem);
    }
}

// What a command dictionary says, or why it cannot be used.
std::optional<BuiltInCommand> readCommand(const plist::Value& entry, const char*& problem) {
    const plist::Dict* dict = entry.dict();
    if (!dict) {
        problem = "not a dictionary";
        return std::nullopt;
    }
    BuiltInCommand command;
    const std::string* name = dict->string(kCommandName);
    const std::string* usage = dict->string(kUsage);
    const std::optional<std::int64_t> mode = wholeNumber(dict->find(kMode));
    if (!name || !usage || !mode) {
        problem = "CommandName and Usage must be strings and Mode a number";
        return std::nullopt;
    }
    command.name = *name;
    command.usage = *usage;
    command.mode = *mode;
    // Any mode other than 0 is a procedure. Only Proc is read, and it must fit 0 to INT32_MAX;
    // KeyCode and Modifiers are not looked at.
    if (command.mode != kKeystrokeMode) {
        const std::optional<std::int64_t> procedure = wholeNumber(dict->find(kProc));
        if (!procedure || *procedure < 0 || *procedure > std::numeric_limits<std::int32_t>::max()) {
            problem = "Proc must be a procedure number";
            return std::nullopt;
        }
        command.procedure = *procedure;
        return command;
    }
    const std::optional<std::int64_t> keyCode = wholeNumber(dict->find(kKeyCode));
    const plist::Value* modifiers = dict->find(kModifiers);
    // Mode 0 needs a KeyCode. Modifiers may be absent, which gives no flags, but must be text when
    // present.
    if (!keyCode || (modifiers && !modifiers->string())) {
        problem = "KeyCode must be a number and Modifiers a string";
        return std::nullopt;
    }
    command.keyCode = static_cast<std::uint16_t>(*keyCode & kKeyCodeMask);
    command.modifiers =
        BuiltInCommandList::parseModifierString(modifiers ? modifiers->string() : nullptr);
    return command;
}

}  // namespace

BuiltInCommandList::BuiltInCommandList(std::string_view document, const std::string& key) {
    plist::ReadOptions options;
    options.maxBytes = kMaxFileBytes;
    options.maxDepth = kMaxDepth;
    const plist::ReadResult result = plist::readXml(document, options);
    // The same byte limit as read, plus the depth limit, go to the reader, so a document handed
    // straight to this constructor is bounded too.
    if (!result) {
        VNL_LOG_LIMITED(LOG_WARNING, "built-in commands: not a property list (line %d: %s)",
                        result.error().line, result.error().reason.c_str());
        return;
    }
    const plist::Dict* root = result.value().dict();
    const plist::Value* application = root ? root->find(key) : nullptr;
    if (!root || (application && !application->array())) {
        VNL_LOG_LIMITED(
            LOG_WARNING, "built-in commands: %s",
            root ? "the entry of an application is not a list" : "the list is not a dictionary");
        return;
    }
    // An application absent from the file is not an error: the list stays empty and nothing is
    // logged.
    if (!application) {
        return;
    }
    std::size_t groupNumber = 0;
    for (const plist::Value& entry : *application->array()) {
        ++groupNumber;
        const plist::Dict* group = entry.dict();
        const std::string* name = group ? group->string(kGroupName) : nullptr;
        const plist::Value* commands = group ? group->find(kCommands) : nullptr;
        // A group needs a name, but Commands may be missing. Such a group is kept with no
        // commands, and groupsFor then drops it unless it is a separator.
        if (!name || (commands && !commands->array())) {
            leaveOut(key, groupNumber, 0, "GroupName must be a string and Commands a list");
            continue;
        }
        Group kept{*name, {}};
        std::size_t commandNumber = 0;
        for (const plist::Value& command : commands ? *commands->array() : plist::Array()) {
            ++commandNumber;
            // readCommand sets this only on failure.
            const char* problem = "";
            if (auto read = readCommand(command, problem)) {
                kept.commands.push_back(*std::move(read));
            } else {
                leaveOut(key, groupNumber, commandNumber, problem);
            }
        }
        groups_.push_back(std::move(kept));
    }
}

BuiltInCommandList BuiltInCommandList::read(const std::filesystem::path& file,
                                            const std::string& key) {
    std::error_code error;
    // The size is checked before the buffer is allocated, so a file over 4 MiB is never read. The
    // message prints kMaxFileBytes >> 20, which is 4.
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        log::info("built-in commands: none (%s: %s)", file.c_str(), error.message().c_str());
        return {};
    }
    if (size > kMaxFileBytes) {
        log::warning("built-in commands: %s is larger than %zu MiB", file.c_str(),
                     kMaxFileBytes >> 20);
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // A file that shrank since file_size ends the read early and counts as unreadable.
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        log::warning("built-in commands: cannot read %s", file.c_str());
        return {};
    }
    return BuiltInCommandList(bytes, key);
}

std::string BuiltInCommandList::keyFor(const VNLKeyset& keyset) {
    // An empty bundle identifier counts as none, so the signature is used.
    if (keyset.bundleID() && !keyset.bundleID()->empty()) {
        return *keyset.bundleID();
    }
    return plist::fourCCToString(keyset.signature());
}

std::vector<BuiltInCommandGroup> BuiltInCommandList::groupsFor(std::string_view usage) const {
    std::vector<BuiltInCommandGroup> list;
    for (const Group& group : groups_) {
        BuiltInCommandGroup kept{group.name, {}};
        for (const BuiltInCommand& command : group.commands) {
            if (command.usage == usage) {
                kept.commands.push_back(command);
            }
        }
        // Example: take groups Edit (one of its two commands has usage "Button"), "_______", and
        // View (no Button command). For "Button" this gives Edit with that one command, then the
        // separator; View is dropped.
        if (!kept.commands.empty() || group.name == kSeparatorName) {
            list.push_back(std::move(kept));
        }
    }
    return list;
}

std::uint64_t BuiltInCommandList::parseModifierString(const std::string* text) {
    // Any blank rejects the whole string. Otherwise substrings count, so "cmd-opt" gives
    // Command|Option and "Cmd" gives nothing.
    if (!text || text->find(' ') != std::string::npos) {
        return 0;
    }
    std::uint64_t flags = 0;
    for (const ModifierName& modifier : kModifierNames) {
        if (text->find(modifier.name) != std::string::npos) {
            flags |= modifier.flag;
        }
    }
    return flags;
}

}  // namespace vnl::app
