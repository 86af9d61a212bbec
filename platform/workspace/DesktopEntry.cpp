/*
 * Parses desktop-entry text line by line: each line is trimmed, blank lines and "#" comments are
 * skipped, and group headers decide whether the following key=value lines belong to [Desktop
 * Entry]. Those pairs go to take(), which keeps only the keys identity needs and unescapes string
 * values. identity() then builds an AppIdentity from what was kept, without a process.
 */
#include "platform/workspace/DesktopEntry.h"

namespace vnl::workspace {
namespace {

constexpr std::string_view kMainGroup = "[Desktop Entry]";
constexpr std::string_view kBlanks = " \t";

// A line of only spaces and tabs gives an empty view; "  Name = x \t" gives "Name = x".
std::string_view trimmed(std::string_view text) {
    auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

// The escapes string values may carry: \s \n \t \r and \\.
std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is copied as it is: "a\" stays
        // "a\".
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // An unknown escape keeps both characters, so "\x" stays "\x" rather than losing its
            // backslash.
            default:
                out += '\\';
                out += value[i];
        }
    }
    return out;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntry::parse(std::string_view text, std::string id) {
    if (text.size() > kMaxFileSize) {
        return std::nullopt;
    }
    DesktopEntry entry(std::move(id));
    bool inMainGroup = false;
    bool sawMainGroup = false;
    while (!text.empty()) {
        auto end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        // A last line without a newline leaves the rest empty, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // For CRLF text the "\r" survives the first trim, so it is cut and the line trimmed again:
        // "Name=x \r" becomes "Name=x".
        if (!line.empty() && line.back() == '\r') {
            line = trimmed(line.substr(0, line.size() - 1));
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Any other header, such as an action group, ends the main group, so its keys are
            // ignored. A repeated [Desktop Entry] group is read again, and its keys overwrite
            // earlier ones.
            inMainGroup = line == kMainGroup;
            sawMainGroup = sawMainGroup || inMainGroup;
            continue;
        }
        auto equals = line.find('=');
        // Only the first "=" splits, so a value may itself contain "="; "Name = Files" gives the
        // key "Name" and the value "Files". Lines without "=" are ignored.
        if (inMainGroup && equals != std::string_view::npos) {
            entry.take(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)));
        }
    }
    // Keys alone are not enough: text with no [Desktop Entry] header gives nothing.
    if (!sawMainGroup) {
        return std::nullopt;
    }
    return entry;
}

void DesktopEntry::take(std::string_view key, std::string_view value) {
    // Localised keys ("Name[de]") are left to the unlocalised one.
    if (key == "Type") {
        // Each key overwrites what an earlier line of the same key set, so the last one wins.
        isApplication_ = value == "Application";
    } else if (key == "Hidden") {
        hidden_ = value == "true";
    } else if (key == "Name") {
        name_ = unescaped(value);
    } else if (key == "StartupWMClass") {
        startupWMClass_ = unescaped(value);
    } else if (key == "X-AppSignature") {
        signature_ = plist::fourCCFromString(unescaped(value));
    } else if (key == "X-AppVersion") {
        shortVersion_ = unescaped(value);
    } else if (key == "Icon") {
        icon_ = unescaped(value);
    }
}

AppIdentity DesktopEntry::identity() const {
    AppIdentity identity;
    identity.bundleId = id_;
    identity.signature = signature_;
    identity.shortVersion = shortVersion_;
    // An entry without Name is shown by its id.
    identity.name = name_.empty() ? id_ : name_;
    return identity;
}

}  // namespace vnl::workspace
